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

// Saves new records until killed; after the first save it tells the parent through the pipe,
// so every kill falls into a run that has saved at least once.
[[noreturn]] void save_forever(int ready_fd) {
    qv_atexit_run();  // drop the parent's instance: load from disk like a new start
    engine::KeyValueStore::shared().reload();
    Game_record* r = PageData::shareData();
    for (uint32_t n = r->coins + 1;; ++n) {
        stamp(r, n);
        PageData::save();
        if (ready_fd >= 0) {
            char one = 1;
            if (::write(ready_fd, &one, 1) != 1) ::_exit(2);
            ::close(ready_fd);
            ready_fd = -1;
        }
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
    for (int kill = 0; kill < 120; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            save_forever(ready[1]);
        }
        ::close(ready[1]);
        char one = 0;
        ASSERT_EQ(::read(ready[0], &one, 1), 1) << "kill " << kill;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(rng() % 4000));  // then kill it at a random moment
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        qv_atexit_run();
        engine::KeyValueStore::shared().reload();
        ASSERT_TRUE(engine::KeyValueStore::shared().set_aside_path().empty()) << "kill " << kill;
        Game_record* r = PageData::shareData();
        ASSERT_TRUE(stamped(r)) << "kill " << kill;
        // Each child saved at least once after loading, so the record moved on.
        ASSERT_GT(r->coins, last) << "kill " << kill;
        last = r->coins;
    }
    qv_atexit_run();
}

}  // namespace
