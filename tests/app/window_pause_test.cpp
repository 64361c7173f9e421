// A game in the real window under Xvfb loses the focus to another window and gets it back: the
// pause panel shows, and Escape resumes the game. Keys go in through xdotool, as a player's do;
// the test follows the game by its debug log (the screens shown, the background and its end,
// pieces entering). Pictures of the window as the X server shows it: test-output/window_pause/.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/qv_focus.h"
#include "framework/qv_menu.h"
#include "game/play/block_pause.h"
#include "game/play/block_play.h"
#include "tests/app/real_window.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

class RealWindowPause : public TitleRun {
protected:
    // Reads the game's lines until one holds `text`; false (with what came) when it does not.
    bool until(RealWindowRun& game, const std::string& text, std::string& seen) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!game.next_line(line, 5000)) continue;
            seen += line + "\n";
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

bool greenish(const engine::Image& frame, engine::Vec2f design) {
    const uint8_t* px = test_support::HeadlessRun::pixel_at(frame, design);
    return px[1] > px[0] + 40 && px[1] > px[2] + 40;
}

TEST_F(RealWindowPause, FocusLostDuringPlayBringsThePausePanelBack) {
    // Where the pause panel's resume button (green) stands in a 450 x 800 window.
    start(450, 800);
    seconds(1.2f);
    PageData::shareData()->game_type = 0;
    qv_replace_scene_from_normal(Block_play::__scene2(nullptr, 0));
    seconds(4);
    Block_play::running()->do_pause(nullptr);
    seconds(0.2f);
    ASSERT_EQ(scene_name(), "Block_Pause");
    QvMenu* resume = QvFocus::first_of(run().director().running_scene());
    ASSERT_NE(resume, nullptr);
    const engine::Vec2f at = centre(resume);
    TearDown();

    RealWindowRun game(std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "window_pause");
    ASSERT_TRUE(game.start("1000000 quit\n", {"--window", "450x800"}, /*window_manager=*/true,
                           {{"RAINFOLD_LOG", "debug"}}))
        << game.failure();
    std::string seen;
    ASSERT_TRUE(until(game, "screen Block_Main", seen)) << seen;
    // The first key shows the focus on Classic, the second presses it.
    for (const char* k : {"Return", "Return"}) {
        ChildResult sent = game.xdotool({"key", "--window", game.window(), k});
        ASSERT_EQ(sent.status, 0) << sent.output;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(until(game, "screen Block_play", seen)) << seen;
    ASSERT_TRUE(until(game, "piece 2", seen)) << "the game did not start:\n" << seen;
    ASSERT_TRUE(game.capture("playing.png"));

    // The focus goes to the root window, as when the player clicks another program.
    ChildResult root = game.run({"xwininfo", "-root"});
    const size_t id_at = root.output.find("Window id: ");
    ASSERT_NE(id_at, std::string::npos) << root.output;
    const std::string root_id =
        root.output.substr(id_at + 11, root.output.find(' ', id_at + 11) - (id_at + 11));
    ChildResult away = game.xdotool({"windowfocus", "--sync", root_id});
    ASSERT_EQ(away.status, 0) << away.output;
    ASSERT_TRUE(until(game, "background", seen)) << seen;
    const size_t away_from = seen.size();

    ChildResult back = game.xdotool({"windowactivate", "--sync", game.window()});
    if (back.status != 0) back = game.xdotool({"windowfocus", "--sync", game.window()});
    ASSERT_EQ(back.status, 0) << back.output;
    ASSERT_TRUE(until(game, "foreground", seen)) << seen;
    // The pause panel comes while the game is away (its picture is taken then) or on its return.
    if (seen.find("screen Block_Pause", away_from) == std::string::npos) {
        ASSERT_TRUE(until(game, "screen Block_Pause", seen)) << seen;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(game.capture("back.png"));
    EXPECT_FALSE(greenish(game.picture("playing.png"), at)) << "the game showed no panel";
    EXPECT_TRUE(greenish(game.picture("back.png"), at)) << "no resume button where it stands";

    // Escape resumes: the game comes back as it was.
    ChildResult escape = game.xdotool({"key", "--window", game.window(), "Escape"});
    ASSERT_EQ(escape.status, 0) << escape.output;
    EXPECT_TRUE(until(game, "screen Block_play", seen)) << seen;
    game.stop();
}

}  // namespace
}  // namespace testing_app
