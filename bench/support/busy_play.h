// The busiest screen there is, for the benchmarks: an Unblock game on the play screen with
// its board nearly full, the piece's suggestion ghosts, a row rising from below and the
// particles of rising and cleared rows, in a director that is already started (headless or
// in a window). keep_busy() renews the moving parts, so a long run stays busy.
#pragma once

#include <string>

namespace bench {

// Starts the game's framework and the play scene on it; false (and `error`) when it cannot.
bool start_busy_play(const std::string& data_dir, std::string& error);
// Fills the board again, lifts a row and starts the particles anew (call once a second).
void keep_busy();
// Stops the scene and lets go of the pictures.
void stop_busy_play();

}  // namespace bench
