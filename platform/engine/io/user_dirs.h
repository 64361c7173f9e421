// The player's own folders, as the XDG base directory rules name them: $XDG_DATA_HOME and
// $XDG_CONFIG_HOME when they are absolute (a relative value is ignored, as the rules say),
// else ~/.local/share and ~/.config. The home folder is $HOME when it is absolute, else the
// one the user database gives; never the working folder.
#pragma once

#include <string>

namespace engine {

// Empty when neither $HOME nor the user database names an absolute folder.
std::string home_directory();

// $XDG_DATA_HOME, else <home>/.local/share; empty without either.
std::string xdg_data_home();

// $XDG_CONFIG_HOME, else <home>/.config; empty without either.
std::string xdg_config_home();

}  // namespace engine
