// The windowed director on SDL's dummy video driver (what the test environment selects): the
// window opens at the asked size or a default portrait size, events go through the real event
// pump, and closing the window ends the run with the exit hooks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/engine/scene/desktop_window.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"

using namespace engine;

namespace {

struct Recorder : Layer {
    int began = 0, ended = 0;
    Vec2f at;
    bool touch_began(Touch* t) override {
        ++began;
        at = t->location();
        return true;
    }
    void touch_ended(Touch* t) override {
        ++ended;
        at = t->location();
    }
};

void push_mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(Window, OpensPumpsEventsAndEndsWhenClosed) {
    Director& d = Director::shared();
    std::string error;
    ASSERT_TRUE(d.start_window("Rainfold test", 450, 800, error)) << error;
    EXPECT_FALSE(d.is_headless());
    EXPECT_EQ(d.frame_size(), (Vec2f{450, 800}));
    // 9:16 under the 3:5 design: the sides are cropped.
    EXPECT_NEAR(d.visible_size().x, 720, 0.01);
    EXPECT_NEAR(d.visible_origin().x, 24, 0.01);

    Scene* scene = Scene::create();
    auto* layer = make_autoreleased<Recorder>();
    layer->set_touch_enabled(true);
    scene->add_child(layer);
    d.run_with_scene(scene);
    int hooks = 0;
    d.add_exit_hook([&] { ++hooks; });
    d.step_frame(1.0f / 60);

    push_mouse(SDL_MOUSEBUTTONDOWN, 225, 400);  // the window's centre
    push_mouse(SDL_MOUSEBUTTONUP, 225, 400);
    d.step_frame(1.0f / 60);
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_NEAR(layer->at.x, 384, 0.01);
    EXPECT_NEAR(layer->at.y, 640, 0.01);

    Image frame;
    EXPECT_TRUE(d.capture_frame(frame, error)) << error;
    EXPECT_EQ(frame.width, 450);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    d.step_frame(1.0f / 60);
    EXPECT_FALSE(d.is_started());
    EXPECT_EQ(hooks, 1);
}

TEST(Window, DefaultSizeIsPortraitAndFitsTheDisplay) {
    Director& d = Director::shared();
    std::string error;
    ASSERT_TRUE(d.start_window("Rainfold test", 0, 0, error)) << error;
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Vec2f size = d.frame_size();
    EXPECT_GT(size.y, size.x);
    EXPECT_LE(size.y, usable.h);
    EXPECT_LE(size.x, usable.w);
    EXPECT_NEAR(size.x / size.y, 768.0 / 1280.0, 0.01);
    d.shutdown();
}

// Between frames the loop sleeps instead of spinning, and a press ends the sleep at once.
TEST(Window, WaitingForTheNextFrameSleepsAndWakesForInput) {
    Director& d = Director::shared();
    std::string error;
    ASSERT_TRUE(d.start_window("Rainfold test", 450, 800, error)) << error;
    d.run_with_scene(Scene::create());
    d.step_frame(1.0f / 60);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    const std::clock_t cpu0 = std::clock();
    const double t0 = steady_seconds();
    wait_until(t0 + 0.25);
    const double waited = steady_seconds() - t0;
    const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    EXPECT_GE(waited, 0.25);
    EXPECT_LT(cpu, 0.1) << "a quarter of a second of waiting took " << cpu << " s of CPU";

    push_mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    const double t1 = steady_seconds();
    wait_until(t1 + 5);
    EXPECT_LT(steady_seconds() - t1, 1.0) << "the press did not end the wait";
    d.shutdown();
}

// News from another thread (the stop-signal handler's helper) ends a long wait for window
// events at once rather than at its end.
TEST(Window, AWakeFromAnotherThreadEndsTheWait) {
    Director& d = Director::shared();
    std::string error;
    ASSERT_TRUE(d.start_window("Rainfold test", 450, 800, error)) << error;
    d.run_with_scene(Scene::create());
    d.step_frame(1.0f / 60);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wake_window_wait();
    });
    const double t0 = steady_seconds();
    wait_for_window_events(20000);
    const double waited = steady_seconds() - t0;
    waker.join();
    EXPECT_LT(waited, 10.0) << "the wait ran its whole course";
    d.shutdown();
}
