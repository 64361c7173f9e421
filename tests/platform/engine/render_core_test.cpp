// Pixel probes of headless frames: transforms, tint, opacity, z order and clipping as they land
// on screen, and the no-border mapping of the design area onto windows of other shapes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/engine/render/draw_list.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/message_box.h"
#include "tests/support/headless_run.h"
#include "tests/support/log_capture.h"

using namespace engine;
using test_support::HeadlessRun;

namespace {

// A node that draws its content box in one colour, clipped to an optional world rectangle.
class Quad : public Node {
public:
    static Quad* make(Vec2f size, Color3b color, uint8_t opacity = 255) {
        auto* q = make_autoreleased<Quad>();
        q->set_content_size(size);
        q->set_anchor_point({0.5f, 0.5f});
        q->set_color(color);
        q->set_opacity(opacity);
        return q;
    }
    void draw(DrawList& list, const Affine& world) override {
        if (clipped) list.set_clip(clip);
        const Color3b c = displayed_color();
        list.add_color_rect(world, content_size(), {c.r, c.g, c.b, displayed_opacity()});
        if (clipped) list.clear_clip();
    }
    bool clipped = false;
    Rectf clip;
};

testing::AssertionResult near_color(const uint8_t* px, int r, int g, int b, int tolerance = 3) {
    if (std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
        std::abs(px[2] - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "pixel (" << int(px[0]) << "," << int(px[1]) << "," << int(px[2]) << ") expected ("
           << r << "," << g << "," << b << ")";
}

}  // namespace

TEST(RenderCore, RotatedTintedHalfTransparentQuadLandsWhereItMust) {
    HeadlessRun run(384, 640);  // half size: one design point is half a pixel
    Scene* scene = Scene::create();
    LayerColor* back = LayerColor::create({0, 0, 200, 255});
    scene->add_child(back);
    // A tall thin bar turned 90 degrees clockwise becomes a wide bar; its tint is red at half
    // opacity over blue.
    Quad* bar = Quad::make({40, 400}, {255, 0, 0}, 128);
    bar->set_position(384, 640);
    bar->set_rotation(90);
    scene->add_child(bar);
    // A marker at the bar's top end, before turning: clockwise moves it to the right.
    Quad* tip = Quad::make({20, 20}, {0, 255, 0});
    tip->set_position(20, 390);
    bar->add_child(tip);
    run.show(scene);
    Image frame = run.capture();
    ASSERT_FALSE(frame.empty());
    HeadlessRun::save(frame, test_output_path("engine_rotated_quad.png"));

    // Half red over blue: (128, 0, 100).
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 + 150, 640}), 128, 0, 100));
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 - 150, 640}), 128, 0, 100));
    // Not where the unturned bar would have been.
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384, 640 + 150}), 0, 0, 200));
    // The tip went right (clockwise), not left; opaque green, its parent's opacity not cascaded.
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 + 190, 640}), 0, 255, 0));
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 - 190, 640}), 128, 0, 100));
}

TEST(RenderCore, ZOrderAndNegativeZDrawOrder) {
    HeadlessRun run(384, 640);
    Scene* scene = Scene::create();
    Quad* parent = Quad::make({200, 200}, {255, 0, 0});
    parent->set_position(384, 640);
    scene->add_child(parent);
    Quad* under = Quad::make({100, 100}, {0, 255, 0});  // negative z: hidden by its parent
    under->set_position(100, 100);
    parent->add_child(under, -1);
    Quad* later = Quad::make({60, 60}, {255, 255, 255});
    later->set_position(100, 100);
    Quad* earlier_high = Quad::make({60, 60}, {0, 0, 255});
    earlier_high->set_position(100, 100);
    parent->add_child(earlier_high, 2);
    parent->add_child(later, 1);  // added later but lower z: under the blue one
    run.show(scene);
    Image frame = run.capture();
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 + 40, 640}), 255, 0, 0));
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384, 640}), 0, 0, 255));
    parent->reorder_child(later, 3);
    frame = run.capture();
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384, 640}), 255, 255, 255));
}

