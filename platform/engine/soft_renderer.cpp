#include "platform/engine/soft_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
// Where the compiler can build for AVX2 beside the baseline, the widest blending loop is also
// built for it and chosen when the processor has it.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
#define RAINFOLD_AVX2_RUNS 1
#include <immintrin.h>
#endif

#include "platform/engine/texture.h"

namespace engine {

namespace {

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

// a * (256 - f) + b * f over 256, per channel: f in 0..255.
inline uint32_t lerp_lanes(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f) >> 8) & kLanes;
    const uint32_t ag = (((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f) & ~kLanes;
    return rb | ag;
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

#ifdef __SSE2__
// Four premultiplied source words over four destination words with alpha blending, exactly as
// blend<Alpha> computes: src + rounded dst * (255 - a) / 255 per channel.
inline __m128i blend_alpha4(__m128i dst, __m128i src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(128);
    __m128i inv = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
    inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));  // both halves of every pixel
    const __m128i inv_lo = _mm_unpacklo_epi32(inv, inv);
    const __m128i inv_hi = _mm_unpackhi_epi32(inv, inv);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), inv_lo), half);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), inv_hi), half);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    return _mm_add_epi8(_mm_packus_epi16(lo, hi), src);
}

// Four source words added to four destination words with saturation, the destination's alpha
// kept, exactly as blend<Additive> computes.
inline __m128i blend_additive4(__m128i dst, __m128i src) {
    return _mm_adds_epu8(dst, _mm_and_si128(src, _mm_set1_epi32(0x00FFFFFF)));
}
#endif

// The blending loop of blend_alpha_run below, with SSE2 (every x86-64 has it).
void blend_alpha_run_sse2(uint32_t* d, const uint32_t* s, int n,
                          [[maybe_unused]] ptrdiff_t next_row) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4) {
        if ((i & 15) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(s + i + next_row), _MM_HINT_T0);
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_srli_epi32(src, 24);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), blend_alpha4(dst, src));
    }
#endif
    for (; i < n; ++i) blend<BlendMode::Alpha>(d[i], s[i]);
}

#ifdef RAINFOLD_AVX2_RUNS
// blend_alpha4 for eight pixels: its arithmetic in each half of the register.
__attribute__((target("avx2"))) inline __m256i blend_alpha8(__m256i dst, __m256i src) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    __m256i inv = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(src, 24));
    inv = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
    const __m256i inv_lo = _mm256_unpacklo_epi32(inv, inv);
    const __m256i inv_hi = _mm256_unpackhi_epi32(inv, inv);
    __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), inv_lo), half);
    __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), inv_hi), half);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    return _mm256_add_epi8(_mm256_packus_epi16(lo, hi), src);
}

// The same eight pixels a step.
__attribute__((target("avx2"))) void blend_alpha_run_avx2(uint32_t* d, const uint32_t* s, int n,
                                                          ptrdiff_t next_row) {
    int i = 0;
    const __m256i full = _mm256_set1_epi32(255);
    for (; i + 8 <= n; i += 8) {
        if ((i & 15) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(s + i + next_row), _MM_HINT_T0);
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), full)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
            continue;
        }
        if (_mm256_testz_si256(src, src)) continue;
        auto* at = reinterpret_cast<__m256i*>(d + i);
        _mm256_storeu_si256(at, blend_alpha8(_mm256_loadu_si256(at), src));
    }
    // Leaving the wide registers clean before any SSE code runs again (the compiler does not
    // when the call below becomes a jump): dirty upper halves slow every SSE instruction after.
    _mm256_zeroupper();
    if (i < n) blend_alpha_run_sse2(d + i, s + i, n - i, next_row);
}
#endif

using AlphaRunFn = void (*)(uint32_t*, const uint32_t*, int, ptrdiff_t);

AlphaRunFn pick_alpha_run() {
#ifdef RAINFOLD_AVX2_RUNS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return blend_alpha_run_avx2;
#endif
    return blend_alpha_run_sse2;
}

// `n` premultiplied source words over the destination with alpha blending: four at a time
// with SSE2 where the processor has it (every x86-64 does), eight with AVX2, exactly as
// blend<Alpha> computes. `next_row` is the distance to the texels of the row below: they are
// fetched ahead, a cache line at a time, since the processor's own prefetching stops where a
// row of a big picture ends.
inline void blend_alpha_run(uint32_t* d, const uint32_t* s, int n, ptrdiff_t next_row) {
    static const AlphaRunFn run = pick_alpha_run();
    if (n < 16) return blend_alpha_run_sse2(d, s, n, next_row);  // not worth the call
    run(d, s, n, next_row);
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
#ifdef __SSE2__
        // The four channels at once, as scale_channel rounds them.
        const __m128i factors =
            _mm_setr_epi16(static_cast<short>(f.b), static_cast<short>(f.g),
                           static_cast<short>(f.r), static_cast<short>(f.a), 0, 0, 0, 0);
        __m128i p = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s)), _mm_setzero_si128());
        p = _mm_add_epi16(_mm_mullo_epi16(p, factors), _mm_set1_epi16(128));
        p = _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
#else
        return scale_channel(s >> 24, f.a) << 24 | scale_channel((s >> 16) & 255, f.r) << 16 |
               scale_channel((s >> 8) & 255, f.g) << 8 | scale_channel(s & 255, f.b);
#endif
    }
}

struct Texels {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    const TexelRuns* runs = nullptr;  // where they are opaque or clear, if known
};

constexpr int kRunsFrom = 96;

// Texels x .. x + n - 1 of row y over the destination with alpha blending, as
// blend_alpha_run does: opaque runs copied and clear runs skipped without reading them.
inline void blend_alpha_texels(uint32_t* d, const Texels& t, int x, int y, int n) {
    const uint32_t* src = t.pixels + static_cast<size_t>(y) * t.width + x;
    const ptrdiff_t next_row = t.width;
    int i = 0;
    // Looking the runs up pays for wide sprites (backgrounds, panels, frames), not for cells.
    if (t.runs && n >= kRunsFrom) {
        const TexelRuns& r = *t.runs;
        const uint32_t last = r.first[static_cast<size_t>(y) + 1];
        for (uint32_t k = r.first_past(x, y); k < last; ++k) {
            const int a = std::max(r.starts[k] - x, i), b = std::min(r.ends[k] - x, n);
            if (a >= b) break;
            if (a > i) blend_alpha_run(d + i, src + i, a - i, next_row);
            if (r.opaque[k]) {
                std::memcpy(d + a, src + a, static_cast<size_t>(b - a) * sizeof(uint32_t));
#ifdef __SSE2__
                for (int j = a; j < b; j += 16)
                    _mm_prefetch(reinterpret_cast<const char*>(src + j + next_row), _MM_HINT_T0);
#endif
            }
            i = b;
        }
    }
    if (i < n) blend_alpha_run(d + i, src + i, n - i, next_row);
}

