// Straight-alpha RGBA images as the asset compiler handles them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetc {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row-major, top row first, straight alpha

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Smallest rectangle holding every pixel with non-zero alpha (empty when none).
Rect opaque_bounds(const Image& img);
Image crop(const Image& img, const Rect& r);
// Copies src into dst with its top-left corner at (x, y).
void blit(Image& dst, const Image& src, int x, int y);
// Gives fully transparent pixels next to visible ones the colour of their
// neighbours, so linear filtering at frame edges does not pull in black.
void bleed_edges(Image& img, int passes);
// Writes a PNG with fixed encoder settings; returns false on failure.
bool write_png(const std::string& path, const Image& img);
// Writes a sheet's texture as the game's RGBA4444 textures hold it: edges bled and quantised
// by the engine's own code, and marked so, so that loading it does no more.
bool write_prepared_png(const std::string& path, const Image& img);

}  // namespace assetc
