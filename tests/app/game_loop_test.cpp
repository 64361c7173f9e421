#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/scene.h"
#include "tests/support/headless_run.h"

namespace app {
namespace {

// A full-screen layer that writes down what reaches it.
class Recorder : public engine::Layer {
public:
    static Recorder* create() {
        auto* r = new Recorder();
        r->autorelease();
        r->set_touch_enabled(true);
        r->schedule_update();
        return r;
    }
    bool touch_began(engine::Touch* t) override {
        log += "down " + where(t) + "@" + std::to_string(frames) + ";";
        return true;
    }
    void touch_moved(engine::Touch* t) override { log += "move " + where(t) + ";"; }
    void touch_ended(engine::Touch* t) override {
        log += "up " + where(t) + "@" + std::to_string(frames) + ";";
    }
    void back_key_clicked() override { log += "back;"; }
    void update(float dt) override {
        ++frames;
        time += dt;
    }
    static std::string where(engine::Touch* t) {
        return std::to_string(static_cast<int>(t->location().x)) + "," +
               std::to_string(static_cast<int>(t->location().y));
    }
    std::string log;
    int frames = 0;
    double time = 0;
};

class GameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene* scene = engine::Scene::create();
        recorder = Recorder::create();
        recorder->set_back_key_enabled(true);
        scene->add_child(recorder);
        run.show(scene);
        recorder->frames = 0;
        recorder->time = 0;
    }
    test_support::HeadlessRun run{450, 800};
    Recorder* recorder = nullptr;
};

TEST_F(GameLoop, ScriptedInputArrivesAtItsFramesInDesignPoints) {
    InputScript script = parse_input_script(
        "2 tap 384 640\n4 down 100 200\n5 move 300 200\n6 up 300 200\n7 key back\n", "s");
    ASSERT_TRUE(script.ok()) << script.error;
    LoopSettings s;
    s.headless = true;
    s.frames = 10;
    s.script = script.events;
    LoopOutcome out = run_game_loop(s, [] { return true; });
    EXPECT_EQ(out.frames, 10);
    EXPECT_EQ(recorder->frames, 10);
    EXPECT_NEAR(recorder->time, 10.0 / 60, 1e-5);  // headless frames default to 1/60 s
    // Input of frame n is handed over before frame n's update runs.
    EXPECT_EQ(recorder->log,
              "down 384,640@2;up 384,640@3;down 100,200@4;move 300,200;up 300,200@6;back;");
}

TEST_F(GameLoop, ShotsQuitAndTheFinalScreenshot) {
    std::filesystem::path dir = std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "game_loop";
    std::filesystem::create_directories(dir);
    std::string shot = (dir / "shot.png").string(), last = (dir / "last.png").string();
    std::filesystem::remove(shot);
    std::filesystem::remove(last);
    InputScript script = parse_input_script("3 shot " + shot + "\n5 quit\n", "s");
    ASSERT_TRUE(script.ok());
    LoopSettings s;
    s.headless = true;
    s.frame_time = 0.5;
    s.screenshot = last;
    s.script = script.events;
    LoopOutcome out = run_game_loop(s, [] { return true; });
    EXPECT_EQ(out.frames, 6);  // the quit frame is still drawn
    EXPECT_NEAR(recorder->time, 3.0, 1e-5);
    EXPECT_TRUE(out.pictures_ok);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(last));

    s.screenshot = (dir / "no-such-dir" / "x.png").string();
    s.script.clear();
    s.frames = 1;
    EXPECT_FALSE(run_game_loop(s, [] { return true; }).pictures_ok);
}

}  // namespace
}  // namespace app
