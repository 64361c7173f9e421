// System message boxes that the game can always end. The desktop's system box (SDL's, on X11)
// runs in a child process that the game waits for; while it waits, a stop signal would do
// nothing, and a game killed outright would leave the box behind. Every system box is shown
// through run_system_box: its child dies with the game, takes the plain default for the stop
// signals, and end_system_box (safe inside a signal handler) ends it at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Shows a system box with the buttons (the first answers Return, the last Escape) and waits for
// the answer while the game's window and stop signals are still watched: a stop signal or a
// close of the game's window ends the box at once and answers -1 (the game then ends as it
// does in any other state). Where the box cannot be our own X11 box, `fallback` shows one
// (SDL's) through run_system_box. Returns the pressed button's index or -1.
int show_system_box(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons, const std::function<int()>& fallback);

// Calls `show`, which shows one system box and returns the answer; returns what it returns,
// or -1 without calling it once a stop was asked for.
int run_system_box(const std::function<int()>& show);

// Ends the box now showing, if any, and refuses every later one until clear_system_box_stop.
// Async-signal-safe: the game's stop-signal handler calls it.
void end_system_box();
void clear_system_box_stop();

}  // namespace engine
