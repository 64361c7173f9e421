// A classic game in the real window under Xvfb, played with key presses sent by xdotool: the
// piece moves, turns, drops and a row clears. The plan of keys comes from the same game played
// headless first (same seed, the same keys through the engine), which also proves that the
// plan clears a row; the window's pictures then show it (test-output/window_keys/), and its
// score counter, blank before, shows the points of the cleared row at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/qv_layout.h"
#include "framework/qv_plist.h"
#include "game/play/block_play.h"
#include "services/qv_random.h"
#include "tests/app/real_window.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

using engine::Key;

constexpr uint32_t kSeed = 4;
constexpr int kMaxPieces = 40;

// What the keys do to one piece: turns, then columns (negative: left), then Down held.
struct PiecePlan {
    int turns = 0;
    int columns = 0;
};

class WindowKeys : public TitleRun {
protected:
    // Plays the classic game headless with keys: each piece goes where it leaves the lowest,
    // flattest bottom, until a row is cleared. Returns the keys used, piece by piece.
    std::vector<PiecePlan> plan_a_row() {
        run().seed(kSeed);
        seconds(1.5f);
        tap(node(0));  // Classic
        EXPECT_TRUE(run().step_until([] { return Block_play::running() != nullptr; }, 120));
        Block_play* play = Block_play::running();
        EXPECT_TRUE(run().step_until(
            [&] { return play->play_state == Block_play::kPlaying && play->current; }, 300));
        std::vector<PiecePlan> plans;
        engine::Director& d = run().director();
        for (int n = 0; n < kMaxPieces && play->lines_cleared == 0; ++n) {
            Block_entity& piece = *play->current;
            PiecePlan best;
            int best_value = 1 << 30;
            for (int turns = 0; turns < 4; ++turns) {
                Block_entity probe(piece);
                for (int t = 0; t < turns; ++t) probe.rotate_block();
                probe.getBlock_array();
                const int left = play->board->get_left_pos(probe);
                const int right = play->board->get_right_pos(probe);
                for (int x = left; x <= right; ++x) {
                    probe.position.x = x;
                    const int y = play->board->get_bottom_pos(probe);
                    // Lowest first, then the left: rows fill from one side. The first piece
                    // is turned, so that the window shows a turn too.
                    const int value = y * 100 + x - (n == 0 && turns > 0 ? 100000 : 0);
                    if (value < best_value) {
                        best_value = value;
                        best = {turns, x - piece.position.x};
                    }
                }
            }
            plans.push_back(best);
            for (int t = 0; t < best.turns; ++t) press(d, Key::Up);
            for (int c = 0; c < std::abs(best.columns); ++c)
                press(d, best.columns < 0 ? Key::Left : Key::Right);
            Block_entity* before = play->current.get();
            d.dispatch_key(Key::Down, true);
            seconds(2.0f);
            d.dispatch_key(Key::Down, false);
            seconds(0.8f);
            EXPECT_NE(play->current.get(), before) << "piece " << n << " did not settle";
        }
        EXPECT_GT(play->lines_cleared, 0) << "no row cleared in " << plans.size() << " pieces";
        EXPECT_GT(play->score, 0u);
        // Where the score counter stands, in window pixels.
        if (engine::Node* counter = play->child_by_tag(Block_play::kTagCounter)) {
            const engine::Rectf box = counter->bounding_box();
            counter_lo_ = d.design_to_pixel({box.x, box.top()});
            counter_hi_ = d.design_to_pixel({box.right(), box.y});
        }
        return plans;
    }
    engine::Vec2f counter_lo_, counter_hi_;
    void press(engine::Director& d, Key k) {
        d.dispatch_key(k, true);
        run().step();
        d.dispatch_key(k, false);
        run().step();
    }
};

