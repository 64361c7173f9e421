// The rasteriser's span kernels draw the same pixels: every wide kernel the machine runs is
// compared, pixel for pixel, with the plain one over a table of spans (odd lengths, every blend
// mode, clear, faint, nearly opaque and opaque texels, tints of every kind, spans that reach past
// the picture's edges, mirrored, magnified and shrunk, turned in the sheet, slanted), and the
// plain kernel meets the filter's arithmetic on a few pixels worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/io/image.h"
#include "platform/engine/render/span_kernels.h"
#include "platform/engine/render/texture.h"

using namespace engine;

namespace {

// A picture of every kind of texel the sheets have: clear and opaque runs long enough to be
// copied or skipped (16 and more), edge alphas (0, 1, 254, 255) and anything between.
RefPtr<Texture> mixed_picture() {
    constexpr int kWidth = 131, kHeight = 7;
    Image image;
    image.resize(kWidth, kHeight);
    std::mt19937 random(24);
    const uint8_t alphas[] = {0, 1, 2, 127, 128, 253, 254, 255};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(random());
            if (y % 3 == 1 && x >= 10 && x < 50) {
                p[3] = 255;  // an opaque run
            } else if (y % 3 == 1 && x >= 60 && x < 90) {
                p[3] = 0;  // a clear run
            } else {
                p[3] = alphas[random() % 8];
            }
        }
    return Texture::make(std::move(image), PixelFormat::RGBA8888);
}

struct Geometry {
    const char* name;
    float u0, du, v0, dv;  // texel coordinates at the first pixel's centre, and per pixel
};

// Upright spans texel for pixel, shrunk, magnified, mirrored and reaching past either edge;
// columns walked up and down (turned in the sheet); slanted ones through the general filter.
const Geometry kGeometries[] = {
    {"texel for pixel", 0.5f, 1, 1.5f, 0},
    {"texel for pixel from x 7", 7.5f, 1, 4.5f, 0},
    {"shrunk to 0.625", 0.3f, 1.6f, 1.25f, 0},
    {"shrunk, from past the left edge", -5.1f, 1.37f, 2.7f, 0},
    {"magnified 7 times", 3.2f, 1.0f / 7, 0.9f, 0},
    {"stretched 1.5 times", 1.1f, 0.6667f, 3.33f, 0},
    {"mirrored", 130.2f, -0.83f, 4.1f, 0},
    {"mirrored past the right edge", 136.0f, -1.21f, 5.6f, 0},
    {"past the bottom edge", 10.4f, 0.9f, 6.8f, 0},
    {"a column walked down", 12.5f, 0, 0.5f, 1},
    {"a column walked up", 40.5f, 0, 6.5f, -1},
    {"slanted", 2.2f, 0.7f, 0.4f, 0.05f},
};

struct Paint {
    const char* name;
    uint8_t r, g, b, a;
    bool varying;  // colour planes per pixel
};

const Paint kPaints[] = {
    {"untinted", 255, 255, 255, 255, false},
    {"faded", 255, 255, 255, 128, false},
    {"tinted", 245, 231, 137, 255, false},
    {"tinted and faded", 40, 200, 90, 77, false},
    {"nearly transparent", 255, 0, 0, 1, false},
    {"transparent", 255, 255, 255, 0, false},
    {"colour across the span", 200, 100, 50, 200, true},
};

const BlendMode kModes[] = {BlendMode::Alpha, BlendMode::Additive, BlendMode::Modulate,
                            BlendMode::Opaque};
const char* const kModeNames[] = {"alpha", "additive", "modulate", "opaque"};
const int kLengths[] = {1, 2, 3, 5, 7, 9, 15, 17, 31, 33, 97, 129};

// What is beneath: opaque, half-transparent and clear pixels.
std::vector<uint32_t> beneath(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> d(static_cast<size_t>(n) + 2);
    for (uint32_t& p : d) {
        const uint32_t rgb = random() & 0x00FFFFFFu;
        switch (random() % 3) {
            case 0:
                p = 0xFF000000u | rgb;
                break;
            case 1:
                p = 0x80000000u | (rgb & 0x007F7F7Fu);
                break;
            default:
                p = 0;
        }
    }
    return d;
}

