/*
 * Resamples rectangles of texels to a given pixel size and keeps the results by key. A caller
 * tries find, asks worth_making on a miss, and calls make if told to; end_frame then closes the
 * frame. The frame counter it advances drives the ageing of copies, the count of steady frames and
 * the budget of pixels made per frame. The filter works one axis at a time in fixed point.
 */
#include "platform/engine/render/scaled_sprites.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// With weights that sum to 1 << 14, a channel adds up to at most 255 * 16384 = 4177920, far inside
// int32_t.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// The taps of one output pixel along one axis: texels first .. first + count - 1, weights
// summing to kWeightOne.
struct Taps {
    int first = 0, count = 0;
    int32_t weights_at = 0;  // into Filter::weights
};

// The taps of every pixel along an axis: `n` pixels over texels from..to of a picture
// `size` texels long (indices past its ends clamped to them).
struct Filter {
    std::vector<Taps> taps;
    std::vector<int32_t> weights;
    std::vector<int32_t> index;  // the texel index of every weight, clamped

    // `n` and `size` must be above zero. A flip gives pixel p the taps of its mirror image n - 1 -
    // p, so the texels themselves are read unflipped.
    Filter(double from, double to, int n, int size, bool flip) {
        taps.resize(static_cast<size_t>(n));
        const double step = (to - from) / n;
        for (int p = 0; p < n; ++p) {
            const int i = flip ? n - 1 - p : p;
            Taps& t = taps[static_cast<size_t>(p)];
            // An offset and not a pointer, because the vector may move as later pixels add their
            // weights.
            t.weights_at = static_cast<int32_t>(weights.size());
            std::vector<double> w;
            int first = 0;
            if (step > 1) {
                // Shrinking: the share of the pixel's footprint each texel covers.
                const double a = from + i * step, b = a + step;
                // Ten texels over 4 pixels make a step of 2.5: pixel 1 covers 2.5 to 5, so texels
                // 2, 3 and 4 with shares 0.5, 1 and 1.
                first = static_cast<int>(std::floor(a));
                const int last = static_cast<int>(std::ceil(b)) - 1;
                for (int k = first; k <= last; ++k)
                    w.push_back(std::max(0.0, std::min<double>(b, k + 1) - std::max<double>(a, k)));
            } else {
                // Growing: bilinear at the pixel's centre.
                const double c = from + (i + 0.5) * step - 0.5;
                // Two texels over 4 pixels: pixel 0 has c = -0.25, so first is -1 and the weights
                // are 0.25 and 0.75, both landing on texel 0 after the clamp. At a step of exactly
                // 1, f is 0 and the texel is copied unchanged.
                first = static_cast<int>(std::floor(c));
                const double f = c - first;
                w = {1 - f, f};
            }
            double sum = 0;
            for (double x : w) sum += x;
            // Integer weights that sum to exactly one: the rounding goes to the largest.
            int32_t total = 0;
            size_t largest = 0;
            const size_t base = weights.size();
            for (size_t k = 0; k < w.size(); ++k) {
                const auto q = static_cast<int32_t>(std::lround(w[k] / sum * kWeightOne));
                weights.push_back(q);
                // Clamped to the picture and not to from..to, so where a sprite grows, its edge
                // pixels can blend in the neighbouring texel of the sheet.
                index.push_back(std::clamp(first + static_cast<int>(k), 0, size - 1));
                total += q;
                if (w[k] > w[largest]) largest = k;
            }
            // Shares 0.5, 1 and 1 round to 3277, 6554 and 6554, one too many, so the first of the
            // largest drops to 6553. Without this a flat colour could change its value.
            weights[base + largest] += kWeightOne - total;
            t.first = first;
            t.count = static_cast<int>(w.size());
        }
    }
};

// Four 8-bit channels weighed and summed: `acc` holds them with kWeightBits more bits.
inline void add_weighted(int32_t acc[4], uint32_t p, int32_t w) {
    acc[0] += static_cast<int32_t>(p & 255) * w;
    acc[1] += static_cast<int32_t>((p >> 8) & 255) * w;
    acc[2] += static_cast<int32_t>((p >> 16) & 255) * w;
    acc[3] += static_cast<int32_t>(p >> 24) * w;
}