// Off in the test command for now: it passes alone, but beside the rest of the test run the
// keys have twice reached the real window at other moments of the game and no row was cleared.
// Run it with --gtest_also_run_disabled_tests.
TEST_F(WindowKeys, DISABLED_AClassicGamePlayedWithKeysMovesTurnsDropsAndClearsARow) {
    start(450, 800);
    // The Classic button's home (it slides in from the side at the start).
    const engine::Vec2f home = qv_point_of("p1-04.png1");
    const engine::Vec2f classic = run().director().design_to_pixel(qv_pos(home.x, home.y));
    const std::vector<PiecePlan> plans = plan_a_row();
    ASSERT_FALSE(plans.empty());
    TearDown();

    RealWindowRun game(std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "window_keys");
    // A picture a second until the end; the test sends its keys in between.
    const int seconds_needed = 7 + static_cast<int>(plans.size()) * 3 + 4;
    std::string script;
    for (int s = 1; s <= seconds_needed; ++s)
        script +=
            std::to_string(s * 60) + " shot " + game.path("s" + std::to_string(s) + ".png") + "\n";
    script += std::to_string(seconds_needed * 60 + 5) + " quit\n";
    ASSERT_TRUE(game.start(
        script,
        {"--window", "450x800", "--seed", std::to_string(kSeed), "--record", game.path("game.txt")},
        /*window_manager=*/true))
        << game.failure();
    ASSERT_TRUE(game.wait_for("s2.png"));
    ChildResult click = game.xdotool({"mousemove", "--window", game.window(),
                                      std::to_string(static_cast<int>(classic.x)),
                                      std::to_string(static_cast<int>(classic.y)), "mousedown", "1",
                                      "sleep", "0.2", "mouseup", "1"});
    EXPECT_EQ(click.status, 0) << click.output << " window " << game.window() << " at " << classic.x
                               << "," << classic.y;
    // Each piece gets three seconds of the game's own time, counted by its pictures (a busy
    // machine draws fewer frames a second, and the game's clock goes by frames): its keys, Down
    // held for two seconds, then the next piece.
    const std::string& w = game.window();
    for (size_t n = 0; n < plans.size(); ++n) {
        const PiecePlan& p = plans[n];
        const int at = 7 + 3 * static_cast<int>(n);
        ASSERT_TRUE(game.wait_for("s" + std::to_string(at) + ".png"));
        std::vector<std::string> keys = {"key", "--window", w, "--delay", "40"};
        for (int t = 0; t < p.turns; ++t) keys.push_back("Up");
        for (int c = 0; c < std::abs(p.columns); ++c)
            keys.push_back(p.columns < 0 ? "Left" : "Right");
        if (keys.size() > 5) {
            EXPECT_EQ(game.xdotool(keys).status, 0);
        }
        EXPECT_EQ(game.xdotool({"keydown", "--window", w, "Down"}).status, 0);
        ASSERT_TRUE(game.wait_for("s" + std::to_string(at + 2) + ".png"));
        EXPECT_EQ(game.xdotool({"keyup", "--window", w, "Down"}).status, 0);
    }
    ChildResult ended = game.finish();
    EXPECT_TRUE(ended.exited) << ended.output;
    EXPECT_EQ(ended.status, 0) << ended.output;

    // The score counter is blank (0) before the game has cleared a row and shows points after.
    engine::Image first = game.picture("s7.png");
    engine::Image last = game.picture("s" + std::to_string(seconds_needed) + ".png");
    ASSERT_EQ(first.width, 450);
    ASSERT_EQ(last.width, 450);
    // The counter shows other digits: the row's points.
    int counter_changed = 0;
    for (int y = static_cast<int>(counter_lo_.y); y < static_cast<int>(counter_hi_.y); ++y)
        for (int x = static_cast<int>(counter_lo_.x); x < static_cast<int>(counter_hi_.x); ++x) {
            if (x < 0 || y < 0 || x >= 450 || y >= 800) continue;
            const size_t i = (static_cast<size_t>(y) * 450 + x) * 4;
            counter_changed += first.pixels[i] != last.pixels[i];
        }
    EXPECT_GT(counter_changed, 10) << "the score counter did not change: no row cleared";
    // The board changed: pieces came to rest at the bottom.
    int changed = 0;
    for (size_t i = 0; i < first.pixels.size(); i += 4)
        changed += first.pixels[i] != last.pixels[i];
    EXPECT_GT(changed, 2000);
    // The recording of the window run holds the keys as they arrived.
    std::ifstream rec(game.path("game.txt"));
    std::string text((std::istreambuf_iterator<char>(rec)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("keydown down"), std::string::npos);
    EXPECT_NE(text.find("keydown up"), std::string::npos) << text.substr(0, 400);
}

}  // namespace
}  // namespace testing_app