TEST(RenderCore, ClipRectangleCutsTheQuad) {
    HeadlessRun run(384, 640);
    Scene* scene = Scene::create();
    Quad* q = Quad::make({400, 400}, {255, 255, 0});
    q->set_position(384, 640);
    q->clipped = true;
    q->clip = {384, 440, 200, 400};  // the right half only
    scene->add_child(q);
    run.show(scene);
    Image frame = run.capture();
    HeadlessRun::save(frame, test_output_path("engine_clip.png"));
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 + 100, 640}), 255, 255, 0));
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 - 100, 640}), 0, 0, 0));
    // An empty clip draws nothing at all.
    q->clip = {0, 0, 0, 0};
    frame = run.capture();
    EXPECT_TRUE(near_color(HeadlessRun::pixel_at(frame, {384 + 100, 640}), 0, 0, 0));
}

TEST(RenderCore, DrawListBatchesByTextureBlendAndClip) {
    DrawList list;
    Vertex v[4];
    list.add_quad(nullptr, BlendMode::Alpha, v);
    list.add_quad(nullptr, BlendMode::Alpha, v);
    EXPECT_EQ(list.batches().size(), 1u);
    list.add_quad(nullptr, BlendMode::Additive, v);
    EXPECT_EQ(list.batches().size(), 2u);
    list.set_clip({0, 0, 10, 10});
    list.add_quad(nullptr, BlendMode::Additive, v);
    EXPECT_EQ(list.batches().size(), 3u);
    list.set_clip({0, 0, 10, 10});
    list.add_quad(nullptr, BlendMode::Additive, v);
    EXPECT_EQ(list.batches().size(), 3u);
    EXPECT_EQ(list.batches()[2].index_count, 12u);
    // Bad indices are refused rather than reaching other vertices.
    const uint32_t bad[3] = {0, 1, 7};
    list.add_indexed(nullptr, BlendMode::Additive, v, 4, bad, 3);
    EXPECT_EQ(list.triangle_count(), 10u);
}

struct NoBorderCase {
    int width, height;
    Vec2f visible_size, visible_origin;
};

TEST(RenderCore, NoBorderMappingAtCommonWindowShapes) {
    const NoBorderCase cases[] = {
        // 9:16 is narrower than the 3:5 design: the sides are cropped.
        {720, 1280, {720, 1280}, {24, 0}},
        {768, 1280, {768, 1280}, {0, 0}},  // 3:5, exactly the design
        {384, 640, {768, 1280}, {0, 0}},
        {960, 1280, {768, 1024}, {0, 128}},  // 3:4 is wider: top and bottom are cropped
    };
    for (const NoBorderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        HeadlessRun run(c.width, c.height);
        Director& d = run.director();
        EXPECT_NEAR(d.visible_size().x, c.visible_size.x, 0.01);
        EXPECT_NEAR(d.visible_size().y, c.visible_size.y, 0.01);
        EXPECT_NEAR(d.visible_origin().x, c.visible_origin.x, 0.01);
        EXPECT_NEAR(d.visible_origin().y, c.visible_origin.y, 0.01);
        EXPECT_EQ(d.win_size(), (Vec2f{768, 1280}));
        // The window's corners are the visible area's corners (top-left pixel = top-left).
        const Vec2f top_left = d.pixel_to_design({0, 0});
        EXPECT_NEAR(top_left.x, c.visible_origin.x, 0.01);
        EXPECT_NEAR(top_left.y, c.visible_origin.y + c.visible_size.y, 0.01);
        const Vec2f bottom_right = d.pixel_to_design({float(c.width), float(c.height)});
        EXPECT_NEAR(bottom_right.x, c.visible_origin.x + c.visible_size.x, 0.01);
        EXPECT_NEAR(bottom_right.y, c.visible_origin.y, 0.01);
    }
}

