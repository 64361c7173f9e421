// The player's pictures folder, found the way the desktop's own tools find it (the XDG user
// directories), and keeping a picture there under a name of its own.
#pragma once

#include <string>

namespace desktop {

// XDG_PICTURES_DIR from user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures.
// Empty when there is no home folder to start from.
std::string pictures_folder();

// Copies the PNG at `source` into the pictures folder (made when missing) as
// "Rainfold <date> <time>.png" (a number added when that name is taken). The new path, or
// empty with `error` saying why.
std::string keep_in_pictures(const std::string& source, std::string& error);

// The path for showing a player: the home folder written "~".
std::string path_for_people(const std::string& path);

}  // namespace desktop
