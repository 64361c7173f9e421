// Our rasteriser on its own: partial redraws give the very pixels a whole redraw gives, an
// unchanged frame draws nothing, the changes it finds without drawing are the ones it draws,
// the blend modes meet their formulas, triangles sharing an edge neither leave a gap nor blend
// twice, the clearing is left out only beneath opaque texels, sprites turned in their sheet
// land texel for pixel, a stretched sprite is filtered pixel by pixel, and garbage geometry
// draws nothing instead of crashing.
// Also the renderer choice's reading of OpenGL renderer names, and the prepared-PNG marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/io/image.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/render_choice.h"
#include "platform/engine/render/scaled_sprites.h"
#include "platform/engine/render/soft_renderer.h"
#include "platform/engine/render/texture.h"

using namespace engine;

namespace {

constexpr int kW = 96, kH = 80;

// Design points are pixels here: scale 1, y up from the bottom edge.
ViewTransform view() {
    ViewTransform v;
    v.scale = 1;
    v.pixel_height = kH;
    return v;
}

struct Canvas {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH, 0);
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kW + x]; }
    // What `r` draws of `list` here; returns the rectangles it drew.
    std::vector<PixelRect> draw(SoftRenderer& r, const DrawList& list) {
        std::vector<PixelRect> changed;
        r.render(list, view(), PixelTarget{pixels.data(), kW, kH, kW}, changed);
        return changed;
    }
    // The same from a renderer that has drawn nothing before.
    std::vector<PixelRect> draw_fresh(const DrawList& list) {
        SoftRenderer r;
        return draw(r, list);
    }
};

// A quad turned by `degrees` about its centre, in one colour (or textured, uv 0..1).
void add_quad(DrawList& list, Texture* texture, BlendMode blend, float cx, float cy, float w,
              float h, float degrees, Color4b c) {
    const float r = degrees * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
    const float dx[4] = {-w / 2, w / 2, -w / 2, w / 2}, dy[4] = {-h / 2, -h / 2, h / 2, h / 2};
    const float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
    Vertex q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = Vertex{cx + dx[i] * cs + dy[i] * sn,
                      cy - dx[i] * sn + dy[i] * cs,
                      c.r,
                      c.g,
                      c.b,
                      c.a,
                      u[i],
                      v[i]};
    list.add_quad(texture, blend, q);
}

// A small picture with hard edges, soft alpha and colour: what sprites are made of.
RefPtr<Texture> checker() {
    Image img;
    img.resize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 32);
            p[1] = static_cast<uint8_t>(y * 32);
            p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = static_cast<uint8_t>(x == 0 ? 0 : 80 + y * 20);
        }
    return Texture::make(std::move(img), PixelFormat::RGBA8888);
}

// A w x h picture whose texel (x, y) holds the four channels fill(x, y) gives.
template <typename F>
Image picture(int w, int h, F fill) {
    Image img;
    img.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<int, 4> c = fill(x, y);
            for (int k = 0; k < 4; ++k) img.pixel(x, y)[k] = static_cast<uint8_t>(c[k]);
        }
    return img;
}

void scene(DrawList& list, Texture* tex, float shift) {
    list.clear();
    add_quad(list, nullptr, BlendMode::Alpha, 48, 40, 96, 80, 0, {30, 60, 90, 255});
    add_quad(list, tex, BlendMode::Alpha, 20.5f + shift, 30, 24, 24, 0, {255, 255, 255, 255});
    add_quad(list, tex, BlendMode::Alpha, 60, 50, 30, 18, 25, {255, 128, 255, 200});
    list.set_clip({40, 0, 30, 40});
    add_quad(list, tex, BlendMode::Additive, 55, 20, 40, 40, 10, {255, 255, 255, 160});
    list.clear_clip();
}

uint32_t argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | r << 16 | g << 8 | b;
}

}  // namespace

TEST(SoftRenderer, PartialRedrawsGiveTheWholeRedrawsPixels) {
    RefPtr<Texture> tex = checker();
    DrawList list;
    Canvas kept;
    SoftRenderer incremental;
    for (float shift : {0.0f, 0.0f, 7.0f, 7.25f, 30.0f}) {
        scene(list, tex.get(), shift);
        kept.draw(incremental, list);
        Canvas fresh;
        ASSERT_EQ(fresh.draw_fresh(list).size(), 1u);
        EXPECT_EQ(kept.pixels, fresh.pixels) << "after moving the sprite by " << shift;
    }
}

