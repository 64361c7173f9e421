// The built sheets through the game's own sprite-sheet registry: all seventeen
// registered and loaded in start-up order without a single message (no frame
// name in two sheets, no twin clashing with a frame), and every twin placed at
// the point its property list records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/qv_plist.h"
#include "framework/qv_report.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "tests/assets/built_assets.h"
#include "tools/assetc/manifest.h"

namespace {

// The observer lambda in SetUp captures nothing, so it reaches the list through this function. The
// list lives as long as the process, so SetUp has to empty it for each test.
std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
}

class GameSheets : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry, frame cache and resource directories are shared by the whole process, so
        // what an earlier test left there must go first. The observer is set last, so nothing
        // reported by these resets is counted.
        qv::reset_sheet_registry();
        engine::SpriteFrameCache::shared().remove_all();
        engine::clear_resource_directories();
        engine::add_resource_directory(RAINFOLD_ASSET_DIR);
        messages().clear();
        qv::set_report_observer(
            [](const char*, const char* text, bool) { messages().push_back(text); });
    }
    void TearDown() override {
        // Taken off before the resets, so that nothing they report lands in the list.
        qv::set_report_observer(nullptr);
        qv::reset_sheet_registry();
        engine::SpriteFrameCache::shared().remove_all();
        engine::TextureCache::shared().remove_all();
        engine::clear_resource_directories();
    }
};

TEST_F(GameSheets, AllSheetsRegisterAndLoadSilentlyWithTwinsWhereTheSheetsSay) {
    assetc::Manifest m;
    ASSERT_TRUE(
        assetc::read_manifest(std::string(RAINFOLD_SOURCE_DIR) + "/assets/manifest.txt", m));
    for (const std::string& sheet : m["sheets"]) qv_reg_plist(sheet.c_str(), -1, -1);
    // The text after << is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(messages().empty()) << messages().front();
    for (const std::string& frame : m["frames"]) {
        const built::Sheet* sheet = built::sheet_of(frame);
        ASSERT_NE(sheet, nullptr) << frame;
        // Cuts the asset directory and its slash: asset_dir() + "/image/game_block.plist" becomes
        // "image/game_block.plist".
        const std::string want = sheet->path.substr(built::asset_dir().size() + 1);
        // The twin's name is the whole frame name plus "1", as in "p5-01.png1". It must be found
        // after registration alone, before any sheet is added.
        const char* got = qv_get_plist_for_png((frame + "1").c_str());
        ASSERT_NE(got, nullptr) << frame;
        EXPECT_EQ(want, got) << frame;
    }
    for (const std::string& sheet : m["sheets"]) qv_add_plist(sheet.c_str(), -1, -1);
    // The list was not cleared in between, so this covers registering and loading together.
    EXPECT_TRUE(messages().empty()) << messages().front();
    QvPositionsOfPlist* registry = QvPositionsOfPlist::shareQvPositionsOfPlist();
    for (const std::string& frame : m["frames"]) {
        const built::Sheet* sheet = built::sheet_of(frame);
        // No null check is needed: the ASSERT_NE in the first loop has already ended the test if a
        // frame has no sheet.
        const built::Frame& f = sheet->frames.at(frame);
        engine::Vec2f at = registry->point_of(frame + "1");
        EXPECT_NEAR(at.x, f.point_x(), 0.01) << frame;
        EXPECT_NEAR(at.y, f.point_y(), 0.01) << frame;
        engine::Vec2f size = registry->size_of(frame + "1");
        // The size is that of the trimmed frame, while the point above comes from the offset and
        // the untrimmed source size: offset 0 and source width 183 give x = 91.5.
        EXPECT_EQ(size.x, f.w) << frame;
        EXPECT_EQ(size.y, f.h) << frame;
    }
}

}  // namespace
