// The frame loop of a run: real-time frames in a window, or fixed-time frames headless,
// with scripted input, screenshots, and an end after a number of frames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/input_script.h"

namespace app {

class InputRecorder;

struct LoopSettings {
    int frames = -1;        // -1: until the director ends or the script quits
    double frame_time = 0;  // fixed dt; 0 = measured (headless runs then use 1/60)
    bool headless = false;
    std::string screenshot;  // written after the last frame
    std::vector<ScriptEvent> script;
    bool verbose = false;               // say when the first frame was drawn
    double started = 0;                 // engine::steady_seconds() when the program started
    InputRecorder* recorder = nullptr;  // told the frame every event belongs to
    // Called before each frame's input is handed over (the autoplayer plays from here).
    std::function<void(int frame, double dt)> before_frame;
};

struct LoopOutcome {
    int frames = 0;           // frames drawn
    bool pictures_ok = true;  // every screenshot asked for was written
    int stop_signal = 0;      // the signal that ended the run (SIGTERM, SIGINT, SIGHUP), or 0
    // When the signal came, or when the loop saw its window closed, on monotonic_seconds();
    // 0 when the run ended otherwise.
    double stop_asked = 0;
    double stop_seen = 0;  // when the loop saw it (the frame under way had to end first)
};

// Seconds on the system's monotonic clock, the one every program on the machine reads alike
// (a test that sends a signal compares its own times with the game's).
double monotonic_seconds();

// Runs until the end: the frames asked for, the script's quit, the window closed, or a stop
// signal (SIGTERM, SIGINT, SIGHUP) at any time, in the background too. `animating` says
// whether frames are drawn now (false while the game is in the background: the loop then only
// waits for window events, and redraws the last frame when the window is uncovered, unless a
// script is still playing, which carries on through the background it replays). Each frame's
// time also moves a pinned clock. Blocks until the last frame;
// headless runs and tests use it.
LoopOutcome run_game_loop(const LoopSettings& settings, const std::function<bool()>& animating);

// The same loop driven by the platform's frame loop: in a browser this returns at once and
// `done` runs after the last frame; on a desktop `done` runs before it returns.
void start_game_loop(const LoopSettings& settings, std::function<bool()> animating,
                     std::function<void(const LoopOutcome&)> done);

// Writes the last drawn frame as a PNG; false (and a message on stderr) on failure.
bool write_screenshot(const std::string& file);

}  // namespace app
