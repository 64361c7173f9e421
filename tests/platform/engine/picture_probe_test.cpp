// Pixel probes of headless frames: what sprites, progress timers and quantised textures look
// like once the real renderer has drawn them. The window is 768 x 1280 pixels, so one design
// point is one pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/scene/director.h"
#include "platform/engine/scene/render_texture.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/sprites/progress_timer.h"
#include "platform/engine/sprites/sprite.h"
#include "tests/platform/engine/picture_fixtures.h"

namespace {

class HeadlessFrames : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine::Director::shared().start_headless(768, 1280, error)) << error;
        scene_ = engine::Scene::create();
        engine::Director::shared().run_with_scene(scene_);
        // A colour strip, and a red 10 x 6 picture with its top two rows green at (0, 8).
        engine::Image img = fixtures::solid(128, 64, 0x00000000);
        fixtures::fill(img, 0, 0, 100, 4, 0x4080c0ff);
        fixtures::fill(img, 0, 8, 10, 6, 0xff0000ff);
        fixtures::fill(img, 0, 8, 10, 2, 0x00ff00ff);
        // The same picture stored turned a quarter clockwise: 6 x 10, its top rows down the right.
        fixtures::fill(img, 32, 8, 6, 10, 0xff0000ff);
        fixtures::fill(img, 36, 8, 2, 10, 0x00ff00ff);
        texture_ = engine::Texture::make(img, engine::PixelFormat::RGBA8888);
    }
    void TearDown() override {
        texture_ = nullptr;
        engine::Director::shared().shutdown();
    }
    // Draws one frame and returns the pixel at design point (x, y).
    uint32_t probe(int x, int y) {
        if (!captured_) {
            engine::Director::shared().step_frame(1.0f / 60);
            std::string error;
            EXPECT_TRUE(engine::Director::shared().capture_frame(frame_, error)) << error;
            captured_ = true;
        }
        const uint8_t* p = frame_.pixel(x, 1279 - y);
        return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | 0xff;
    }
    void save(const std::string& name) {
        probe(0, 0);
        fixtures::write_png(fixtures::out_dir("probes") + "/" + name + ".png", frame_);
    }
    void redraw() { captured_ = false; }
    engine::Sprite* strip(float percent_width = 100) {
        return engine::Sprite::create_with_texture(texture_, {0, 0, percent_width, 4});
    }
    engine::Scene* scene_ = nullptr;
    engine::RefPtr<engine::Texture> texture_;
    engine::Image frame_;
    bool captured_ = false;
};

constexpr uint32_t kBlack = 0x000000ff, kRed = 0xff0000ff, kGreen = 0x00ff00ff;

TEST_F(HeadlessFrames, TrimmedAndRotatedFramesLandWhereTheirUntrimmedBoxSays) {
    // The picture trimmed out of a 30 x 20 artwork, its centre 3 left of and 5 above the
    // artwork's centre: with the box's lower-left corner at (100, 100) it covers 107..117 x
    // 112..118.
    // The rotated copy of the same frame stands beside it, 100 points to the right.
    for (bool rotated : {false, true}) {
        engine::RefPtr<engine::SpriteFrame> f = engine::SpriteFrame::make(
            texture_, {rotated ? 32.0f : 0.0f, 8, 10, 6}, rotated, {-3, 5}, {30, 20});
        engine::Sprite* s = engine::Sprite::create_with_frame(f);
        s->set_anchor_point({0, 0});
        s->set_position(rotated ? 200.0f : 100.0f, 100);
        scene_->add_child(s);
    }
    for (int dx : {0, 100}) {
        EXPECT_EQ(probe(dx + 108, 113), kRed) << dx;
        // (SDL's software renderer may sample a turned picture up to a texel off at its edges.)
        EXPECT_EQ(probe(dx + 116, 117), kGreen) << dx << ": its top rows on top";
        EXPECT_EQ(probe(dx + 108, 117), kGreen) << dx << ": its top rows on top";
        EXPECT_EQ(probe(dx + 106, 113), kBlack) << dx;
        EXPECT_EQ(probe(dx + 118, 113), kBlack) << dx;
        EXPECT_EQ(probe(dx + 108, 111), kBlack) << dx;
        EXPECT_EQ(probe(dx + 108, 118), kBlack) << dx;
    }
    save("trimmed_frame");
}

