// The autoplayer wins a level through the real program, at a person's pace, and the record the
// program saved holds what a won level gives: its stars, their coins paid once, the next level
// open, no life taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/engine/io/kv_store.h"
#include "tests/app/child_process.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

struct Said {
    bool found = false;
    char end[16] = {};
    int rows = -1, stars = -1, paid = -1;
    unsigned coins = 0;
};

// The autoplayer's line for its game.
Said said(const std::string& output) {
    Said s;
    const size_t at = output.find("autoplay: game 1 ");
    if (at == std::string::npos) return s;
    int type = 0, pack = 0, level = 0;
    unsigned score = 0;
    double seconds = 0;
    s.found = std::sscanf(output.c_str() + at,
                          "autoplay: game 1 type %d pack %d level %d %15s rows %d score %u "
                          "stars %d seconds %lf coins %u paid %d",
                          &type, &pack, &level, s.end, &s.rows, &score, &s.stars, &seconds,
                          &s.coins, &s.paid) == 10;
    return s;
}

TEST(Autoplay, WinsTheFirstKidsLevelAtAPersonsPaceAndTheRecordKeepsTheWin) {
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "autoplay" / "win";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Seed 3 is one of the games the balance run wins; a piece every 1.5 s.
    const ChildResult run = run_child(
        {RAINFOLD_APP_PATH, "--headless", "--data", dir.string(), "--autoplay", "--autoplay-type",
         "1", "--autoplay-level", "1", "--autoplay-pace", "1.5", "--games", "1", "--seed", "3"},
        environment_with({}), 500000);
    ASSERT_TRUE(run.exited) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const Said s = said(run.output);
    ASSERT_TRUE(s.found) << run.output;
    ASSERT_STREQ(s.end, "won") << run.output;
    EXPECT_GE(s.rows, 15);
    const int stars = s.rows >= 100  ? 5
                      : s.rows >= 50 ? 4
                      : s.rows >= 30 ? 3
                      : s.rows >= 20 ? 2
                                     : 1;
    EXPECT_EQ(s.stars, stars) << run.output;
    // The win paid the stars' coins, once: the coins rose by that at the end, and the program,
    // which ran on for the result's coin count, saved no more than that.
    EXPECT_EQ(s.paid, Block_play::kStarCoins[stars]) << run.output;

    engine::KeyValueStore::shared().reopen((dir / engine::KeyValueStore::kFileName).string());
    PageData::load();
    const Game_record& r = *PageData::shareData();
    const int first = level_index(1, 0, 0);
    EXPECT_EQ(r.level_stars[first], stars);
    EXPECT_EQ(r.level_open[first + 1], 1) << "the next level opens";
    EXPECT_EQ(r.level_open[first + 2], 0);
    EXPECT_EQ(r.coins, s.coins);
    EXPECT_EQ(r.lives, 5) << "a won level takes no life";
    EXPECT_EQ(r.game_type, 1);
    EXPECT_EQ(r.pack, 0);
    EXPECT_EQ(r.level, 0);
}

}  // namespace
}  // namespace testing_app