// Adding half before the shift rounds to nearest.
inline uint32_t packed(const int32_t acc[4]) {
    auto channel = [](int32_t v) {
        return static_cast<uint32_t>(std::clamp((v + kWeightOne / 2) >> kWeightBits, 0, 255));
    };
    return channel(acc[0]) | channel(acc[1]) << 8 | channel(acc[2]) << 16 | channel(acc[3]) << 24;
}

}  // namespace

// Writes width * height words to `out`, rows packed without padding. On a null source or an empty
// size it returns with `out` untouched.
void resample_texels(const Texels& source, int x0, int y0, int x1, int y1, int width, int height,
                     bool flip_x, bool flip_y, uint32_t* out) {
    if (!source.pixels || width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0) return;
    const Filter across(x0, x1, width, source.width, flip_x);
    const Filter down(y0, y1, height, source.height, flip_y);
    // Across first, on the rows the filter down reads (rounded to 8 bits: each channel stays
    // at most its alpha, as premultiplied words must), then down.
    int row_lo = source.height, row_hi = -1;
    // Only these rows are filtered across. Growing rows 10..20 of a taller picture to 20 pixels
    // reads rows 9 to 20, so `middle` holds 12 rows.
    for (int32_t idx : down.index) row_lo = std::min(row_lo, idx), row_hi = std::max(row_hi, idx);
    const int rows = row_hi - row_lo + 1;
    std::vector<uint32_t> middle(static_cast<size_t>(rows) * width);
    for (int r = 0; r < rows; ++r) {
        const uint32_t* src = source.pixels + static_cast<size_t>(row_lo + r) * source.width;
        uint32_t* dst = middle.data() + static_cast<size_t>(r) * width;
        for (int p = 0; p < width; ++p) {
            const Taps& t = across.taps[static_cast<size_t>(p)];
            int32_t acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < t.count; ++k)
                add_weighted(acc, src[across.index[(static_cast<size_t>(t.weights_at) + k)]],
                             across.weights[(static_cast<size_t>(t.weights_at) + k)]);
            dst[p] = packed(acc);
        }
    }
    for (int q = 0; q < height; ++q) {
        const Taps& t = down.taps[static_cast<size_t>(q)];
        uint32_t* dst = out + static_cast<size_t>(q) * width;
        for (int p = 0; p < width; ++p) {
            int32_t acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < t.count; ++k) {
                // The filter's indices are rows of the source, while `middle` starts at row_lo.
                const int row = down.index[(static_cast<size_t>(t.weights_at) + k)] - row_lo;
                add_weighted(acc, middle[static_cast<size_t>(row) * width + p],
                             down.weights[(static_cast<size_t>(t.weights_at) + k)]);
            }
            dst[p] = packed(acc);
        }
    }
}

size_t ScaledSprites::KeyHash::operator()(const SpriteKey& k) const {
    uint64_t h = k.serial * 0x9E3779B97F4A7C15ull ^ k.version;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull + (h >> 29); };
    // Going through uint32_t first stops a negative value from spreading its sign bits over the
    // other half.
    mix(static_cast<uint64_t>(static_cast<uint32_t>(k.x0)) << 32 | static_cast<uint32_t>(k.y0));
    mix(static_cast<uint64_t>(static_cast<uint32_t>(k.x1)) << 32 | static_cast<uint32_t>(k.y1));
    mix(static_cast<uint64_t>(static_cast<uint32_t>(k.width)) << 32 |
        static_cast<uint32_t>(k.height));
    mix(static_cast<uint64_t>(k.flip_x) << 1 | static_cast<uint64_t>(k.flip_y));
    return static_cast<size_t>(h);
}

// A hit also marks the copy as used in this frame, which keeps it from ageing out. The pointer
// holds until end_frame or clear drops the copy; adding others does not move it.
const ScaledSprite* ScaledSprites::find(const SpriteKey& key) {
    const auto found = sprites_.find(key);
    if (found == sprites_.end()) return nullptr;
    found->second->last_used = frame_;
    return found->second.get();
}

