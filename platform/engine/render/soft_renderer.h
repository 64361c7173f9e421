// Our own rasteriser, for machines where the only OpenGL is a software one and for headless
// runs: it draws a draw list straight into 32-bit 0xAARRGGBB pixels at the window's scale, with
// bilinear sampling of premultiplied texels and a fast loop for sprites that land texel for
// pixel. It redraws only what changed: the screen is cut into tiles, every tile keeps a hash of
// the triangles that touch it, and only tiles whose hash moved are drawn again (a frame whose
// draw list is the same as the last one draws nothing at all). It draws one row of tiles at a
// time, so the pixels stay in the cache while they are drawn over.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/scaled_sprites.h"
#include "platform/engine/render/span_kernels.h"

namespace engine {

// Pixels to draw into: 0xAARRGGBB words, `pitch` words from one row to the next.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A pixel rectangle, x0 and y0 inside, x1 and y1 just past it.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class SoftRenderer {
public:
    // Draws what changed since the last call into `target` (cleared to opaque black beneath)
    // and lists the rectangles that were drawn; none when the frame is the same as the last.
    // A new target, a new size or a new view redraws everything.
    void render(const DrawList& list, const ViewTransform& view, const PixelTarget& target,
                std::vector<PixelRect>& changed);
    // The next render draws the whole target again.
    void invalidate() { valid_ = false; }
    // What render would draw again on a target of `width` x `height` pixels, without drawing
    // (none when the frame is the same as the last): for a GPU that keeps its picture between
    // frames and draws only there. Keeps its own record of the last frame, as render does.
    void find_changed(const DrawList& list, const ViewTransform& view, int width, int height,
                      std::vector<PixelRect>& changed);
    // Draws with these span kernels from now on (the widest the processor runs unless told).
    void set_kernels(const SpanKernels& kernels) {
        kernels_ = &kernels;
        invalidate();
    }
    const SpanKernels& kernels() const { return *kernels_; }
    // Whether upright sprites at another size than their texels' are drawn from copies
    // resampled to that size (scaled_sprites.h), as they are unless told; otherwise every pixel
    // of them is filtered as it is drawn.
    void set_scaled_copies(bool on) {
        scaled_on_ = on;
        if (!on) scaled_.clear();
        invalidate();
    }
    const ScaledSprites& scaled_copies() const { return scaled_; }

    static constexpr int kTile = 16;

    // A vertex in pixels, y down, with its texture coordinates 0..1.
    struct Point {
        float x, y, u, v;
    };

private:
    struct Triangle {
        uint32_t first_index;  // into the list's indices
        uint32_t batch;
        PixelRect bounds;                      // pixels it may touch, inside its clip
        bool rect;                             // the first of two that make an upright rectangle
        const ScaledSprite* scaled = nullptr;  // a rectangle drawn from its copy at its size
        bool core_known = false;
        PixelRect core;  // pixels it paints opaque whatever is beneath (found when first asked)
    };
    // The opaque core of a sprite's texels, in texels, by texture, version and texel rectangle.
    struct CoreKey {
        uint64_t serial;
        uint32_t version;
        int x0, y0, x1, y1;
        bool operator==(const CoreKey&) const = default;
    };
    struct CoreKeyHash {
        size_t operator()(const CoreKey& k) const;
    };
    void convert(const DrawList& list, const ViewTransform& view);
    void find_changes(const DrawList& list, const ViewTransform& view, const PixelTarget& target,
                      std::vector<PixelRect>& changed);
    bool is_upright_rect(const DrawList& list, uint32_t first) const;
    // Clears `band` (but where an opaque sprite will hide it) and draws the triangles numbered
    // in `which` (into triangles_, in drawing order) inside it.
    void draw_band(const DrawList& list, const PixelTarget& target, const PixelRect& band,
                   const std::vector<uint32_t>& which);
    // Where `t` paints opaque pixels whatever is beneath them (empty where it does not).
    PixelRect core_of(const DrawList& list, Triangle& t);
    // The opaque core of texels x0..x1, y0..y1 around their centre, in texels, from the runs
    // of the picture `serial`, `version` (a texture's, or a scaled copy's).
    PixelRect texel_core(const TexelRuns* runs, uint64_t serial, uint32_t version, int x0, int y0,
                         int x1, int y1);
    // The copy of the upright rectangle from index `first` at its size, if it is worth one.
    const ScaledSprite* scaled_copy(const DrawList& list, uint32_t first, Texture& texture,
                                    float scale);

    const SpanKernels* kernels_ = &best_span_kernels();
    bool scaled_on_ = true;
    ScaledSprites scaled_;
    bool valid_ = false;
    const uint32_t* last_pixels_ = nullptr;
    int last_width_ = 0, last_height_ = 0;
    ViewTransform last_view_;
    int tiles_x_ = 0, tiles_y_ = 0;
    std::vector<uint64_t> tile_hash_, new_hash_;
    std::vector<uint8_t> dirty_;
    // Scratch kept from frame to frame, so a steady frame allocates nothing.
    std::vector<Point> pixels_;
    std::vector<Triangle> triangles_;
    std::vector<std::vector<uint32_t>> row_triangles_;  // per row of tiles: the triangles there
    std::vector<PixelRect> open_, row_;
    std::vector<PixelRect> hiders_;  // what opaque sprites hide of the band being drawn
    std::unordered_map<CoreKey, PixelRect, CoreKeyHash> cores_;
};

}  // namespace engine