// Bilinear sample at fixed-point texel coordinates (16.16, texel centres at .5 already
// subtracted), clamped to the picture's edge.
inline uint32_t sample(const Texels& t, int32_t su, int32_t sv) {
    const int x = su >> 16, y = sv >> 16;
    const uint32_t fx = (static_cast<uint32_t>(su) >> 8) & 255;
    const uint32_t fy = (static_cast<uint32_t>(sv) >> 8) & 255;
    const int x0 = std::clamp(x, 0, t.width - 1), x1 = std::clamp(x + 1, 0, t.width - 1);
    const int y0 = std::clamp(y, 0, t.height - 1), y1 = std::clamp(y + 1, 0, t.height - 1);
    const uint32_t* r0 = t.pixels + static_cast<size_t>(y0) * t.width;
    const uint32_t* r1 = t.pixels + static_cast<size_t>(y1) * t.width;
    const uint32_t top = fx ? lerp_lanes(r0[x0], r0[x1], fx) : r0[x0];
    if (!fy) return top;
    const uint32_t bottom = fx ? lerp_lanes(r1[x0], r1[x1], fx) : r1[x0];
    return lerp_lanes(top, bottom, fy);
}

// One vertex in pixels, y down; u, v in texels.
struct PixelVertex {
    float x, y, u, v;
    Colour c;
};

// A value over the triangle: f(x, y) = f0 + dx * x + dy * y.
struct Plane {
    float f0 = 0, dx = 0, dy = 0;
    float at(float x, float y) const { return f0 + dx * x + dy * y; }
};

Plane plane(const PixelVertex& a, const PixelVertex& b, const PixelVertex& c, float fa, float fb,
            float fc, float inv_area) {
    Plane p;
    p.dx = ((fb - fa) * (c.y - a.y) - (fc - fa) * (b.y - a.y)) * inv_area;
    p.dy = ((fc - fa) * (b.x - a.x) - (fb - fa) * (c.x - a.x)) * inv_area;
    p.f0 = fa - p.dx * a.x - p.dy * a.y;
    return p;
}

inline int32_t to_fixed(float texels) {
    // Rounded to the nearest step, kept inside int32_t (not-a-number gives 0).
    const float f = std::clamp(texels * 65536.0f, -2.0e9f, 2.0e9f);
    return f == f ? static_cast<int32_t>(f + (f >= 0 ? 0.5f : -0.5f)) : 0;
}

// The state of one triangle's spans.
struct Setup {
    const Texels* texels = nullptr;  // null: plain colour
    Colour factors;                  // premultiplied colour factors (see tint)
    uint32_t solid = 0;              // the premultiplied colour of an untextured triangle
    bool varying = false;            // vertex colours differ: colour planes per pixel
    Plane u, v, r, g, b, a;
};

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

#ifdef __SSE2__
// The bilinear filter of two pixels at once, each from two texels side by side (from xa and
// from xb) in the rows r0 and r1, weighted across by fa and fb: down first, then across. The
// filtered pixels come back as 16-bit channels, the first in the low half.
inline __m128i filter_two(const uint32_t* r0, const uint32_t* r1, int xa, uint32_t fa, int xb,
                          uint32_t fb, __m128i wy_top, __m128i wy_bottom) {
    const __m128i zero = _mm_setzero_si128();
    auto down = [&](int x) {
        const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x));
        const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x));
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), wy_top),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wy_bottom)),
            8);
    };
    auto across = [](uint32_t f) {
        const short left = static_cast<short>(256 - f), right = static_cast<short>(f);
        return _mm_setr_epi16(left, left, left, left, right, right, right, right);
    };
    const __m128i a = _mm_mullo_epi16(down(xa), across(fa));
    const __m128i b = _mm_mullo_epi16(down(xb), across(fb));
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
}

// 16-bit channels times their colour factors, rounded as scale_channel rounds.
inline __m128i tint_lanes(__m128i p, __m128i factors) {
    p = _mm_add_epi16(_mm_mullo_epi16(p, factors), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
}
#endif

#ifdef RAINFOLD_AVX2_RUNS
// Two neighbouring texels at p, as one 64-bit word.
inline long long texel_pair(const uint32_t* p) {
    long long v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// For each half of the register, the weights across of one pixel: 256 - f for its left texel's
// four channels, f for its right one's; `up` and `uq` the pixels' texel coordinates (16.16).
__attribute__((target("avx2"))) inline __m256i across8(int32_t up, int32_t uq) {
    const auto fp = static_cast<short>((static_cast<uint32_t>(up) >> 8) & 255);
    const auto fq = static_cast<short>((static_cast<uint32_t>(uq) >> 8) & 255);
    const auto gp = static_cast<short>(256 - fp), gq = static_cast<short>(256 - fq);
    return _mm256_setr_epi16(gp, gp, gp, gp, fp, fp, fp, fp, gq, gq, gq, gq, fq, fq, fq, fq);
}

// filter_two for pixels a, b (low half) and c, e (high half) of x and us: down first, then
// across, the same arithmetic.
__attribute__((target("avx2"))) inline __m256i filter_four(const uint32_t* r0, const uint32_t* r1,
                                                           const int* x, const int32_t* us, int a,
                                                           int b, int c, int e, __m256i wy_top,
                                                           __m256i wy_bottom) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set_epi64x(texel_pair(r0 + x[e]), texel_pair(r0 + x[c]),
                                          texel_pair(r0 + x[b]), texel_pair(r0 + x[a]));
    const __m256i bottom = _mm256_set_epi64x(texel_pair(r1 + x[e]), texel_pair(r1 + x[c]),
                                             texel_pair(r1 + x[b]), texel_pair(r1 + x[a]));
    // Pixels a | c, and b | e, each with its left and right texels side by side.
    const __m256i first = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), wy_top),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), wy_bottom)),
        8);
    const __m256i second = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), wy_top),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), wy_bottom)),
        8);
    const __m256i h1 = _mm256_mullo_epi16(first, across8(us[a], us[c]));
    const __m256i h2 = _mm256_mullo_epi16(second, across8(us[b], us[e]));
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi64(h1, h2), _mm256_unpackhi_epi64(h1, h2)), 8);
}