TEST(SoftRenderer, DrawsOnlyWhatChanged) {
    RefPtr<Texture> tex = checker();
    DrawList list;
    Canvas canvas;
    SoftRenderer r;
    scene(list, tex.get(), 0);
    std::vector<PixelRect> changed = canvas.draw(r, list);
    EXPECT_EQ(changed.size(), 1u);  // the first frame is drawn whole
    scene(list, tex.get(), 0);
    changed = canvas.draw(r, list);
    EXPECT_TRUE(changed.empty()) << "the same frame again draws nothing";

    // New pixels in a texture (same texture, same geometry) are a change too, and only the
    // tiles under its sprite are drawn again.
    RefPtr<Texture> small = checker();
    scene(list, tex.get(), 0);
    add_quad(list, small.get(), BlendMode::Alpha, 84, 10, 8, 8, 0, {255, 255, 255, 255});
    changed = canvas.draw(r, list);
    Image img = small->image();
    img.pixel(4, 4)[0] ^= 0xFF;
    small->update(std::move(img));
    changed = canvas.draw(r, list);
    ASSERT_FALSE(changed.empty());
    for (const PixelRect& c : changed) {
        EXPECT_GE(c.x0, 80 - SoftRenderer::kTile);
        EXPECT_GE(c.y0, 66 - SoftRenderer::kTile);
    }
    r.invalidate();
    changed = canvas.draw(r, list);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].x1 - changed[0].x0, kW);
}

// A GPU that keeps its picture draws again where find_changed says: always where render
// would have drawn, frame after frame, the unchanged frame included.
TEST(SoftRenderer, FindsTheChangesItWouldDrawWithoutDrawing) {
    RefPtr<Texture> tex = checker();
    DrawList list;
    Canvas canvas;
    SoftRenderer drawing, finding;
    auto same = [](const PixelRect& a, const PixelRect& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    };
    for (float shift : {0.0f, 0.0f, 7.0f, 7.25f, 30.0f, 30.0f}) {
        scene(list, tex.get(), shift);
        const std::vector<PixelRect> drawn = canvas.draw(drawing, list);
        std::vector<PixelRect> found;
        finding.find_changed(list, view(), kW, kH, found);
        ASSERT_EQ(found.size(), drawn.size()) << "after moving the sprite by " << shift;
        EXPECT_TRUE(std::equal(found.begin(), found.end(), drawn.begin(), same))
            << "after moving the sprite by " << shift;
    }
    std::vector<PixelRect> found;
    finding.find_changed(list, view(), kW / 2, kH, found);
    ASSERT_EQ(found.size(), 1u) << "a new size is a change everywhere";
    EXPECT_TRUE(same(found[0], PixelRect{0, 0, kW / 2, kH}));
}

TEST(SoftRenderer, BlendModesMeetTheirFormulas) {
    // Over opaque (r 200, g 100, b 50), one pixel-covering quad of (100, 200, 0) at alpha 128.
    struct Case {
        BlendMode mode;
        uint32_t expected;
    };
    const Case cases[] = {
        {BlendMode::Alpha, argb(255, 150, 150, 25)},     // src a + dst (1 - a)
        {BlendMode::Additive, argb(255, 250, 200, 50)},  // dst + src a, capped
        {BlendMode::Modulate, argb(255, 78, 78, 0)},     // src * dst
        {BlendMode::Opaque, argb(128, 100, 200, 0)},     // src as it is
    };
    for (const Case& c : cases) {
        DrawList list;
        add_quad(list, nullptr, BlendMode::Opaque, 48, 40, 96, 80, 0, {200, 100, 50, 255});
        add_quad(list, nullptr, c.mode, 48, 40, 20, 20, 0, {100, 200, 0, 128});
        Canvas canvas;
        canvas.draw_fresh(list);
        const uint32_t got = canvas.at(48, 40);
        for (int shift : {0, 8, 16, 24}) {
            const int g = static_cast<int>(got >> shift & 255);
            const int e = static_cast<int>(c.expected >> shift & 255);
            EXPECT_LE(std::abs(g - e), 1) << "mode " << static_cast<int>(c.mode) << " channel at "
                                          << shift << ": " << g << " for " << e;
        }
        EXPECT_EQ(canvas.at(5, 5), argb(255, 200, 100, 50)) << "outside the quad";
    }
}

