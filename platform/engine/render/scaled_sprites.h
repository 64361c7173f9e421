// Sprites at the window's scale. Our rasteriser copies texels straight where a sprite lands
// texel for pixel, and filters every pixel where it does not: at any window but the design's
// own size that is nearly every sprite, every frame. Instead, each frame of a sheet that an
// upright sprite shows at some pixel size is resampled once to that size, with an area filter
// where it shrinks and the bilinear one where it grows, and drawn from that copy texel for
// pixel from then on. A sprite drawn at the size the window's scale gives it is resampled as
// soon as it shows (but for the first frame, which is drawn filtered); one at any other size (a
// pop, a zoom, a breathing title) once it has kept its size for kSteadyFrames frames, so an
// animation is not resampled at every size it takes.
// Copies nothing has drawn for a while are let go.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/render/span_kernels.h"
#include "platform/engine/render/texture.h"

namespace engine {

// Texels x0..x1 × y0..y1 of a picture (whole texels) shown over width × height pixels,
// mirrored where flip_x / flip_y say.
struct SpriteKey {
    uint64_t serial = 0;  // the texture's, with its version: the picture it was made from
    uint32_t version = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 0, height = 0;
    bool flip_x = false, flip_y = false;
    bool operator==(const SpriteKey&) const = default;
};

struct ScaledSprite {
    uint64_t id = 0;  // never reused: with it a redraw knows the copy changed
    std::vector<uint32_t> pixels;
    TexelRuns runs;
    Texels texels;  // the copy, width × height of the key
    uint64_t last_used = 0;
};

// Resamples texels x0..x1 × y0..y1 of `source` to width × height premultiplied words at `out`:
// per axis, the average of the texels each pixel covers where it shrinks, the bilinear filter
// at the pixel's centre where it grows. Texels past the picture's edge are its edge's.
void resample_texels(const Texels& source, int x0, int y0, int x1, int y1, int width, int height,
                     bool flip_x, bool flip_y, uint32_t* out);

class ScaledSprites {
public:
    // The copy for `key`, if it is made.
    const ScaledSprite* find(const SpriteKey& key);
    // Whether to make it now: when `at_scale`, or when the same key was asked about in each of
    // the kSteadyFrames - 1 frames before; not where it would be too big. Never in the first
    // frame: a copy costs several times what filtering the sprite once does, and the window's
    // first picture should not wait for them. After that at most kPixelsPerFrame pixels of
    // copies a frame (but always one), so that no frame stalls on a whole screen of them.
    bool worth_making(const SpriteKey& key, bool at_scale);
    // Makes it from `source` (the whole picture).
    const ScaledSprite* make(const SpriteKey& key, const Texels& source);
    // Ends a frame: copies not used for a while, and the oldest beyond the memory limit, go.
    void end_frame();
    void clear();
    size_t bytes() const { return bytes_; }
    size_t count() const { return sprites_.size(); }

    static constexpr uint64_t kKeepFrames = 120;
    static constexpr uint64_t kSteadyFrames = 8;
    static constexpr size_t kMaxBytes = 96u << 20;
    static constexpr int64_t kPixelsPerFrame = 1 << 20;
    // Sprites bigger than this are filtered as they are drawn (a copy would cost too much).
    static constexpr int64_t kMaxPixels = 4096 * 4096;

private:
    struct KeyHash {
        size_t operator()(const SpriteKey& k) const;
    };
    std::unordered_map<SpriteKey, std::unique_ptr<ScaledSprite>, KeyHash> sprites_;
    struct Waiting {
        uint64_t first, last;  // the frames it was asked about, in a row
    };
    std::unordered_map<SpriteKey, Waiting, KeyHash> waiting_;
    uint64_t frame_ = 1;
    uint64_t next_id_ = 1;
    size_t bytes_ = 0;
    int64_t made_pixels_ = 0;  // of the copies made in this frame
};

}  // namespace engine
