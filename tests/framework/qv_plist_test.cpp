// The sprite-sheet registry: which sheet holds a frame, the png1 twins with their positions and
// sizes, the clash and same-name checks, and loading on demand.
#include "framework/qv_plist.h"

#include <gtest/gtest.h>

#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "framework/qv_texts.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Exercises the registry that maps frame names to sprite sheets, using small sheets written to a
// directory named after the running test. Registering with qv_reg_plist only records which sheet
// holds a frame, while qv_add_plist loads the sheet and puts its frames and their png1 twins in
// the engine's frame cache. Both the registry and that cache outlive a test, so the fixture
// empties them before and after each one. A last test, outside the fixture, compares the stored
// message texts with their GBK conversions.
class SheetRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here as well as in TearDown, because other suites in the same process may have
        // left sheets or frames behind.
        qv::reset_sheet_registry();
        engine::SpriteFrameCache::shared().remove_all();
        engine::clear_resource_directories();
        // Must follow the clearing of the resource directories, so that a relative name such as
        // image/play.plist is looked up among this test's files.
        dir_ = fw::resource_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        qv::reset_sheet_registry();
        engine::SpriteFrameCache::shared().remove_all();
        engine::TextureCache::shared().remove_all();
        engine::clear_resource_directories();
    }
    std::string dir_;
    // Collects the reports the framework raises, so tests can check their number, title and text,
    // or that there were none.
    fw::ReportCapture capture_;
};

TEST_F(SheetRegistry, RegisteredFramesNameTheirSheetBeforeLoading) {
    // The numbers of a frame are its x and y in the texture, its trimmed width and height, the
    // artwork's width and height, and the offset of the trimmed image from the artwork's centre.
    fw::write_sheet(dir_, "image/play.plist", {{"p2-03.png", 0, 0, 10, 10, 10, 10, 0, 0}});
    qv_reg_plist("image/play.plist", -1, -1);
    ASSERT_NE(qv_get_plist_for_png("p2-03.png"), nullptr);
    EXPECT_STREQ(qv_get_plist_for_png("p2-03.png"), "image/play.plist");
    // The sheet lists only p2-03.png; the png1 name is derived from it and answers with the same
    // sheet.
    EXPECT_STREQ(qv_get_plist_for_png("p2-03.png1"), "image/play.plist");
    EXPECT_EQ(qv_get_plist_for_png("p2-04.png"), nullptr);
    EXPECT_FALSE(QvPositionsOfPlist::shareQvPositionsOfPlist()->isLoaded("image/play.plist"));
    EXPECT_EQ(engine::SpriteFrameCache::shared().frame("p2-03.png"), nullptr);
    EXPECT_TRUE(capture_.all().empty());
}