SpanSetup setup_for(const Texels* texels, const Geometry& g, const Paint& p) {
    SpanSetup s;
    s.texels = texels;
    s.factors = factors_of(p.r, p.g, p.b, p.a);
    s.solid = solid_of(s.factors);
    s.varying = p.varying;
    // Pixel centres at x = 0.5, 1.5, ... on the row y = 0.5.
    s.u = Plane{g.u0 - g.du * 0.5f, g.du, 0};
    s.v = Plane{g.v0 - g.dv * 0.5f, g.dv, 0};
    if (p.varying) {
        s.r = Plane{p.r * 1.0f, -1.5f, 0};
        s.g = Plane{p.g * 1.0f, 2.0f, 0};
        s.b = Plane{p.b * 1.0f, 0.5f, 0};
        s.a = Plane{p.a * 1.0f, -1.9f, 0};
    }
    return s;
}

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The spans `kernels` draws differently from the plain kernel, one line each (at most `limit`).
std::vector<std::string> differences(const SpanKernels& kernels, const Texels& texels,
                                     size_t limit) {
    std::vector<std::string> out;
    const SpanKernels& plain = plain_span_kernels();
    unsigned seed = 1;
    for (int m = 0; m < 4; ++m)
        for (const Paint& paint : kPaints)
            for (const Geometry& g : kGeometries)
                for (const bool textured : {true, false}) {
                    if (!textured && &g != &kGeometries[0]) continue;  // plain colour: once
                    const SpanSetup s = setup_for(textured ? &texels : nullptr, g, paint);
                    for (const int n : kLengths) {
                        std::vector<uint32_t> want = beneath(n, ++seed), got = want;
                        plain.span(kModes[m])(want.data() + 1, n, s, 0.5f, 0.5f);
                        kernels.span(kModes[m])(got.data() + 1, n, s, 0.5f, 0.5f);
                        for (size_t i = 0; i < want.size(); ++i) {
                            if (want[i] == got[i]) continue;
                            if (out.size() < limit)
                                out.push_back(std::string(kModeNames[m]) + ", " + paint.name +
                                              ", " + (textured ? g.name : "plain colour") + ", " +
                                              std::to_string(n) + " pixels: pixel " +
                                              std::to_string(static_cast<int>(i) - 1) + " is " +
                                              hex(got[i]) + ", the plain kernel's " + hex(want[i]));
                            break;
                        }
                    }
                }
    return out;
}

TEST(SpanKernels, EveryKernelDrawsThePlainKernelsPixels) {
    RefPtr<Texture> picture = mixed_picture();
    Texels texels{picture->soft_pixels(), picture->width(), picture->height(),
                  picture->soft_runs()};
    ASSERT_TRUE(texels.pixels && texels.runs);
    std::vector<const SpanKernels*> wide = {sse2_span_kernels(), avx2_span_kernels()};
    int compared = 0;
    for (const SpanKernels* k : wide) {
        if (!k) continue;
        ++compared;
        std::string report;
        for (const std::string& line : differences(*k, texels, 12)) report += "  " + line + "\n";
        EXPECT_TRUE(report.empty()) << k->name << " differs from the plain kernel:\n" << report;
    }
    if (compared == 0) GTEST_SKIP() << "no wide kernel on this machine";
    // The widest one is what draws.
    EXPECT_EQ(&best_span_kernels(), avx2_span_kernels()   ? avx2_span_kernels()
                                    : sse2_span_kernels() ? sse2_span_kernels()
                                                          : &plain_span_kernels());
}

// The plain kernel's filter, worked out by hand: each column down first, truncated, then across.
TEST(SpanKernels, TheFilterWeighsDownFirstThenAcross) {
    // Opaque texels, blue only: 0 and 100 on the top row, 200 and 51 below.
    const uint32_t pixels[4] = {0xFF000000u, 0xFF000064u, 0xFF0000C8u, 0xFF000033u};
    const Texels t{pixels, 2, 2, nullptr};
    struct Case {
        float u, v;     // texel coordinates of the pixel's centre
        uint32_t blue;  // what it shows
    } cases[] = {
        // fx = 64, fy = 192: down (0 * 64 + 200 * 192) >> 8 = 150 and (100 * 64 + 51 * 192)
        // >> 8 = 63, then across (150 * 192 + 63 * 64) >> 8 = 128; across first gives 127.
        {0.75f, 1.25f, 128},
        // fx = 128, fy = 0: the top row only, (0 + 100 * 128) >> 8 = 50.
        {1.0f, 0.5f, 50},
        // Texel centres: the texel itself.
        {0.5f, 1.5f, 200},
        {1.5f, 0.5f, 100},
    };
    for (const Case& c : cases) {
        SpanSetup s;
        s.texels = &t;
        s.u = Plane{c.u, 0.0001f, 0.0003f};  // slanted: the general filter
        s.v = Plane{c.v, 0.0002f, 0.0001f};
        uint32_t d = 0xFF000000u;
        plain_span_kernels().span(BlendMode::Opaque)(&d, 1, s, 0, 0);
        EXPECT_EQ(d & 255, c.blue) << "at " << c.u << ", " << c.v;
    }
}

}  // namespace
