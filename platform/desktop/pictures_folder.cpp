/*
 * Finds the player's pictures folder, copies screenshots into it under names made from the local
 * time, and shortens paths for display. Expected failures come back as empty strings, with the
 * reason in the error parameter when a copy was asked for.
 */
#include "platform/desktop/pictures_folder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/engine/io/user_dirs.h"

namespace desktop {
namespace {

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path,
// in double quotes, as the format allows; anything else counts as not set.
std::string configured_pictures(const std::string& home) {
    const std::string config = engine::xdg_config_home();
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The key includes the opening quote and must start the line, so commented-out and
        // unquoted entries are skipped. The first match decides.
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t end = line.rfind('"');
        // For a line holding just the key, the last quote is the opening one at index 17, below
        // the key length of 18, so it counts as not set.
        if (end == std::string::npos || end < key.size()) return {};
        std::string value = line.substr(key.size(), end - key.size());
        // "$HOME/Shots" becomes the home folder plus "/Shots". "$HOMES/x" fails the slash test
        // and, not starting with "/", counts as not set.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            return home + value.substr(5);
        return !value.empty() && value[0] == '/' ? value : std::string();
    }
    return {};
}

}  // namespace

std::string pictures_folder() {
    const std::string home = engine::home_directory();
    if (home.empty()) return {};
    std::string configured = configured_pictures(home);
    return configured.empty() ? home + "/Pictures" : configured;
}

std::string keep_in_pictures(const std::string& source, std::string& error) {
    namespace fs = std::filesystem;
    const std::string folder = pictures_folder();
    if (folder.empty()) {
        error = "there is no home folder";
        return {};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error code is tested rather than the return value, which is also false when the folder
    // already exists.
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    // The first try has no number and later ones add " (2)" to " (99)", so one second has room for
    // 99 pictures.
    for (int n = 1; n < 100; ++n) {
        std::string name = std::string("Rainfold ") + stamp;
        if (n > 1) name += " (" + std::to_string(n) + ")";
        const fs::path target = fs::path(folder) / (name + ".png");
        if (fs::exists(target, ec)) continue;
        // With copy_options::none an existing target is an error, so a file that appears after the
        // check above is not overwritten.
        fs::copy_file(source, target, fs::copy_options::none, ec);
        if (ec) {
            error = "cannot write " + target.string() + ": " + ec.message();
            return {};
        }
        return target.string();
    }
    error = "too many pictures of this second in " + folder;
    return {};
}

std::string path_for_people(const std::string& path) {
    const std::string home = engine::home_directory();
    // The character after the home part must be a slash or the end: with home "/home/ann",
    // "/home/ann/a.png" becomes "~/a.png" but "/home/anna/a.png" stays whole. A home of "/" is
    // left alone.
    if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

}  // namespace desktop
