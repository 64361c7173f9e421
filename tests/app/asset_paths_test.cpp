#include "app/asset_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace app {
namespace {
namespace fs = std::filesystem;

class AssetPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: each gets its own folder.
        root_ = fs::path(RAINFOLD_TEST_OUTPUT_DIR) / "asset_paths" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "prefix" / "bin");
        fs::create_directories(root_ / "build");
    }
    void make_assets(const fs::path& dir) {
        fs::create_directories(dir / "image");
        std::ofstream(dir / "image" / "Block_main.plist") << "<plist/>";
    }
    fs::path root_;
};

TEST_F(AssetPaths, InstalledAssetsComeBeforeTheBuildTree) {
    std::string program = (root_ / "prefix" / "bin" / "rainfold").string();
    std::string build = (root_ / "build").string();
    make_assets(build);
    EXPECT_EQ(find_asset_dir("", program, build).dir, build);
    make_assets(root_ / "prefix" / "share" / "rainfold" / "assets");
    EXPECT_EQ(fs::path(find_asset_dir("", program, build).dir),
              fs::weakly_canonical(root_ / "prefix" / "share" / "rainfold" / "assets"));
}

TEST_F(AssetPaths, ChosenFolderMustHoldTheAssets) {
    std::string build = (root_ / "build").string();
    make_assets(build);
    AssetDir bad = find_asset_dir((root_ / "nowhere").string(), "rainfold", build);
    EXPECT_TRUE(bad.dir.empty());  // never falls back behind the player's back
    EXPECT_NE(bad.error.find("image/Block_main.plist is missing"), std::string::npos);
    EXPECT_EQ(find_asset_dir(build, "rainfold", "").dir, build);
}

TEST_F(AssetPaths, NothingFoundListsWhereItLooked) {
    AssetDir none = find_asset_dir("", (root_ / "prefix" / "bin" / "rainfold").string(),
                                   (root_ / "build").string());
    EXPECT_TRUE(none.dir.empty());
    EXPECT_NE(none.error.find((root_ / "build").string()), std::string::npos);
    EXPECT_NE(none.error.find("--assets"), std::string::npos);
}

}  // namespace
}  // namespace app
