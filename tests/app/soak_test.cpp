// A long stretch of game time headless under the sanitizers, from the real start-up, played by
// a restless player: mostly presses on the buttons on show (so every screen is reached, again
// and again), taps anywhere, swipes, the back key and pauses in which games play on. It must go
// through every screen there is, and memory must not creep up. RAINFOLD_SOAK_SECONDS sets the
// game time (300 s by default; `make soak` plays an hour). A sanitizer report ends the test
// program, failing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "game/record/page_data.h"
#include "platform/engine/ui/menu.h"
#include "tests/app/child_process.h"
#include "tests/app/title_fixture.h"

// The sanitizers' count of the bytes the program holds on the heap (absent without them).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace testing_app {
namespace {

// What the game holds: its heap in a sanitizer build, whose resident memory also holds the
// freed memory it keeps aside to catch late uses; its resident memory otherwise.
long memory_kb() {
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
    return 0;
}

// Resident memory of this process in kB.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double mean(std::vector<long>::const_iterator from, std::vector<long>::const_iterator to) {
    return from == to ? 0 : std::accumulate(from, to, 0.0) / static_cast<double>(to - from);
}

bool shown(const engine::Node* n) {
    for (; n; n = n->parent())
        if (!n->is_visible()) return false;
    return true;
}

// The centres of the enabled buttons on show, in design points.
void buttons_of(engine::Node* node, std::vector<engine::Vec2f>& out) {
    if (!node->is_visible()) return;
    auto* item = dynamic_cast<engine::MenuItem*>(node);
    auto* menu = item ? dynamic_cast<engine::Menu*>(item->parent()) : nullptr;
    if (item && item->is_enabled() && menu && menu->is_enabled() && shown(item)) {
        const engine::Vec2f size = item->content_size();
        out.push_back(item->convert_to_world_space({size.x / 2, size.y / 2}));
    }
    for (engine::Node* child : node->children()) buttons_of(child, out);
}

class Soak : public TitleRun {};

TEST_F(Soak, EveryScreenAgainAndAgainWithoutCreepingMemory) {
    const int seconds_of_play = count_from_environment("RAINFOLD_SOAK_SECONDS", 300);
    const int frames = seconds_of_play * 60;
    start(450, 800);
    run().seed(1);  // every game plays out the same way each run
    std::mt19937 player(20261224);
    auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(player);
    };
    std::set<std::string> screens;
    // A screen loads the pictures of the game type it shows (the stones of Unblock, say): the
    // same screen for another type is new to memory too.
    std::set<std::string> variants;
    std::string last_variant;
    std::map<std::string, int> presses;  // by screen and place
    std::vector<long> memory, resident;
    size_t warm_from = 0;  // the first sample after every screen reached was first shown
    int done = 0;
    auto play = [&](int n) {
        for (int i = 0; i < n && done < frames; ++i, ++done) {
            run().step();
            const std::string name = scene_name();
            if (!name.empty()) {
                screens.insert(name);
                const Game_record& r = *PageData::shareData();
                const std::string variant = name + " type " + std::to_string(r.game_type);
                if (variants.insert(variant).second) {
                    warm_from = memory.size();  // shown for the first time
                    last_variant = variant;
                }
            }
            if (done % 60 == 0) {
                const long heap = memory_kb();
                memory.push_back(heap ? heap : resident_kb());
                resident.push_back(resident_kb());
            }
        }
    };
    while (done < frames) {
        const int what = pick(0, 99);
        if (what < 65) {
            std::vector<engine::Vec2f> buttons;
            if (engine::Scene* s = run().director().running_scene()) buttons_of(s, buttons);
            if (!buttons.empty()) {
                // A curious player: mostly the button of this screen pressed least so far.
                auto key = [&](engine::Vec2f at) {
                    return scene_name() + " " + std::to_string(static_cast<int>(at.x) / 8) + "," +
                           std::to_string(static_cast<int>(at.y) / 8);
                };
                engine::Vec2f chosen = buttons[pick(0, static_cast<int>(buttons.size()) - 1)];
                if (pick(0, 3) != 0)
                    for (const engine::Vec2f& at : buttons)
                        if (presses[key(at)] < presses[key(chosen)]) chosen = at;
                ++presses[key(chosen)];
                run().tap(chosen);
            }
            done += 2;
        } else if (what < 85) {
            run().tap({static_cast<float>(pick(0, 768)), static_cast<float>(pick(0, 1280))});
            done += 2;
        } else if (what < 92) {
            const float y = static_cast<float>(pick(200, 1100));
            const float x = static_cast<float>(pick(150, 618));
            run().drag({x, y}, {x + (pick(0, 1) ? 300.0f : -300.0f), y});
            done += 11;
        } else if (what < 95) {
            run().back_key();
            done += 1;
        } else {
            play(pick(60, 600));  // hands off: a game goes on by itself
        }
        play(pick(4, 30));
    }
    // Screens load their pictures, fonts and sounds when first shown and keep them: memory is
    // compared from the first tenth after the last screen was first shown, for the last game
    // type to be played, to the last tenth.
    ASSERT_GE(memory.size() - warm_from, 20u) << "too little play after the last new screen";
    const size_t tenth = (memory.size() - warm_from) / 10;
    const double first = mean(memory.begin() + warm_from, memory.begin() + warm_from + tenth);
    const double last = mean(memory.end() - tenth, memory.end());
    std::string seen;
    for (const std::string& s : screens) seen += (seen.empty() ? "" : ", ") + s;
    std::printf(
        "soak: %d s of game time (%d frames), 0 reports, %s %.1f MB in the first tenth after "
        "%d s (%s), %.1f MB in the last (%+.1f %%), resident %.1f MB at the end; screens: %s\n",
        seconds_of_play, frames, memory_kb() ? "heap" : "resident memory", first / 1024,
        static_cast<int>(warm_from), last_variant.c_str(), last / 1024,
        (last - first) / first * 100, resident.back() / 1024.0, seen.c_str());
    EXPECT_LE(last, first * 1.10) << "memory grew by more than 10 %";
    // Half an hour of play goes through every screen; a shorter run at least leaves the title
    // for a game and the pack and level screens.
    const std::set<std::string> every = {"Block_Help",  "Block_Main", "Block_Pause",
                                         "Block_level", "Block_play", "Block_type_sel",
                                         "Store",       "Top_Score"};
    if (seconds_of_play >= 1800) {
        EXPECT_EQ(screens, every);
    } else {
        for (const char* screen : {"Block_Main", "Block_play", "Block_type_sel", "Block_level"})
            EXPECT_TRUE(screens.count(screen)) << screen << " not reached; seen: " << seen;
    }
}

}  // namespace
}  // namespace testing_app