TEST(SoftRenderer, TrianglesSharingAnEdgeCoverItOnce) {
    // A turned half-transparent quad over black: every covered pixel has the one colour, none
    // blended twice along the diagonal, and the inside has no holes.
    for (float degrees : {0.0f, 17.0f, 45.0f, 90.0f, 133.0f}) {
        DrawList list;
        add_quad(list, nullptr, BlendMode::Alpha, 48.3f, 39.7f, 50, 34, degrees, {255, 0, 0, 128});
        Canvas canvas;
        canvas.draw_fresh(list);
        const uint32_t once = argb(255, 128, 0, 0);
        for (uint32_t p : canvas.pixels)
            ASSERT_TRUE(p == once || p == argb(255, 0, 0, 0)) << std::hex << p << " at " << degrees;
        EXPECT_EQ(canvas.at(48, 40), once) << "the centre at " << degrees;
    }
}

TEST(SoftRenderer, AnOpaqueBackgroundSavesTheClearingOnlyWhereItIsOpaque) {
    // A background over the whole canvas, texel for pixel: clear on the left, half
    // transparent next to that, opaque elsewhere. What was in the canvas before must be gone
    // everywhere: cleared to black where the background does not hide it.
    RefPtr<Texture> tex = Texture::make(picture(kW, kH,
                                                [](int x, int) {
                                                    const int a = x < 20 ? 0 : x < 40 ? 128 : 255;
                                                    return std::array<int, 4>{200, 100, x, a};
                                                }),
                                        PixelFormat::RGBA8888);
    DrawList list;
    add_quad(list, tex.get(), BlendMode::Alpha, kW / 2.0f, kH / 2.0f, kW, kH, 0,
             {255, 255, 255, 255});
    Canvas canvas;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0x12345678u);
    canvas.draw_fresh(list);
    for (int y : {0, 17, kH - 1}) {
        EXPECT_EQ(canvas.at(5, y), argb(255, 0, 0, 0)) << "clear texels show the cleared black";
        EXPECT_EQ(canvas.at(30, y), argb(255, 100, 50, 15)) << "half over black";
        EXPECT_EQ(canvas.at(60, y), argb(255, 200, 100, 60)) << "opaque texels as they are";
    }
}

TEST(SoftRenderer, SpritesTurnedInTheirSheetLandTexelForPixel) {
    // An 8 x 8 sprite kept turned in its sheet: its texture runs down the screen as it runs
    // across the picture, and every pixel shows one texel, unfiltered, either way round.
    RefPtr<Texture> tex =
        Texture::make(picture(8, 8,
                              [](int x, int y) {
                                  return std::array<int, 4>{x * 30, y * 30, 7, 255};
                              }),
                      PixelFormat::RGBA8888);
    for (bool mirrored : {false, true}) {
        // Corners lower-left, lower-right, upper-left, upper-right of pixels 40..47, 20..27.
        const float xs[4] = {40, 48, 40, 48}, ys[4] = {kH - 28, kH - 28, kH - 20, kH - 20};
        const float us[4] = {1, 1, 0, 0};
        const float vs[4] = {mirrored ? 1.0f : 0.0f, mirrored ? 0.0f : 1.0f, mirrored ? 1.0f : 0.0f,
                             mirrored ? 0.0f : 1.0f};
        Vertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = Vertex{xs[i], ys[i], 255, 255, 255, 255, us[i], vs[i]};
        DrawList list;
        list.add_quad(tex.get(), BlendMode::Alpha, q);
        Canvas canvas;
        canvas.draw_fresh(list);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const int tx = j, ty = mirrored ? 7 - i : i;
                ASSERT_EQ(canvas.at(40 + i, 20 + j), argb(255, tx * 30, ty * 30, 7))
                    << "pixel " << i << ", " << j << (mirrored ? " mirrored" : "");
            }
    }
}