TEST_F(HeadlessFrames, TintAndOpacityMultiply) {
    engine::Sprite* tinted = strip();
    tinted->set_anchor_point({0, 0});
    tinted->set_position(0, 10);
    tinted->set_color({128, 255, 64});
    engine::Sprite* faded = strip();
    faded->set_anchor_point({0, 0});
    faded->set_position(0, 20);
    faded->set_opacity(128);
    scene_->add_child(tinted);
    scene_->add_child(faded);
    const uint32_t t = probe(50, 12), f = probe(50, 22);
    EXPECT_NEAR(fixtures::channel(t, 0), 0x40 * 128 / 255, 2);
    EXPECT_NEAR(fixtures::channel(t, 1), 0x80, 2);
    EXPECT_NEAR(fixtures::channel(t, 2), 0xc0 * 64 / 255, 2);
    EXPECT_NEAR(fixtures::channel(f, 0), 0x40 * 128 / 255, 2);
    EXPECT_NEAR(fixtures::channel(f, 2), 0xc0 * 128 / 255, 2);
}

TEST_F(HeadlessFrames, PositiveRotationTurnsClockwise) {
    // A 100 x 4 strip pivoting on its left end: a quarter turn clockwise points it down.
    engine::Sprite* s = strip();
    s->set_anchor_point({0, 0.5f});
    s->set_position(300, 300);
    s->set_rotation(90);
    scene_->add_child(s);
    EXPECT_NE(probe(300, 250), kBlack) << "below the pivot";
    EXPECT_EQ(probe(300, 350), kBlack) << "not above it";
    EXPECT_EQ(probe(350, 300), kBlack) << "no longer to the right";
    s->set_rotation(-90);
    redraw();
    EXPECT_NE(probe(300, 350), kBlack) << "counter-clockwise points it up";
}

TEST_F(HeadlessFrames, BarTimerAtThirtyPercentShowsTheRightPart) {
    // A 100 x 100 white square drawn in three timers side by side.
    engine::Image white = fixtures::solid(100, 100, 0xffffffff);
    engine::RefPtr<engine::Texture> t = engine::Texture::make(white, engine::PixelFormat::RGBA8888);
    struct Case {
        engine::Vec2f mid, rate;
        engine::Rectf shown;  // in the timer's 100 x 100 box
    } cases[] = {
        {{0, 1}, {0, 1}, {0, 70, 100, 30}},  // the top 30 %
        {{0, 0}, {1, 0}, {0, 0, 30, 100}},   // the left 30 %
        {{1, 0}, {1, 0}, {70, 0, 30, 100}},  // the right 30 %
    };
    for (int i = 0; i < 3; ++i) {
        engine::ProgressTimer* timer =
            engine::ProgressTimer::create(engine::Sprite::create_with_texture(t));
        timer->set_type(engine::ProgressTimer::Type::Bar);
        timer->set_midpoint(cases[i].mid);
        timer->set_bar_change_rate(cases[i].rate);
        timer->set_percentage(30);
        timer->set_anchor_point({0, 0});
        timer->set_position(100.0f + 200.0f * i, 500);
        scene_->add_child(timer);
    }
    for (int i = 0; i < 3; ++i) {
        const engine::Rectf& r = cases[i].shown;
        const int ox = 100 + 200 * i, oy = 500;
        for (int y = 2; y < 100; y += 4) {
            for (int x = 2; x < 100; x += 4) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                ASSERT_EQ(probe(ox + x, oy + y), inside ? 0xffffffffu : kBlack)
                    << "timer " << i << " at (" << x << ", " << y << ")";
            }
        }
    }
    save("bar_timers");
}

