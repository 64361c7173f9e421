// The AVX2 kernel: eight pixels at a step where the processor has AVX2, and the SSE2 steps,
// built for AVX2, for the rest. Everything after the target line below is built for AVX2;
// the headers before it stay built for the baseline, so that nothing shared with the rest of
// the program holds AVX2 instructions.
#include "platform/engine/render/span_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
#define RAINFOLD_AVX2_KERNEL 1
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/render/texture.h"

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "platform/engine/render/span_body.h"
#include "platform/engine/render/span_sse2_steps.h"

namespace engine {
namespace {

// Two neighbouring texels at p, as one 64-bit word.
inline long long texel_pair(const uint32_t* p) {
    long long v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// blend_alpha4 for eight pixels: its arithmetic in each half of the register.
inline __m256i blend_alpha8(__m256i dst, __m256i src) {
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

// For each half of the register, the weights across of one pixel: 256 - f for its left texel's
// four channels, f for its right one's; `up` and `uq` the pixels' texel coordinates (16.16).
inline __m256i across8(int32_t up, int32_t uq) {
    const auto fp = static_cast<short>((static_cast<uint32_t>(up) >> 8) & 255);
    const auto fq = static_cast<short>((static_cast<uint32_t>(uq) >> 8) & 255);
    const auto gp = static_cast<short>(256 - fp), gq = static_cast<short>(256 - fq);
    return _mm256_setr_epi16(gp, gp, gp, gp, fp, fp, fp, fp, gq, gq, gq, gq, fq, fq, fq, fq);
}

// filter_two for pixels a, b (low half) and c, e (high half) of x and us: down first, then
// across, the same arithmetic.
inline __m256i filter_four(const uint32_t* r0, const uint32_t* r1, const int* x, const int32_t* us,
                           int a, int b, int c, int e, __m256i wy_top, __m256i wy_bottom) {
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
inline __m256i tint8(__m256i p, __m256i factors) {
    p = _mm256_add_epi16(_mm256_mullo_epi16(p, factors), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), 8);
}

struct Avx2Steps {
    static void prefetch(const void* p) { Sse2Steps::prefetch(p); }

    static void alpha_run(uint32_t* d, const uint32_t* s, int n, ptrdiff_t next_row) {
        if (n < 16) return Sse2Steps::alpha_run(d, s, n, next_row);  // not worth the wide steps
        int i = 0;
        const __m256i full = _mm256_set1_epi32(255);
        for (; i + 8 <= n; i += 8) {
            if ((i & 15) == 0) prefetch(s + i + next_row);
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), full)) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
                continue;
            }
            if (_mm256_testz_si256(src, src)) continue;
            auto* at = reinterpret_cast<__m256i*>(d + i);
            _mm256_storeu_si256(at, blend_alpha8(_mm256_loadu_si256(at), src));
        }
        if (i < n) Sse2Steps::alpha_run(d + i, s + i, n - i, next_row);
    }

    // Eight pixels a step while all the texels they read lie inside the picture, then four.
    template <BlendMode B, Tint T>
    static int filtered(uint32_t* d, int n, const uint32_t* r0, const uint32_t* r1, int width,
                        int32_t& u, int32_t du, uint32_t fy, const Colour& f) {
        const __m256i wy_top = _mm256_set1_epi16(static_cast<short>(256 - fy));
        const __m256i wy_bottom = _mm256_set1_epi16(static_cast<short>(fy));
        const auto fb = static_cast<short>(f.b), fg = static_cast<short>(f.g);
        const auto fr = static_cast<short>(f.r), fa = static_cast<short>(f.a);
        const __m256i factors =
            _mm256_setr_epi16(fb, fg, fr, fa, fb, fg, fr, fa, fb, fg, fr, fa, fb, fg, fr, fa);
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
                    at,
                    _mm256_adds_epu8(dst, _mm256_and_si256(src, _mm256_set1_epi32(0x00FFFFFF))));
        }
        return i + Sse2Steps::filtered<B, T>(d + i, n - i, r0, r1, width, u, du, fy, f);
    }

    static int column_alpha(uint32_t* d, int n, const uint32_t*& src, ptrdiff_t stride) {
        return Sse2Steps::column_alpha(d, n, src, stride);
    }
};

}  // namespace
}  // namespace engine
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace engine {

const SpanKernels* avx2_span_kernels() {
#ifdef RAINFOLD_AVX2_KERNEL
    static const SpanKernels* kernels = []() -> const SpanKernels* {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2")) return nullptr;
        static const SpanKernels k = SpanBody<Avx2Steps>::kernels("avx2");
        return &k;
    }();
    return kernels;
#else
    return nullptr;
#endif
}

}  // namespace engine
