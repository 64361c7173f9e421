// Pixel probes on a software renderer: sprite quads drawn with SDL_RenderGeometry land where
// their frames say, colour and opacity multiply the picture, and render targets read back.
#include "platform/engine/scene/render_texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/sprite_geometry.h"
#include "tests/platform/engine/picture_fixtures.h"

namespace {

class SoftwareCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        clear(0x000000ff);
    }
    void TearDown() override {
        engine::release_gpu_resources(renderer_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void clear(uint32_t rgba) {
        SDL_SetRenderDrawColor(renderer_, rgba >> 24, rgba >> 16, rgba >> 8, rgba);
        SDL_RenderClear(renderer_);
    }
    // Draws a quad with its sprite-space origin at (ox, oy) of a y-up canvas.
    void draw(engine::Texture* t, const engine::SpriteQuad& q, SDL_Color c, float ox, float oy) {
        std::vector<engine::TexVertex> tris;
        engine::quad_triangles(q, tris);
        std::vector<SDL_Vertex> v;
        for (const engine::TexVertex& p : tris)
            v.push_back({{ox + p.pos.x, 64 - (oy + p.pos.y)}, c, {p.uv.x, p.uv.y}});
        ASSERT_EQ(SDL_RenderGeometry(renderer_, t->sdl_texture(renderer_), v.data(),
                                     static_cast<int>(v.size()), nullptr, 0),
                  0)
            << SDL_GetError();
    }
    // The colour at (x, y) of the y-up canvas.
    uint32_t probe(int x, int y) {
        engine::Image img;
        std::string error;
        EXPECT_TRUE(engine::read_renderer_pixels(renderer_, img, error)) << error;
        const uint8_t* p = img.pixel(x, 63 - y);
        return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SoftwareCanvas, TrimmedAndRotatedFramesLandInTheirUntrimmedBox) {
    // Texture: a red 16 x 8 picture with its top two rows green at (0, 0), and the same picture
    // stored turned clockwise (8 x 16, the green rows down its right side) at (32, 0).
    engine::Image img = fixtures::solid(64, 32, 0x00000000);
    fixtures::fill(img, 0, 0, 16, 8, 0xff0000ff);
    fixtures::fill(img, 0, 0, 16, 2, 0x00ff00ff);
    fixtures::fill(img, 32, 0, 8, 16, 0xff0000ff);
    fixtures::fill(img, 38, 0, 2, 16, 0x00ff00ff);
    engine::RefPtr<engine::Texture> t = engine::Texture::make(img, engine::PixelFormat::RGBA8888);
    // Artwork 24 x 24; the picture's centre 4 right of and 2 below the artwork's centre, so with
    // the sprite's box at (10, 10) the picture covers x 18..34 and y 16..24, green from y 22.
    for (bool rotated : {false, true}) {
        clear(0x000000ff);
        engine::FrameGeometry f{
            {rotated ? 32.0f : 0.0f, 0, 16, 8}, rotated, {4, -2}, {24, 24}, 64, 32};
        draw(t, engine::sprite_quad(f, false, false), {255, 255, 255, 255}, 10, 10);
        EXPECT_EQ(probe(20, 18), 0xff0000ffu) << rotated;
        EXPECT_EQ(probe(20, 23), 0x00ff00ffu) << rotated << " top rows on top";
        EXPECT_EQ(probe(32, 23), 0x00ff00ffu) << rotated << " top rows on top";
        EXPECT_EQ(probe(32, 17), 0xff0000ffu) << rotated;
        EXPECT_EQ(probe(17, 18), 0x000000ffu) << rotated << " left of the picture";
        EXPECT_EQ(probe(34, 18), 0x000000ffu) << rotated << " right of the picture";
        EXPECT_EQ(probe(20, 15), 0x000000ffu) << rotated << " below the picture";
        EXPECT_EQ(probe(20, 24), 0x000000ffu) << rotated << " above the picture";
    }
}

TEST_F(SoftwareCanvas, ColourAndOpacityMultiplyTheStraightAlphaPicture) {
    engine::RefPtr<engine::Texture> t =
        engine::Texture::make(fixtures::solid(8, 8, 0xc08040ff), engine::PixelFormat::RGBA8888);
    engine::FrameGeometry f{{0, 0, 8, 8}, false, {0, 0}, {8, 8}, 8, 8};
    clear(0x000000ff);
    // Tint (128, 255, 64) at opacity 255, then white at opacity 128 over black.
    draw(t, engine::sprite_quad(f, false, false), {128, 255, 64, 255}, 0, 0);
    draw(t, engine::sprite_quad(f, false, false), {255, 255, 255, 128}, 20, 0);
    const uint32_t tinted = probe(4, 4), faded = probe(24, 4);
    EXPECT_NEAR(fixtures::channel(tinted, 0), 0xc0 * 128 / 255, 2);
    EXPECT_NEAR(fixtures::channel(tinted, 1), 0x80, 2);
    EXPECT_NEAR(fixtures::channel(tinted, 2), 0x40 * 64 / 255, 2);
    EXPECT_NEAR(fixtures::channel(faded, 0), 0xc0 * 128 / 255, 2);
    EXPECT_NEAR(fixtures::channel(faded, 1), 0x80 * 128 / 255, 2);
}

TEST_F(SoftwareCanvas, RenderTextureCapturesAndSaves) {
    engine::RefPtr<engine::RenderTexture> rt = engine::RenderTexture::make(16, 8);
    ASSERT_NE(rt, nullptr);
    ASSERT_TRUE(rt->begin(renderer_, 0x0000ffff));
    SDL_SetRenderDrawColor(renderer_, 255, 255, 0, 255);
    const SDL_Rect r{0, 0, 4, 4};
    SDL_RenderFillRect(renderer_, &r);
    ASSERT_TRUE(rt->end());
    const engine::Image& got = rt->texture()->image();
    ASSERT_EQ(got.width, 16);
    EXPECT_EQ(got.pixel(1, 1)[0], 255);
    EXPECT_EQ(got.pixel(1, 1)[2], 0);
    EXPECT_EQ(got.pixel(10, 6)[2], 255);
    EXPECT_EQ(probe(1, 62), 0x000000ffu) << "the screen itself was not drawn on";
    const std::string path = fixtures::out_dir("render") + "/target.png";
    std::string error;
    ASSERT_TRUE(rt->save_png(path, error)) << error;
    engine::Image back;
    ASSERT_TRUE(engine::load_image_file(path, back, error)) << error;
    EXPECT_EQ(back.pixels, got.pixels);
    EXPECT_FALSE(rt->save_png("/nonexistent/dir/x.png", error));

    engine::RefPtr<engine::Texture> screen = engine::capture_renderer(renderer_, error);
    ASSERT_NE(screen, nullptr) << error;
    EXPECT_EQ(screen->width(), 64);
}

}  // namespace

namespace {

// What is drawn partly transparent into a render target, and the target then drawn on the
// screen, looks as it does drawn on the screen directly.
class TargetBlending : public SoftwareCanvas {
protected:
    static constexpr uint32_t kBackground = 0x3050a0ff;
    // A half-transparent red band, a gradient picture from clear to opaque, and a faint
    // white square over both: three layers of partial alpha over one another.
    void draw_overlay(engine::Texture* gradient) {
        engine::DrawList list;
        list.add_color_rect(engine::Affine{}, {64, 24}, {230, 40, 30, 110});
        engine::Vertex q[4] = {{0, 8, 255, 255, 255, 255, 0, 1},
                               {64, 8, 255, 255, 255, 255, 1, 1},
                               {0, 56, 255, 255, 255, 255, 0, 0},
                               {64, 56, 255, 255, 255, 255, 1, 0}};
        list.add_quad(gradient, engine::BlendMode::Alpha, q);
        engine::Affine at{};
        at.tx = 16;
        at.ty = 16;
        list.add_color_rect(at, {32, 32}, {255, 255, 255, 60});
        engine::Renderer(renderer_).render(list, {1, {0, 0}, 64});
    }
    engine::Image screen() {
        engine::Image img;
        std::string error;
        EXPECT_TRUE(engine::read_renderer_pixels(renderer_, img, error)) << error;
        return img;
    }
};

TEST_F(TargetBlending, ATargetDrawnOnTheScreenMatchesDrawingOnTheScreen) {
    // Gradient: alpha 0 at the left to 255 at the right, a warm colour changing downwards.
    engine::Image pic = fixtures::solid(64, 48, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = pic.pixel(x, y);
            p[0] = 250, p[1] = static_cast<uint8_t>(200 - 3 * y), p[2] = 40;
            p[3] = static_cast<uint8_t>(x * 255 / 63);
        }
    engine::RefPtr<engine::Texture> gradient =
        engine::Texture::make(pic, engine::PixelFormat::RGBA8888);

    clear(kBackground);
    draw_overlay(gradient);
    const engine::Image direct = screen();

    engine::RefPtr<engine::RenderTexture> rt = engine::RenderTexture::make(64, 64);
    ASSERT_TRUE(rt->begin(renderer_, 0));
    draw_overlay(gradient);
    ASSERT_TRUE(rt->end());
    clear(kBackground);
    engine::Vertex q[4] = {{0, 0, 255, 255, 255, 255, 0, 1},
                           {64, 0, 255, 255, 255, 255, 1, 1},
                           {0, 64, 255, 255, 255, 255, 0, 0},
                           {64, 64, 255, 255, 255, 255, 1, 0}};
    engine::DrawList list;
    list.add_quad(rt->texture(), engine::BlendMode::Alpha, q);
    engine::Renderer(renderer_).render(list, {1, {0, 0}, 64});
    const engine::Image through_target = screen();

    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(direct.pixel(x, y)[c] - through_target.pixel(x, y)[c]);
                if (d > worst) worst = d, wx = x, wy = y;
            }
    // The target keeps 8 bits of premultiplied colour: a faint pixel may round by a few steps
    // (before the fix, the worst was 64).
    EXPECT_LE(worst, 3) << "at " << wx << "," << wy;
    fixtures::write_png(fixtures::out_dir("render") + "/blend_direct.png", direct);
    fixtures::write_png(fixtures::out_dir("render") + "/blend_through_target.png", through_target);

    // A clear colour that is itself partly transparent counts like any other layer.
    ASSERT_TRUE(rt->begin(renderer_, 0xff000080));
    ASSERT_TRUE(rt->end());
    const uint8_t* p = rt->texture()->image().pixel(5, 5);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[3], 0x80);
}

}  // namespace
