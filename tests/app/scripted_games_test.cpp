// Whole games played by the real program from input scripts with a fixed seed. A script that
// must choose placements is written by a player inside this test: the same start-up and the
// same frame loop as the program, with a player who touches the best suggestion whenever a
// piece waits, and who notes every touch as a script line. The program then plays that script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_delegate.h"
#include "app/game_loop.h"
#include "framework/qv_menu.h"
#include "framework/qv_scene.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/director.h"
#include "services/qv_random.h"
#include "services/qv_time.h"
#include "tests/app/child_process.h"
#include "tests/support/headless_run.h"
#include "tests/support/level_player.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 20261224;
constexpr int64_t kClock = 1766534400000000;  // the clock every run starts from

fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "scripted-games" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

QvScene* running_scene() {
    return dynamic_cast<QvScene*>(engine::Director::shared().running_scene());
}

std::string running_name() {
    QvScene* s = running_scene();
    return s ? s->getSceneName() : "";
}

// The centre of a button in design points.
engine::Vec2f button_centre(QvMenu* menu) {
    engine::Node* item = menu->getMenuItemSprite();
    engine::Vec2f size = item->content_size();
    return item->convert_to_world_space({size.x / 2, size.y / 2});
}

QvMenu* find_button(int tag) {
    QvScene* s = running_scene();
    if (!s) return nullptr;
    return static_cast<QvMenu*>(test_support::find_node(s, [tag](engine::Node* n) {
        auto* m = dynamic_cast<QvMenu*>(n);
        return m && n->tag() == tag && m->is_visible() && m->is_enabled();
    }));
}

// A player inside the test process that touches through the director and writes the touches
// down as script lines.
class Scripted_player {
public:
    Scripted_player(int game_type, bool plays) : type_(game_type), plays_(plays) {}

    void frame(int f) {
        engine::Director& d = engine::Director::shared();
        if (release_at_ == f) {
            d.inject_touch_ended(1, held_);
            release_at_ = -1;
            return;
        }
        if (release_at_ >= 0 || f < next_allowed_) return;
        const std::string name = running_name();
        if (name == "Block_Main") {
            if (QvMenu* b = find_button(type_)) tap(f, button_centre(b), 120);
        } else if (name == "Block_type_sel" || name == "Block_level") {
            if (QvMenu* b = find_button(0)) tap(f, button_centre(b), 120);  // pack 0, level 0
        } else if (name == "Block_play") {
            auto* p = dynamic_cast<Block_play*>(running_scene()->getSceneLayer());
            const bool ended = p && (view_of(p).play_state() == Block_play::kWon ||
                                     view_of(p).play_state() == Block_play::kLost);
            if (ended && ended_ < 0) ended_ = f;
            if (ended_ >= 0 && f >= ended_ + 180 && done_ < 0) {
                done_ = f;
                engine::Director::shared().end();
            }
            if (plays_ && !ended) play_frame(f);
        }
    }
    const std::string& lines() const { return lines_; }
    // The frame at which the game had ended and its result had been shown for three seconds.
    int done_frame() const { return done_; }

private:
    void tap(int f, engine::Vec2f at, int then_wait) {
        engine::Director::shared().inject_touch_began(1, at);
        held_ = at;
        release_at_ = f + 1;
        next_allowed_ = f + then_wait;
        char line[96];
        std::snprintf(line, sizeof line, "%d tap %.1f %.1f\n", f, at.x, at.y);
        lines_ += line;
    }

    void play_frame(int f) {
        auto* p = dynamic_cast<Block_play*>(running_scene()->getSceneLayer());
        if (!p) return;
        const bool turns_page = view_of(p).planner().page_count > 0;
        if (std::optional<engine::Vec2f> at = test_support::level_player_touch(*p)) {
            // A page turn needs only a short wait; a placement waits for the walk to start.
            const bool on_suggestion =
                turns_page &&
                !view_of(p)
                     .planner()
                     .getblock_ori(static_cast<int>((at->x - view_of(p).board_origin().x) / 50),
                                   static_cast<int>((at->y - view_of(p).board_origin().y) / 50),
                                   view_of(p).page())
                     .empty();
            tap(f, *at, on_suggestion ? 6 : 3);
        }
    }

