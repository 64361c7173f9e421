// The real program killed (SIGKILL) at random moments while it saves: after every kill the
// store loads cleanly, is not set aside, and holds a whole record, the one from before the
// save that was cut short or the one from after it. RAINFOLD_DURABILITY_KILLS sets how many
// kills (100 by default; `make durability` runs 1,000).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "game/record/page_data.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_data.h"
#include "tests/app/child_process.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

bool changed_since(const fs::path& path, fs::file_time_type since) {
    std::error_code error;
    const auto when = fs::last_write_time(path, error);
    return !error && when >= since;
}

// What one kill left behind; empty when the store is sound.
std::string check_store(const fs::path& data) {
    const fs::path file = data / engine::KeyValueStore::kFileName;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            return "a store was set aside: " + entry.path().string();
    if (!fs::exists(file)) return "";  // killed before the first save finished
    // A separate store object reads the file as the next start would.
    engine::KeyValueStore store(file.string());
    if (!store.set_aside_path().empty()) return "the store did not load and was set aside";
    const std::string text = store.get_string(PageData::kStoreKey);
    if (text.empty()) return "";  // nothing saved yet
    // The record is whole: exactly its size, with the sound switch one of the two values the
    // title writes, and the fields the title never touches at their first-start values.
    // The shared store belongs to one thread at a time: the workers take turns with it.
    static std::mutex shared_turn;
    std::lock_guard<std::mutex> turn(shared_turn);
    engine::KeyValueStore& shared = engine::KeyValueStore::shared();
    shared.reopen(file.string());
    Game_record r{};
    const int got = qv_data_load(PageData::kStoreKey, &r, sizeof r);
    shared.reopen((data / "unused.json").string());
    if (got != static_cast<int>(sizeof r))
        return "the record has " + std::to_string(got) + " bytes";
    if (r.sound_on > 1 || r.coins != 150 || r.lives != 5) return "the record is mixed";
    return "";
}

TEST(Durability, KillsWhileSavingLoseAndDamageNothing) {
    const int kills = count_from_environment("RAINFOLD_DURABILITY_KILLS", 100);
    const fs::path base = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "durability";
    fs::remove_all(base);
    fs::create_directories(base);
    // The sound button, tapped every other frame: each tap saves the record twice.
    const fs::path script = base / "save-all-the-time.txt";
    {
        std::ofstream out(script);
        for (int frame = 60; frame < 60 + 2 * 15000; frame += 2) out << frame << " tap 314 243\n";
    }
    const auto env = environment_with({});
    constexpr int kWorkers = 4;  // side by side, each with its own store
    std::atomic<int> next{0}, inside_save{0}, damaged{0}, lost{0};
    std::mutex report_lock;
    std::vector<std::string> reports;
    auto worker = [&](int id) {
        const fs::path data = base / ("worker" + std::to_string(id));
        fs::create_directories(data);
        std::mt19937 random(1234 + id);
        for (int kill = next++; kill < kills; kill = next++) {
            const auto started = fs::file_time_type::clock::now();
            RunningChild game = start_child({RAINFOLD_APP_PATH, "--headless", "--data",
                                             data.string(), "--script", script.string()},
                                            env);
            if (game.pid < 0) {
                ++lost;
                continue;
            }
            // Once this run has saved, at a random moment within the next 100 ms (it saves
            // every few frames, so most moments fall inside a save).
            const fs::path file = data / engine::KeyValueStore::kFileName;
            const fs::path temp = data / (std::string(engine::KeyValueStore::kFileName) + ".tmp");
            for (int i = 0; i < 2000 && !changed_since(file, started); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
            ChildResult r = stop_child(game, 0, false);
            if (r.exited) {
                std::lock_guard<std::mutex> hold(report_lock);
                reports.push_back("the game ended before the kill: " + r.output);
                ++lost;
                continue;
            }
            if (changed_since(temp, started)) ++inside_save;  // a temp file of this run is left
            if (std::string fault = check_store(data); !fault.empty()) {
                std::lock_guard<std::mutex> hold(report_lock);
                reports.push_back("kill " + std::to_string(kill) + ": " + fault);
                ++damaged;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkers; ++i) threads.emplace_back(worker, i);
    for (std::thread& t : threads) t.join();
    std::printf("durability: %d kills (%d inside a save), %d damaged, %d lost\n", kills,
                inside_save.load(), damaged.load(), lost.load());
    for (const std::string& r : reports) ADD_FAILURE() << r;
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(lost.load(), 0);
    // Were no kill to land inside a save, this would test nothing.
    EXPECT_GT(inside_save.load(), 0);
}

}  // namespace
}  // namespace testing_app