TEST_F(HeadlessFrames, RadialTimerSweepsClockwiseFromTwelve) {
    engine::RefPtr<engine::Texture> t =
        engine::Texture::make(fixtures::solid(100, 100, 0xffffffff), engine::PixelFormat::RGBA8888);
    engine::ProgressTimer* timer =
        engine::ProgressTimer::create(engine::Sprite::create_with_texture(t));
    timer->set_type(engine::ProgressTimer::Type::Radial);
    timer->set_percentage(25);
    timer->set_anchor_point({0, 0});
    timer->set_position(300, 300);
    scene_->add_child(timer);
    EXPECT_EQ(probe(375, 375), 0xffffffffu) << "the top-right quarter";
    EXPECT_EQ(probe(325, 375), kBlack) << "not the top-left";
    EXPECT_EQ(probe(375, 325), kBlack) << "not the bottom-right";
    timer->set_reverse_direction(true);
    redraw();
    EXPECT_EQ(probe(325, 375), 0xffffffffu) << "reversed: the top-left quarter";
    EXPECT_EQ(probe(375, 375), kBlack);
}

TEST_F(HeadlessFrames, Rgba4444TexturesKeepASmoothGradient) {
    engine::Image ramp;
    ramp.resize(256, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = ramp.pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(x);
            p[3] = 255;
        }
    engine::RefPtr<engine::Texture> t = engine::Texture::make(ramp, engine::PixelFormat::RGBA4444);
    engine::Sprite* s = engine::Sprite::create_with_texture(t);
    s->set_anchor_point({0, 0});
    s->set_position(0, 0);
    scene_->add_child(s);
    // Averaged over each 4 x 4 dither cell the drawn ramp follows the original closely.
    double worst = 0;
    for (int x0 = 0; x0 < 256; x0 += 4) {
        double sum = 0;
        for (int y = 4; y < 8; ++y)
            for (int x = x0; x < x0 + 4; ++x) sum += static_cast<double>(probe(x, y) >> 24);
        worst = std::max(worst, std::fabs(sum / 16 - (x0 + 1.5)));
    }
    EXPECT_LT(worst, 4.5) << "plain 4-bit rounding would be off by up to 8.5";
    save("rgba4444_ramp");
}

TEST_F(HeadlessFrames, ScreenCaptureBecomesAGreyedSprite) {
    engine::Sprite* s = strip();
    s->set_anchor_point({0, 0});
    s->set_position(0, 0);
    scene_->add_child(s);
    engine::Director::shared().step_frame(1.0f / 60);
    std::string error;
    engine::RefPtr<engine::Texture> shot = engine::capture_screen(error);
    ASSERT_NE(shot, nullptr) << error;
    EXPECT_EQ(shot->width(), 768);
    EXPECT_EQ(shot->height(), 1280);
    engine::Sprite* grey = engine::Sprite::create_with_texture(shot);
    grey->set_color({127, 127, 127});
    grey->set_anchor_point({0, 0});
    grey->set_position(0, 0);
    scene_->remove_all_children();
    scene_->add_child(grey);
    redraw();
    const uint32_t c = probe(50, 2);
    EXPECT_NEAR(static_cast<int>(c >> 24), 0x40 * 127 / 255, 2) << "the old frame, greyed";
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xff), 0xc0 * 127 / 255, 2);
    save("greyed_capture");
}

TEST_F(HeadlessFrames, NodesRenderIntoATextureThatSpritesShow) {
    engine::RefPtr<engine::RenderTexture> rt = engine::RenderTexture::make(64, 32);
    ASSERT_NE(rt, nullptr);
    engine::Sprite* s = strip(20);  // 20 x 4 at the target's lower-left corner
    s->set_anchor_point({0, 0});
    ASSERT_TRUE(rt->render(s, 0x000000ff));
    const engine::Image& got = rt->texture()->image();
    ASSERT_EQ(got.height, 32);
    EXPECT_EQ(got.pixel(5, 30)[2], 0xc0) << "the strip, at the bottom of the picture";
    EXPECT_EQ(got.pixel(5, 20)[2], 0) << "nothing above it";
    EXPECT_EQ(got.pixel(30, 30)[2], 0) << "nor right of it";
    // Shown by a sprite on screen, the picture is the right way up.
    engine::Sprite* shown = engine::Sprite::create_with_texture(rt->texture());
    shown->set_anchor_point({0, 0});
    shown->set_position(200, 200);
    scene_->add_child(shown);
    EXPECT_EQ(probe(205, 201) & 0xff00, 0xc000u);
    EXPECT_EQ(probe(205, 220), kBlack);
}

}  // namespace