TEST_F(SheetRegistry, RangeFormatsEachSheetName) {
    fw::write_sheet(dir_, "image/s1.plist", {{"a.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    fw::write_sheet(dir_, "image/s2.plist", {{"b.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    // Both ends of the range count: 1 and 2 fill %d to give s1 and s2. The other tests pass -1, -1
    // with a name that has no number in it.
    qv_reg_plist("image/s%d.plist", 1, 2);
    EXPECT_STREQ(qv_get_plist_for_png("a.png1"), "image/s1.plist");
    EXPECT_STREQ(qv_get_plist_for_png("b.png"), "image/s2.plist");
}

TEST_F(SheetRegistry, SameSheetTwiceRegistersOnceAndAClashStopsTheCall) {
    fw::write_sheet(dir_, "image/one.plist", {{"a.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    // The clashing a.png stands between two new frames to show where the call stops. In
    // alphabetical order it would come first and b.png would never be registered, so the checks
    // below also rely on frames being taken in the order of the file.
    fw::write_sheet(dir_, "image/two.plist",
                    {{"b.png", 0, 0, 4, 4, 4, 4, 0, 0},
                     {"a.png", 8, 0, 4, 4, 4, 4, 0, 0},
                     {"c.png", 16, 0, 4, 4, 4, 4, 0, 0}});
    qv_reg_plist("image/one.plist", -1, -1);
    qv_reg_plist("image/one.plist", -1, -1);
    EXPECT_TRUE(capture_.all().empty()) << "a sheet registered again is skipped silently";

    qv_reg_plist("image/two.plist", -1, -1);
    ASSERT_EQ(capture_.all().size(), 1u);
    // Only the Chinese pieces go through gbk(); paths and frame names are ASCII, which has the
    // same bytes in GBK.
    EXPECT_EQ(capture_.last_text(), fw::gbk("调用qv_reg_plist()时，出现了大问题, plist=") +
                                        "image/two.plist" + ", png=a.png" + fw::gbk("已存在于") +
                                        "image/one.plist");
    EXPECT_STREQ(qv_get_plist_for_png("b.png1"), "image/two.plist") << "frames before the clash";
    EXPECT_STREQ(qv_get_plist_for_png("a.png"), "image/one.plist");
    EXPECT_EQ(qv_get_plist_for_png("c.png"), nullptr) << "frames after the clash stay out";

    qv_reg_plist("image/two.plist", -1, -1);
    EXPECT_EQ(capture_.all().size(), 1u) << "the clashing sheet counts as registered";
}

TEST_F(SheetRegistry, TwinsRecordWhereTheTrimmedImageStandsInTheArtwork) {
    // For panel.png1 the place is -100 + 768 / 2 = 284 across and 200 + 1024 / 2 = 712 up, with
    // the trimmed size 200 x 100. dot.png is untrimmed with no offset, so its twin stands at half
    // its size, 4 and 3.
    fw::write_sheet(dir_, "image/p.plist",
                    {{"panel.png", 2, 3, 200, 100, 768, 1024, -100, 200},
                     {"dot.png", 210, 0, 8, 6, 8, 6, 0, 0}});
    qv_add_plist("image/p.plist", -1, -1);
    QvPositionsOfPlist* reg = QvPositionsOfPlist::shareQvPositionsOfPlist();
    struct Case {
        const char* frame;
        float x, y, w, h;
    } cases[] = {
        {"panel.png1", 284, 712, 200, 100},  // offset + artwork / 2
        {"panel.png", 384, 512, 768, 1024},  // the artwork's centre, its untrimmed size
        {"dot.png1", 4, 3, 8, 6},
        {"missing.png1", 0, 0, 0, 0},
    };
    // The last case fixes the answer for an unknown name: a zero point and a zero size, with no
    // report and no exit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_FLOAT_EQ(reg->point_of(c.frame).x, c.x);
        EXPECT_FLOAT_EQ(reg->point_of(c.frame).y, c.y);
        EXPECT_FLOAT_EQ(reg->size_of(c.frame).x, c.w);
        EXPECT_FLOAT_EQ(reg->size_of(c.frame).y, c.h);
    }
    // The twin is the trimmed image alone, centred on itself, on the same texture.
    engine::SpriteFrame* twin = engine::SpriteFrameCache::shared().frame("panel.png1");
    engine::SpriteFrame* own = engine::SpriteFrameCache::shared().frame("panel.png");
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(twin->texture(), own->texture());
    EXPECT_FLOAT_EQ(twin->rect().x, 2);
    EXPECT_FLOAT_EQ(twin->rect().y, 3);
    // The twin's own offset is zero, so the frame no longer tells where it stood in the artwork;
    // that place has to be asked of the registry through point_of.
    EXPECT_FLOAT_EQ(twin->offset().x, 0);
    EXPECT_FLOAT_EQ(twin->offset().y, 0);
    EXPECT_FLOAT_EQ(twin->original_size().x, 200);
    EXPECT_FLOAT_EQ(twin->original_size().y, 100);
    // The registry hands out the very object held in the frame cache, not a copy.
    EXPECT_EQ(reg->frame("panel.png1"), twin);
}

TEST_F(SheetRegistry, SheetWithoutMetadataIsFormatZeroWithTextureBesideIt) {
    // Without a metadata dictionary the plist has no format number and no texture name, so the
    // picture is found as old.png beside old.plist. The width of -20 checks that the sign is
    // dropped before halving: keeping it would give 3 - 10 = -7 and not 13.
    fw::write_file(dir_ + "/image/old.plist",
                   fw::plist_doc("<dict><key>frames</key><dict><key>f.png</key><dict>"
                                 "<key>x</key><real>1</real><key>y</key><real>2</real>"
                                 "<key>width</key><real>10</real><key>height</key><real>6</real>"
                                 "<key>offsetX</key><real>3</real><key>offsetY</key><real>-2</real>"
                                 "<key>originalWidth</key><integer>-20</integer>"
                                 "<key>originalHeight</key><integer>12</integer>"
                                 "</dict></dict></dict>"));
    fw::write_png(dir_ + "/image/old.png", 32, 32);
    qv_add_plist("image/old.plist", -1, -1);
    QvPositionsOfPlist* reg = QvPositionsOfPlist::shareQvPositionsOfPlist();
    ASSERT_TRUE(reg->isLoaded("image/old.plist"));
    EXPECT_FLOAT_EQ(reg->point_of("f.png1").x, 13);  // 3 + |-20| / 2
    EXPECT_FLOAT_EQ(reg->point_of("f.png1").y, 4);   // -2 + 12 / 2
    EXPECT_FLOAT_EQ(reg->size_of("f.png1").x, 10);
    EXPECT_NE(engine::SpriteFrameCache::shared().frame("f.png1"), nullptr);
}

TEST_F(SheetRegistry, SheetWithoutItsTextureStaysUnloadedAndSilent) {
    fw::write_sheet(dir_, "image/t.plist", {{"t.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    // write_sheet also makes the picture, so it is deleted here to leave a readable plist without
    // a texture.
    std::filesystem::remove(dir_ + "/image/t.png");
    qv_add_plist("image/t.plist", -1, -1);
    EXPECT_FALSE(QvPositionsOfPlist::shareQvPositionsOfPlist()->isLoaded("image/t.plist"));
    EXPECT_EQ(engine::SpriteFrameCache::shared().frame("t.png1"), nullptr);
    EXPECT_TRUE(capture_.all().empty());
}

TEST_F(SheetRegistry, LoadsOnceAndAgainAfterUnusedFramesWereDropped) {
    fw::write_sheet(dir_, "image/u.plist", {{"u.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    QvPositionsOfPlist* reg = QvPositionsOfPlist::shareQvPositionsOfPlist();
    qv_add_plist("image/u.plist", -1, -1);
    engine::SpriteFrame* first = reg->frame("u.png1");
    ASSERT_NE(first, nullptr);
    qv_add_plist("image/u.plist", -1, -1);
    // A second reading would build new frame objects, so an unchanged pointer stands for a sheet
    // that was left alone.
    EXPECT_EQ(reg->frame("u.png1"), first) << "a loaded sheet is not read again";

    // A frame in use survives the clean-up; the unused ones go and the sheet loads afresh.
    first->retain();
    // The test's extra reference is what marks u.png1 as in use, while u.png is held by no one
    // outside the cache. Losing one frame is enough for the sheet to count as unloaded, which lets
    // the next qv_add_plist read it again.
    qv_plist_remove_unused_png1();
    EXPECT_EQ(reg->frame("u.png1"), first);
    EXPECT_EQ(reg->frame("u.png"), nullptr);
    EXPECT_FALSE(reg->isLoaded("image/u.plist"));
    // Balances the retain above, and comes only after the last use of the pointer.
    first->release();

    // The reload brings back names this same sheet supplied before, and they must not be mistaken
    // for one name in two sheets, which would end the program.
    qv_add_plist("image/u.plist", -1, -1);
    EXPECT_TRUE(reg->isLoaded("image/u.plist"));
    EXPECT_NE(engine::SpriteFrameCache::shared().frame("u.png"), nullptr);
}

TEST_F(SheetRegistry, NothingIsDroppedOnceSheetsAreRegistered) {
    fw::write_sheet(dir_, "image/r.plist", {{"r.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    qv_reg_plist("image/r.plist", -1, -1);
    qv_add_plist("image/r.plist", -1, -1);
    // No frame is retained here, so without the registration this call would drop both frames as
    // unused.
    qv_plist_remove_unused_png1();
    EXPECT_TRUE(QvPositionsOfPlist::shareQvPositionsOfPlist()->isLoaded("image/r.plist"));
    EXPECT_NE(engine::SpriteFrameCache::shared().frame("r.png1"), nullptr);
}

TEST_F(SheetRegistry, FormatAboveThreeShowsTheAssertionBoxAndMakesNoTwins) {
    // The frames dictionary is empty and the picture below is valid, so the format number alone
    // decides the outcome.
    fw::write_file(dir_ + "/image/f9.plist",
                   fw::plist_doc("<dict><key>frames</key><dict/><key>metadata</key><dict>"
                                 "<key>format</key><integer>9</integer></dict></dict>"));
    fw::write_png(dir_ + "/image/f9.png", 4, 4);
    qv_add_plist("image/f9.plist", -1, -1);
    // Unlike format 3, this format lets the call return: one report is raised and the sheet stays
    // unloaded.
    ASSERT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(capture_.all()[0].title, "Assert error");
    // The text is matched only up to the line number, which shifts whenever the source is edited.
    EXPECT_NE(capture_.last_text().find(" function:addPlist line:"), std::string::npos);
    EXPECT_FALSE(QvPositionsOfPlist::shareQvPositionsOfPlist()->isLoaded("image/f9.plist"));
}

using SheetRegistryDeath = SheetRegistry;

TEST_F(SheetRegistryDeath, FormatThreeEndsTheProgram) {
    fw::write_file(dir_ + "/image/f3.plist",
                   fw::plist_doc("<dict><key>frames</key><dict/><key>metadata</key><dict>"
                                 "<key>format</key><integer>3</integer></dict></dict>"));
    fw::write_png(dir_ + "/image/f3.png", 4, 4);
    // The pattern covers just the ASCII part of the message, because the Chinese around it is
    // written in GBK.
    EXPECT_EXIT(qv_add_plist("image/f3.plist", -1, -1), ::testing::ExitedWithCode(1),
                "format==3, image/f3.plist");
}

// A sheet whose picture is damaged stays unloaded and silent, but the frame asked of it then
// names the picture and what is wrong with it, not only that no sheet holds the frame.
TEST_F(SheetRegistryDeath, AFrameOfASheetWithADamagedPictureNamesThePictureAndItsFault) {
    fw::write_sheet(dir_, "image/c.plist", {{"c.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    fw::write_file(dir_ + "/image/c.png", "this is not a picture at all");
    // The sheet is only registered, so its picture is first needed when a sprite or button asks
    // for c.png.
    qv_reg_plist("image/c.plist", -1, -1);
    // The pattern is a regular expression: the leading .* takes in whatever directory the test
    // runs in, and the bracket and dots are escaped to be matched literally.
    EXPECT_EXIT(QvSprite::qvcreate(nullptr, 0, nullptr, "c.png"), ::testing::ExitedWithCode(1),
                "frame \"c\\.png\" cannot be shown: the sheet image/c\\.plist has no usable "
                "picture \\(.*image/c\\.png: not a picture");
    // A null target and an empty selector are enough, since the program ends while the button is
    // being created and no press is ever handled. Each EXPECT_EXIT has its own child process, so
    // the first exit does not affect this one.
    EXPECT_EXIT(QvMenu::create(nullptr, "c.png", nullptr, SEL_QvMenu{}),
                ::testing::ExitedWithCode(1),
                "the button picture \"c\\.png\" cannot be shown: the sheet image/c\\.plist");
}

TEST_F(SheetRegistryDeath, OneFrameNameInTwoLoadedSheetsEndsTheProgram) {
    fw::write_sheet(dir_, "image/x.plist", {{"same.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    fw::write_sheet(dir_, "image/y.plist", {{"same.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    qv_add_plist("image/x.plist", -1, -1);
    // The message names the sheet being added first, y.plist, and then the one that already holds
    // the name, x.plist.
    EXPECT_EXIT(qv_add_plist("image/y.plist", -1, -1), ::testing::ExitedWithCode(1),
                "SpriteName.*sprite1 same.png, plist1 image/y.plist, plist2 image/x.plist");
}

TEST_F(SheetRegistry, SameNameCheckCanBeTurnedOff) {
    fw::write_sheet(dir_, "image/x.plist", {{"same.png", 0, 0, 4, 4, 4, 4, 0, 0}});
    // The artwork is 8 x 8 here but 4 x 4 in x.plist, so the centre tells which sheet answers: 8 /
    // 2 = 4 from this one, 4 / 2 = 2 from the other. The expected 4 means the sheet added later
    // replaces the earlier position.
    fw::write_sheet(dir_, "image/y.plist", {{"same.png", 0, 0, 4, 4, 8, 8, 0, 0}});
    qv_disable_FrameNameToPlist_check();
    qv_add_plist("image/x.plist", -1, -1);
    qv_add_plist("image/y.plist", -1, -1);
    EXPECT_FLOAT_EQ(QvPositionsOfPlist::shareQvPositionsOfPlist()->point_of("same.png").x, 4);
}

// Each message is written here in readable UTF-8 and converted, so a wrong byte in a stored GBK
// text shows up. Texts with %s are compared unfilled, which also guards their placeholders.
TEST(FrameworkTexts, StoredTextsAreTheGbkFormOfTheMessages) {
    struct Case {
        const char* stored;
        const char* utf8;
    } cases[] = {
        {qv::text::kStackFull, "场景已达12个，不能再压入了。"},
        {qv::text::kCannotReplaceWith, "不能替换为"},
        {qv::text::kCannotPush, "不能压入"},
        {qv::text::kAlreadyBelow, ", 前面栈中已有此场景。"},
        {qv::text::kFatalTitle, "致命错误"},
        {qv::text::kNotQvScene, "当前场景不是QvScene*类型，请检查是否是在换屏过程中用定时器换屏"},
        {qv::text::kPopToFailed, "qv_pop_to()失败，不存在供弹至的场景"},
        {qv::text::kCannotPopTo, "不能pop到"},
        {qv::text::kThenReplaceWith, "后再替换成全新场景"},
        {qv::text::kStackHead, "●● 现有场景栈："},
        {qv::text::kStackTail, " ●●"},
        {qv::text::kVersionMismatch, "●●  头文件与库文件不对应。  ●●"},
        {qv::text::kButtonFrameMissing, "按钮初始化时出错，normal图像找不到: %s。"},
        {qv::text::kStateNameTooLong, "状态名称长度不动超过31。\n"},
        {qv::text::kInterleavedStates,
         "不能交错状态增加帧，如先加a状态，后加b状态，接着又加a状态。"},
        {qv::text::kNotCalledYet, "没有调用下面语句，请先调用。"},
        {qv::text::kNorLandscape, "也没有调用qv_set_landscape(bool)"},
        {qv::text::kAutoScaleDesign,
         "只可用于1280*768或768*1280资源，其他资源不通用，请手写缩放比"},
        {qv::text::kAutoScaleAnchor, "锚点需要居中0.5, 0.5处"},
        {qv::text::kRegClash, "调用qv_reg_plist()时，出现了大问题, plist="},
        {qv::text::kRegClashPng, ", png="},
        {qv::text::kRegClashIn, "已存在于"},
        {qv::text::kFormat3, "■■■■ 不支持 plist 格式 format==3, %s■■■■"},
        {qv::text::kSameName,
         "ERROR：■■■■相同SpriteName，不同的plist。sprite1 %s, plist1 %s, plist2 %s"},
    };
    // Wrapping the stored text in std::string compares contents, not addresses. The UTF-8 form is
    // printed on failure because GBK bytes may be unreadable in the log.
    for (const Case& c : cases) EXPECT_EQ(std::string(c.stored), fw::gbk(c.utf8)) << c.utf8;
}

}  // namespace