    int type_;
    bool plays_;
    std::string lines_;
    engine::Vec2f held_{};
    int release_at_ = -1;
    int next_allowed_ = 90;  // the title's buttons slide in first
    int ended_ = -1;
    int done_ = -1;
};

// Plays in this process exactly as the program would start and run, with the player choosing
// the way to a game of `game_type` (pack 0, level 0) and, when `plays`, its placements, until
// three seconds after the game's end (at most `frames` frames); returns the script that
// replays the run.
std::string make_script(int game_type, bool plays, int frames, const fs::path& data,
                        int quit_at = -1) {
    setenv("RAINFOLD_DATA_DIR", data.c_str(), 1);
    engine::KeyValueStore::shared().reopen((data / engine::KeyValueStore::kFileName).string());
    PageData::load();
    static bool assets_added = false;
    if (!assets_added) engine::add_resource_directory(RAINFOLD_ASSET_DIR);
    assets_added = true;
    qv_pin_clock(kClock);
    qv_seed_override(kSeed);
    engine::Director& d = engine::Director::shared();
    std::string error;
    if (!d.start_headless(450, 800, error)) ADD_FAILURE() << error;
    desktop::install_platform();
    Scripted_player player(game_type, plays);
    app::AppDelegate delegate;
    EXPECT_TRUE(delegate.application_did_finish_launching());
    app::LoopSettings loop;
    loop.headless = true;
    loop.frames = frames;
    loop.before_frame = [&](int f, double) { player.frame(f); };
    app::run_game_loop(loop, [] { return true; });
    if (d.is_started()) d.shutdown();
    engine::AutoreleasePool::shared().drain();
    qv::reset_scene_stack();
    app::release_picture_caches();
    qv_clear_seed_override();
    qv_unpin_clock();
    std::ostringstream script;
    if (quit_at < 0) {
        EXPECT_GE(player.done_frame(), 0) << "the game did not end within " << frames << " frames";
        quit_at = player.done_frame();
    }
    script << "seed " << kSeed << "\nclock " << kClock << "\n"
           << player.lines() << quit_at << " quit\n";
    return script.str();
}

struct Program_run {
    int status = -1;
    std::string output;
    Game_record record{};
    std::string store_bytes;
};

Program_run play_script(const std::string& script, const fs::path& dir, const fs::path& data,
                        const std::string& shot) {
    const fs::path file = dir / "script.txt";
    std::ofstream(file) << script;
    ChildResult r = run_child({RAINFOLD_APP_PATH, "--headless", "--data", data.string(), "--script",
                               file.string(), "--screenshot", (dir / shot).string()},
                              environment_with({}), 600000);
    Program_run out;
    out.status = r.status;
    out.output = r.output;
    const fs::path store = data / engine::KeyValueStore::kFileName;
    std::ifstream in(store, std::ios::binary);
    out.store_bytes.assign(std::istreambuf_iterator<char>(in), {});
    engine::KeyValueStore::shared().reopen(store.string());
    PageData::load();
    out.record = *PageData::shareData();
    return out;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScriptedGames, AKidsLevelWonAtItsEndPaysOnceAndAgainNothing) {
    const fs::path dir = fresh_dir("kids");
    // Title, pack, level, then the 180-second level (its clock stands while a piece walks to
    // its place) and a few seconds of its result.
    const std::string script = make_script(1, true, 60 * 400, dir / "maker-data");
    Program_run first = play_script(script, dir, dir / "data", "won.png");
    ASSERT_EQ(first.status, 0) << first.output;
    const int index = level_index(1, 0, 0);
    ASSERT_GE(first.record.level_stars[index], 1) << "the player won the level";
    EXPECT_EQ(first.record.level_open[index + 1], 1);
    const uint32_t stars_coins[6] = {0, 30, 50, 100, 200, 320};
    PageData::reset();
    const uint32_t coins_at_start = PageData::shareData()->coins;
    const uint32_t star_pay = stars_coins[first.record.level_stars[index]];
    ASSERT_GE(first.record.coins, coins_at_start + star_pay);
    const uint32_t line_pay = first.record.coins - coins_at_start - star_pay;
    EXPECT_GT(line_pay, 0u);
    EXPECT_EQ(first.record.lives, 5);

    // The same level again with the same seed and the same touches, from the progress the
    // first game left: the same result pays nothing more than its rows. (The record is marked
    // as entered from the screens, as the first run was, so the countdown starts as early.)
    const fs::path again_data = dir / "data-again";
    fs::create_directories(again_data);
    engine::KeyValueStore::shared().reopen(
        (again_data / engine::KeyValueStore::kFileName).string());
    *PageData::shareData() = first.record;
    PageData::shareData()->store_return = kStoreReturnUnset;
    PageData::save();
    Program_run again = play_script(script, dir, again_data, "won-again.png");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.record.level_stars[index], first.record.level_stars[index]);
    EXPECT_EQ(again.record.coins, first.record.coins + line_pay);
}

