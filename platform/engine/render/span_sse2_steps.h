// The SSE2 steps of the spans (see span_body.h): four pixels at a step, the same arithmetic as
// the plain kernel's one pixel. Included by the SSE2 kernel and, built for AVX2, by the AVX2
// kernel for what it does not take eight at a time.
#pragma once

#include <emmintrin.h>

#include "platform/engine/render/span_kernels.h"

namespace engine {
namespace {

// Four premultiplied source words over four destination words with alpha blending, as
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
// kept, as blend<Additive> computes.
inline __m128i blend_additive4(__m128i dst, __m128i src) {
    return _mm_adds_epu8(dst, _mm_and_si128(src, _mm_set1_epi32(0x00FFFFFF)));
}

// The bilinear filter of two pixels at once, each from two texels side by side (from xa and
// from xb) in the rows r0 and r1, weighted across by fa and fb: down first, then across, as
// filter_texels. The filtered pixels come back as 16-bit channels, the first in the low half.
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

struct Sse2Steps {
    static void prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }

    // The texels of the row below are fetched a cache line at a time: the processor's own
    // prefetching stops where a row of a big picture ends.
    static void alpha_run(uint32_t* d, const uint32_t* s, int n, ptrdiff_t next_row) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi32(255);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            if ((i & 15) == 0) prefetch(s + i + next_row);
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i alpha = _mm_srli_epi32(src, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
                continue;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), blend_alpha4(dst, src));
        }
        for (; i < n; ++i) blend<BlendMode::Alpha>(d[i], s[i]);
    }

    // Four pixels a step, filtered, tinted and blended without leaving the registers, while
    // the texels they read lie inside the picture.
    template <BlendMode B, Tint T>
    static int filtered(uint32_t* d, int n, const uint32_t* r0, const uint32_t* r1, int width,
                        int32_t& u, int32_t du, uint32_t fy, const Colour& f) {
        const __m128i wy_top = _mm_set1_epi16(static_cast<short>(256 - fy));
        const __m128i wy_bottom = _mm_set1_epi16(static_cast<short>(fy));
        const __m128i zero = _mm_setzero_si128();
        const __m128i factors = _mm_setr_epi16(static_cast<short>(f.b), static_cast<short>(f.g),
                                               static_cast<short>(f.r), static_cast<short>(f.a),
                                               static_cast<short>(f.b), static_cast<short>(f.g),
                                               static_cast<short>(f.r), static_cast<short>(f.a));
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            int x[4];
            uint32_t fx[4];
            int32_t w = u;
            for (int k = 0; k < 4; ++k, w += du) {
                x[k] = w >> 16;
                fx[k] = (static_cast<uint32_t>(w) >> 8) & 255;
            }
            const int lo = std::min(x[0], x[3]), hi = std::max(x[0], x[3]);
            if (lo < 0 || hi + 1 >= width) break;
            u = w;
            // Where the four pixels read four texels a row or fewer, all clear: nothing.
            if (hi - lo <= 2 && lo + 4 <= width) {
                const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + lo));
                const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + lo));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(top, bottom), zero)) == 0xFFFF)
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
        return i;
    }

    static int column_alpha(uint32_t* d, int n, const uint32_t*& src, ptrdiff_t stride) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi32(255);
        int i = 0;
        for (; i + 4 <= n; i += 4, src += 4 * stride) {
            const __m128i texels = _mm_setr_epi32(
                static_cast<int>(src[0]), static_cast<int>(src[stride]),
                static_cast<int>(src[2 * stride]), static_cast<int>(src[3 * stride]));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(texels, zero)) == 0xFFFF) continue;
            auto* at = reinterpret_cast<__m128i*>(d + i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(texels, 24), full)) == 0xFFFF)
                _mm_storeu_si128(at, texels);
            else
                _mm_storeu_si128(at, blend_alpha4(_mm_loadu_si128(at), texels));
        }
        return i;
    }
};

}  // namespace
}  // namespace engine
