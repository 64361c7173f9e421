// Scene changes driven headless: the order of enter / exit / cleanup for run, replace, push and
// pop, switching at the frame boundary, and schedules and actions paused while a scene is
// pushed over and resumed when it comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/actions.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transition.h"
#include "platform/engine/sprites/sprite.h"
#include "tests/platform/engine/picture_fixtures.h"
#include "tests/support/headless_run.h"

using namespace engine;
using test_support::HeadlessRun;

namespace {

// Drives scene changes through a HeadlessRun, one step at a time, and compares the results with
// expected event lists, tick counts, positions and texture memory. LoggingScene appends its name
// and the callback to this shared list, so the tests that read it clear it first and again between
// stages, which keeps each comparison to one change. Requests to the Director take effect in a
// following step, so a step comes between asking and checking.
std::vector<std::string> events;

class LoggingScene : public Scene {
public:
    // The scene comes back autoreleased, so the caller does not own it and hands it straight to
    // the director or a transition. The name is set after construction and before any callback can
    // run, since the callbacks build their entries from it.
    static LoggingScene* make(const std::string& name) {
        auto* s = make_autoreleased<LoggingScene>();
        s->name = name;
        return s;
    }
    // Destruction is logged as well as cleanup, so the log tells a scene that was merely cleaned
    // up from one whose last reference has gone.
    ~LoggingScene() override { events.push_back(name + ".destroyed"); }
    // Like the other overrides, this calls the base first and logs second, so an entry means that
    // the base's part of the callback is already done.
    void on_enter() override {
        Scene::on_enter();
        events.push_back(name + ".enter");
    }
    void on_enter_transition_did_finish() override {
        Scene::on_enter_transition_did_finish();
        events.push_back(name + ".arrived");
    }
    void on_exit_transition_did_start() override {
        Scene::on_exit_transition_did_start();
        events.push_back(name + ".leaving");
    }
    void on_exit() override {
        Scene::on_exit();
        events.push_back(name + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        events.push_back(name + ".cleanup");
    }
    std::string name;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(SceneFlow, ReplacePushAndPopNotifyInOrderAtTheFrameBoundary) {
    events.clear();
    {
        // The run lives in an inner block so that its destructor, which shuts the director down,
        // has finished before the last comparison after the block.
        HeadlessRun run;
        Director& d = run.director();
        d.run_with_scene(LoggingScene::make("a"));
        EXPECT_TRUE(events.empty()) << "nothing changes before the frame boundary";
        run.step();
        EXPECT_EQ(events, (Log{"a.enter", "a.arrived"}));

        events.clear();
        // With a plain replace the old scene is gone completely, destructor included, before the
        // new one enters; the two never overlap.
        d.replace_scene(LoggingScene::make("b"));
        run.step();
        EXPECT_EQ(events,
                  (Log{"a.leaving", "a.exit", "a.cleanup", "a.destroyed", "b.enter", "b.arrived"}));

        events.clear();
        d.push_scene(LoggingScene::make("c"));
        run.step();
        // The pushed-over scene is kept: no cleanup, no destruction.
        EXPECT_EQ(events, (Log{"b.leaving", "b.exit", "c.enter", "c.arrived"}));
        EXPECT_EQ(d.scene_stack_size(), 2u);

        events.clear();
        d.pop_scene();
        run.step();
        EXPECT_EQ(events,
                  (Log{"c.leaving", "c.exit", "c.cleanup", "c.destroyed", "b.enter", "b.arrived"}));
        EXPECT_EQ(d.scene_stack_size(), 1u);

        events.clear();
        // Two pushes before a single step leave three scenes on the stack (b, d, e). Popping to
        // the root must drop both upper ones, so b runs again and the size is 1.
        d.push_scene(LoggingScene::make("d"));
        d.push_scene(LoggingScene::make("e"));
        run.step();
        d.pop_to_root_scene();
        run.step();
        EXPECT_EQ(static_cast<LoggingScene*>(d.running_scene())->name, "b");
        EXPECT_EQ(d.scene_stack_size(), 1u);
        // Drops what the pushes and the pop logged, so the check after the block sees only the
        // shut-down.
        events.clear();
    }
    // Shutting down retires the running scene.
    EXPECT_EQ(events, (Log{"b.leaving", "b.exit", "b.cleanup", "b.destroyed"}));
}

TEST(SceneFlow, PushedOverSceneIsPausedAndResumesOnPop) {
    HeadlessRun run;
    Director& d = run.director();
    Scene* below = Scene::create();
    Node* mover = Node::create();
    below->add_child(mover);
    int ticks = 0;
    // An interval of 0 fires on every frame the node runs, so ticks counts frames: ten steps give
    // ten ticks.
    mover->schedule(
        "tick", [&](float) { ++ticks; }, 0);
    // 60 points in one second at 60 steps a second is one point a step, so the x position can be
    // read as a count of the frames the action ran.
    mover->run_action(MoveBy::create(1.0f, {60, 0}));
    run.show(below);  // entered at the end of that frame
    run.step(10);
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(mover->position().x, 10.0f, 0.01f);

    // The switch comes after the frame's updates, so the push frame still ticks once.
    d.push_scene(Scene::create());
    // Of these 20 steps only the first still updates the lower scene: 10 + 1 = 11 ticks, and x =
    // 11.
    run.step(20);
    EXPECT_EQ(ticks, 11) << "hidden scenes do not tick";
    EXPECT_NEAR(mover->position().x, 11.0f, 0.01f) << "nor run their actions";
    EXPECT_FALSE(mover->is_running());

    d.pop_scene();
    // One hidden step and nine visible ones: 11 + 9 = 20. The action goes on from x = 11 rather
    // than starting again or catching up on the hidden time.
    run.step(10);  // the first of these still has the scene hidden
    EXPECT_TRUE(mover->is_running());
    EXPECT_EQ(ticks, 20);
    EXPECT_NEAR(mover->position().x, 20.0f, 0.01f);
}

TEST(SceneFlow, PoppingTheLastSceneEndsAndRunsExitHooks) {
    HeadlessRun run;
    Director& d = run.director();
    int hooks = 0;
    // The hook count is read while the run is still alive, so the one call comes from popping the
    // last scene and not from tearing the run down.
    d.add_exit_hook([&] { ++hooks; });
    d.run_with_scene(Scene::create());
    run.step();
    d.pop_scene();
    run.step();
    EXPECT_FALSE(d.is_started());
    EXPECT_EQ(hooks, 1);
}

TEST(SceneFlow, RemovingWithAndWithoutCleanup) {
    HeadlessRun run;
    Scene* scene = Scene::create();
    run.show(scene);
    Node* child = Node::create();
    scene->add_child(child, 0, 7);
    EXPECT_TRUE(child->is_running()) << "a child added to a running node enters at once";
    int fired = 0;
    child->schedule(
        "t", [&](float) { ++fired; }, 0);
    // The test takes its own reference, because removing the child drops the parent's and the node
    // would otherwise be free to go before it is added back.
    child->retain();
    scene->remove_child_by_tag(7, false);  // kept for later: paused, not unscheduled
    EXPECT_FALSE(child->is_running());
    run.step(3);
    EXPECT_EQ(fired, 0);
    // Added back without a new schedule call: the three ticks that follow show that the old
    // schedule survived the removal.
    scene->add_child(child);
    run.step(3);
    EXPECT_EQ(fired, 3);
    // Clean-up drops the schedule, so although the child is added back and runs for three more
    // steps, fired stays at 3.
    scene->remove_child(child, true);  // with clean-up: gone for good
    scene->add_child(child);
    run.step(3);
    EXPECT_EQ(fired, 3);
    // The later add_child calls gave no tag, yet 7 still finds the child: the tag stays with the
    // node through removals.
    EXPECT_EQ(scene->child_by_tag(7), child);
    child->release();
}

TEST(SceneFlow, AReplaceThroughATransitionNotifiesAtItsStartAndEnd) {
    events.clear();
    HeadlessRun run;
    Director& d = run.director();
    run.show(LoggingScene::make("a"));
    events.clear();
    // At 60 steps a second the 0.25 s slide takes 15 steps, so the 20 steps below carry it past
    // its end.
    d.replace_scene(TransitionSlideIn::create(0.25f, LoggingScene::make("b"), SlideFrom::Right));
    run.step();
    // Both are on screen while the slide runs: the incoming one has entered, the outgoing one
    // is leaving but still running.
    EXPECT_EQ(events, (Log{"a.leaving", "b.enter"}));
    events.clear();
    run.step(20);
    // Unlike a plain replace, the outgoing scene is cleaned up and destroyed only after the
    // incoming one has arrived.
    EXPECT_EQ(events, (Log{"a.exit", "b.arrived", "a.cleanup", "a.destroyed"}));
    // The cast holds only because the running scene is b itself by now and no longer the
    // transition that wrapped it.
    EXPECT_EQ(static_cast<LoggingScene*>(d.running_scene())->name, "b");
    events.clear();
}

// The pictures of a screen that is gone give their memory back when the next screen has come
// (not those it shows), and are read again, the same, when a screen shows them once more.
TEST(SceneFlow, TheSheetsOfAGoneScreenLetTheirPixelsGo) {
    const std::string dir = fixtures::out_dir("gone-sheets");
    // Writes a one-colour 32 x 32 picture and a sheet with a single frame covering it, registers
    // the sheet and returns its texture. The pointer is a plain one; the caches are emptied only
    // after the last use of a and b.
    auto sheet = [&](const std::string& name, uint32_t colour) {
        fixtures::write_png(dir + "/" + name + ".png", fixtures::solid(32, 32, colour));
        fixtures::write_file(
            dir + "/" + name + ".plist",
            fixtures::plist("<dict><key>frames</key><dict><key>" + name +
                            ".png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string>"
                            "<key>offset</key><string>{0,0}</string><key>sourceSize</key>"
                            "<string>{32,32}</string></dict></dict><key>metadata</key><dict>"
                            "<key>format</key><integer>2</integer><key>textureFileName</key>"
                            "<string>" +
                            name + ".png</string></dict></dict>"));
        EXPECT_TRUE(SpriteFrameCache::shared().add_sheet(dir + "/" + name + ".plist"));
        return SpriteFrameCache::shared().frame(name + ".png")->texture();
    };
    HeadlessRun run(64, 64);
    run.director().set_design_resolution(64, 64);
    Texture* a = sheet("a", 0xff3366ffu);
    Texture* b = sheet("b", 0x20c040ffu);
    // Finds its frame by name in the shared cache, so the sheets have to be added before a screen
    // is built.
    auto screen = [](const char* frame) {
        Scene* s = Scene::create();
        Sprite* sprite = Sprite::create_with_frame_name(frame);
        sprite->set_position({32, 32});
        s->add_child(sprite);
        return s;
    };
    Image first, again;
    std::string error;
    run.show(screen("a.png"));
    run.step(2);
    ASSERT_TRUE(run.director().capture_frame(first, error)) << error;
    run.show(screen("b.png"));
    run.step(2);
    // Only the pixels are gone: the texture object and its frame stay in the caches, which is how
    // the third screen can find "a.png" again.
    EXPECT_EQ(a->pixel_bytes(), 0u) << "the gone screen's sheet";
    EXPECT_GT(b->pixel_bytes(), 0u) << "the sheet on show";
    run.show(screen("a.png"));
    run.step(2);
    ASSERT_TRUE(run.director().capture_frame(again, error)) << error;
    EXPECT_EQ(again.pixels, first.pixels);
    EXPECT_GT(a->pixel_bytes(), 0u);
    EXPECT_EQ(b->pixel_bytes(), 0u);
    // The caches are shared by the whole process, so they are emptied to keep these frames out of
    // other tests.
    SpriteFrameCache::shared().remove_all();
    TextureCache::shared().remove_all();
}