// tint_lanes for sixteen channels.
__attribute__((target("avx2"))) inline __m256i tint8(__m256i p, __m256i factors) {
    p = _mm256_add_epi16(_mm256_mullo_epi16(p, factors), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), 8);
}

// The filtered pixels of an upright span eight at a time, as the four-pixel steps of
// textured_span compute them (down first, then across, tinted, blended), while all the texels
// they read lie inside the picture. Starts at d with the texel coordinate u (16.16, advanced
// by du a pixel) and returns how many of the n pixels it drew: a multiple of eight, the rest
// left to the caller.
template <BlendMode B, Tint T>
__attribute__((target("avx2"))) int filtered_eight_avx2(uint32_t* d, int n, const uint32_t* r0,
                                                        const uint32_t* r1, int width, int32_t& u,
                                                        int32_t du, uint32_t fy, const Colour& f) {
    const __m256i wy_top = _mm256_set1_epi16(static_cast<short>(256 - fy));
    const __m256i wy_bottom = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i factors =
        _mm256_setr_epi16(static_cast<short>(f.b), static_cast<short>(f.g), static_cast<short>(f.r),
                          static_cast<short>(f.a), static_cast<short>(f.b), static_cast<short>(f.g),
                          static_cast<short>(f.r), static_cast<short>(f.a), static_cast<short>(f.b),
                          static_cast<short>(f.g), static_cast<short>(f.r), static_cast<short>(f.a),
                          static_cast<short>(f.b), static_cast<short>(f.g), static_cast<short>(f.r),
                          static_cast<short>(f.a));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        int32_t us[8];
        int x[8];
        int32_t w = u;
        for (int k = 0; k < 8; ++k, w += du) {
            us[k] = w;
            x[k] = w >> 16;
        }
        const int lo = std::min(x[0], x[7]), hi = std::max(x[0], x[7]);
        if (lo < 0 || hi + 1 >= width) break;
        u = w;
        // Nothing to do where the eight pixels read eight texels a row or fewer, all clear.
        if (hi - lo <= 6 && lo + 8 <= width) {
            const __m256i both =
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + lo)),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + lo)));
            if (_mm256_testz_si256(both, both)) continue;
        }
        // Pixels 0, 1 | 4, 5 in one register and 2, 3 | 6, 7 in the other: packed together
        // they come out in order.
        __m256i p0 = filter_four(r0, r1, x, us, 0, 1, 4, 5, wy_top, wy_bottom);
        __m256i p1 = filter_four(r0, r1, x, us, 2, 3, 6, 7, wy_top, wy_bottom);
        if constexpr (T != Tint::None) {
            p0 = tint8(p0, factors);
            p1 = tint8(p1, factors);
        }
        const __m256i src = _mm256_packus_epi16(p0, p1);
        if (_mm256_testz_si256(src, src)) continue;
        auto* at = reinterpret_cast<__m256i*>(d + i);
        const __m256i dst = _mm256_loadu_si256(at);
        if constexpr (B == BlendMode::Alpha)
            _mm256_storeu_si256(at, blend_alpha8(dst, src));
        else
            _mm256_storeu_si256(
                at, _mm256_adds_epu8(dst, _mm256_and_si256(src, _mm256_set1_epi32(0x00FFFFFF))));
    }
    _mm256_zeroupper();
    return i;
}
#endif

