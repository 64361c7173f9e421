// The program's command line: window, where assets and saved data live, and the
// headless options used by automation, bug reports and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool help = false;
    bool version = false;
    int window_width = 0;  // pixels; 0 = the default portrait window
    int window_height = 0;
    bool fullscreen = false;
    std::string asset_dir;   // empty = the first default that holds the assets
    std::string data_dir;    // empty = the saved-data store's own default
    bool headless = false;   // no display, no audio device
    int frames = -1;         // frames to run; -1 = until the player quits
    double frame_time = 0;   // fixed seconds per frame; 0 = the real clock (headless: 1/60)
    std::string screenshot;  // written after the last frame
    std::string script;      // input script, see input_script.h
    bool has_seed = false;   // --seed given: every restart of the random sequence uses it
    uint32_t seed = 0;
    std::string renderer;    // empty = chosen by the machine; "software", "opengl", ...
    bool verbose = false;    // say on stderr what was chosen and how long start-up took
    std::string record;      // where the run's input is written as an input script
    bool autoplay = false;   // the game plays itself
    int games = 0;           // autoplay: games before the run ends (0: on and on)
    int autoplay_type = -1;  // autoplay: the game type to choose on the title (-1: the record's)
    int autoplay_level = 0;  // autoplay: the level 1 to 126 of that type to open (0: the record's)
    double autoplay_pace = 0;  // autoplay: seconds per piece (0: as fast as allowed)
};

struct CommandLine {
    AppOptions options;
    std::string error;  // empty when the arguments were understood
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. Options take their value either
// as the next argument or after '=' ("--window 450x800", "--window=450x800").
CommandLine parse_command_line(const std::vector<std::string>& args);

// The --help text.
std::string usage_text(const std::string& program);

// The command a player without a display can run instead.
std::string headless_hint(const std::string& program);

}  // namespace app
