// Whole paths through the game, played by the real program from input scripts with --seed, each
// ending in a check of the record the program saved. Each script is recorded by playing the same
// path here first, in the same window with the same seed, frame for frame: the taps land where
// the buttons and the suggested places really are, and the game here shows what the program
// will go through.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "game/play/block_pause.h"
#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "platform/engine/image.h"
#include "platform/engine/progress_timer.h"
#include "tests/app/child_process.h"
#include "tests/app/screens_fixture.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2f;

constexpr int kWidth = 450, kHeight = 800;  // the program's default window
constexpr uint32_t kSeed = 4242;

class Flows : public ScreensRun {
protected:
    void SetUp() override {
        ScreensRun::SetUp();
        dir_ = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "flows" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    // The record both games start from: a first start changed by `change`.
    void begin(const std::function<void(Game_record&)>& change = nullptr) {
        engine::KeyValueStore::shared().reopen((dir_ / "data" / "store.json").string());
        PageData::reset();
        if (change) change(*PageData::shareData());
        PageData::save();
        reload_saved();  // this game keeps to its own store
        if (change) change(*PageData::shareData());
        PageData::save();
        start(kWidth, kHeight);
        run().seed(kSeed);
        wait(1.2f);  // the title's buttons slide in
    }
    void wait(float s) { run().step(static_cast<int>(s * 60 + 0.5f)); }
    bool wait_until(const std::function<bool()>& done, float max_seconds) {
        return run().step_until(done, static_cast<int>(max_seconds * 60 + 0.5f));
    }
    // A tap here, written down for the program at the frame it happens in.
    void press(Vec2f at, const char* what, float then = 0.8f) {
        char line[160];
        std::snprintf(line, sizeof line, "%llu tap %.2f %.2f  # %s\n",
                      static_cast<unsigned long long>(run().director().frame_count()), at.x, at.y,
                      what);
        script_ += line;
        run().tap(at);
        wait(then);
    }
    void press(Node* n, const char* what, float then = 0.8f) {
        ASSERT_NE(n, nullptr) << what << " on " << scene_name();
        press(centre(n), what, then);
    }
    // Plays the script in the real program, headless, with a picture of its last frame; then
    // reads back what it saved.
    void play_in_program() {
        const std::string path = (dir_ / "script.txt").string();
        // A shot is written after its frame: the one before now shows what this game shows.
        const unsigned long long now = run().director().frame_count();
        std::ofstream(path) << script_ << now - 1 << " shot " << (dir_ / "end.png").string() << "\n"
                            << now << " quit\n";
        ChildResult r = run_child({RAINFOLD_APP_PATH, "--headless", "--seed", std::to_string(kSeed),
                                   "--data", (dir_ / "data").string(), "--script", path},
                                  environment_with({}), 500000);  // a loaded machine is slow
        ASSERT_TRUE(r.exited) << r.output;
        ASSERT_EQ(r.status, 0) << r.output;
        here_ = *PageData::shareData();
        engine::KeyValueStore::shared().reopen((dir_ / "data" / "store.json").string());
        PageData::load();
        saved_ = *PageData::shareData();
        reload_saved();
        std::string error;
        ASSERT_TRUE(engine::load_image_file((dir_ / "end.png").string(), end_, error)) << error;
    }
    // The program's last frame is the one the game here shows now.
    void expect_same_end_picture() {
        engine::Image here = run().capture();
        ASSERT_EQ(here.width, end_.width);
        ASSERT_EQ(here.height, end_.height);
        size_t differing = 0;
        for (size_t i = 0; i < here.pixels.size(); ++i)
            differing += here.pixels[i] != end_.pixels[i];
        EXPECT_EQ(differing, 0u) << "the program ended elsewhere than the game here";
    }
    // The board cells a suggestion covers.
    static std::vector<polar_coor> cells_of(const Block_entity& current, const Result_node& r) {
        Block_entity piece(current);
        piece.rotation = r.rotation;
        piece.getBlock_array();
        std::vector<polar_coor> out;
        for (int i = 0; i < 16; ++i)
            if (piece.map[i]) out.push_back(polar_coor(r.position.x + i % 4, r.position.y + i / 4));
        return out;
    }
    // How good the board is with the piece set down there: rows it completes count most, then
    // few holes, a low stack and an even surface.
    static int merit(const Board_entity& board, const std::vector<polar_coor>& cells) {
        constexpr int W = Board_entity::kStoredCols, H = Board_entity::kStoredRows;
        std::vector<char> b(board.cells, board.cells + W * H);
        for (const polar_coor& c : cells)
            if (c.x >= 0 && c.x < W && c.y >= 0 && c.y < H) b[c.y * W + c.x] = 'X';
        int full = 0;
        std::vector<char> kept;
        for (int row = 0; row < H; ++row) {
            bool whole = true;
            for (int col = 0; col < W; ++col) whole = whole && b[row * W + col];
            if (whole)
                ++full;
            else
                kept.insert(kept.end(), b.begin() + row * W, b.begin() + (row + 1) * W);
        }
        kept.resize(W * H, 0);
        int holes = 0, total = 0, bumps = 0, last = -1;
        for (int col = 0; col < W; ++col) {
            int height = 0;
            for (int row = H - 1; row >= 0; --row)
                if (kept[row * W + col]) {
                    height = row + 1;
                    break;
                }
            for (int row = 0; row < height; ++row) holes += kept[row * W + col] == 0;
            total += height;
            if (last >= 0) bumps += std::abs(height - last);
            last = height;
        }
        return full * 400 - holes * 120 - total * 8 - bumps * 6;
    }
    static Vec2f cell_point(Block_play* p, polar_coor c) {
        return p->board_origin + Vec2f{c.x * 50.0f + 25, c.y * 50.0f + 25};
    }
    // With the rows in hand the rest is outlasting the clock: a piece is set down only when its
    // time is nearly up, so fewer pieces pile up.
    static bool unhurried(Block_play* p) {
        return p->progress_bar && p->progress_bar->percentage() > 90;
    }
    // Plays a one-touch game as a careful player would, choosing among all the suggested
    // places (turning the pages to it), until `done`.
    bool autoplay(const std::function<bool()>& done, float max_seconds) {
        int frames = static_cast<int>(max_seconds * 60);
        while (frames > 0 && !done()) {
            Block_play* p = Block_play::running();
            const bool ready = p && p->play_state == Block_play::kPlaying && !p->placing &&
                               p->current && !p->board->settling && !p->spawn_pending &&
                               p->current->position.y >= p->board->rows - 1 &&
                               p->planner.page_count > 0 && (p->lines_cleared < 15 || unhurried(p));
            if (!ready) {
                run().step();
                --frames;
                continue;
            }
            int best = std::numeric_limits<int>::min(), best_page = 0;
            Vec2f best_at{};
            for (int k = 0; k < p->planner.page_count; ++k)
                for (int slot = 0; slot < one_touch_block::kSlotRoom; ++slot) {
                    const Result_node& r = p->planner.pages[k][slot];
                    if (r.empty() || r.position == p->current->position) continue;
                    const std::vector<polar_coor> cells = cells_of(*p->current, r);
                    // A cell of this place that no earlier place of its page covers.
                    for (const polar_coor& c : cells) {
                        Result_node hit = p->planner.getblock_ori(c.x, c.y, k);
                        if (hit.position == r.position && hit.rotation == r.rotation) {
                            int m = merit(*p->board, cells);
                            if (m > best) best = m, best_page = k, best_at = cell_point(p, c);
                            break;
                        }
                    }
                }
            if (best == std::numeric_limits<int>::min()) {
                run().step();
                --frames;
                continue;
            }
            // An empty spot of the board turns the page.
            for (int turns = 0; p->page != best_page && turns < p->planner.page_count; ++turns) {
                for (int row = p->board->rows - 1; row >= 0; --row) {
                    int col = 0;
                    while (col < 10 && !p->planner.getblock_ori(col, row, p->page).empty()) ++col;
                    if (col < 10 && p->board->cell(col, row) == 0) {
                        press(cell_point(p, polar_coor(col, row)), "next page", 0);
                        frames -= 2;
                        break;
                    }
                }
            }
            if (p->page != best_page) {
                run().step();
                --frames;
                continue;
            }
            press(best_at, "a suggested place", 0);
            frames -= 2;
        }
        return done();
    }
    QvMenu* frame_button(Node* root, const char* frame) {
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::shared().frame(frame);
        return static_cast<QvMenu*>(test_support::find_node(root, [wanted](Node* n) {
            auto* b = dynamic_cast<QvMenu*>(n);
            return b && b->getNormalSprite() && b->getNormalSprite()->sprite_frame() == wanted;
        }));
    }
    void through_countdown() {
        ASSERT_TRUE(wait_until(
            [] {
                Block_play* p = Block_play::running();
                return p && p->play_state != Block_play::kCountdown;
            },
            4));
    }
    // Title, Kids, pack 1, level 1, through the countdown.
    void into_first_kids_level() {
        press(node(1), "Kids");
        ASSERT_EQ(scene_name(), "Block_type_sel");
        press(button(layer<Block_type_sel>()->scroll_layer()->getPage(0), 0), "pack 1");
        ASSERT_EQ(scene_name(), "Block_level");
        press(button(layer<Block_level>()->scroll_layer()->getPage(0), 0), "level 1");
        ASSERT_EQ(scene_name(), "Block_play");
        through_countdown();
    }

    fs::path dir_;
    std::string script_;
    Game_record saved_{}, here_{};
    engine::Image end_;
};

TEST_F(Flows, TitlePackLevelPlayWonNextLevel) {
    begin();
    into_first_kids_level();
    ASSERT_TRUE(autoplay([] { return Block_play::running()->play_state == Block_play::kWon; }, 280))
        << "the autoplayer did not win the level";
    wait(4);  // the result panel has come in and counted its coins
    press(test_support::find_by_tag(Block_play::running()->result_layer,
                                    Block_play::kTagResultMenu + 3),
          "next level");
    through_countdown();
    ASSERT_EQ(Block_play::running()->level(), 1);
    play_in_program();
    const int first = level_index(1, 0, 0);
    EXPECT_GE(saved_.level_stars[first], 1);
    EXPECT_EQ(saved_.level_open[first + 1], 1);
    EXPECT_EQ(saved_.level, 1);
    EXPECT_GT(saved_.coins, 150u);
    EXPECT_EQ(saved_.lives, 5);
    EXPECT_EQ(saved_.coins, here_.coins);
    expect_same_end_picture();
}

TEST_F(Flows, LastLifeLostNoLifePanelCountdownThenPlay) {
    begin([](Game_record& r) { r.lives = 1; });
    into_first_kids_level();
    // Left alone, the level runs out of time without its rows.
    ASSERT_TRUE(
        wait_until([] { return Block_play::running()->play_state == Block_play::kLost; }, 190));
    wait(3);
    EXPECT_EQ(PageData::shareData()->lives, 0);
    press(frame_button(Block_play::running()->lost_layer, "p8-10.png1"), "retry");
    ASSERT_EQ(scene_name(), "Block_type_sel");
    auto* packs = layer<Block_type_sel>();
    EXPECT_TRUE(packs->panel()->is_visible());
    ASSERT_TRUE(wait_until([] { return PageData::shareData()->lives == 1; }, 23));
    EXPECT_FALSE(packs->panel()->is_visible());
    press(button(packs->scroll_layer()->getPage(0), 0), "pack 1");
    press(button(layer<Block_level>()->scroll_layer()->getPage(0), 0), "level 1");
    ASSERT_EQ(scene_name(), "Block_play");
    play_in_program();
    EXPECT_EQ(saved_.lives, 1);
    EXPECT_EQ(saved_.store_return, kStoreReturnUnset);  // the panel was shown and cleared
    expect_same_end_picture();
}

TEST_F(Flows, StoreFromTheGameBuyAndBackToTheSameGame) {
    begin();
    into_first_kids_level();
    wait(2);
    Block_play* game = Block_play::running();
    press(game->store_button, "coin store");
    ASSERT_EQ(scene_name(), "Store");
    press(button(layer<Store>(), 1), "100 coins", 0.3f);
    press(button_at(layer<Store>(), "p2-04.png1"), "back");
    ASSERT_EQ(Block_play::running(), game);
    wait(1);
    play_in_program();
    EXPECT_EQ(saved_.coins, 250u);
    EXPECT_EQ(saved_.buying_product, 2);
    EXPECT_EQ(saved_.store_return, kStoreReturnNone);
    expect_same_end_picture();
}

TEST_F(Flows, PauseThenRetry) {
    begin([](Game_record& r) { r.lives = 2; });
    into_first_kids_level();
    wait(3);
    press(Block_play::running()->pause_button, "pause", 0.2f);
    ASSERT_EQ(scene_name(), "Block_Pause");
    press(frame_button(layer<Block_Pause>(), "p7-06.png1"), "retry", 0.2f);
    ASSERT_EQ(scene_name(), "Block_play");
    through_countdown();
    play_in_program();
    EXPECT_EQ(saved_.lives, 2);  // retrying from the pause costs nothing
    EXPECT_EQ(saved_.level, 0);
    expect_same_end_picture();
}

TEST_F(Flows, PauseSoundOffThenTheTitle) {
    begin();
    press(node(0), "Classic");
    through_countdown();
    wait(2);
    press(Block_play::running()->pause_button, "pause", 0.2f);
    press(frame_button(layer<Block_Pause>(), "p7-04.png1"), "sound off", 0.2f);
    press(frame_button(layer<Block_Pause>(), "p7-03.png1"), "main menu");
    ASSERT_EQ(scene_name(), "Block_Main");
    wait(1.5f);
    play_in_program();
    EXPECT_EQ(saved_.sound_on, 0);
    EXPECT_EQ(saved_.game_type, 0);
    expect_same_end_picture();
}

TEST_F(Flows, PacksToTheStoreABuyAndBack) {
    begin([](Game_record& r) { r.coins = 7; });
    press(node(2), "Speed");
    press(button_at(layer<Block_type_sel>(), "p2-03.png1"), "coin store");
    press(button(layer<Store>(), 2), "300 coins", 0.3f);
    press(button_at(layer<Store>(), "p2-04.png1"), "back");
    ASSERT_EQ(scene_name(), "Block_type_sel");
    play_in_program();
    EXPECT_EQ(saved_.game_type, 2);
    EXPECT_EQ(saved_.coins, 307u);
    EXPECT_EQ(saved_.buying_product, 3);
    EXPECT_EQ(saved_.store_return, kStoreReturnNone);
    expect_same_end_picture();
}

// Two copies of the game on one data folder, each buying 40 coins 50 times: the saved coins
// account for every purchase either copy reported as saved. (The second copy to start says
// the game is already running and leaves the folder alone; started again once the first has
// ended, its purchases count too.)
TEST_F(Flows, TwoCopiesOnOneFolderLoseNoPurchase) {
    begin();
    press(node(2), "Speed");
    press(button_at(layer<Block_type_sel>(), "p2-03.png1"), "coin store");
    for (int i = 0; i < 50; ++i) press(button(layer<Store>(), 0), "40 coins", 0.2f);
    const std::string path = (dir_ / "buy.txt").string();
    std::ofstream(path) << script_ << run().director().frame_count() << " quit\n";
    const std::vector<std::string> argv = {RAINFOLD_APP_PATH,        "--headless", "--data",
                                           (dir_ / "data").string(), "--script",   path};
    const auto env = environment_with({{"RAINFOLD_LOG", "info"}});  // the store's lines
    auto saved_reports = [](const std::string& output) {
        int n = 0;
        for (size_t at = 0;
             (at = output.find("store: 40 coins added and saved", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    RunningChild a = start_child(argv, env);
    RunningChild b = start_child(argv, env);
    ChildResult ra = stop_child(a, 500000, false), rb = stop_child(b, 500000, false);
    ASSERT_TRUE(ra.exited && rb.exited) << ra.output << rb.output;
    const bool a_first = ra.status == 0;
    ChildResult& first = a_first ? ra : rb;
    ChildResult& second = a_first ? rb : ra;
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("Rainfold is already running"), std::string::npos)
        << second.output;
    int reported = saved_reports(ra.output) + saved_reports(rb.output);
    EXPECT_EQ(reported, 50);
    // The second copy, once the folder is free, buys its fifty on top.
    ChildResult again = run_child(argv, env, 500000);
    ASSERT_EQ(again.status, 0) << again.output;
    reported += saved_reports(again.output);
    EXPECT_EQ(reported, 100);
    engine::KeyValueStore::shared().reopen((dir_ / "data" / "store.json").string());
    PageData::load();
    EXPECT_EQ(PageData::shareData()->coins, 150u + 40u * static_cast<unsigned>(reported));
    reload_saved();
}

}  // namespace
}  // namespace testing_app
