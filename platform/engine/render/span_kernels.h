// The rasteriser's inner loops: a span is the run of pixels one triangle covers on one row,
// drawn from its texels, tint and blend mode. They come in kernels, one per instruction set:
// the plain one (the browser build, and the reference the others are tested against), SSE2
// and AVX2. Every kernel computes exactly the same pixels; the wider ones only take several
// at a step. The renderer asks for the widest the processor runs, once.
//
// The per-pixel arithmetic below is the reference: texels are premultiplied 0xAARRGGBB words,
// the bilinear filter weighs down first and then across in 8-bit fractions, tints and alpha
// blending round as c * f / 255.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/engine/render/draw_list.h"

namespace engine {

struct TexelRuns;

constexpr uint32_t kLanes = 0x00FF00FFu;  // two 8-bit channels a word, 16 bits apart

// Every channel of `p` times a / 255, rounded, two channels per multiply.
inline uint32_t scale_lanes(uint32_t p, uint32_t a) {
    uint32_t rb = (p & kLanes) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    uint32_t ag = ((p >> 8) & kLanes) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
    return rb | ag;
}

// Rounded c * f / 255 for one channel.
inline uint32_t scale_channel(uint32_t c, uint32_t f) {
    const uint32_t t = c * f + 128;
    return (t + (t >> 8)) >> 8;
}

// a * (256 - f) + b * f over 256, truncated, per channel: f in 0..255.
inline uint32_t lerp_lanes(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f) >> 8) & kLanes;
    const uint32_t ag = (((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f) & ~kLanes;
    return rb | ag;
}

// The bilinear filter of four texels (p00 top left, p10 top right, p01 bottom left, p11
// bottom right) at fractions fx across and fy down: each column down first, then across.
inline uint32_t filter_texels(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                              uint32_t fy) {
    const uint32_t left = fy ? lerp_lanes(p00, p01, fy) : p00;
    const uint32_t right = fy ? lerp_lanes(p10, p11, fy) : p10;
    return fx ? lerp_lanes(left, right, fx) : left;
}

// Premultiplied to straight colour (for the blend modes that read straight colour).
inline void unpremultiply(uint32_t s, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& a) {
    a = s >> 24;
    if (a == 0) {
        r = g = b = 0;
        return;
    }
    r = std::min(255u, (((s >> 16) & 255) * 255 + a / 2) / a);
    g = std::min(255u, (((s >> 8) & 255) * 255 + a / 2) / a);
    b = std::min(255u, ((s & 255) * 255 + a / 2) / a);
}

// The blend modes of draw_list.h on premultiplied source words.
template <BlendMode B>
inline void blend(uint32_t& d, uint32_t s) {
    if constexpr (B == BlendMode::Alpha) {
        const uint32_t sa = s >> 24;
        if (sa == 255) {
            d = s;
        } else if (s != 0) {
            d = s + scale_lanes(d, 255 - sa);
        }
    } else if constexpr (B == BlendMode::Additive) {
        if ((s & 0x00FFFFFFu) == 0) return;
        const uint32_t r = std::min(255u, ((d >> 16) & 255) + ((s >> 16) & 255));
        const uint32_t g = std::min(255u, ((d >> 8) & 255) + ((s >> 8) & 255));
        const uint32_t b = std::min(255u, (d & 255) + (s & 255));
        d = (d & 0xFF000000u) | r << 16 | g << 8 | b;
    } else if constexpr (B == BlendMode::Modulate) {
        uint32_t r, g, b, a;
        unpremultiply(s, r, g, b, a);
        if (a == 0) return;  // nothing drawn there: leave what is beneath
        d = (d & 0xFF000000u) | scale_channel((d >> 16) & 255, r) << 16 |
            scale_channel((d >> 8) & 255, g) << 8 | scale_channel(d & 255, b);
    } else {
        uint32_t r, g, b, a;
        unpremultiply(s, r, g, b, a);
        d = a << 24 | r << 16 | g << 8 | b;
    }
}

// How a vertex colour changes the texel: not at all (white, opaque), by one factor for every
// channel (opacity only), or by a factor per channel (a tint).
enum class Tint { None, Uniform, Full };

struct Colour {
    uint32_t r = 255, g = 255, b = 255, a = 255;
};

// Texel times colour, both premultiplied: the colour's factors are (r a, g a, b a, a) / 255.
template <Tint T>
inline uint32_t tint(uint32_t s, const Colour& f) {
    if constexpr (T == Tint::None) {
        return s;
    } else if constexpr (T == Tint::Uniform) {
        return scale_lanes(s, f.a);
    } else {
        return scale_channel(s >> 24, f.a) << 24 | scale_channel((s >> 16) & 255, f.r) << 16 |
               scale_channel((s >> 8) & 255, f.g) << 8 | scale_channel(s & 255, f.b);
    }
}

inline Colour factors_of(float r, float g, float b, float a) {
    Colour f;
    f.a = static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f) + 0.5f);
    f.r = scale_channel(static_cast<uint32_t>(std::clamp(r, 0.0f, 255.0f) + 0.5f), f.a);
    f.g = scale_channel(static_cast<uint32_t>(std::clamp(g, 0.0f, 255.0f) + 0.5f), f.a);
    f.b = scale_channel(static_cast<uint32_t>(std::clamp(b, 0.0f, 255.0f) + 0.5f), f.a);
    return f;
}

inline uint32_t solid_of(const Colour& f) {
    return f.a << 24 | f.r << 16 | f.g << 8 | f.b;
}

inline int32_t to_fixed(float texels) {
    // Rounded to the nearest step, kept inside int32_t (not-a-number gives 0).
    const float f = std::clamp(texels * 65536.0f, -2.0e9f, 2.0e9f);
    return f == f ? static_cast<int32_t>(f + (f >= 0 ? 0.5f : -0.5f)) : 0;
}

struct Texels {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    const TexelRuns* runs = nullptr;  // where they are opaque or clear, if known
};

// A value over the triangle: f(x, y) = f0 + dx * x + dy * y.
struct Plane {
    float f0 = 0, dx = 0, dy = 0;
    float at(float x, float y) const { return f0 + dx * x + dy * y; }
};

// The state of one triangle's spans.
struct SpanSetup {
    const Texels* texels = nullptr;  // null: plain colour
    Colour factors;                  // premultiplied colour factors (see tint)
    uint32_t solid = 0;              // the premultiplied colour of an untextured triangle
    bool varying = false;            // vertex colours differ: colour planes per pixel
    Plane u, v, r, g, b, a;          // u, v in texels; colour channels 0..255
};

// Draws `n` pixels from `d` on, the first pixel's centre at (xc, yc).
using SpanFn = void (*)(uint32_t* d, int n, const SpanSetup& s, float xc, float yc);

struct SpanKernels {
    const char* name;
    SpanFn spans[4];  // by blend mode
    SpanFn span(BlendMode mode) const { return spans[static_cast<int>(mode) & 3]; }
};

const SpanKernels& plain_span_kernels();
// Null where the build or the processor has not got the instructions.
const SpanKernels* sse2_span_kernels();
const SpanKernels* avx2_span_kernels();
// The widest kernel the processor runs, chosen on the first call.
const SpanKernels& best_span_kernels();

}  // namespace engine
