// Where the built assets are: the --assets folder, else the installed folder next to the
// program (<prefix>/share/rainfold/assets), else, for a program of the build tree, the
// build tree's.
#pragma once

#include <string>
#include <vector>

namespace app {

struct AssetDir {
    std::string dir;    // the folder found, empty when none holds the assets
    std::string error;  // what was looked at, for the player
};

// A folder holds the assets when its first sprite sheet is there.
bool holds_assets(const std::string& dir);

// `chosen` is the --assets value (may be empty); `program_dir` the folder of the running
// executable; `build_dir` the build tree's asset folder (<build tree>/assets). An installed
// copy never reads the build tree's assets: they may be newer or older than the program.
AssetDir find_asset_dir(const std::string& chosen, const std::string& program_dir,
                        const std::string& build_dir);

// Where the player's saved data lives: the --data folder (`chosen`, may be empty), else
// $RAINFOLD_DATA_DIR (tests and portable installs), else $XDG_DATA_HOME/rainfold (an absolute
// one; a relative value is ignored), else ~/.local/share/rainfold, the home folder coming
// from the user database when HOME is unset. Empty when there is no home folder to be found:
// the working folder is no place for a player's progress. Not created here.
std::string find_data_dir(const std::string& chosen);

// Where the player's settings live: $XDG_CONFIG_HOME/rainfold (an absolute one), else
// <home>/.config/rainfold; empty without a home folder.
std::string find_config_dir();

// Controllers SDL does not know are described in this file, in the community's format.
inline constexpr const char* kControllerMappingFile = "gamecontrollerdb.txt";
// The mapping files the game reads, weakest first: one shipped with the assets, one in the
// player's data folder, one in their settings folder (SDL's own variables come after all).
std::vector<std::string> controller_mapping_files(const std::string& asset_dir,
                                                  const std::string& data_dir);

}  // namespace app
