// The spans of one kernel (see span_kernels.h): what every kernel shares, with the loops that
// take several pixels at a step left to `Steps`, which the kernel's own file supplies:
//
//   alpha_run(d, s, n, next_row)   n source words over d with alpha blending; the texels of
//                                  the row below (s + next_row) may be fetched ahead
//   prefetch(p)                    fetch ahead, or nothing
//   filtered<B, T>(d, n, r0, r1, width, u, du, fy, f)
//                                  as many of the n filtered pixels of an upright span as it
//                                  takes at a step from the start, all of whose texels lie
//                                  inside the rows r0 and r1; advances u, returns the count
//   column_alpha(d, n, src, stride)
//                                  as many of the n pixels of a texel column (src, then
//                                  src + stride, ...) as it takes, alpha blended, untinted;
//                                  advances src, returns the count
//
// Included once by each kernel's file; everything here has internal linkage, so each kernel
// is built for its own instruction set.
#pragma once

#include <cstring>

#include "platform/engine/render/span_kernels.h"
#include "platform/engine/render/texture.h"

namespace engine {
namespace {

template <class Steps>
struct SpanBody {
    // Wide sprites (backgrounds, panels, frames) pay for looking their runs up; cells do not.
    static constexpr int kRunsFrom = 96;

    // Texels x .. x + n - 1 of row y over the destination with alpha blending: opaque runs
    // copied and clear runs skipped without reading them.
    static void alpha_texels(uint32_t* d, const Texels& t, int x, int y, int n) {
        const uint32_t* src = t.pixels + static_cast<size_t>(y) * t.width + x;
        const ptrdiff_t next_row = t.width;
        int i = 0;
        if (t.runs && n >= kRunsFrom) {
            const TexelRuns& r = *t.runs;
            const uint32_t last = r.first[static_cast<size_t>(y) + 1];
            for (uint32_t k = r.first_past(x, y); k < last; ++k) {
                const int a = std::max(r.starts[k] - x, i), b = std::min(r.ends[k] - x, n);
                if (a >= b) break;
                if (a > i) Steps::alpha_run(d + i, src + i, a - i, next_row);
                if (r.opaque[k]) {
                    std::memcpy(d + a, src + a, static_cast<size_t>(b - a) * sizeof(uint32_t));
                    for (int j = a; j < b; j += 16) Steps::prefetch(src + j + next_row);
                }
                i = b;
            }
        }
        if (i < n) Steps::alpha_run(d + i, src + i, n - i, next_row);
    }