TEST(SoftRenderer, AStretchedSpriteIsFilteredPixelByPixel) {
    // An opaque 8 x 8 picture of unrelated colours stretched over 61 x 37 pixels: every pixel
    // is the bilinear mix of the four texels around its centre (up to rounding), so no pixel
    // takes its neighbour's texels, wherever in a span of many pixels it lies.
    const Image img = picture(8, 8, [](int x, int y) {
        return std::array<int, 4>{(x * 97 + y * 31) % 256, (x * 53 + y * 151) % 256,
                                  (x * 11 + y * 71) % 256, 255};
    });
    RefPtr<Texture> tex = Texture::make(Image(img), PixelFormat::RGBA8888);
    DrawList list;
    const int x0 = 17, y0 = 21, w = 61, h = 37;  // pixels, y down
    add_quad(list, tex.get(), BlendMode::Alpha, x0 + w / 2.0f, kH - (y0 + h / 2.0f), w, h, 0,
             {255, 255, 255, 255});
    Canvas canvas;
    canvas.draw_fresh(list);
    auto texel = [&](int x, int y, int c) {
        return static_cast<double>(img.pixel(std::clamp(x, 0, 7), std::clamp(y, 0, 7))[c]);
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double u = (i + 0.5) * 8.0 / w - 0.5, v = (j + 0.5) * 8.0 / h - 0.5;
            const int tx = static_cast<int>(std::floor(u)), ty = static_cast<int>(std::floor(v));
            const double fx = u - tx, fy = v - ty;
            const uint32_t got = canvas.at(x0 + i, y0 + j);
            for (int c = 0; c < 3; ++c) {
                const double want =
                    (texel(tx, ty, c) * (1 - fx) + texel(tx + 1, ty, c) * fx) * (1 - fy) +
                    (texel(tx, ty + 1, c) * (1 - fx) + texel(tx + 1, ty + 1, c) * fx) * fy;
                const int channel = static_cast<int>(got >> (16 - 8 * c) & 255);
                ASSERT_NEAR(channel, want, 3.0) << "pixel " << i << ", " << j << " channel " << c;
            }
        }
}

TEST(SoftRenderer, GarbageGeometryDrawsNothingAndDoesNotCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf, 3e38f, -3e38f}) {
        DrawList list;
        Vertex v[4] = {{bad, 0}, {10, bad}, {0, 10}, {bad, bad}};
        list.add_quad(nullptr, BlendMode::Alpha, v);
        Vertex flat[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};  // no area
        list.add_quad(nullptr, BlendMode::Alpha, flat);
        Canvas canvas;
        canvas.draw_fresh(list);
        // Whatever reaches the canvas stays inside it; the cleared black shows elsewhere.
        EXPECT_EQ(canvas.at(kW - 1, 0), argb(255, 0, 0, 0));
    }
}

TEST(RendererChoice, KnowsASoftwareOpenGlByItsName) {
    struct Case {
        const char* name;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_software_gl(c.name), c.software) << c.name;
}

TEST(PreparedPng, TheMarkIsFoundOnlyWhereItWasPut) {
    Image img;
    img.resize(3, 2);
    const std::string path = ::testing::TempDir() + "/prepared.png";
    std::string error;
    ASSERT_TRUE(save_png(path, img, error)) << error;
    std::string bytes;
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    std::vector<uint8_t> png(bytes.begin(), bytes.end());
    EXPECT_FALSE(png_is_prepared(png.data(), png.size()));
    ASSERT_TRUE(mark_png_prepared(png));
    EXPECT_TRUE(png_is_prepared(png.data(), png.size()));
    // Still a picture to the decoder (the chunk is an ancillary one, its CRC right).
    Image back;
    EXPECT_TRUE(decode_image(png.data(), png.size(), back, error)) << error;
    EXPECT_EQ(back.width, 3);
    // Cut short anywhere, or not a PNG at all: no mark, and nothing read past the end. The
    // mark's chunk ends its text 8 + 25 + 8 + 14 bytes in.
    for (size_t cut = 0; cut < png.size(); ++cut)
        if (cut < 55) {
            EXPECT_FALSE(png_is_prepared(png.data(), cut)) << cut;
        }
    std::vector<uint8_t> junk(100, 0xFF);
    EXPECT_FALSE(png_is_prepared(junk.data(), junk.size()));
    EXPECT_FALSE(mark_png_prepared(junk));
}

