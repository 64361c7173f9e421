// Slide transitions: both scenes drawn and moving, the incoming one on top, no touches while
// they move, the hand-over at the end with the usual notifications, and the drawing hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transition.h"
#include "tests/support/headless_run.h"

using namespace engine;
using test_support::HeadlessRun;

namespace {

// Runs slide transitions on a headless director and checks positions, pixels, touches and which
// scene is running. A transition stands in for a scene while it slides: it holds the outgoing and
// the incoming scene, moves both, then leaves the incoming one running. Frames are stepped by
// hand, so the state of a slide follows from the time given to it. Positions and sample points are
// in design points, 768 by 1280, whatever the window size. Probe claims and counts presses, which
// shows whether a scene can be touched.
struct Probe : Layer {
    int touches = 0;
    bool touch_began(Touch*) override {
        ++touches;
        return true;
    }
};

// The caller gets no reference of its own: it has to hand the scene on before a frame drains the
// pool, and may use *probe only while that scene lives.
Scene* colour_scene(Color4b color, Probe** probe = nullptr) {
    Scene* s = Scene::create();
    s->add_child(LayerColor::create(color));
    auto* p = make_autoreleased<Probe>();
    p->set_touch_enabled(true);
    s->add_child(p);
    if (probe) *probe = p;
    return s;
}

bool is(const uint8_t* px, int r, int g, int b) {
    return std::abs(px[0] - r) < 4 && std::abs(px[1] - g) < 4 && std::abs(px[2] - b) < 4;
}

}  // namespace

TEST(Transition, SlideFromRightDrawsBothScenesAndRefusesTouches) {
    HeadlessRun run(384, 640);
    Probe* old_probe = nullptr;
    Probe* new_probe = nullptr;
    Scene* red = colour_scene({220, 0, 0, 255}, &old_probe);
    run.show(red);
    Scene* green = colour_scene({0, 200, 0, 255}, &new_probe);  // after the frame's pool drain
    Director& d = run.director();
    auto* t = TransitionSlideIn::create(0.5f, green, SlideFrom::Right);
    ASSERT_NE(t, nullptr);
    // The outgoing scene is settled when the transition is created, before replace_scene, so red
    // has to be running by then.
    EXPECT_EQ(t->out_scene(), red);
    d.replace_scene(t);
    run.step(6);  // 0.1 s into the slide
    EXPECT_TRUE(red->is_running());
    EXPECT_TRUE(green->is_running());
    Image frame = run.capture();
    HeadlessRun::save(frame, test_output_path("engine_slide_from_right.png"));
    // Green comes in from the right edge, red leaves on the left, touching.
    const float edge = green->position().x;
    // These limits also keep the samples 20 points to either side of the edge on the screen.
    EXPECT_GT(edge, 100);
    EXPECT_LT(edge, 700);
    EXPECT_NEAR(red->position().x, edge - 768, 0.01);
    EXPECT_TRUE(is(HeadlessRun::pixel_at(frame, {edge - 20, 640}), 220, 0, 0));
    EXPECT_TRUE(is(HeadlessRun::pixel_at(frame, {edge + 20, 640}), 0, 200, 0));

    run.tap({edge + 20, 640});
    run.tap({edge - 20, 640});
    EXPECT_EQ(old_probe->touches + new_probe->touches, 0);

    // The hand-over drops red, so the test needs its own reference to look at it afterwards; a
    // count of 1 then means nobody else holds it. With 30 more frames the slide has had 0.6 s,
    // past its 0.5.
    red->retain();
    run.step(30);
    EXPECT_EQ(d.running_scene(), green);
    EXPECT_EQ(green->position(), (Vec2f{0, 0}));
    EXPECT_FALSE(red->is_running());
    EXPECT_EQ(red->reference_count(), 1) << "the replaced scene is let go";
    red->release();
    run.tap({384, 640});
    EXPECT_EQ(new_probe->touches, 1) << "touches come back after the slide";
}

