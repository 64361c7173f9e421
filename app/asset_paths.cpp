#include "app/asset_paths.h"

#include <filesystem>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

bool holds_assets(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "image" / "Block_main.plist", ec);
}

AssetDir find_asset_dir(const std::string& chosen, const std::string& program,
                        const std::string& build_dir) {
    AssetDir found;
    if (!chosen.empty()) {
        if (holds_assets(chosen))
            found.dir = chosen;
        else
            found.error =
                "--assets " + chosen + ": no game assets there (image/Block_main.plist is missing)";
        return found;
    }
    std::vector<std::string> candidates;
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(program), ec);
    if (!ec && exe.has_parent_path())
        candidates.push_back(
            (exe.parent_path().parent_path() / "share" / "rainfold" / "assets").string());
    if (!build_dir.empty()) candidates.push_back(build_dir);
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

}  // namespace app
