/*
 * Pixel operations on straight-alpha images, and the two ways of writing them as PNG. The bounds,
 * crop, blit and bleed functions work directly on the rows of an Image. write_png stores the
 * pixels as they are, while write_prepared_png first runs the engine's own bleeding and quantising
 * on a copy and marks the encoded bytes. The stb_image_write implementation is compiled here.
 */
#include "tools/assetc/image.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <fstream>

#include "platform/engine/io/image.h"

namespace assetc {

Rect opaque_bounds(const Image& img) {
    // The bounds start inside out, so the first visible pixel sets all four, and x1 is still -1 if
    // there is none.
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y)[3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    // Both ends are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The rectangle may reach past the image; those pixels stay transparent black and the result still
// has the full size of r.
Image crop(const Image& img, const Rect& r) {
    Image out(r.w, r.h);
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            int sx = r.x + x, sy = r.y + y;
            if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
            std::copy_n(img.at(sx, sy), 4, out.at(x, y));
        }
    }
    return out;
}

// Overwrites whole rows, alpha included, without blending or clipping, so src must fit inside dst
// at (x, y).
void blit(Image& dst, const Image& src, int x, int y) {
    for (int row = 0; row < src.height; ++row) {
        std::copy_n(src.at(0, row), static_cast<std::size_t>(src.width) * 4, dst.at(x, y + row));
    }
}

// Each pass carries colour one pixel further out, so 2 passes cover a 2-pixel border. Alpha stays
// 0 in the pixels it colours.
void bleed_edges(Image& img, int passes) {
    std::vector<std::uint8_t> filled(static_cast<std::size_t>(img.width) * img.height);
    for (int i = 0; i < img.width * img.height; ++i) filled[i] = img.rgba[i * 4 + 3] != 0;
    for (int pass = 0; pass < passes; ++pass) {
        // New pixels are marked in a copy, so they do not feed their neighbours within the same
        // pass. Otherwise colour would smear along the scan direction.
        std::vector<std::uint8_t> next = filled;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                if (filled[y * img.width + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
                        if (!filled[ny * img.width + nx]) continue;
                        const std::uint8_t* p = img.at(nx, ny);
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++n;
                    }
                }
                if (n == 0) continue;
                std::uint8_t* p = img.at(x, y);
                // The plain average of the coloured neighbours, rounded down: reds of 100 and 201
                // give 150.
                p[0] = static_cast<std::uint8_t>(r / n);
                p[1] = static_cast<std::uint8_t>(g / n);
                p[2] = static_cast<std::uint8_t>(b / n);
                next[y * img.width + x] = 1;
            }
        }
        filled.swap(next);
    }
}

bool write_png(const std::string& path, const Image& img) {
    stbi_write_png_compression_level = 9;
    return stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4) !=
           0;
}

namespace {
// The encoder hands over its output through this callback; each piece is appended to the vector
// passed as context.
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size > 0) out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool write_prepared_png(const std::string& path, const Image& img) {
    engine::Image picture;
    picture.width = img.width;
    picture.height = img.height;
    picture.pixels = img.rgba;
    // Bleeding comes before quantising so that the bled colours are quantised as well. Both change
    // only the copy, not img.
    engine::bleed_transparent_edges(picture);
    engine::quantize_rgba4444(picture);
    std::vector<std::uint8_t> png;
    stbi_write_png_compression_level = 9;
    // The PNG is built in memory because the mark is applied to its encoded bytes. If encoding or
    // marking fails, the file at path has not been opened yet and keeps its content.
    if (!stbi_write_png_to_func(append_bytes, &png, picture.width, picture.height, 4,
                                picture.pixels.data(), picture.width * 4) ||
        !engine::mark_png_prepared(png))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace assetc
