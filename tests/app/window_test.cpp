// The real program in a real window, under an X server of the test's own (Xvfb), driven
// by the mouse through xdotool as a player would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/image.h"
#include "tests/app/child_process.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

class RealWindow : public TitleRun {};

// The sound-off mark is a red stroke over the blue sound button.
bool reddish(const engine::Image& frame, engine::Vec2f design) {
    const uint8_t* px = test_support::HeadlessRun::pixel_at(frame, design);
    return px[0] > px[2] + 40;
}

TEST_F(RealWindow, ClickingTheSoundButtonShowsTheMarkAndSavesSoundOff) {
    // Where the sound button is in a 450 x 800 window, from the same start-up headless.
    start(450, 800);
    engine::Vec2f button = centre(node(Block_Main::kTagSound));
    engine::Vec2f mark = centre(node(Block_Main::kTagSoundOff));
    engine::Vec2f pixel = run().director().design_to_pixel(button);
    TearDown();

    XServer x;
    ASSERT_TRUE(x.running()) << x.failure();
    std::filesystem::path dir = data_dir_ / "window";
    std::filesystem::create_directories(dir);
    std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
    std::string script = (dir / "script.txt").string();
    // A picture before the click (which waits for it) and one well after, then quit.
    std::ofstream(script) << "30 shot " << before << "\n270 shot " << after << "\n280 quit\n";
    // The windowed game loads the X server's GL driver, which LeakSanitizer cannot name
    // once it is unloaded; our own code's leaks are checked by the headless runs.
    auto env = environment_with({{"DISPLAY", x.display()},
                                 {"SDL_VIDEODRIVER", ""},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"RAINFOLD_DATA_DIR", ""},
                                 {"ASAN_OPTIONS", "detect_leaks=0"}});
    RunningChild game = start_child(
        {RAINFOLD_APP_PATH, "--window", "450x800", "--data", dir.string(), "--script", script},
        env);
    ASSERT_GE(game.pid, 0);

    ChildResult found =
        run_child({"xdotool", "search", "--sync", "--name", "^Rainfold$"}, env, 20000);
    ASSERT_EQ(found.status, 0) << found.output;
    std::string window = found.output.substr(0, found.output.find('\n'));
    // Click once the game has drawn its "before" picture.
    for (int i = 0; i < 2000 && !std::filesystem::exists(before); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(before));
    ChildResult click = run_child(
        {"xdotool", "mousemove", "--window", window, std::to_string(static_cast<int>(pixel.x)),
         std::to_string(static_cast<int>(pixel.y)), "mousedown", "1", "sleep", "0.2", "mouseup",
         "1"},
        env, 10000);
    EXPECT_EQ(click.status, 0) << click.output;

    ChildResult ended = stop_child(game, 30000, /*ask_first=*/false);  // the script quits by itself
    EXPECT_TRUE(ended.exited) << ended.output;
    EXPECT_EQ(ended.status, 0) << ended.output;

    engine::Image shot_before, shot_after;
    std::string error;
    ASSERT_TRUE(engine::load_image_file(before, shot_before, error)) << error;
    ASSERT_TRUE(engine::load_image_file(after, shot_after, error)) << error;
    EXPECT_FALSE(reddish(shot_before, mark));
    EXPECT_TRUE(reddish(shot_after, mark));

    engine::KeyValueStore::shared().reopen((dir / engine::KeyValueStore::kFileName).string());
    PageData::load();
    EXPECT_EQ(PageData::shareData()->sound_on, 0);
}

}  // namespace
}  // namespace testing_app