// Not a plain query: for a sprite not at scale it also records the key in waiting_, even when
// there is no room, so a steady sprite keeps its count while it waits for budget.
bool ScaledSprites::worth_making(const SpriteKey& key, bool at_scale) {
    if (key.width <= 0 || key.height <= 0 ||
        static_cast<int64_t>(key.width) * key.height > kMaxPixels)
        return false;
    const int64_t pixels = static_cast<int64_t>(key.width) * key.height;
    // Two copies of 600000 pixels do not fit one frame's 1048576, so the second waits. One of
    // 2000000 passes while nothing has been made yet.
    const bool room = frame_ > 1 && (made_pixels_ == 0 || made_pixels_ + pixels <= kPixelsPerFrame);
    if (at_scale) return room;
    // Made once it has kept its size for kSteadyFrames frames in a row.
    auto [at, fresh] = waiting_.try_emplace(key, Waiting{frame_, frame_});
    Waiting& w = at->second;
    if (!fresh && w.last + 1 != frame_) w.first = frame_;  // a gap: counted afresh
    w.last = frame_;
    // A key asked about once a frame from frame 10 on passes in frame 17, as 17 - 10 + 1 = 8.
    return room && frame_ - w.first + 1 >= kSteadyFrames;
}

// The key must have a positive size and no copy yet: emplace would keep the old entry and free the
// new one, leaving the returned pointer dangling.
const ScaledSprite* ScaledSprites::make(const SpriteKey& key, const Texels& source) {
    if (!source.pixels) return nullptr;
    waiting_.erase(key);
    auto sprite = std::make_unique<ScaledSprite>();
    sprite->id = next_id_++;
    sprite->last_used = frame_;
    sprite->pixels.resize(static_cast<size_t>(key.width) * key.height);
    resample_texels(source, key.x0, key.y0, key.x1, key.y1, key.width, key.height, key.flip_x,
                    key.flip_y, sprite->pixels.data());
    sprite->runs.find(sprite->pixels.data(), key.width, key.height);
    // These point into the sprite's own pixels and runs, so neither may be resized or moved
    // afterwards.
    sprite->texels = Texels{sprite->pixels.data(), key.width, key.height, &sprite->runs};
    bytes_ += sprite->pixels.size() * sizeof(uint32_t);
    made_pixels_ += static_cast<int64_t>(key.width) * key.height;
    const ScaledSprite* made = sprite.get();
    sprites_.emplace(key, std::move(sprite));
    return made;
}

// Call once a frame, after drawing: it may free copies that find or make returned in this very
// frame.
void ScaledSprites::end_frame() {
    auto release = [this](auto it) {
        // The size is subtracted while the entry still exists; the erase then gives the next
        // iterator for the sweep.
        bytes_ -= it->second->pixels.size() * sizeof(uint32_t);
        return sprites_.erase(it);
    };
    // A copy last used in frame 10 survives the end of frame 130 and goes at the end of 131.
    for (auto it = sprites_.begin(); it != sprites_.end();)
        it = it->second->last_used + kKeepFrames < frame_ ? release(it) : std::next(it);
    while (bytes_ > kMaxBytes && !sprites_.empty()) {
        auto oldest = sprites_.begin();
        for (auto it = sprites_.begin(); it != sprites_.end(); ++it)
            if (it->second->last_used < oldest->second->last_used) oldest = it;
        release(oldest);
    }
    // A key outlives one frame without a question, and goes at the end of the second.
    for (auto it = waiting_.begin(); it != waiting_.end();)
        it = it->second.last + 1 < frame_ ? waiting_.erase(it) : std::next(it);
    made_pixels_ = 0;
    // Advanced last, since the sweeps above compare against the frame just ended.
    ++frame_;
}

// Frees the copies, so pointers to them end here. The frame and id counters run on: ids stay
// unique, and the first-frame wait does not return.
void ScaledSprites::clear() {
    sprites_.clear();
    waiting_.clear();
    bytes_ = 0;
    made_pixels_ = 0;
}

}  // namespace engine
