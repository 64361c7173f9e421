// Input scripts: a text file of timed inputs for automation and bug reports.
// One event a line, positions in design points (768 x 1280, y up):
//   <frame> tap X Y            press and release (the release comes one frame later)
//   <frame> down|move|up X Y   one touch phase
//   <frame> key NAME           a key: back, enter, space, left, right, up, down, a-z, 0-9
//   <frame> shot FILE          write that frame as a PNG
//   <frame> quit               end the run
// Frame numbers count from 0 and never go down; '#' starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class ScriptAction { Down, Move, Up, Key, Shot, Quit };

struct ScriptEvent {
    int frame = 0;
    int line = 0;  // line of the script it came from
    ScriptAction action = ScriptAction::Quit;
    float x = 0, y = 0;  // touch position in design points
    std::string text;    // key name or screenshot file
};

struct InputScript {
    std::vector<ScriptEvent> events;  // in frame order
    std::string error;                // "<source>:<line>: <what is wrong>"
    bool ok() const { return error.empty(); }
};

InputScript parse_input_script(std::string_view text, const std::string& source_name);

// Reads and parses a script file; a missing, unreadable or oversized file is an error.
InputScript load_input_script(const std::string& path);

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