// Sprites at another size than their texels' are drawn from copies resampled to that size:
// from the second frame where the window's scale gives them that size (the first is drawn
// filtered, not held up by copies), otherwise once they keep a size for
// a few frames (not at every size of a zoom), texel for pixel from the copy; the tiles of a sprite
// whose copy has come are drawn again; copies nothing draws are let go.
TEST(SoftRenderer, SpritesAtAnotherSizeAreDrawnFromCopiesAtThatSize) {
    RefPtr<Texture> tex = Texture::make(
        picture(
            40, 20,
            [](int x, int y) {
                return std::array<int, 4>{x * 6, y * 12, (x * y) % 256, x < 3 ? 0 : 255 - y * 5};
            }),
        PixelFormat::RGBA8888);
    ViewTransform v = view();
    v.scale = 0.625f;
    auto draw = [&](SoftRenderer& r, Canvas& c, const DrawList& list) {
        std::vector<PixelRect> changed;
        r.render(list, v, PixelTarget{c.pixels.data(), kW, kH, kW}, changed);
        return changed;
    };
    SoftRenderer r;
    Canvas canvas;
    DrawList list;
    // 40 x 20 points from (16, 48) at 0.625: pixels 10 .. 35 across, 37 .. 49 down.
    add_quad(list, tex.get(), BlendMode::Alpha, 36, 58, 40, 20, 0, {255, 255, 255, 255});
    draw(r, canvas, list);
    ASSERT_EQ(r.scaled_copies().count(), 0u) << "the first frame waits for no copy";
    Canvas filtered = canvas;
    EXPECT_FALSE(draw(r, canvas, list).empty()) << "the copy's tiles are drawn again";
    ASSERT_EQ(r.scaled_copies().count(), 1u) << "at the window's scale: copied at once";
    EXPECT_NE(filtered.pixels, canvas.pixels) << "the first frame was filtered, not copied";
    std::vector<uint32_t> copy(25 * 12);
    const Texels source{tex->soft_pixels(), 40, 20, nullptr};
    resample_texels(source, 0, 0, 40, 20, 25, 12, false, false, copy.data());
    int off = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 25; ++x) {
            uint32_t want = 0xFF000000u;
            blend<BlendMode::Alpha>(want, copy[static_cast<size_t>(y) * 25 + x]);
            off += canvas.at(10 + x, 37 + y) != want;
        }
    EXPECT_EQ(off, 0) << "pixels not drawn texel for pixel from the copy";

    // A zoom: a new size every frame is filtered as drawn, never copied.
    for (int frame = 0; frame < 6; ++frame) {
        list.clear();
        add_quad(list, tex.get(), BlendMode::Alpha, 36, 58, 40 + frame * 3, 20, 0,
                 {255, 255, 255, 255});
        draw(r, canvas, list);
    }
    EXPECT_EQ(r.scaled_copies().count(), 1u);
    // The zoom ends at a size it keeps: copied once it has kept it for a few frames, and its
    // tiles drawn again from the copy, as a whole redraw draws them.
    for (uint64_t i = 2; i < ScaledSprites::kSteadyFrames; ++i) draw(r, canvas, list);
    EXPECT_EQ(r.scaled_copies().count(), 1u);
    draw(r, canvas, list);
    EXPECT_EQ(r.scaled_copies().count(), 2u);
    Canvas whole;
    r.invalidate();
    draw(r, whole, list);
    EXPECT_EQ(canvas.pixels, whole.pixels);

    list.clear();
    for (uint64_t i = 0; i < ScaledSprites::kKeepFrames + 2; ++i) draw(r, canvas, list);
    EXPECT_EQ(r.scaled_copies().count(), 0u) << "copies nothing draws are let go";
}

// The resampling keeps a flat colour flat at any size (its weights sum to exactly one),
// averages what a shrinking pixel covers, and filters bilinearly where a picture grows.
TEST(SoftRenderer, ResamplingAveragesWhereItShrinksAndFiltersWhereItGrows) {
    const std::vector<uint32_t> flat(12 * 7, 0xC0603010u);
    const Texels flat_texels{flat.data(), 12, 7, nullptr};
    for (const auto& [w, h] : {std::pair{5, 3}, std::pair{29, 16}, std::pair{12, 2}}) {
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        resample_texels(flat_texels, 0, 0, 12, 7, w, h, false, false, out.data());
        EXPECT_EQ(std::count(out.begin(), out.end(), 0xC0603010u), w * h) << w << " x " << h;
    }
    // Columns of 0 and 255, halved: every pixel covers one of each, (0 + 255) / 2 rounded.
    std::vector<uint32_t> stripes(8 * 2);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    const Texels striped{stripes.data(), 8, 2, nullptr};
    std::vector<uint32_t> half(4);
    resample_texels(striped, 0, 0, 8, 2, 4, 1, false, false, half.data());
    EXPECT_EQ(half, std::vector<uint32_t>(4, 0xFF808080u));
    // Doubled and mirrored: pixel centres a quarter of a texel from the texels' centres.
    std::vector<uint32_t> grown(16 * 2);
    resample_texels(striped, 0, 0, 8, 1, 16, 2, true, false, grown.data());
    EXPECT_EQ(grown[0] & 255, 255u) << "the last texel (255), at the picture's edge";
    EXPECT_EQ(grown[1] & 255, 191u)
        << "three quarters of the last texel, a quarter of the one before";
    EXPECT_EQ(grown[15] & 255, 0u) << "the first texel (0), at the picture's edge";
}