TEST(Transition, EachSideStartsOffScreenOnItsSide) {
    struct Case {
        SlideFrom from;
        Vec2f direction;  // where the incoming scene starts, in design sizes
    };
    const Case cases[] = {{SlideFrom::Left, {-1, 0}},
                          {SlideFrom::Right, {1, 0}},
                          {SlideFrom::Top, {0, 1}},
                          {SlideFrom::Bottom, {0, -1}}};
    for (const Case& c : cases) {
        HeadlessRun run;
        run.show(Scene::create());
        Scene* in = Scene::create();
        auto* t = TransitionSlideIn::create(1.0f, in, c.from);
        run.director().replace_scene(t);
        // A frame of zero length brings the transition in without advancing it, so the start can
        // be read: (768, 0) for Right, (0, -1280) for Bottom.
        run.step(1, 0.0f);
        EXPECT_NEAR(in->position().x, c.direction.x * 768, 0.01);
        EXPECT_NEAR(in->position().y, c.direction.y * 1280, 0.01);
        run.step(1, 0.5f);
        // Halfway in time it has come more than halfway: the slide eases out.
        EXPECT_LT(std::abs(in->position().x), std::abs(c.direction.x) * 384 + 0.01f);
        EXPECT_LT(std::abs(in->position().y), std::abs(c.direction.y) * 640 + 0.01f);
        run.step(1, 0.5f);
        run.step(1, 0.0f);
        EXPECT_EQ(run.director().running_scene(), in);
    }
}

TEST(Transition, PushedWithASlideKeepsTheSceneBelowAndPopsBack) {
    HeadlessRun run;
    Director& d = run.director();
    Scene* below = Scene::create();
    Node* ticker = Node::create();
    below->add_child(ticker);
    int ticks = 0;
    // With an interval of 0 the callback runs once per frame, so ticks counts the frames in which
    // the schedules of this scene are live.
    ticker->schedule(
        "t", [&](float) { ++ticks; }, 0);
    run.show(below);
    d.push_scene(TransitionSlideIn::create(0.25f, Scene::create(), SlideFrom::Right));
    run.step(20);
    EXPECT_EQ(d.scene_stack_size(), 2u);
    EXPECT_FALSE(below->is_running());
    const int ticks_hidden = ticks;
    run.step(5);
    EXPECT_EQ(ticks, ticks_hidden) << "kept, paused, not cleaned up";
    // No frame runs between the pop and the replace, so below is not drawn at rest before it
    // slides in.
    d.pop_scene();
    d.replace_scene(TransitionSlideIn::create(0.25f, below, SlideFrom::Left));
    run.step(20);
    EXPECT_EQ(d.running_scene(), below);
    EXPECT_EQ(below->position(), (Vec2f{0, 0}));
    const int ticks_back = ticks;
    run.step(5);
    EXPECT_EQ(ticks, ticks_back + 5) << "its schedule survived the push";
}

TEST(Transition, TheDrawingHookDecidesWhatIsDrawn) {
    // The framework clips each scene; here the hook clips the incoming one to the left half.
    struct Clipping : TransitionSlideIn {
        static Clipping* make(float duration, Scene* in) {
            auto* t = new Clipping();
            EXPECT_TRUE(t->init(duration, in, SlideFrom::Bottom));
            t->autorelease();
            return t;
        }
        void draw_scenes(DrawList& list, const Affine& parent) override {
            ++calls;
            draw_scene(list, parent, out_scene());
            // The clip is in design points: x = 100 lies inside the 384, x = 600 outside. It has
            // to be cleared again, or whatever is drawn next would be cut as well.
            list.set_clip({0, 0, 384, 1280});
            draw_scene(list, parent, in_scene());
            list.clear_clip();
        }
        int calls = 0;
    };
    HeadlessRun run(384, 640);
    run.show(colour_scene({0, 0, 255, 255}));
    Scene* yellow = colour_scene({255, 255, 0, 255});
    Clipping* t = Clipping::make(1.0f, yellow);
    run.director().replace_scene(t);
    run.step(1, 0.0f);
    run.step(1, 0.6f);
    Image frame = run.capture();
    EXPECT_GT(t->calls, 0);
    // Coming from the bottom, yellow's y runs from -1280 to 0, so its top edge is at y + 1280 and
    // blue's lower edge sits on the same line. Under that line the clipped right half shows
    // neither scene, hence black.
    const float top = yellow->position().y + 1280;
    EXPECT_TRUE(is(HeadlessRun::pixel_at(frame, {100, top - 50}), 255, 255, 0));
    EXPECT_TRUE(is(HeadlessRun::pixel_at(frame, {600, top - 50}), 0, 0, 0)) << "clipped away";
    EXPECT_TRUE(is(HeadlessRun::pixel_at(frame, {600, top + 50}), 0, 0, 255)) << "pushed up";
}