template <BlendMode B, Tint T>
void textured_span(uint32_t* d, int n, const Setup& s, float xc, float yc) {
    const Texels& t = *s.texels;
    const int32_t su = to_fixed(s.u.at(xc, yc) - 0.5f), dsu = to_fixed(s.u.dx);
    const int32_t sv = to_fixed(s.v.at(xc, yc) - 0.5f), dsv = to_fixed(s.v.dx);
    // Texel for pixel: the filter would take every weight as zero, so copy texels straight.
    const int64_t eu = su + static_cast<int64_t>(dsu) * (n - 1);
    const int64_t ev = sv + static_cast<int64_t>(dsv) * (n - 1);
    const bool aligned = ((su >> 8) & 255) == 0 && ((eu >> 8) & 255) == 0 &&
                         (eu >> 16) - (su >> 16) == n - 1 && ((sv >> 8) & 255) == 0 &&
                         (ev >> 16) == (sv >> 16) && ((ev >> 8) & 255) == 0;
    if (aligned) {
        const int x = su >> 16, y = sv >> 16;
        if (x >= 0 && x + n <= t.width && y >= 0 && y < t.height) {
            const uint32_t* src = t.pixels + static_cast<size_t>(y) * t.width + x;
            if constexpr (B == BlendMode::Alpha && T == Tint::None) {
                blend_alpha_texels(d, t, x, y, n);
            } else {
                for (int i = 0; i < n; ++i) blend<B>(d[i], tint<T>(src[i], s.factors));
            }
            return;
        }
    }
    if (dsv == 0) {
        // One texture row pair for the whole span (every upright sprite and particle), clamped
        // to the picture once; only the texels past its left or right edge are clamped one by
        // one. Nothing to do where all four texels are clear.
        const int y = sv >> 16;
        const uint32_t fy = (static_cast<uint32_t>(sv) >> 8) & 255;
        const uint32_t* r0 =
            t.pixels + static_cast<size_t>(std::clamp(y, 0, t.height - 1)) * t.width;
        const uint32_t* r1 =
            t.pixels + static_cast<size_t>(std::clamp(y + 1, 0, t.height - 1)) * t.width;
#ifdef __SSE2__
        const __m128i wy_top = _mm_set1_epi16(static_cast<short>(256 - fy));
        const __m128i wy_bottom = _mm_set1_epi16(static_cast<short>(fy));
#endif
        // One pixel; `x` its left texel, `fx` its weight across.
        auto one = [&](uint32_t& out, int x, uint32_t fx) {
            int x0 = x, x1 = x + 1;
            const bool inside = x >= 0 && x1 < t.width;
            if (!inside) {
                x0 = std::clamp(x0, 0, t.width - 1);
                x1 = std::clamp(x1, 0, t.width - 1);
            }
            const uint32_t p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
            if ((p00 | p10 | p01 | p11) == 0) return;
#ifdef __SSE2__
            if (inside) {
                const __m128i px = filter_two(r0, r1, x0, fx, x0, fx, wy_top, wy_bottom);
                const __m128i packed = _mm_packus_epi16(px, _mm_setzero_si128());
                blend<B>(out, tint<T>(static_cast<uint32_t>(_mm_cvtsi128_si32(packed)), s.factors));
                return;
            }
#endif
            const uint32_t top = lerp_lanes(p00, p10, fx);
            const uint32_t px = fy ? lerp_lanes(top, lerp_lanes(p01, p11, fx), fy) : top;
            blend<B>(out, tint<T>(px, s.factors));
        };
        int32_t u = su;
        int i = 0;
#ifdef __SSE2__
        if constexpr (B == BlendMode::Alpha || B == BlendMode::Additive) {
            // Four pixels a step, filtered, tinted and blended without leaving the registers;
            // a step that reaches past the picture's left or right edge goes pixel by pixel.
            const Colour& f = s.factors;
            const __m128i zero = _mm_setzero_si128();
            const __m128i factors = _mm_setr_epi16(
                static_cast<short>(f.b), static_cast<short>(f.g), static_cast<short>(f.r),
                static_cast<short>(f.a), static_cast<short>(f.b), static_cast<short>(f.g),
                static_cast<short>(f.r), static_cast<short>(f.a));
#ifdef RAINFOLD_AVX2_RUNS
            static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
            for (; i + 4 <= n; i += 4) {
#ifdef RAINFOLD_AVX2_RUNS
                if (avx2 && i + 8 <= n) {
                    i += filtered_eight_avx2<B, T>(d + i, n - i, r0, r1, t.width, u, dsu, fy,
                                                   s.factors);
                    if (i + 4 > n) break;
                }
#endif
                int x[4];
                uint32_t fx[4];
                for (int k = 0; k < 4; ++k, u += dsu) {
                    x[k] = u >> 16;
                    fx[k] = (static_cast<uint32_t>(u) >> 8) & 255;
                }
                const int lo = std::min(x[0], x[3]), hi = std::max(x[0], x[3]);
                if (lo < 0 || hi + 1 >= t.width) {
                    for (int k = 0; k < 4; ++k) one(d[i + k], x[k], fx[k]);
                    continue;
                }
                // Where the four pixels read four texels a row or fewer, all clear: nothing.
                if (hi - lo <= 2 && lo + 4 <= t.width) {
                    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + lo));
                    const __m128i bottom =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + lo));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(top, bottom), zero)) ==
                        0xFFFF)
                        continue;
                }
                __m128i p01 = filter_two(r0, r1, x[0], fx[0], x[1], fx[1], wy_top, wy_bottom);
                __m128i p23 = filter_two(r0, r1, x[2], fx[2], x[3], fx[3], wy_top, wy_bottom);
                if constexpr (T != Tint::None) {
                    p01 = tint_lanes(p01, factors);
                    p23 = tint_lanes(p23, factors);
                }
                const __m128i src = _mm_packus_epi16(p01, p23);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
                auto* at = reinterpret_cast<__m128i*>(d + i);
                const __m128i dst = _mm_loadu_si128(at);
                if constexpr (B == BlendMode::Alpha)
                    _mm_storeu_si128(at, blend_alpha4(dst, src));
                else
                    _mm_storeu_si128(at, blend_additive4(dst, src));
            }
        }
#endif
        for (; i < n; ++i, u += dsu) one(d[i], u >> 16, (static_cast<uint32_t>(u) >> 8) & 255);
        return;
    }
    if (dsu == 0 && (dsv == 65536 || dsv == -65536) && ((su >> 8) & 255) == 0 &&
        ((sv >> 8) & 255) == 0) {
        // A sprite kept turned in its sheet, texel for pixel: the span walks up or down one
        // column of texels, where the filter would take every weight as zero.
        const int x = std::clamp(su >> 16, 0, t.width - 1), y = sv >> 16;
        const int step = dsv > 0 ? 1 : -1, last = y + step * (n - 1);
        if (std::min(y, last) >= 0 && std::max(y, last) < t.height) {
            const ptrdiff_t stride = static_cast<ptrdiff_t>(step) * t.width;
            const uint32_t* src = t.pixels + static_cast<size_t>(y) * t.width + x;
            int i = 0;
#ifdef __SSE2__
            if constexpr (B == BlendMode::Alpha && T == Tint::None) {
                const __m128i zero = _mm_setzero_si128();
                const __m128i full = _mm_set1_epi32(255);
                for (; i + 4 <= n; i += 4, src += 4 * stride) {
                    const __m128i texels = _mm_setr_epi32(
                        static_cast<int>(src[0]), static_cast<int>(src[stride]),
                        static_cast<int>(src[2 * stride]), static_cast<int>(src[3 * stride]));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(texels, zero)) == 0xFFFF) continue;
                    auto* at = reinterpret_cast<__m128i*>(d + i);
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(texels, 24), full)) ==
                        0xFFFF)
                        _mm_storeu_si128(at, texels);
                    else
                        _mm_storeu_si128(at, blend_alpha4(_mm_loadu_si128(at), texels));
                }
            }
#endif
            for (; i < n; ++i, src += stride) blend<B>(d[i], tint<T>(*src, s.factors));
            return;
        }
    }
    int32_t u = su, v = sv;
    for (int i = 0; i < n; ++i, u += dsu, v += dsv)
        blend<B>(d[i], tint<T>(sample(t, u, v), s.factors));
}

template <BlendMode B>
void varying_span(uint32_t* d, int n, const Setup& s, float xc, float yc) {
    for (int i = 0; i < n; ++i, xc += 1) {
        const Colour f = factors_of(s.r.at(xc, yc), s.g.at(xc, yc), s.b.at(xc, yc), s.a.at(xc, yc));
        uint32_t src = solid_of(f);
        if (s.texels) {
            const int32_t u = to_fixed(s.u.at(xc, yc) - 0.5f), v = to_fixed(s.v.at(xc, yc) - 0.5f);
            src = tint<Tint::Full>(sample(*s.texels, u, v), f);
        }
        blend<B>(d[i], src);
    }
}

template <BlendMode B>
void solid_span(uint32_t* d, int n, uint32_t s) {
    if constexpr (B == BlendMode::Alpha) {
        if ((s >> 24) == 255) {
            std::fill(d, d + n, s);
            return;
        }
    }
    for (int i = 0; i < n; ++i) blend<B>(d[i], s);
}

using SpanFn = void (*)(uint32_t*, int, const Setup&, float, float);

