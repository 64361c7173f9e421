/*
 * Finds the player's home, data and config folders from the environment, with the user database as
 * a second source for home. The results are absolute paths or empty, so callers must check for
 * empty before adding to them.
 */
#include "platform/engine/io/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {
namespace {

std::string absolute_env(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// An empty home stays empty; joining it would give "/.local/share" at the root.
std::string below_home(const std::string& relative) {
    std::string home = home_directory();
    return home.empty() ? home : home + "/" + relative;
}

}  // namespace

std::string home_directory() {
    if (std::string home = absolute_env("HOME"); !home.empty()) return home;
    // Started without HOME (a service, `env -i`): the account's own folder.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

std::string xdg_data_home() {
    std::string dir = absolute_env("XDG_DATA_HOME");
    return dir.empty() ? below_home(".local/share") : dir;
}

std::string xdg_config_home() {
    std::string dir = absolute_env("XDG_CONFIG_HOME");
    return dir.empty() ? below_home(".config") : dir;
}

}  // namespace engine
