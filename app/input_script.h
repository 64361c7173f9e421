// Input scripts: a text file of timed inputs for automation, bug reports and replays of
// recorded runs (--record writes one). One event a line, positions in design points
// (768 x 1280, y up):
//   <frame> tap X Y            press and release (the release comes one frame later)
//   <frame> down|move|up X Y   one touch phase; cancel ends the touch without a release
//   <frame> cancel
//   <frame> key NAME           a key pressed and released one frame later: back (escape),
//                              enter, space, tab, left, right, up, down, a-z, 0-9, and the
//                              controller's pad-left, pad-right, pad-up, pad-down, pad-a, pad-b,
//                              pad-x, pad-y, pad-start
//   <frame> keydown|keyup NAME a key held from one frame to another
//   <frame> size W H           the window becomes W x H pixels
//   <frame> background         the game goes to the background (the window lost the focus)
//   <frame> foreground         and comes back
//   <frame> shot FILE          write that frame as a PNG
//   <frame> quit               end the run
// Frame numbers count from 0 and never go down; '#' starts a comment. Before the first event a
// script may say how the run it replays was set up, one setting a line:
//   seed N                     the random seed of every game
//   clock MICROSECONDS         the clock at the start (it then moves with the frames)
//   frame-time SECONDS         the time every frame advances
//   window W H                 the window's size in pixels at the start
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/input/keys.h"

namespace app {

enum class ScriptAction {
    Down,
    Move,
    Up,
    Cancel,
    KeyDown,
    KeyUp,
    Size,
    Background,
    Foreground,
    Shot,
    Quit
};

struct ScriptEvent {
    int frame = 0;
    int line = 0;  // line of the script it came from
    ScriptAction action = ScriptAction::Quit;
    float x = 0, y = 0;  // touch position in design points; Size: width and height in pixels
    engine::Key key = engine::Key::None;
    std::string text;  // screenshot file
};

// How the recorded run was set up (the settings before the first event).
struct ScriptSetup {
    std::optional<uint32_t> seed;
    std::optional<int64_t> clock_us;
    double frame_time = 0;  // 0: not given
    int window_width = 0;   // 0: not given
    int window_height = 0;
};

struct InputScript {
    ScriptSetup setup;
    std::vector<ScriptEvent> events;  // in frame order
    std::string error;                // "<source>:<line>: <what is wrong>"
    bool ok() const { return error.empty(); }
};

InputScript parse_input_script(std::string_view text, const std::string& source_name);

// Reads and parses a script file; a missing, unreadable or oversized file is an error.
InputScript load_input_script(const std::string& path);

// The largest script file read (long recorded runs stay well below it).
inline constexpr size_t kMaxScriptBytes = 64u << 20;

// Hands out a script's events frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    // The events of `frame` (and any earlier frame not yet handed out), in order.
    std::vector<ScriptEvent> take(int frame);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace app