template <BlendMode B>
void span(uint32_t* d, int n, const Setup& s, float xc, float yc) {
    if (s.varying) return varying_span<B>(d, n, s, xc, yc);
    if (!s.texels) return solid_span<B>(d, n, s.solid);
    const Colour& f = s.factors;
    if (f.a == 255 && f.r == 255 && f.g == 255 && f.b == 255)
        return textured_span<B, Tint::None>(d, n, s, xc, yc);
    if (f.r == f.a && f.g == f.a && f.b == f.a)
        return textured_span<B, Tint::Uniform>(d, n, s, xc, yc);
    textured_span<B, Tint::Full>(d, n, s, xc, yc);
}

#ifdef RAINFOLD_AVX2_RUNS
// The same spans built for a processor with AVX2: the compiler's three-operand encodings of
// the very same SSE2 arithmetic (and of everything inlined into it), fewer register copies.
template <BlendMode B>
__attribute__((target("avx2"), flatten)) void span_avx2(uint32_t* d, int n, const Setup& s,
                                                        float xc, float yc) {
    span<B>(d, n, s, xc, yc);
    _mm256_zeroupper();
}
#endif

// The span function for blend mode B: built for AVX2 where the processor has it.
template <BlendMode B>
SpanFn span_of() {
#ifdef RAINFOLD_AVX2_RUNS
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return span_avx2<B>;
#endif
    return span<B>;
}

SpanFn span_for(BlendMode mode) {
    switch (mode) {
        case BlendMode::Alpha:
            return span_of<BlendMode::Alpha>();
        case BlendMode::Additive:
            return span_of<BlendMode::Additive>();
        case BlendMode::Modulate:
            return span_of<BlendMode::Modulate>();
        case BlendMode::Opaque:
            return span_of<BlendMode::Opaque>();
    }
    return span_of<BlendMode::Alpha>();
}

// A pixel coordinate as a whole number, kept far enough inside int's range that sums of two
// stay there too; not-a-number counts as 0.
inline int pixel_int(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e8f, 1e8f));
}

// pixel_int(std::ceil(v)) and pixel_int(std::floor(v)) without the library's rounding calls,
// which the baseline x86-64 has no instruction for.
inline int ceil_int(float v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -1e8f, 1e8f);
    const int i = static_cast<int>(v);  // towards zero
    return static_cast<float>(i) < v ? i + 1 : i;
}
inline int floor_int(float v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -1e8f, 1e8f);
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}

// An edge from `lo` to `hi` (lo.y <= hi.y): x_at gives the x where it crosses the row centre
// yc. Computed from the edge's ends in the same order whichever triangle asks, so two
// triangles sharing an edge split its pixels without a gap or an overlap.
struct Edge {
    float x, y, slope;
    Edge(const PixelVertex& lo, const PixelVertex& hi)
        : x(lo.x), y(lo.y), slope(hi.y != lo.y ? (hi.x - lo.x) / (hi.y - lo.y) : 0.0f) {}
    float x_at(float yc) const { return x + (yc - y) * slope; }
};

// Pixels whose centres lie inside the triangle, within `area`: left edges and top edges
// inside, right and bottom edges outside.
void fill_triangle(const PixelTarget& target, const PixelRect& area, const PixelVertex* tri[3],
                   const Setup& setup, SpanFn fn) {
    const PixelVertex* v[3] = {tri[0], tri[1], tri[2]};
    std::sort(v, v + 3, [](const PixelVertex* a, const PixelVertex* b) {
        return a->y < b->y || (a->y == b->y && a->x < b->x);
    });
    const int row0 = std::max(area.y0, ceil_int(v[0]->y - 0.5f));
    const int row1 = std::min(area.y1, ceil_int(v[2]->y - 0.5f));
    const Edge long_edge(*v[0], *v[2]), upper(*v[0], *v[1]), lower(*v[1], *v[2]);
    for (int j = row0; j < row1; ++j) {
        const float yc = j + 0.5f;
        const float x_long = long_edge.x_at(yc);
        const float x_short = yc < v[1]->y ? upper.x_at(yc) : lower.x_at(yc);
        const float xl = std::min(x_long, x_short), xr = std::max(x_long, x_short);
        const int i0 = std::max(area.x0, ceil_int(xl - 0.5f));
        const int i1 = std::min(area.x1, ceil_int(xr - 0.5f));
        if (i1 <= i0) continue;
        fn(target.pixels + static_cast<size_t>(j) * target.pitch + i0, i1 - i0, setup, i0 + 0.5f,
           yc);
    }
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The pixels a batch may touch: its clip, or the whole target.
PixelRect batch_area(const DrawBatch& batch, const ViewTransform& view, const PixelTarget& t) {
    const PixelRect all{0, 0, t.width, t.height};
    if (!batch.clipped) return all;
    const ClipPixels c = clip_to_pixels(batch.clip, view);
    return intersect(all, PixelRect{c.x0, c.y0, c.x1, c.y1});
}

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t hash_bytes(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const uint8_t*>(data);
    // FNV-1a over the bytes, folded into h.
    uint64_t f = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) f = (f ^ p[i]) * 0x100000001B3ull;
    return mix(h, f);
}

// A rectangle lands on whole pixels: its corner and its size are cut to whole pixels (towards
// zero), and the texture is stretched over exactly those pixels, texel centres on pixel centres.
// `a` and `d` are opposite corners. Empty where it has no size.
PixelRect rect_pixels(const SoftRenderer::Point& a, const SoftRenderer::Point& d) {
    const int x = pixel_int(std::min(a.x, d.x)), y = pixel_int(std::min(a.y, d.y));
    const int w = pixel_int(std::fabs(d.x - a.x)), h = pixel_int(std::fabs(d.y - a.y));
    if (w <= 0 || h <= 0) return {};
    return {x, y, x + w, y + h};
}

// The texture planes of such a rectangle, `whole` its pixels.
void rect_planes(const SoftRenderer::Point& a, const SoftRenderer::Point& d, const PixelRect& whole,
                 int width, int height, Setup& s) {
    // Texture coordinates at the rectangle's left and right, top and bottom pixel edges.
    const bool a_left = a.x <= d.x, a_top = a.y <= d.y;
    const float ul = (a_left ? a.u : d.u) * width;
    const float ur = (a_left ? d.u : a.u) * width;
    const float vt = (a_top ? a.v : d.v) * height;
    const float vb = (a_top ? d.v : a.v) * height;
    s.u.dx = (ur - ul) / (whole.x1 - whole.x0);
    s.u.f0 = ul - whole.x0 * s.u.dx;
    s.v.dy = (vb - vt) / (whole.y1 - whole.y0);
    s.v.f0 = vt - whole.y0 * s.v.dy;
}

