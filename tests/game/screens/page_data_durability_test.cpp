// Saved progress must survive the game being killed at any moment: a child process saves the
// record in a loop and is killed with SIGKILL at random times; after every kill the store must
// load, and the record must be one the child saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "framework/qv_atexit.h"
#include "game/screens/page_data.h"
#include "platform/engine/kv_store.h"
#include "services/qv_iap.h"
#include "tests/services/fresh_store.h"

namespace {

// Every field the child writes follows from one counter, so a torn or mixed record shows.
void stamp(Game_record* r, uint32_t n) {
    r->coins = n;
    r->lives = static_cast<int32_t>(n * 7u);
    r->top_scores[0] = n ^ 0xa5a5a5a5u;
    std::memset(r->level_stars, static_cast<int>(n % 6), sizeof r->level_stars);
    std::snprintf(r->top_dates[0], kTopDateSize, "save %u", n);
}

::testing::AssertionResult stamped(const Game_record* r) {
    uint32_t n = r->coins;
    Game_record expect = *r;
    stamp(&expect, n);
    if (std::memcmp(&expect, r, sizeof expect) != 0)
        return ::testing::AssertionFailure() << "record of save " << n << " is mixed";
    return ::testing::AssertionSuccess();
}

[[noreturn]] void save_forever() {
    qv_atexit_run();  // drop the parent's instance: load from disk like a new start
    engine::KeyValueStore::shared().reload();
    Game_record* r = PageData::shareData();
    for (uint32_t n = r->coins + 1;; ++n) {
        stamp(r, n);
        PageData::save();
    }
}

TEST(PageDataDurability, KilledWhileSavingAlwaysLeavesASavedRecord) {
    test_store::fresh_data_dir();
    qv_iap_set_ready(false);
    Game_record* first = PageData::shareData();
    stamp(first, 1);
    PageData::save();

    std::mt19937 rng(20261223);
    uint32_t last = 1;
    int advanced = 0;
    for (int kill = 0; kill < 120; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) save_forever();
        ::usleep(static_cast<useconds_t>(1000 + rng() % 9000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        qv_atexit_run();
        engine::KeyValueStore::shared().reload();
        ASSERT_TRUE(engine::KeyValueStore::shared().set_aside_path().empty()) << "kill " << kill;
        Game_record* r = PageData::shareData();
        ASSERT_TRUE(stamped(r)) << "kill " << kill;
        ASSERT_GE(r->coins, last) << "kill " << kill;  // never older than what was loaded before
        if (r->coins > last) ++advanced;
        last = r->coins;
    }
    EXPECT_GE(advanced, 20);  // the children did save between the kills, the test is not idle
    qv_atexit_run();
}

}  // namespace
