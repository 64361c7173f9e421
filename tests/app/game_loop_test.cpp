#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/engine/scene/desktop_window.h"
#include "platform/engine/scene/scene.h"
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
        if (frames == raise_at) std::raise(raise_signal);
    }
    void draw(engine::DrawList& list, const engine::Affine& world) override {
        ++draws;
        engine::Layer::draw(list, world);
    }
    static std::string where(engine::Touch* t) {
        return std::to_string(static_cast<int>(t->location().x)) + "," +
               std::to_string(static_cast<int>(t->location().y));
    }
    std::string log;
    int frames = 0;
    int draws = 0;
    double time = 0;
    int raise_at = -1;  // the frame whose update raises `raise_signal`
    int raise_signal = SIGTERM;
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

// A headless run ends on the frame a stop signal arrives in, however many frames it was
// given, and says which signal ended it.
TEST_F(GameLoop, StopSignalsEndAHeadlessRunAtOnce) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        recorder->frames = 0;
        recorder->raise_at = 5;
        recorder->raise_signal = signal;
        LoopSettings s;
        s.headless = true;
        s.frames = 1000;
        LoopOutcome out = run_game_loop(s, [] { return true; });
        EXPECT_EQ(out.stop_signal, signal);
        EXPECT_EQ(out.frames, 5) << "the frame the signal came in is finished, no more";
        EXPECT_TRUE(run.director().is_started()) << "the program shuts the director down";
    }
}

// In a window, on SDL's dummy video driver. In the background the loop draws no frames, yet a
// closed window or a stop signal still ends it at once, and an uncovered window is redrawn
// from the scene as it stands without running the game.
class BackgroundLoop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(director().start_window("Rainfold test", 450, 800, error)) << error;
        engine::Scene* scene = engine::Scene::create();
        recorder = Recorder::create();
        scene->add_child(recorder);
        director().run_with_scene(scene);
        director().step_frame(1.0f / 60);
        recorder->frames = 0;
        recorder->draws = 0;
    }
    void TearDown() override {
        if (director().is_started()) director().shutdown();
    }
    static engine::Director& director() { return engine::Director::shared(); }
    // Runs the loop in the background; after `turns` waits it comes back to the front, so a
    // loop that misses the end still ends. Returns how many waits the loop went through.
    int run_in_background(const std::function<void(int)>& each_wait, LoopOutcome& out,
                          int turns = 30) {
        int waits = 0;
        LoopSettings s;
        s.frames = 1;
        out = run_game_loop(s, [&] {
            if (waits >= turns) return true;
            each_wait(waits);
            ++waits;
            return false;
        });
        return waits;
    }
    Recorder* recorder = nullptr;
};

TEST_F(BackgroundLoop, ClosingTheWindowEndsTheGameAtOnce) {
    LoopOutcome out;
    const int waits = run_in_background(
        [](int wait) {
            if (wait != 0) return;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        },
        out);
    EXPECT_EQ(waits, 1);
    EXPECT_GT(out.stop_asked, 0) << "the run ended on the close";
    EXPECT_EQ(out.frames, 0);
}

TEST_F(BackgroundLoop, AStopSignalEndsTheGameAtOnce) {
    LoopOutcome out;
    const int waits = run_in_background(
        [](int wait) {
            if (wait == 0) std::raise(SIGTERM);
        },
        out);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(out.stop_signal, SIGTERM);
    EXPECT_EQ(out.frames, 0);
}

TEST_F(BackgroundLoop, AnUncoveredWindowShowsTheLastFrameWithoutRunningTheGame) {
    LoopOutcome out;
    run_in_background(
        [](int wait) {
            if (wait != 1) return;
            SDL_Event exposed{};
            exposed.type = SDL_WINDOWEVENT;
            exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
            exposed.window.windowID = SDL_GetWindowID(director().sdl_window());
            SDL_PushEvent(&exposed);
        },
        out, 5);
    // One redraw for the one exposure, then the frame asked for once back in front.
    EXPECT_EQ(recorder->draws, 2);
    EXPECT_EQ(recorder->frames, 1) << "the game ran only in the frame drawn in front";
}

// A steady clock that runs back (a day, ten years) or leaps ahead neither stalls the windowed
// loop nor moves the game by the jump: each frame advances by 0 to a quarter second.
double g_clock_offset = 0;
double fake_steady_clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           g_clock_offset;
}

TEST_F(BackgroundLoop, AJumpingSteadyClockNeitherStallsNorLeaps) {
    const double jumps[] = {-86400.0, -86400.0 * 3653, 86400.0 * 3653};
    for (double jump : jumps) {
        SCOPED_TRACE(jump);
        g_clock_offset = 1e9;
        engine::set_steady_clock(fake_steady_clock);
        std::vector<double> dts;
        LoopSettings s;
        s.frames = 6;
        s.before_frame = [&](int frame, double dt) {
            dts.push_back(dt);
            if (frame == 2) g_clock_offset += jump;
        };
        const auto started = std::chrono::steady_clock::now();
        LoopOutcome out = run_game_loop(s, [] { return true; });
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        engine::set_steady_clock(nullptr);
        EXPECT_EQ(out.frames, 6);
        EXPECT_LT(took, 5.0) << "the loop waited for the clock to come back";
        for (double dt : dts) {
            EXPECT_GE(dt, 0.0);
            EXPECT_LE(dt, 0.25);
        }
    }
}

}  // namespace
}  // namespace app