// `c` the colour of all four corners.
void draw_rect(const SoftRenderer::Point& a, const SoftRenderer::Point& d, const Vertex& c,
               const Texels* texels, const PixelTarget& target, const PixelRect& box, SpanFn fn) {
    const PixelRect whole = rect_pixels(a, d);
    if (whole.empty()) return;
    const PixelRect r = intersect(box, whole);
    if (r.empty()) return;
    Setup s;
    s.factors = factors_of(c.r, c.g, c.b, c.a);
    s.solid = solid_of(s.factors);
    if (texels) {
        s.texels = texels;
        rect_planes(a, d, whole, texels->width, texels->height, s);
    } else if (s.solid == 0) {
        return;
    }
    for (int j = r.y0; j < r.y1; ++j)
        fn(target.pixels + static_cast<size_t>(j) * target.pitch + r.x0, r.x1 - r.x0, s,
           r.x0 + 0.5f, j + 0.5f);
}

// The first of `first` .. `last` - 1 where `past` holds, `past` going from false to true once.
template <typename F>
int first_where(int first, int last, F past) {
    while (first < last) {
        const int mid = first + (last - first) / 2;
        if (past(mid))
            last = mid;
        else
            first = mid + 1;
    }
    return first;
}

// Sprites at least this wide are asked where they are opaque.
constexpr int kWideSprite = 96;

// What a triangle draws in one band and its state, kept from one triangle to the next.
struct BatchState {
    uint32_t batch = UINT32_MAX;
    Texels texels;
    SpanFn fn = nullptr;
    bool skip = false;
};

}  // namespace

void SoftRenderer::render(const DrawList& list, const ViewTransform& view,
                          const PixelTarget& target, std::vector<PixelRect>& changed) {
    changed.clear();
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    convert(list, view);
    find_changes(list, view, target, changed);
    // A band of one tile row at a time, cleared and then drawn by every triangle that reaches
    // it: its pixels stay in the cache while they are drawn over and over, instead of every
    // triangle going through the whole area in memory.
    for (const PixelRect& r : changed)
        for (int y = r.y0; y < r.y1; y += kTile) {
            const PixelRect band{r.x0, y, r.x1, std::min(r.y1, y + kTile)};
            draw_band(list, target, band, row_triangles_[static_cast<size_t>(y / kTile)]);
        }
}

void SoftRenderer::find_changed(const DrawList& list, const ViewTransform& view, int width,
                                int height, std::vector<PixelRect>& changed) {
    changed.clear();
    if (width <= 0 || height <= 0) return;
    convert(list, view);
    // No pixels of ours: the target is known by its size alone.
    static uint32_t nowhere;
    find_changes(list, view, PixelTarget{&nowhere, width, height, width}, changed);
}

// Two triangles as add_quad makes them (a b c, b d c) that form a rectangle upright in the
// window, with the texture upright on it and one colour: drawn as a whole-pixel rectangle.
bool SoftRenderer::is_upright_rect(const DrawList& list, uint32_t first) const {
    const std::vector<uint32_t>& ix = list.indices();
    const uint32_t a = ix[first], b = ix[first + 1], c = ix[first + 2];
    if (ix[first + 3] != b || ix[first + 5] != c) return false;
    const uint32_t d = ix[first + 4];
    const Point &pa = pixels_[a], &pb = pixels_[b], &pc = pixels_[c], &pd = pixels_[d];
    if (!(pa.y == pb.y && pc.y == pd.y && pa.x == pc.x && pb.x == pd.x)) return false;
    if (!(pa.v == pb.v && pc.v == pd.v && pa.u == pc.u && pb.u == pd.u)) return false;
    const std::vector<Vertex>& vs = list.vertices();
    auto same = [](const Vertex& p, const Vertex& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    return same(vs[a], vs[b]) && same(vs[a], vs[c]) && same(vs[a], vs[d]);
}

void SoftRenderer::convert(const DrawList& list, const ViewTransform& view) {
    const std::vector<Vertex>& vertices = list.vertices();
    pixels_.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        pixels_[i] = {(v.x - view.origin.x) * view.scale,
                      view.pixel_height - (v.y - view.origin.y) * view.scale, v.u, v.v};
    }
}