TEST(ScriptedGames, AClassicGameToppingOutEntersTheBestScores) {
    const fs::path dir = fresh_dir("classic");
    // Classic from the title; nobody touches the pieces, which pile up in the middle until the
    // stack reaches the top. A drop stroke every two seconds makes it quicker.
    std::ostringstream script;
    script << "seed " << kSeed << "\nclock " << kClock << "\n90 tap 384 833\n";
    for (int f = 300; f < 60 * 150; f += 120)
        script << f << " down 200 700\n"
               << f + 1 << " move 160 700\n"
               << f + 2 << " move 160 650\n"
               << f + 3 << " up 160 650\n";
    script << 60 * 150 << " quit\n";
    Program_run run = play_script(script.str(), dir, dir / "data", "lost.png");
    ASSERT_EQ(run.status, 0) << run.output;
    // No row was cleared: the score 0 beats no empty slot and goes to the overflow slot, with
    // the date of the run's clock.
    const Qv_DATETIME when(static_cast<std::time_t>(kClock / 1000000));
    EXPECT_EQ(run.record.top_scores[6], 0u);
    EXPECT_EQ(std::string(run.record.top_dates[6]),
              Block_play::top_score_date(when.day, when.month, when.year));
    Program_run replay = play_script(script.str(), dir, dir / "data-replay", "lost-replay.png");
    EXPECT_TRUE(replay.store_bytes == run.store_bytes) << "the replay saved other progress";
    EXPECT_TRUE(file_bytes(dir / "lost-replay.png") == file_bytes(dir / "lost.png"))
        << "the replay ends on another picture";
}

TEST(ScriptedGames, AnUnblockLevelWithObstaclesLeftIsLostAndTakesALife) {
    const fs::path dir = fresh_dir("unblock");
    // Unblock, pack 0, level 0; nobody places a piece, so the obstacles stay.
    // Only the way in comes from the player: Unblock scatters its obstacles before the game's
    // seed takes over, so this process and the program start from different obstacles. The
    // level ends 180 s after its start, about 190 s into the run.
    const std::string body = make_script(3, false, 60 * 8, dir / "maker-data", 60 * 196);
    Program_run run = play_script(body, dir, dir / "data", "lost-level.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const int index = level_index(3, 0, 0);
    EXPECT_EQ(run.record.lives, 4);
    EXPECT_EQ(run.record.level_stars[index], 0);
    EXPECT_EQ(run.record.level_open[index + 1], 0);
    // The same script on a fresh record plays the same game to the byte.
    Program_run replay = play_script(body, dir, dir / "data-replay", "lost-level-replay.png");
    EXPECT_TRUE(replay.store_bytes == run.store_bytes) << "the replay saved other progress";
    EXPECT_TRUE(file_bytes(dir / "lost-level-replay.png") == file_bytes(dir / "lost-level.png"))
        << "the replay ends on another picture";
}

}  // namespace
}  // namespace testing_app
