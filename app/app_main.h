// The program as a whole: reads the command line, opens the window (or runs
// headless), starts the game and runs frames until the player or the script quits.
#pragma once

namespace app {

// Returns the process exit status.
int run_app(int argc, char** argv);

}  // namespace app
