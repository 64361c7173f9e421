// The real program in a real window, stopped in every state: each of the three stop signals
// and a close of its window (as a window manager asks it) end it at once, also while one of
// its dialogs or its fatal-error box shows, and no child process of it is left behind. Another
// copy is killed outright while its box shows: the box goes with it.
//
// "At once" is measured so that it holds on a machine busy with other builds: the game logs,
// on the monotonic clock every program reads alike, when the signal came (or when it saw its
// window closed) and the moment before it exits; the test adds the time until it has reaped
// the process. How long the system took to hand the signal over is the machine's load, not the
// game's, and is printed beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "game/play/block_pause.h"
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
using Clock = std::chrono::steady_clock;  // the monotonic clock, as the game's log
constexpr double kStopLimit = 500;        // milliseconds of the stop's own work
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers a frame takes several times what it takes in the game as shipped, and on
// a busy machine up to half a second: there the frame the signal fell in, which the game ends
// before it stops, is not counted as the stop's own work (it is printed beside it).
constexpr bool kSlowFrames = true;
#else
constexpr bool kSlowFrames = false;
#endif
// From sending to reaping: only a game that waits for a box or a frame for good goes past it,
// even on a machine busy with other tests.
constexpr double kWholeBound = 10000;

double seconds_now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The game's "stop: ... at A s, exit at B s (C ms; D ms until the loop saw it)" line: when it
// was asked, when it left, and how long the frame under way held it (ms).
bool stop_times(const std::string& output, double& asked, double& exit, double& held) {
    const size_t at = output.find("stop: ");
    if (at == std::string::npos) return false;
    const size_t from = output.find(" at ", at);
    double own = 0;
    return from != std::string::npos &&
           std::sscanf(output.c_str() + from, " at %lf s, exit at %lf s (%lf ms; %lf ms", &asked,
                       &exit, &own, &held) == 4;
}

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
        Block_play::running()->do_pause(nullptr);
        run().step(30);
        EXPECT_EQ(scene_name(), "Block_Pause");
        // Retry: the button that shows the retry picture.
        engine::Node* retry = test_support::find_node(
            layer<Block_Pause>(), [](engine::Node* n) { return shows_frame(n, "p7-06.png1"); });
        while (retry && !dynamic_cast<QvMenu*>(retry)) retry = retry->parent();
        retry_ = centre_of(retry);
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
    Place share_{}, classic_{}, speed_{}, pause_{}, retry_{}, packs_store_{}, product_{};
};

