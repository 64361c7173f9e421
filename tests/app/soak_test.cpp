// The real program played headless for a long stretch of game time under the sanitizers,
// round every screen there is, again and again: no sanitizer report, a clean end, and memory
// that does not creep up. RAINFOLD_SOAK_SECONDS sets the game time (120 s by default; `make
// soak` plays an hour).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "platform/engine/image.h"
#include "tests/app/child_process.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

// Resident memory of a process in kB, 0 once it is gone.
long resident_kb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double mean(std::vector<long>::const_iterator from, std::vector<long>::const_iterator to) {
    return from == to ? 0 : std::accumulate(from, to, 0.0) / static_cast<double>(to - from);
}

// One round of the game as a restless player plays it, `start` frames in: every title
// button, both help pages and back, the back key, the sound switched off and on again.
// Returns the frame after the round.
// `help_shot`, when not empty, is written on the second help page.
int write_round(std::ostream& out, int start, const std::map<std::string, engine::Vec2f>& at,
                const std::string& help_shot = "") {
    int f = start;
    auto tap = [&](const char* what, int wait) {
        const engine::Vec2f p = at.at(what);
        out << f << " tap " << p.x << ' ' << p.y << "  # " << what << "\n";
        f += wait;
    };
    auto swipe = [&](float from_x, float to_x) {
        out << f << " down " << from_x << " 640\n"
            << f + 4 << " move " << (from_x + to_x) / 2 << " 640\n"
            << f + 8 << " move " << to_x << " 640\n"
            << f + 10 << " up " << to_x << " 640\n";
        f += 60;
    };
    tap("help", 90);
    swipe(600, 300);  // the second page
    if (!help_shot.empty()) out << f - 10 << " shot " << help_shot << "\n";
    swipe(300, 600);  // and back to the first
    swipe(600, 300);
    tap("help back", 90);
    for (const char* type : {"classic", "kids", "speed", "unblock"}) tap(type, 30);
    tap("sound", 30);
    tap("sound", 30);
    tap("share", 60);
    tap("more apps", 60);
    tap("privacy", 60);
    out << f << " key back\n";
    return f + 30;
}

class Soak : public TitleRun {};

TEST_F(Soak, RoundEveryScreenWithoutReportsOrCreepingMemory) {
    // Where the buttons are, from the same start-up in process.
    start(450, 800);
    seconds(1.5f);  // the type buttons have slid in
    std::map<std::string, engine::Vec2f> at = {
        {"share", centre(node(Block_Main::kTagShare))},
        {"sound", centre(node(Block_Main::kTagSound))},
        {"more apps", centre(node(Block_Main::kTagMoreApps))},
        {"help", centre(node(Block_Main::kTagHelp))},
        {"classic", centre(node(0))},
        {"kids", centre(node(1))},
        {"speed", centre(node(2))},
        {"unblock", centre(node(3))},
        {"help back", {90, 1208}},
    };
    for (engine::Node* child : title()->children())
        if (child->z_order() == Block_Main::kPrivacyZ) at["privacy"] = centre(child);
    ASSERT_TRUE(at.count("privacy"));
    TearDown();

    const int seconds_of_play = count_from_environment("RAINFOLD_SOAK_SECONDS", 120);
    const int frames = seconds_of_play * 60;
    const fs::path dir = data_dir_ / "soak";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "rounds.txt";
    // Memory is measured once every screen has been shown (and its pictures loaded) once:
    // the first round ends with a picture that tells the test so.
    const fs::path warm = dir / "first-round.png";
    const fs::path help = dir / "first-round-help.png";
    {
        std::ofstream out(script);
        constexpr int kRound = 1500;  // frames; a round takes about 1,250
        int round = 120;
        out << write_round(out, round, at, help.string()) << " shot " << warm.string() << "\n";
        for (round += kRound; round + kRound < frames; round += kRound) write_round(out, round, at);
    }
    const auto began = std::chrono::steady_clock::now();
    RunningChild game =
        start_child({RAINFOLD_APP_PATH, "--headless", "--data", (dir / "data").string(), "--script",
                     script.string(), "--frames", std::to_string(frames)},
                    // AddressSanitizer keeps freed memory aside (256 MB by default) to
                    // catch late uses; keep that small so the memory measured is the game's.
                    environment_with({{"ASAN_OPTIONS", "quarantine_size_mb=16"}}));
    ASSERT_GE(game.pid, 0);
    // Resident memory every 100 ms from the end of the first round until the run ends by
    // itself (at most an hour of wall time).
    std::vector<long> memory;
    for (;;) {
        const long kb = resident_kb(game.pid);
        if (!fs::exists(warm)) {
            if (kb == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::ifstream state("/proc/" + std::to_string(game.pid) + "/stat");
        std::string pid, name, run_state;
        state >> pid >> name >> run_state;
        if (kb == 0 || run_state == "Z") break;
        memory.push_back(kb);
        if (std::chrono::steady_clock::now() - began > std::chrono::hours(1)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ChildResult r = stop_child(game, 60000, false);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    int reports = 0;
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        for (size_t p = r.output.find(mark); p != std::string::npos; p = r.output.find(mark, p + 1))
            ++reports;
    ASSERT_GE(memory.size(), 20u) << "the run was too short to measure: " << r.output;
    const size_t tenth = memory.size() / 10;
    const double first = mean(memory.begin(), memory.begin() + tenth);
    const double last = mean(memory.end() - tenth, memory.end());
    std::printf(
        "soak: %d s of game time (%d frames) in %.0f s, %d reports, memory %.1f MB in the first "
        "tenth after the first round, %.1f MB in the last (%+.1f %%)\n",
        seconds_of_play, frames, wall, reports, first / 1024, last / 1024,
        (last - first) / first * 100);
    EXPECT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(reports, 0) << r.output;
    EXPECT_LE(last, first * 1.10) << "memory grew by more than 10 %";
    // The rounds do reach the other screens: the second help page is not the title.
    engine::Image title_frame, help_frame;
    std::string error;
    ASSERT_TRUE(engine::load_image_file(warm.string(), title_frame, error)) << error;
    ASSERT_TRUE(engine::load_image_file(help.string(), help_frame, error)) << error;
    EXPECT_NE(title_frame.pixels, help_frame.pixels);
}

}  // namespace
}  // namespace testing_app