void SoftRenderer::find_changes(const DrawList& list, const ViewTransform& view,
                                const PixelTarget& target, std::vector<PixelRect>& changed) {
    const int tx = (target.width + kTile - 1) / kTile, ty = (target.height + kTile - 1) / kTile;
    const bool same_target =
        valid_ && target.pixels == last_pixels_ && target.width == last_width_ &&
        target.height == last_height_ && view.scale == last_view_.scale &&
        view.origin.x == last_view_.origin.x && view.origin.y == last_view_.origin.y &&
        view.pixel_height == last_view_.pixel_height;
    tiles_x_ = tx;
    tiles_y_ = ty;
    new_hash_.assign(static_cast<size_t>(tx) * ty, 0);
    triangles_.clear();
    row_triangles_.resize(static_cast<size_t>(ty));
    for (std::vector<uint32_t>& row : row_triangles_) row.clear();
    const std::vector<Vertex>& vertices = list.vertices();
    const std::vector<uint32_t>& indices = list.indices();
    const std::vector<DrawBatch>& batches = list.batches();
    for (uint32_t b = 0; b < batches.size(); ++b) {
        const DrawBatch& batch = batches[b];
        const PixelRect area = batch_area(batch, view, target);
        if (area.empty() || batch.index_count == 0) continue;
        uint64_t state = 0;
        if (batch.texture) {
            state = mix(batch.texture->serial(), batch.texture->version());
        }
        state = mix(state, static_cast<uint64_t>(batch.blend) + 1);
        state =
            mix(state, static_cast<uint64_t>(area.x0) << 48 ^ static_cast<uint64_t>(area.y0) << 32 ^
                           static_cast<uint64_t>(area.x1) << 16 ^ area.y1);
        for (uint32_t k = 0; k + 2 < batch.index_count; k += 3) {
            const uint32_t first = batch.first_index + k;
            const bool rect = k + 5 < batch.index_count && is_upright_rect(list, first);
            const int corners = rect ? 4 : 3;
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            uint64_t h = state;
            for (int c = 0; c < corners; ++c) {
                // A rectangle's fourth corner is the second triangle's second index.
                const uint32_t idx = indices[first + (c < 3 ? c : 4)];
                const Point& p = pixels_[idx];
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                h = hash_bytes(&vertices[idx], sizeof(Vertex), h);
            }
            if (rect) k += 3;
            if (!(x0 <= x1 && y0 <= y1)) continue;  // not a number somewhere: nothing to draw
            PixelRect bounds{floor_int(x0), floor_int(y0), ceil_int(x1) + 1, ceil_int(y1) + 1};
            bounds = intersect(bounds, area);
            if (bounds.empty()) continue;
            const auto number = static_cast<uint32_t>(triangles_.size());
            triangles_.push_back({first, b, bounds, rect});
            for (int j = bounds.y0 / kTile; j <= (bounds.y1 - 1) / kTile; ++j) {
                row_triangles_[static_cast<size_t>(j)].push_back(number);
                for (int i = bounds.x0 / kTile; i <= (bounds.x1 - 1) / kTile; ++i) {
                    uint64_t& t = new_hash_[static_cast<size_t>(j) * tx + i];
                    t = mix(t, h);
                }
            }
        }
    }
    // Tiles whose triangles changed, joined into rows of tiles and then into rectangles of
    // equal rows one above the other.
    dirty_.assign(new_hash_.size(), 0);
    size_t dirty_count = 0;
    for (size_t i = 0; i < new_hash_.size(); ++i) {
        dirty_[i] =
            !same_target || tile_hash_.size() != new_hash_.size() || tile_hash_[i] != new_hash_[i];
        dirty_count += dirty_[i];
    }
    tile_hash_.swap(new_hash_);
    valid_ = true;
    last_pixels_ = target.pixels;
    last_width_ = target.width;
    last_height_ = target.height;
    last_view_ = view;
    if (dirty_count == 0) return;
    // Most of the screen: one rectangle costs less than many.
    if (dirty_count * 2 > dirty_.size()) {
        changed.push_back({0, 0, target.width, target.height});
        return;
    }
    std::vector<PixelRect>& open = open_;
    open.clear();
    for (int j = 0; j < ty; ++j) {
        const int y0 = j * kTile, y1 = std::min(target.height, y0 + kTile);
        size_t kept = 0;
        std::vector<PixelRect>& row = row_;
        row.clear();
        for (int i = 0; i < tx;) {
            if (!dirty_[static_cast<size_t>(j) * tx + i]) {
                ++i;
                continue;
            }
            int k = i;
            while (k < tx && dirty_[static_cast<size_t>(j) * tx + k]) ++k;
            row.push_back({i * kTile, y0, std::min(target.width, k * kTile), y1});
            i = k;
        }
        // A run just below an open rectangle of the same width grows it; the others close.
        for (PixelRect& r : row) {
            bool grown = false;
            for (PixelRect& o : open)
                if (o.y1 == y0 && o.x0 == r.x0 && o.x1 == r.x1) {
                    o.y1 = y1;
                    grown = true;
                    break;
                }
            if (!grown) open.push_back(r);
        }
        for (PixelRect& o : open) {
            if (o.y1 == y1)
                open[kept++] = o;
            else
                changed.push_back(o);
        }
        open.resize(kept);
    }
    changed.insert(changed.end(), open.begin(), open.end());
}

namespace {

// Draws triangle `t` of the list inside `box`.
void draw_triangle(const DrawList& list, const std::vector<SoftRenderer::Point>& points,
                   uint32_t first_index, bool rect, uint32_t batch_number, const PixelRect& box,
                   const PixelTarget& target, BatchState& st) {
    const std::vector<uint32_t>& indices = list.indices();
    const std::vector<Vertex>& vertices = list.vertices();
    const DrawBatch& batch = list.batches()[batch_number];
    if (batch_number != st.batch) {
        st.batch = batch_number;
        st.fn = span_for(batch.blend);
        st.skip = false;
        st.texels = Texels{};
        if (batch.texture) {
            st.texels.pixels = batch.texture->soft_pixels();
            st.texels.width = batch.texture->width();
            st.texels.height = batch.texture->height();
            st.texels.runs = batch.texture->soft_runs();
            st.skip = !st.texels.pixels;
        }
    }
    if (st.skip) return;
    const Texels& texels = st.texels;
    if (rect) {
        draw_rect(points[indices[first_index]], points[indices[first_index + 4]],
                  vertices[indices[first_index]], texels.pixels ? &texels : nullptr, target, box,
                  st.fn);
        return;
    }
    PixelVertex tri[3];
    const PixelVertex* ptr[3];
    for (int c = 0; c < 3; ++c) {
        const uint32_t idx = indices[first_index + c];
        const Vertex& src = vertices[idx];
        const SoftRenderer::Point& p = points[idx];
        tri[c] = PixelVertex{p.x, p.y, p.u * static_cast<float>(texels.width),
                             p.v * static_cast<float>(texels.height),
                             Colour{src.r, src.g, src.b, src.a}};
        ptr[c] = &tri[c];
    }
    const float area2 = (tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) -
                        (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y);
    if (!(std::fabs(area2) > 1e-9f)) return;  // no area (or not a number)
    const float inv = 1.0f / area2;
    Setup s;
    const Colour& c0 = tri[0].c;
    s.varying =
        !(c0.r == tri[1].c.r && c0.g == tri[1].c.g && c0.b == tri[1].c.b && c0.a == tri[1].c.a &&
          c0.r == tri[2].c.r && c0.g == tri[2].c.g && c0.b == tri[2].c.b && c0.a == tri[2].c.a);
    s.factors = factors_of(c0.r, c0.g, c0.b, c0.a);
    s.solid = solid_of(s.factors);
    if (texels.pixels) {
        s.texels = &texels;
        s.u = plane(tri[0], tri[1], tri[2], tri[0].u, tri[1].u, tri[2].u, inv);
        s.v = plane(tri[0], tri[1], tri[2], tri[0].v, tri[1].v, tri[2].v, inv);
    }
    if (s.varying) {
        auto ch = [&](auto get) {
            return plane(tri[0], tri[1], tri[2], static_cast<float>(get(tri[0].c)),
                         static_cast<float>(get(tri[1].c)), static_cast<float>(get(tri[2].c)), inv);
        };
        s.r = ch([](const Colour& c) { return c.r; });
        s.g = ch([](const Colour& c) { return c.g; });
        s.b = ch([](const Colour& c) { return c.b; });
        s.a = ch([](const Colour& c) { return c.a; });
    } else if (!s.texels && s.solid == 0 && batch.blend != BlendMode::Opaque) {
        return;  // fully transparent colour: nothing changes
    }
    fill_triangle(target, box, ptr, s, st.fn);
}

}  // namespace