TEST_F(StopStates, EveryStateEndsAtOnceLeavingNoChild) {
    find_places();
    if (HasFatalFailure()) return;
    struct State {
        std::string name;
        std::string script;  // up to the state; "@" stands for the run's folder
        bool box;            // the state is a message box (its child process shows it)
        bool broken_assets;  // the fatal-error message at start-up
        std::string dialog;  // a dialog the game must have shown by then, as its log names it
    };
    // The rating request comes once a store page is set (as settings.ini or the environment
    // sets it), when a game starts five minutes or more after the first game of the run: a game
    // begun, paused, and retried after the five minutes, which frames that move the clock by a
    // second each (the screens' animations still take normal steps) bring in a few seconds.
    const std::string rating_script = "clock 1798761600000000\nframe-time 1\n" + tap(90, classic_) +
                                      tap(330, pause_) + tap(460, retry_) +
                                      "520 shot @/ready.png\n";
    const std::vector<State> states = {
        {"title", "90 shot @/ready.png\n", false, false},
        {"play", tap(90, classic_) + "330 shot @/ready.png\n", false, false},
        {"pause", tap(90, classic_) + tap(330, pause_) + "420 shot @/ready.png\n", false, false},
        // The game's own dialogs, drawn in its window.
        {"store confirmation",
         tap(90, speed_) + tap(180, packs_store_) + tap(270, product_) + "360 shot @/ready.png\n",
         false, false},
        {"share", tap(90, share_) + "180 shot @/ready.png\n", false, false},
        {"rating request", rating_script, false, false, "dialog: Rate Rainfold"},
        // The system's box, shown by a child process of the game.
        {"fatal error", "", true, true},
    };
    const struct {
        const char* name;
        int signal;  // 0: the window's close
    } ways[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"close", 0}};

    const fs::path base =
        fs::path(RAINFOLD_TEST_OUTPUT_DIR) / ("stop-states-" + std::to_string(::getpid()));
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
            const std::map<std::string, std::string> env = {
                {"RAINFOLD_LOG", "info"},  // the stop's times, the dialogs shown
                {"RAINFOLD_STORE_URL", "https://store.example/rainfold"},
                {"RAINFOLD_SETTINGS", (dir / "no-settings.ini").string()}};
            if (!run.start(script + "100000 quit\n", args, /*window_manager=*/true, env)) {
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
            // Sent once the request has left the test (a close needs a connection to the X
            // server first, which on a busy machine takes a while of the test's own).
            if (ways[w].signal)
                ::kill(run.game_pid(), ways[w].signal);
            else
                ask_window_to_close(run.display(), run.window());
            const double sent = seconds_now();
            ChildResult r = run.end_within(static_cast<int>(kWholeBound));
            const double reaped = seconds_now();
            const double ms = (reaped - sent) * 1000;
            // The stop's own work: from the moment the game had the signal (or saw its window
            // closed) until it was gone. At the fatal-error message, before the game's loop
            // runs, a signal takes its default action and a close ends the box and the program
            // unlogged; now and then a closed window ends the program through the X library's
            // error exit before it logs: there the whole time counts.
            double asked = sent, exit = reaped, held = 0;
            const bool timed = stop_times(r.output, asked, exit, held);
            const double own_ms = (reaped - asked) * 1000;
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
            char row[240];
            if (timed)
                std::snprintf(row, sizeof row,
                              "%-20s %-8s %6.1f ms own (%.1f in the game, %.1f of them to end "
                              "its frame; %.1f exit to reaped), %6.1f ms in all, %zu child(ren), "
                              "%d left",
                              state.name.c_str(), ways[w].name, own_ms, (exit - asked) * 1000, held,
                              (reaped - exit) * 1000, ms, children.size(), left);
            else
                std::snprintf(row, sizeof row,
                              "%-20s %-8s %6.1f ms own (nothing logged), %6.1f ms in all, %zu "
                              "child(ren), %d left",
                              state.name.c_str(), ways[w].name, own_ms, ms, children.size(), left);
            table.push_back(row);
            EXPECT_TRUE(reached) << label << ": the state was not reached\n" << r.output;
            if (!state.dialog.empty()) {
                EXPECT_NE(r.output.find(state.dialog), std::string::npos)
                    << label << ": no " << state.dialog << "\n"
                    << script << r.output;
            }
            EXPECT_LE(own_ms - (kSlowFrames ? held : 0), kStopLimit) << label << "\n" << r.output;
            EXPECT_LE(ms, kWholeBound) << label << "\n" << r.output;
            EXPECT_EQ(left, 0) << label << ": a child outlived the game";
            if (state.box) {
                EXPECT_FALSE(children.empty()) << label << ": no box showed";
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t w = 0; w < std::size(ways); ++w) threads.emplace_back(column, w);
    for (std::thread& t : threads) t.join();
    std::printf("stop: at most %.0f ms own%s\n", kStopLimit,
                kSlowFrames ? ", less the frame under way (a sanitizer build)" : "");
    for (const std::string& row : table) std::printf("stop: %s\n", row.c_str());
}

// Killed outright (SIGKILL) while its fatal-error box shows, the game takes the box with it.
TEST(StopStatesKill, AKilledGameTakesItsBoxWithIt) {
    const std::string own = std::to_string(::getpid());
    const fs::path dir = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / ("stop-states-kill-" + own);
    const fs::path broken = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / ("stop-states-kill-assets-" + own);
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