    // Bilinear sample at fixed-point texel coordinates (16.16, texel centres at .5 already
    // subtracted), clamped to the picture's edge.
    static uint32_t sample(const Texels& t, int32_t su, int32_t sv) {
        const int x = su >> 16, y = sv >> 16;
        const uint32_t fx = (static_cast<uint32_t>(su) >> 8) & 255;
        const uint32_t fy = (static_cast<uint32_t>(sv) >> 8) & 255;
        const int x0 = std::clamp(x, 0, t.width - 1), x1 = std::clamp(x + 1, 0, t.width - 1);
        const int y0 = std::clamp(y, 0, t.height - 1), y1 = std::clamp(y + 1, 0, t.height - 1);
        const uint32_t* r0 = t.pixels + static_cast<size_t>(y0) * t.width;
        const uint32_t* r1 = t.pixels + static_cast<size_t>(y1) * t.width;
        return filter_texels(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
    }

    // One filtered pixel of an upright span: `x` its left texel in rows r0 and r1, `fx` its
    // weight across; texels past the picture's left or right edge are clamped to it.
    template <BlendMode B, Tint T>
    static void filtered_one(uint32_t& out, const uint32_t* r0, const uint32_t* r1, int width,
                             int x, uint32_t fx, uint32_t fy, const Colour& f) {
        const int x0 = std::clamp(x, 0, width - 1), x1 = std::clamp(x + 1, 0, width - 1);
        const uint32_t p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
        // Clear texels change nothing, but where the source replaces what is beneath.
        if constexpr (B != BlendMode::Opaque)
            if ((p00 | p10 | p01 | p11) == 0) return;
        blend<B>(out, tint<T>(filter_texels(p00, p10, p01, p11, fx, fy), f));
    }

    template <BlendMode B, Tint T>
    static void textured(uint32_t* d, int n, const SpanSetup& s, float xc, float yc) {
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
                    alpha_texels(d, t, x, y, n);
                } else {
                    for (int i = 0; i < n; ++i) blend<B>(d[i], tint<T>(src[i], s.factors));
                }
                return;
            }
        }
        if (dsv == 0) {
            // One texture row pair for the whole span (every upright sprite and particle),
            // clamped to the picture once; only the texels past its left or right edge are
            // clamped one by one.
            const int y = sv >> 16;
            const uint32_t fy = (static_cast<uint32_t>(sv) >> 8) & 255;
            const uint32_t* r0 =
                t.pixels + static_cast<size_t>(std::clamp(y, 0, t.height - 1)) * t.width;
            const uint32_t* r1 =
                t.pixels + static_cast<size_t>(std::clamp(y + 1, 0, t.height - 1)) * t.width;
            auto inside = [&](int32_t w) {
                const int x = w >> 16;
                return x >= 0 && x + 1 < t.width;
            };
            auto frac = [](int32_t w) { return (static_cast<uint32_t>(w) >> 8) & 255; };
            int32_t u = su;
            int i = 0;
            // The pixels whose texels reach past an edge come first or last (u only grows
            // or only shrinks along the span); the wide steps take the ones between.
            for (; i < n && !inside(u); ++i, u += dsu)
                filtered_one<B, T>(d[i], r0, r1, t.width, u >> 16, frac(u), fy, s.factors);
            if constexpr (B == BlendMode::Alpha || B == BlendMode::Additive)
                if (i < n)
                    i += Steps::template filtered<B, T>(d + i, n - i, r0, r1, t.width, u, dsu, fy,
                                                        s.factors);
            for (; i < n; ++i, u += dsu)
                filtered_one<B, T>(d[i], r0, r1, t.width, u >> 16, frac(u), fy, s.factors);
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
                if constexpr (B == BlendMode::Alpha && T == Tint::None)
                    i = Steps::column_alpha(d, n, src, stride);
                for (; i < n; ++i, src += stride) blend<B>(d[i], tint<T>(*src, s.factors));
                return;
            }
        }
        int32_t u = su, v = sv;
        for (int i = 0; i < n; ++i, u += dsu, v += dsv)
            blend<B>(d[i], tint<T>(sample(t, u, v), s.factors));
    }

    template <BlendMode B>
    static void varying(uint32_t* d, int n, const SpanSetup& s, float xc, float yc) {
        for (int i = 0; i < n; ++i, xc += 1) {
            const Colour f =
                factors_of(s.r.at(xc, yc), s.g.at(xc, yc), s.b.at(xc, yc), s.a.at(xc, yc));
            uint32_t src = solid_of(f);
            if (s.texels) {
                const int32_t u = to_fixed(s.u.at(xc, yc) - 0.5f);
                const int32_t v = to_fixed(s.v.at(xc, yc) - 0.5f);
                src = tint<Tint::Full>(sample(*s.texels, u, v), f);
            }
            blend<B>(d[i], src);
        }
    }

    template <BlendMode B>
    static void solid(uint32_t* d, int n, uint32_t s) {
        if constexpr (B == BlendMode::Alpha) {
            if ((s >> 24) == 255) {
                std::fill(d, d + n, s);
                return;
            }
        }
        for (int i = 0; i < n; ++i) blend<B>(d[i], s);
    }

    template <BlendMode B>
    static void span(uint32_t* d, int n, const SpanSetup& s, float xc, float yc) {
        if (n <= 0) return;
        if (s.varying) return varying<B>(d, n, s, xc, yc);
        if (!s.texels) return solid<B>(d, n, s.solid);
        const Colour& f = s.factors;
        if (f.a == 255 && f.r == 255 && f.g == 255 && f.b == 255)
            return textured<B, Tint::None>(d, n, s, xc, yc);
        if (f.r == f.a && f.g == f.a && f.b == f.a)
            return textured<B, Tint::Uniform>(d, n, s, xc, yc);
        textured<B, Tint::Full>(d, n, s, xc, yc);
    }

    static SpanKernels kernels(const char* name) {
        return {name,
                {span<BlendMode::Alpha>, span<BlendMode::Additive>, span<BlendMode::Modulate>,
                 span<BlendMode::Opaque>}};
    }
};

}  // namespace
}  // namespace engine