size_t SoftRenderer::CoreKeyHash::operator()(const CoreKey& k) const {
    uint64_t h = mix(k.serial, k.version);
    h = mix(h,
            static_cast<uint64_t>(static_cast<uint32_t>(k.x0)) << 32 | static_cast<uint32_t>(k.y0));
    h = mix(h,
            static_cast<uint64_t>(static_cast<uint32_t>(k.x1)) << 32 | static_cast<uint32_t>(k.y1));
    return static_cast<size_t>(h);
}

PixelRect SoftRenderer::texel_core(Texture& texture, int x0, int y0, int x1, int y1) {
    const CoreKey key{texture.serial(), texture.version(), x0, y0, x1, y1};
    const auto found = cores_.find(key);
    if (found != cores_.end()) return found->second;
    PixelRect core;
    // The opaque run through the centre texel, and the rows above and below that are opaque
    // all along it.
    const TexelRuns* runs = texture.soft_runs();
    const int cx = x0 + (x1 - x0) / 2, cy = y0 + (y1 - y0) / 2;
    int a = 0, b = 0;
    if (runs && runs->opaque_run_at(cx, cy, a, b)) {
        auto holds = [&](int y) {
            int ra = 0, rb = 0;
            return runs->opaque_run_at(cx, y, ra, rb) && ra <= a && rb >= b;
        };
        int top = cy, bottom = cy + 1;
        while (top > y0 && holds(top - 1)) --top;
        while (bottom < y1 && holds(bottom)) ++bottom;
        core = {a, top, b, bottom};
    }
    if (cores_.size() > 4096) cores_.clear();  // sprites come and go: keep the map small
    cores_.emplace(key, core);
    return core;
}

// An upright rectangle in a colour of full alpha, blended normally, paints its source over
// whatever is beneath where every texel its filter reads is opaque (or everywhere, without a
// texture). Its core is those pixels, found with a texel to spare on every side for rounding.
PixelRect SoftRenderer::core_of(const DrawList& list, Triangle& t) {
    if (t.core_known) return t.core;
    t.core_known = true;
    t.core = {};
    if (!t.rect) return t.core;
    const DrawBatch& batch = list.batches()[t.batch];
    const std::vector<uint32_t>& ix = list.indices();
    if (batch.blend != BlendMode::Alpha || list.vertices()[ix[t.first_index]].a != 255)
        return t.core;
    const Point& a = pixels_[ix[t.first_index]];
    const Point& d = pixels_[ix[t.first_index + 4]];
    const PixelRect whole = intersect(rect_pixels(a, d), t.bounds);
    if (whole.empty()) return t.core;
    if (!batch.texture) {
        t.core = whole;
        return t.core;
    }
    Texture& texture = *batch.texture;
    const int w = texture.width(), h = texture.height();
    if (!texture.soft_pixels() || w <= 0 || h <= 0) return t.core;
    Setup s;
    rect_planes(a, d, rect_pixels(a, d), w, h, s);
    if (!(s.u.dx > 0) || !(s.v.dy > 0)) return t.core;  // mirrored: not worth it
    // The texel column and row a pixel's filter starts from, as the spans find them.
    auto column = [&](int i) { return to_fixed(s.u.at(i + 0.5f, 0.5f) - 0.5f) >> 16; };
    auto row = [&](int j) { return to_fixed(s.v.at(0.5f, j + 0.5f) - 0.5f) >> 16; };
    const int tx0 = std::clamp(column(whole.x0), 0, w - 1);
    const int tx1 = std::clamp(column(whole.x1 - 1) + 2, 1, w);
    const int ty0 = std::clamp(row(whole.y0), 0, h - 1);
    const int ty1 = std::clamp(row(whole.y1 - 1) + 2, 1, h);
    const PixelRect c = texel_core(texture, tx0, ty0, tx1, ty1);
    if (c.empty()) return t.core;
    // Reads past the picture's edge are clamped to it: a core that reaches the edge goes on.
    const int left = c.x0 == 0 ? INT32_MIN : c.x0 + 1, right = c.x1 == w ? INT32_MAX : c.x1 - 2;
    const int top = c.y0 == 0 ? INT32_MIN : c.y0 + 1, bottom = c.y1 == h ? INT32_MAX : c.y1 - 2;
    t.core.x0 = first_where(whole.x0, whole.x1, [&](int i) { return column(i) >= left; });
    t.core.x1 = first_where(t.core.x0, whole.x1, [&](int i) { return column(i) > right; });
    t.core.y0 = first_where(whole.y0, whole.y1, [&](int j) { return row(j) >= top; });
    t.core.y1 = first_where(t.core.y0, whole.y1, [&](int j) { return row(j) > bottom; });
    if (t.core.empty()) t.core = {};
    return t.core;
}

void SoftRenderer::draw_band(const DrawList& list, const PixelTarget& target, const PixelRect& band,
                             const std::vector<uint32_t>& which) {
    // Pixels that the opaque core of a wide sprite (a background, a panel) will hide need no
    // clearing: a whole screen's worth every frame, where a background covers it all.
    hiders_.clear();
    for (const uint32_t k : which) {
        Triangle& t = triangles_[k];
        if (!t.rect || t.bounds.x1 - t.bounds.x0 < kWideSprite) continue;
        const PixelRect core = intersect(core_of(list, t), band);
        if (!core.empty()) hiders_.push_back(core);
    }
    std::sort(hiders_.begin(), hiders_.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
    for (int j = band.y0; j < band.y1; ++j) {
        uint32_t* row = target.pixels + static_cast<size_t>(j) * target.pitch;
        int x = band.x0;
        for (const PixelRect& h : hiders_) {
            if (j < h.y0 || j >= h.y1 || h.x1 <= x) continue;
            if (h.x0 >= band.x1) break;
            if (h.x0 > x) std::fill(row + x, row + h.x0, 0xFF000000u);
            x = std::max(x, h.x1);
        }
        if (x < band.x1) std::fill(row + x, row + band.x1, 0xFF000000u);
    }
    BatchState state;
    for (const uint32_t k : which) {
        const Triangle& t = triangles_[k];
        const PixelRect box = intersect(t.bounds, band);
        if (!box.empty())
            draw_triangle(list, pixels_, t.first_index, t.rect, t.batch, box, target, state);
    }
}

}  // namespace engine
