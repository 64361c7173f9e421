#include "app/asset_paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace app {
namespace {
namespace fs = std::filesystem;

// A build tree (program in build/app, assets in build/assets) beside an installed prefix.
class AssetPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: each gets its own folder.
        root_ = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "asset_paths" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "prefix" / "bin");
        fs::create_directories(root_ / "build" / "app");
    }
    // Writes the one file whose absence the chosen-folder test expects to see reported; the stream
    // is a temporary, so the file is closed before any lookup.
    void make_assets(const fs::path& dir) {
        fs::create_directories(dir / "image");
        std::ofstream(dir / "image" / "Block_main.plist") << "<plist/>";
    }
    std::string installed_program() const { return (root_ / "prefix" / "bin").string(); }
    std::string build_program() const { return (root_ / "build" / "app").string(); }
    std::string build_assets() const { return (root_ / "build" / "assets").string(); }
    fs::path installed_assets() const { return root_ / "prefix" / "share" / "rainfold" / "assets"; }
    fs::path root_;
};

TEST_F(AssetPaths, AnInstalledProgramFindsItsOwnAssetsAndNeverTheBuildTrees) {
    make_assets(build_assets());
    AssetDir none = find_asset_dir("", installed_program(), build_assets());
    EXPECT_TRUE(none.dir.empty());  // the build tree's may not match the installed program
    // The error must name the installed folder and the --assets option, but not the build folder,
    // even though that one holds assets here.
    EXPECT_EQ(none.error.find(build_assets()), std::string::npos);
    EXPECT_NE(none.error.find(installed_assets().string()), std::string::npos);
    EXPECT_NE(none.error.find("--assets"), std::string::npos);

    make_assets(installed_assets());
    EXPECT_EQ(fs::path(find_asset_dir("", installed_program(), build_assets()).dir),
              fs::weakly_canonical(installed_assets()));
    // A symlink to the program (as in /usr/games) is followed to the real prefix.
    fs::create_directories(root_ / "elsewhere");
    // Taken literally, elsewhere/bin would lead to elsewhere/share/rainfold/assets, which does not
    // exist; only following the link reaches the prefix.
    fs::create_directory_symlink(root_ / "prefix" / "bin", root_ / "elsewhere" / "bin");
    EXPECT_EQ(fs::path(find_asset_dir("", (root_ / "elsewhere" / "bin").string(), "").dir),
              fs::weakly_canonical(installed_assets()));
}

TEST_F(AssetPaths, AProgramOfTheBuildTreeFallsBackToTheBuildTreesAssets) {
    AssetDir none = find_asset_dir("", build_program(), build_assets());
    EXPECT_TRUE(none.dir.empty());
    EXPECT_NE(none.error.find(build_assets()), std::string::npos);
    make_assets(build_assets());
    EXPECT_EQ(find_asset_dir("", build_program(), build_assets()).dir, build_assets());
    // Test programs live deeper in the same tree.
    EXPECT_EQ(find_asset_dir("", (root_ / "build" / "tests" / "app").string(), build_assets()).dir,
              build_assets());
    // A folder that merely starts with the same letters is not inside the tree.
    fs::create_directories(root_ / "build-old" / "app");
    // build/assets is filled by now, so the empty result comes from the program's place alone; a
    // plain text prefix test would accept build-old.
    EXPECT_TRUE(
        find_asset_dir("", (root_ / "build-old" / "app").string(), build_assets()).dir.empty());
}

TEST_F(AssetPaths, ChosenFolderMustHoldTheAssets) {
    make_assets(build_assets());
    // The build tree's assets would do for this program, so a fallback would show up as a
    // non-empty dir.
    AssetDir bad = find_asset_dir((root_ / "nowhere").string(), build_program(), build_assets());
    EXPECT_TRUE(bad.dir.empty());  // never falls back behind the player's back
    EXPECT_NE(bad.error.find("image/Block_main.plist is missing"), std::string::npos);
    // With the other two arguments empty, only the chosen folder can supply the result.
    EXPECT_EQ(find_asset_dir(build_assets(), "", "").dir, build_assets());
}

// The account's folder as the user database has it.
std::string home_of_account() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The saved-data folder: --data, then the environment, in that order.
TEST(DataDir, TheCommandLineThenTheEnvironmentChooseTheFolder) {
    struct Case {
        const char *chosen, *data_dir, *xdg, *home;
        std::string expected;
    } cases[] = {
        {"/tmp/given", "/tmp/portable", "/x", "/h", "/tmp/given"},
        {"", "/tmp/portable", "/x", "/h", "/tmp/portable"},
        {"", "", "/x", "/h", "/x/rainfold"},
        {"", nullptr, "relative/xdg", "/h", "/h/.local/share/rainfold"},
        {"", nullptr, nullptr, "/h", "/h/.local/share/rainfold"},
        {"", nullptr, "/x", nullptr, "/x/rainfold"},
        {"", nullptr, nullptr, "relative/home", home_of_account() + "/.local/share/rainfold"},
        // Without HOME the account's own folder from the user database; never the working
        // folder.
        {"", nullptr, nullptr, nullptr, home_of_account() + "/.local/share/rainfold"},
    };
    ASSERT_EQ(home_of_account().rfind('/', 0), 0u) << "the account has no home folder";
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    auto given = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    const auto saved_data = keep("RAINFOLD_DATA_DIR"), saved_xdg = keep("XDG_DATA_HOME"),
               saved_home = keep("HOME");
    for (const Case& c : cases) {
        put("RAINFOLD_DATA_DIR", given(c.data_dir));
        put("XDG_DATA_HOME", given(c.xdg));
        put("HOME", given(c.home));
        EXPECT_EQ(find_data_dir(c.chosen), c.expected) << c.expected;
    }
    put("RAINFOLD_DATA_DIR", saved_data);
    put("XDG_DATA_HOME", saved_xdg);
    put("HOME", saved_home);
}

}  // namespace
}  // namespace app