TEST(RenderCore, FrameRateCounterDrawsInTheLowerLeftCorner) {
    HeadlessRun run(384, 640);
    run.show(Scene::create());
    Director& d = run.director();
    auto lit = [](const Image& frame) {
        int n = 0;
        for (int y = frame.height - 40; y < frame.height; ++y)
            for (int x = 0; x < 80; ++x) n += frame.pixel(x, y)[0] > 200;
        return n;
    };
    EXPECT_EQ(lit(run.capture()), 0);
    d.set_display_stats(true);
    run.step(40);
    Image frame = run.capture();
    HeadlessRun::save(frame, test_output_path("engine_stats.png"));
    EXPECT_GT(lit(frame), 20);
    d.set_display_stats(false);
}

TEST(RenderCore, ClipsSetWhileDrawingGoToTheListBeingBuilt) {
    HeadlessRun run(384, 640);
    Director& d = run.director();
    DrawList picture;
    DrawList* previous = d.set_current_draw_list(&picture);
    d.draw_list().set_clip({0, 0, 10, 10});
    d.set_current_draw_list(previous);
    EXPECT_TRUE(picture.has_clip());
    EXPECT_FALSE(d.draw_list().has_clip());
}

TEST(RenderCore, MessageBoxWithoutADisplayOnlyLogs) {
    HeadlessRun run(64, 64);
    test_support::LogCapture capture;
    show_message_box("Title", "text of the box");
    show_message_box(nullptr, nullptr);
    const std::string log = capture.take();
    EXPECT_NE(log.find("Title: text of the box"), std::string::npos);
}

TEST(RenderCore, ResizingTheFrameRecomputesTheView) {
    HeadlessRun run(768, 1280);
    Director& d = run.director();
    Scene* scene = Scene::create();
    scene->add_child(LayerColor::create({0, 120, 0, 255}));
    run.show(scene);
    d.set_frame_size(960, 1280);  // 3:4: taller design crops top and bottom
    EXPECT_NEAR(d.visible_size().y, 1024, 0.01);
    EXPECT_NEAR(d.visible_origin().y, 128, 0.01);
    Image frame = run.capture();
    EXPECT_EQ(frame.width, 960);
    EXPECT_TRUE(near_color(frame.pixel(959, 1279), 0, 120, 0))
        << "the layer still covers the window";
}

TEST(RenderCore, SafeInsetsLeaveTheViewAndShrinkTheSafeArea) {
    // A 390 x 844 phone with a notch (47) and a home indicator (34): design points are pixels
    // here times 1280 / 844.
    HeadlessRun run(390, 844);
    Director& d = run.director();
    const Vec2f view = d.visible_size(), origin = d.visible_origin();
    EXPECT_EQ(d.safe_size(), view);
    const uint64_t generation = d.view_generation();
    d.set_safe_insets(47, 0, 34, 0);
    const float k = 1280.0f / 844;
    EXPECT_EQ(d.visible_size(), view) << "the picture still covers the whole screen";
    EXPECT_EQ(d.visible_origin(), origin);
    EXPECT_NEAR(d.safe_size().x, view.x, 0.01);
    EXPECT_NEAR(d.safe_size().y, view.y - 81 * k, 0.01);
    EXPECT_NEAR(d.safe_origin().y, origin.y + 34 * k, 0.01);
    EXPECT_GT(d.view_generation(), generation) << "the screens are laid out again";

    // What no phone has (more than half the screen covered, negative, not a number) is none.
    const float nan = std::nanf("");
    for (const std::array<float, 4>& bad :
         {std::array<float, 4>{500, 0, 400, 0}, std::array<float, 4>{0, 300, 0, 300},
          std::array<float, 4>{-40, -1, nan, nan}}) {
        d.set_safe_insets(bad[0], bad[1], bad[2], bad[3]);
        EXPECT_EQ(d.safe_size(), view);
        EXPECT_EQ(d.safe_origin(), origin);
    }
}
