/*
 * Works out which folders a run uses for its pictures, saved progress and controller mappings, by
 * testing paths and reading the environment, and creates none of them. The asset search returns
 * the first candidate that passes the sheet test, or else an error text. The data and settings
 * lookups signal failure with an empty string, which callers must check before building a path on
 * it.
 */
#include "app/asset_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine/io/user_dirs.h"

namespace app {
namespace fs = std::filesystem;

bool holds_assets(const std::string& dir) {
    // The error_code overload makes a missing or unreadable path count as false instead of
    // throwing.
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "image" / "Block_main.plist", ec);
}

namespace {

// True when `path` is `folder` or lies below it (both made absolute, without symlinks).
bool lies_in(const fs::path& path, const fs::path& folder) {
    std::error_code ec1, ec2;
    fs::path p = fs::weakly_canonical(path, ec1), f = fs::weakly_canonical(folder, ec2);
    if (ec1 || ec2 || f.empty()) return false;
    // Compares whole path components, so /b/build2 does not count as inside /b/build.
    return std::mismatch(f.begin(), f.end(), p.begin(), p.end()).first == f.end();
}

}  // namespace

AssetDir find_asset_dir(const std::string& chosen, const std::string& program_dir,
                        const std::string& build_dir) {
    AssetDir found;
    if (!chosen.empty()) {
        // A chosen folder without the sheet is an error; the search never falls back to the other
        // places.
        if (holds_assets(chosen))
            found.dir = chosen;
        else
            found.error =
                "--assets " + chosen + ": no game assets there (image/Block_main.plist is missing)";
        return found;
    }
    std::vector<std::string> candidates;
    std::error_code ec;
    fs::path exe_dir = fs::weakly_canonical(fs::path(program_dir), ec);
    // A program in /usr/bin gives /usr/share/rainfold/assets.
    if (!ec && !program_dir.empty())
        candidates.push_back((exe_dir.parent_path() / "share" / "rainfold" / "assets").string());
    if (!build_dir.empty() && !program_dir.empty() &&
        lies_in(program_dir, fs::path(build_dir).parent_path()))
        candidates.push_back(build_dir);
    for (const std::string& c : candidates) {
        if (holds_assets(c)) {
            found.dir = c;
            return found;
        }
    }
    found.error = "cannot find the game assets; looked in";
    for (const std::string& c : candidates) found.error += "\n  " + c;
    found.error += "\nBuild them (cmake --build), or name their folder with --assets DIR.";
    return found;
}

std::string find_data_dir(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("RAINFOLD_DATA_DIR"); dir && *dir) return dir;
    std::string base = engine::xdg_data_home();
    return base.empty() ? base : base + "/rainfold";
}

std::string find_config_dir() {
    std::string base = engine::xdg_config_home();
    return base.empty() ? base : base + "/rainfold";
}

std::vector<std::string> controller_mapping_files(const std::string& asset_dir,
                                                  const std::string& data_dir) {
    std::vector<std::string> files;
    // An empty folder is skipped, as it would otherwise yield a file in the root folder.
    for (const std::string& dir : {asset_dir, data_dir, find_config_dir()})
        if (!dir.empty()) files.push_back(dir + "/" + kControllerMappingFile);
    return files;
}

}  // namespace app
