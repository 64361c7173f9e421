// The real program in a real window, stopped in every state: each of the three stop signals
// and a close of its window (as a window manager asks it) end it at once, also while one of
// its dialogs or its fatal-error box shows, and no child process of it is left behind. Another
// copy is killed outright while its box shows: the box goes with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/play/block_play.h"
#include "game/screens/block_main.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "tests/app/real_window.h"
#include "tests/app/screens_fixture.h"
#include "tests/app/window_close.h"
#include "tests/support/play_setup.h"
#include "tests/support/test_files.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kBound = 10000;  // milliseconds

// The children of a process (its box, when one shows).
std::vector<int> children_of(int pid) {
    std::vector<int> out;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "children");
        for (int child; in >> child;) out.push_back(child);
    }
    return out;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

struct Place {
    float x, y;
};

class StopStates : public ScreensRun {
protected:
    // Where the buttons that lead to each state stand, found on the screens of the game here.
    void find_places() {
        start(450, 800);
        run().step(90);  // the title's buttons slide in
        share_ = centre_of(title()->child_by_tag(Block_Main::kTagShare));
        classic_ = centre_of(node(0));
        speed_ = centre_of(node(2));
        tap(node(0));
        run().step(240);
        ASSERT_EQ(scene_name(), "Block_play");
        pause_ = centre_of(view_of(Block_play::running()).button(Play_view::Button::pause));
        PageData::shareData()->game_type = 2;
        open(Block_type_sel::qv_clone());
        packs_store_ = centre_of(button_at(layer<Block_type_sel>(), "p2-03.png1"));
        PageData::shareData()->store_return = kStoreReturnPacks;
        open(Store::__scene2(nullptr, 0));
        product_ = centre_of(button(layer<Store>(), 0));
    }
    static Place centre_of(const engine::Node* n) {
        EXPECT_NE(n, nullptr);
        if (!n) return {0, 0};
        const engine::Vec2f c = centre(n);
        return {c.x, c.y};
    }
    using ScreensRun::tap;
    static std::string tap(int frame, Place p) {
        char line[64];
        std::snprintf(line, sizeof line, "%d tap %.1f %.1f\n", frame, p.x, p.y);
        return line;
    }
    Place share_{}, classic_{}, speed_{}, pause_{}, packs_store_{}, product_{};
};

TEST_F(StopStates, EveryStateEndsAtOnceLeavingNoChild) {
    find_places();
    if (HasFatalFailure()) return;
    struct State {
        std::string name;
        std::string script;  // up to the state; "@" stands for the run's folder
        bool box;            // the state is a message box (its child process shows it)
        bool broken_assets;  // the fatal-error message at start-up
    };
    const std::vector<State> states = {
        {"title", "90 shot @/ready.png\n", false, false},
        {"play", tap(90, classic_) + "330 shot @/ready.png\n", false, false},
        {"pause", tap(90, classic_) + tap(330, pause_) + "420 shot @/ready.png\n", false, false},
        // The game's own dialogs, drawn in its window.
        {"store confirmation",
         tap(90, speed_) + tap(180, packs_store_) + tap(270, product_) + "360 shot @/ready.png\n",
         false, false},
        {"share", tap(90, share_) + "180 shot @/ready.png\n", false, false},
        // The system's box, shown by a child process of the game.
        {"fatal error", "", true, true},
    };
    const struct {
        const char* name;
        int signal;  // 0: the window's close
    } ways[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"close", 0}};

    const fs::path base = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "stop-states";
    const fs::path broken = base / "broken-assets";
    fs::remove_all(base);
    fs::create_directories(base);
    fs::copy(RAINFOLD_ASSET_DIR, broken, fs::copy_options::recursive);
    std::ofstream(broken / "image/Block_main.png") << "garbage";

    std::mutex report_lock;
    std::vector<std::string> table;
    // One thread a way, each with its X server, so the whole table takes the time of one column.
    auto column = [&](size_t w) {
        for (const State& state : states) {
            const std::string label = state.name + " / " + ways[w].name;
            const fs::path dir =
                base / (std::to_string(w) + "-" + std::to_string(&state - &states[0]));
            RealWindowRun run(dir);
            std::string script = state.script;
            for (size_t at; (at = script.find('@')) != std::string::npos;)
                script.replace(at, 1, dir.string());
            std::vector<std::string> args;
            if (state.broken_assets) args = {"--assets", broken.string()};
            if (!run.start(script + "100000 quit\n", args, /*window_manager=*/true)) {
                std::lock_guard<std::mutex> hold(report_lock);
                ADD_FAILURE() << label << ": " << run.failure();
                continue;
            }
            std::vector<int> children;
            bool reached = false;
            for (int waited = 0; waited < 60000 && !reached; waited += 20) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                children = children_of(run.game_pid());
                reached = state.box ? !children.empty() : fs::exists(dir / "ready.png");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // settled in it
            children = children_of(run.game_pid());
            const auto asked = Clock::now();
            if (ways[w].signal)
                ::kill(run.game_pid(), ways[w].signal);
            else
                ask_window_to_close(run.display(), run.window());
            ChildResult r = run.end_within(5000);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
            // A box whose game went is ended by the system (it dies with its parent): given a
            // moment to be scheduled on a busy machine.
            int left = 0;
            for (int waited = 0; waited <= 1000; waited += 10) {
                left = 0;
                for (int child : children) left += !ended(child);
                if (left == 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::lock_guard<std::mutex> hold(report_lock);
            char row[160];
            std::snprintf(row, sizeof row, "%-20s %-8s %6.0f ms, %zu child(ren), %d left",
                          state.name.c_str(), ways[w].name, ms, children.size(), left);
            table.push_back(row);
            EXPECT_TRUE(reached) << label << ": the state was not reached\n" << r.output;
            // Half a second on a quiet machine (the table below says what it took here); the
            // bound only has to catch a game that waits for its box or its next frame for good,
            // so it leaves room for a machine busy with other tests.
            EXPECT_LE(ms, kBound) << label << "\n" << r.output;
            EXPECT_EQ(left, 0) << label << ": a child outlived the game";
            if (state.box) {
                EXPECT_FALSE(children.empty()) << label << ": no box showed";
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t w = 0; w < std::size(ways); ++w) threads.emplace_back(column, w);
    for (std::thread& t : threads) t.join();
    for (const std::string& row : table) std::printf("stop: %s\n", row.c_str());
}

// Killed outright (SIGKILL) while its fatal-error box shows, the game takes the box with it.
TEST(StopStatesKill, AKilledGameTakesItsBoxWithIt) {
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "stop-states-kill";
    const fs::path broken = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "stop-states-kill-assets";
    fs::remove_all(broken);
    fs::copy(RAINFOLD_ASSET_DIR, broken, fs::copy_options::recursive);
    std::ofstream(broken / "image/Block_main.png") << "garbage";
    RealWindowRun run(dir);
    ASSERT_TRUE(run.start("100000 quit\n", {"--assets", broken.string()}, true)) << run.failure();
    std::vector<int> children;
    for (int waited = 0; waited < 60000 && children.empty(); waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        children = children_of(run.game_pid());
    }
    ASSERT_FALSE(children.empty()) << "no box showed";
    ::kill(run.game_pid(), SIGKILL);
    run.end_within(5000);
    bool gone = false;
    for (int waited = 0; waited < 1000 && !gone; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = true;
        for (int child : children) gone = gone && ended(child);
    }
    EXPECT_TRUE(gone) << "the box outlived the killed game";
}

}  // namespace
}  // namespace testing_app
