// Saved progress must survive the game being killed at any moment: a child process saves the
// record in a loop and is killed with SIGKILL at random times; after every kill the store must
// load, and the record must be one the child saved.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "framework/qv_atexit.h"
#include "game/record/page_data.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_iap.h"
#include "tests/services/fresh_store.h"

namespace {

// Every field the child writes follows from one counter, so a torn or mixed record shows.
void stamp(Game_record* r, uint32_t n) {
    r->coins = n;
    r->lives = static_cast<int32_t>(n % 6u);  // in range: loading would mend anything else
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
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that was cut short
    if (::getppid() == 1) ::_exit(3);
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

// The saving child of one round. Whatever way the round ends, the child is killed and reaped:
// a failed check never leaves a process behind that saves forever.
class SavingChild {
public:
    SavingChild() {
        if (::pipe(ready_) != 0) return;
        // A loaded machine may refuse a fork for a moment; that says nothing about saving.
        for (int attempt = 0; attempt < 50; ++attempt) {
            pid_ = ::fork();
            if (pid_ >= 0 || (errno != EAGAIN && errno != ENOMEM)) break;
            ::usleep(20000);
        }
        if (pid_ == 0) {
            ::close(ready_[0]);
            save_forever(ready_[1]);
        }
        ::close(ready_[1]);
        ready_[1] = -1;
    }
    ~SavingChild() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (ready_[0] >= 0) ::close(ready_[0]);
    }
    SavingChild(const SavingChild&) = delete;
    SavingChild& operator=(const SavingChild&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits for the child's first save. The bound only turns a stuck child into a clear
    // failure instead of the test runner's timeout; a busy machine stays far inside it.
    bool saved_once() {
        pollfd p{ready_[0], POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, 120000);
        } while (r < 0 && errno == EINTR);
        char one = 0;
        return r == 1 && ::read(ready_[0], &one, 1) == 1;
    }

    // SIGKILL, then reaps; true when the kill is what ended the child.
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(pid_, &status, 0);
        } while (got < 0 && errno == EINTR);
        reaped_ = got == pid_;
        return reaped_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    int ready_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// True while a save's temporary file is on disk: the kill caught a save in the middle.
bool save_was_interrupted(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("store.json.tmp", 0) == 0) return true;
    return false;
}

TEST(PageDataDurability, KilledWhileSavingAlwaysLeavesASavedRecord) {
    const std::filesystem::path dir = test_store::fresh_data_dir();
    qv_iap_set_ready(false);
    Game_record* first = PageData::shareData();
    stamp(first, 1);
    PageData::save();

    std::mt19937 rng(20261223);
    uint32_t last = 1;
    int interrupted = 0;
    for (int kill = 0; kill < 120; ++kill) {
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        {
            SavingChild child;
            ASSERT_TRUE(child.started()) << std::strerror(errno);
            ASSERT_TRUE(child.saved_once());
            ::usleep(static_cast<useconds_t>(rng() % 4000));  // then kill it at a random moment
            ASSERT_TRUE(child.kill());
        }
        if (save_was_interrupted(dir)) ++interrupted;

        qv_atexit_run();
        engine::KeyValueStore::shared().reload();
        ASSERT_TRUE(engine::KeyValueStore::shared().set_aside_path().empty());
        Game_record* r = PageData::shareData();
        ASSERT_TRUE(stamped(r));
        // Each child saved at least once after loading, so the record moved on.
        ASSERT_GT(r->coins, last);
        last = r->coins;
    }
    // The child spends most of its time inside a save, so kills do cut saves short; were none
    // caught in the middle, the loads above would prove nothing about torn writes.
    EXPECT_GT(interrupted, 0);
    RecordProperty("saves_cut_short", interrupted);
    qv_atexit_run();
}

}  // namespace
