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
#include <map>
#include <sstream>

#include "framework/qv_focus.h"
#include "game/play/block_pause.h"
#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "platform/engine/io/image.h"
#include "platform/engine/sprites/progress_timer.h"
#include "tests/app/child_process.h"
#include "tests/app/screens_fixture.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2f;

constexpr int kWidth = 450, kHeight = 800;  // the program's default window
constexpr uint32_t kSeed = 4242;

// The keys of one way of playing: the keyboard's, or a controller's buttons.
struct KeySet {
    const char* name;
    engine::Key left, right, up, down, press, back, drop, choose, turn;
};
constexpr KeySet kKeyboard{"keyboard",        engine::Key::Left,  engine::Key::Right,
                           engine::Key::Up,   engine::Key::Down,  engine::Key::Enter,
                           engine::Key::Back, engine::Key::Space, engine::Key::Enter,
                           engine::Key::Up};
constexpr KeySet kController{"controller",       engine::Key::PadLeft, engine::Key::PadRight,
                             engine::Key::PadUp, engine::Key::PadDown, engine::Key::PadA,
                             engine::Key::PadB,  engine::Key::PadY,    engine::Key::PadA,
                             engine::Key::PadA};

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
    void press(const Node* n, const char* what, float then = 0.8f) {
        ASSERT_NE(n, nullptr) << what << " on " << scene_name();
        press(centre(n), what, then);
    }
    // A key pressed and released here, written down for the program at the frame it happens.
    void key(engine::Key k, const char* what, float then = 0.8f) {
        char line[160];
        std::snprintf(line, sizeof line, "%llu key %s  # %s\n",
                      static_cast<unsigned long long>(run().director().frame_count()),
                      std::string(engine::key_name(k)).c_str(), what);
        script_ += line;
        run().director().dispatch_key(k, true);
        run().step();
        run().director().dispatch_key(k, false);
        run().step();
        wait(then);
    }
    QvMenu* focused() { return QvFocus::shared().focused(run().director().running_scene()); }
    // Plays the script in the real program, headless, with a picture of its last frame; then
    // reads back what it saved.
    void play_in_program(bool log_screens = false) {
        const std::string path = (dir_ / "script.txt").string();
        // A shot is written after its frame: the one before now shows what this game shows.
        const unsigned long long now = run().director().frame_count();
        std::ofstream(path) << script_ << now - 1 << " shot " << (dir_ / "end.png").string() << "\n"
                            << now << " quit\n";
        ChildResult r = run_child(
            {RAINFOLD_APP_PATH, "--headless", "--seed", std::to_string(kSeed), "--data",
             (dir_ / "data").string(), "--script", path},
            environment_with(log_screens
                                 ? std::map<std::string, std::string>{{"RAINFOLD_LOG", "debug"}}
                                 : std::map<std::string, std::string>{}),
            500000);  // a loaded machine is slow
        ASSERT_TRUE(r.exited) << r.output;
        ASSERT_EQ(r.status, 0) << r.output;
        // Every screen the program showed, as its debug log tells it.
        program_screens_.clear();
        std::istringstream lines(r.output);
        static const std::string kScreen = "rainfold: debug: screen ";
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(kScreen, 0) == 0)
                program_screens_.push_back(line.substr(kScreen.size()));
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
        return view_of(p).board_origin() + Vec2f{c.x * 50.0f + 25, c.y * 50.0f + 25};
    }
    // With the rows in hand the rest is outlasting the clock: a piece is set down only when its
    // time is nearly up, so fewer pieces pile up.
    static bool unhurried(Block_play* p) { return view_of(p).bar_percent() > 90; }
    // Plays a one-touch game as a careful player would, choosing among all the suggested
    // places (turning the pages to it), until `done`: by touch, or with `keys` by walking the
    // picked suggestion there and choosing it.
    bool autoplay(const std::function<bool()>& done, float max_seconds,
                  const KeySet* keys = nullptr) {
        int frames = static_cast<int>(max_seconds * 60);
        while (frames > 0 && !done()) {
            Block_play* p = Block_play::running();
            const bool ready = p && view_of(p).play_state() == Block_play::kPlaying &&
                               !view_of(p).placing() && view_of(p).piece() &&
                               !view_of(p).board().settling && !view_of(p).spawn_pending() &&
                               view_of(p).piece()->position.y >= view_of(p).board().rows - 1 &&
                               view_of(p).planner().page_count > 0 &&
                               (view_of(p).lines_cleared() < 15 || unhurried(p));
            if (!ready) {
                run().step();
                --frames;
                continue;
            }
            int best = std::numeric_limits<int>::min(), best_page = 0, best_slot = 0;
            Vec2f best_at{};
            for (int k = 0; k < view_of(p).planner().page_count; ++k)
                for (int slot = 0; slot < one_touch_block::kSlotRoom; ++slot) {
                    const Result_node& r = view_of(p).planner().pages[k][slot];
                    if (r.empty() || r.position == view_of(p).piece()->position) continue;
                    const std::vector<polar_coor> cells = cells_of(*view_of(p).piece(), r);
                    // A cell of this place that no earlier place of its page covers.
                    for (const polar_coor& c : cells) {
                        Result_node hit = view_of(p).planner().getblock_ori(c.x, c.y, k);
                        if (hit.position == r.position && hit.rotation == r.rotation) {
                            int m = merit(view_of(p).board(), cells);
                            if (m > best)
                                best = m, best_page = k, best_slot = slot,
                                best_at = cell_point(p, c);
                            break;
                        }
                    }
                }
            if (best == std::numeric_limits<int>::min()) {
                run().step();
                --frames;
                continue;
            }
            if (keys) {
                choose_by_keys(*keys, best_page, best_slot);
                frames -= 2;
                continue;
            }
            // An empty spot of the board turns the page.
            for (int turns = 0;
                 view_of(p).page() != best_page && turns < view_of(p).planner().page_count;
                 ++turns) {
                for (int row = view_of(p).board().rows - 1; row >= 0; --row) {
                    int col = 0;
                    while (col < 10 &&
                           !view_of(p).planner().getblock_ori(col, row, view_of(p).page()).empty())
                        ++col;
                    if (col < 10 && view_of(p).board().cell(col, row) == 0) {
                        press(cell_point(p, polar_coor(col, row)), "next page", 0);
                        frames -= 2;
                        break;
                    }
                }
            }
            if (view_of(p).page() != best_page) {
                run().step();
                --frames;
                continue;
            }
            press(best_at, "a suggested place", 0);
            frames -= 2;
        }
        return done();
    }
    // Walks the picked suggestion on to (page, slot) with the right arrow, then chooses it.
    void choose_by_keys(const KeySet& keys, int page, int slot) {
        Block_play* p = Block_play::running();
        auto there = [&] { return view_of(p).page() == page && p->highlight_slot() == slot; };
        for (int steps = 0; steps < 16 && !there(); ++steps) key(keys.right, "next place", 0);
        if (there())
            key(keys.choose, "put it there", 0);
        else
            run().step();
    }
    // A classic game by keys: until it has scored, each piece is turned and moved where it
    // suits the stack best and dropped; then every piece is dropped as it comes, until the
    // stack tops out.
    void classic_by_keys(const KeySet& k) {
        bool handled = false;
        for (int frames = 0; frames < 60 * 600; ++frames) {
            Block_play* p = Block_play::running();
            if (!p || view_of(p).play_state() == Block_play::kLost) return;
            Block_entity* piece = &Play_setup::piece(*p);
            const int top = view_of(p).board().rows - 1;
            if (piece && piece->position.y >= top) handled = false;  // a new piece, not in yet
            if (handled || !piece || piece->position.y >= top || view_of(p).drop_pending() ||
                view_of(p).play_state() != Block_play::kPlaying || !p->is_touch_enabled()) {
                run().step();
                continue;
            }
            handled = true;
            if (view_of(p).score() == 0) {
                int best = std::numeric_limits<int>::min(), turns = 0, column = piece->position.x;
                Block_entity probe(*piece);
                for (int t = 0; t < 4; ++t) {
                    for (int x = view_of(p).board().get_left_pos(probe);
                         x <= view_of(p).board().get_right_pos(probe); ++x) {
                        probe.position.x = x;
                        Result_node r{};
                        r.position = polar_coor(x, view_of(p).board().get_bottom_pos(probe));
                        r.rotation = probe.rotation;
                        const int m = merit(view_of(p).board(), cells_of(probe, r));
                        if (m > best) best = m, turns = t, column = x;
                    }
                    probe.position.x = piece->position.x;
                    probe.rotate_block();
                    probe.getBlock_array();
                }
                for (int t = 0; t < turns; ++t) key(k.turn, "turn", 0);
                for (int moves = 0; moves < 10 && view_of(p).piece() == piece; ++moves) {
                    if (piece->position.x == column) break;
                    key(piece->position.x < column ? k.right : k.left, "move", 0);
                }
            }
            if (view_of(p).piece() == piece && piece->position.y < top) key(k.drop, "drop", 0);
        }
    }
    // The focus is on `want` (checked before a key presses it).
    void expect_focus(const Node* want, const char* what) {
        ASSERT_NE(want, nullptr) << what;
        QvMenu* on = focused();
        ASSERT_EQ(on, want) << "the focus is not on " << what << " on " << scene_name()
                            << " but on "
                            << (on ? "tag " + std::to_string(on->tag()) + " at " +
                                         std::to_string(centre(on).x) + ", " +
                                         std::to_string(centre(on).y)
                                   : std::string("nothing"));
    }
    // The whole game by keys alone (or a controller's buttons alone): the title, Kids, pack 1,
    // level 1 played to its end, back out to the title; Classic played until it tops out, its
    // best scores and back, the title again; Kids, the coin store by the packs' store button,
    // a purchase, back to the packs and the title. Each screen is checked on arrival.
    void tour(const KeySet& k) {
        begin();
        key(k.down, "show the focus");
        expect_focus(node(0), "Classic");
        key(k.down, "Kids");
        expect_focus(node(1), "Kids");
        key(k.press, "press Kids");
        ASSERT_EQ(scene_name(), "Block_type_sel");
        expect_focus(button(layer<Block_type_sel>()->scroll_layer()->getPage(0), 0), "pack 1");
        key(k.press, "press pack 1");
        ASSERT_EQ(scene_name(), "Block_level");
        expect_focus(button(layer<Block_level>()->scroll_layer()->getPage(0), 0), "level 1");
        key(k.press, "press level 1");
        ASSERT_EQ(scene_name(), "Block_play");
        through_countdown();
        ASSERT_TRUE(autoplay(
            [] {
                const int state = view_of(Block_play::running()).play_state();
                return state == Block_play::kWon || state == Block_play::kLost;
            },
            400, &k))
            << "the level did not end: " << scene_name() << ", state "
            << (Block_play::running() ? view_of(Block_play::running()).play_state() : -1);
        const bool won = view_of(Block_play::running()).play_state() == Block_play::kWon;
        wait(4);  // the overlay has come in and counted its coins
        expect_focus(
            frame_button(Block_play::running()->parent(), won ? "p8-11.png1" : "p8-10.png1"),
            won ? "next level" : "retry");
        key(k.back, "back: the level list");
        ASSERT_EQ(scene_name(), "Block_level");
        key(k.back, "back: the packs");
        ASSERT_EQ(scene_name(), "Block_type_sel");
        key(k.back, "back: the title");
        ASSERT_EQ(scene_name(), "Block_Main");

        wait(1.2f);
        expect_focus(node(0), "Classic");
        key(k.press, "press Classic");
        ASSERT_EQ(scene_name(), "Block_play");
        through_countdown();
        classic_by_keys(k);
        ASSERT_EQ(view_of(Block_play::running()).play_state(), Block_play::kLost);
        wait(3);
        const Node* overlay = view_of(Block_play::running()).lost_overlay();
        expect_focus(frame_button(overlay, "p17-06.png1"), "retry");
        key(k.left, "to the best scores");
        expect_focus(frame_button(overlay, "p17-04.png1"), "the best scores");
        key(k.press, "press the best scores");
        ASSERT_EQ(scene_name(), "Top_Score");
        key(k.back, "back: the game");
        ASSERT_EQ(scene_name(), "Block_play");
        key(k.back, "back: the title");
        ASSERT_EQ(scene_name(), "Block_Main");

        wait(1.2f);
        key(k.down, "Kids");
        key(k.press, "press Kids");
        ASSERT_EQ(scene_name(), "Block_type_sel");
        auto* packs = layer<Block_type_sel>();
        expect_focus(button(packs->scroll_layer()->getPage(0), 0), "pack 1");
        key(k.up, "up from pack 1");
        expect_focus(button_at(packs, "p2-04.png1"), "the back button");
        key(k.right, "to the coin store");
        expect_focus(button_at(packs, "p2-03.png1"), "the coin store");
        key(k.press, "press the coin store");
        ASSERT_EQ(scene_name(), "Store");
        expect_focus(button(layer<Store>(), 0), "40 coins");
        key(k.press, "buy 40 coins", 0.3f);
        key(k.back, "back: the packs");
        ASSERT_EQ(scene_name(), "Block_type_sel");
        key(k.back, "back: the title");
        ASSERT_EQ(scene_name(), "Block_Main");
        wait(1);

        const Game_record record = *PageData::shareData();
        play_in_program(true);
        EXPECT_EQ(program_screens_,
                  (std::vector<std::string>{
                      "Block_Main", "Block_type_sel", "Block_level", "Block_play", "Block_level",
                      "Block_type_sel", "Block_Main", "Block_play", "Top_Score", "Block_play",
                      "Block_Main", "Block_type_sel", "Store", "Block_type_sel", "Block_Main"}));
        const int first = level_index(1, 0, 0);
        EXPECT_EQ(saved_.level_stars[first], record.level_stars[first]);
        EXPECT_EQ(saved_.level_open[first + 1], won ? 1 : 0);
        EXPECT_EQ(saved_.lives, won ? 5 : 4);
        EXPECT_GT(saved_.top_scores[0], 0u);
        EXPECT_EQ(saved_.top_scores[0], record.top_scores[0]);
        EXPECT_EQ(saved_.buying_product, 1);
        EXPECT_EQ(saved_.coins, record.coins)
            << "stars " << int(saved_.level_stars[first]) << "/" << int(record.level_stars[first])
            << " lives " << saved_.lives << "/" << record.lives << " best " << saved_.top_scores[0]
            << "/" << record.top_scores[0] << " won " << won;
        EXPECT_GE(saved_.coins, 190u);  // 150 to start, 40 bought, and what the level paid
        EXPECT_EQ(saved_.store_return, kStoreReturnNone);
        EXPECT_EQ(saved_.game_type, 1);
        expect_same_end_picture();
    }
    QvMenu* frame_button(const Node* root, const char* frame) {
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::shared().frame(frame);
        return static_cast<QvMenu*>(test_support::find_below(root, [wanted](Node* n) {
            auto* b = dynamic_cast<QvMenu*>(n);
            return b && b->getNormalSprite() && b->getNormalSprite()->sprite_frame() == wanted;
        }));
    }
    void through_countdown() {
        ASSERT_TRUE(wait_until(
            [] {
                Block_play* p = Block_play::running();
                return p && view_of(p).play_state() != Block_play::kCountdown;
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
    std::vector<std::string> program_screens_;
    engine::Image end_;
};

TEST_F(Flows, TitlePackLevelPlayWonNextLevel) {
    begin();
    into_first_kids_level();
    ASSERT_TRUE(autoplay(
        [] { return view_of(Block_play::running()).play_state() == Block_play::kWon; }, 280))
        << "the autoplayer did not win the level";
    wait(4);  // the result panel has come in and counted its coins
    press(test_support::find_below(
              view_of(Block_play::running()).result_overlay(),
              [](Node* n) { return n->tag() == Block_play::kTagResultMenu + 3; }),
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

TEST_F(Flows, TheWholeGameByKeysAlone) {
    tour(kKeyboard);
}

TEST_F(Flows, TheWholeGameByAControllersButtonsAlone) {
    tour(kController);
}

TEST_F(Flows, LastLifeLostNoLifePanelCountdownThenPlay) {
    begin([](Game_record& r) { r.lives = 1; });
    into_first_kids_level();
    // Left alone, the level runs out of time without its rows.
    ASSERT_TRUE(wait_until(
        [] { return view_of(Block_play::running()).play_state() == Block_play::kLost; }, 190));
    wait(3);
    EXPECT_EQ(PageData::shareData()->lives, 0);
    press(frame_button(view_of(Block_play::running()).lost_overlay(), "p8-10.png1"), "retry");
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
    press(view_of(game).button(Play_view::Button::store), "coin store");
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
    press(view_of(Block_play::running()).button(Play_view::Button::pause), "pause", 0.2f);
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
    press(view_of(Block_play::running()).button(Play_view::Button::pause), "pause", 0.2f);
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
