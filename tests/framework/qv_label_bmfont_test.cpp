// Bitmap-font labels with the game's fonts: the wrapper's size follows the text, and the font's
// anchor correction is applied and hidden from callers.
#include "framework/qv_label_bmfont.h"

#include <gtest/gtest.h>

#include "platform/engine/render/texture.h"
#include "platform/engine/text/bmfont_cache.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Checks that a label keeps two anchors apart: the one stored in the node, which includes the
// font's vertical delta, and the one getAnchorPoint reports, which leaves it out. Size, colour and
// opacity are compared between the wrapper and its inner label. The delta table and the caches are
// shared by the process, so each test starts with an empty table and clears up afterwards.
class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        fw::use_game_assets();
        qv::clear_fnt_anchor_table();
    }
    void TearDown() override {
        qv::clear_fnt_anchor_table();
        // Drained ahead of the font cache, so that autoreleased objects are let go before the
        // fonts and then the pictures are dropped.
        engine::AutoreleasePool::shared().drain();
        engine::BMFontCache::shared().remove_all();
        fw::forget_pictures();
    }
};

TEST_F(Labels, FontDeltasComeFromTheLongestMatchingFragment) {
    qv_setFNTanchorDeltaY("cg-", 0.05f);
    qv_setFNTanchorDeltaY("cg-64", 0.1f);
    QvLabelBMFont* big = QvLabelBMFont::create("42", QV_FNT_64);
    QvLabelBMFont* small = QvLabelBMFont::create("42", QV_FNT_32);
    EXPECT_FLOAT_EQ(big->getAnchorDeltaY(), 0.1f);
    EXPECT_FLOAT_EQ(small->getAnchorDeltaY(), 0.05f);
    EXPECT_FLOAT_EQ(big->anchor_point().y, 0.6f) << "stored with the correction";
    EXPECT_FLOAT_EQ(big->getAnchorPoint().y, 0.5f) << "reported without it";
    EXPECT_FLOAT_EQ(big->getAnchorPoint().x, 0.5f);
}

TEST_F(Labels, SettingTheAnchorOrTheDeltaKeepsWhatTheCallerAskedFor) {
    QvLabelBMFont* label = QvLabelBMFont::create("7", QV_FNT_32);
    EXPECT_FLOAT_EQ(label->getAnchorDeltaY(), 0) << "the game's table is empty";
    label->setAnchorDeltaY(0.1f);
    EXPECT_FLOAT_EQ(label->anchor_point().y, 0.6f);
    label->set_anchor_point({0, 1});
    EXPECT_FLOAT_EQ(label->anchor_point().y, 1.1f);
    EXPECT_FLOAT_EQ(label->getAnchorPoint().y, 1);
    // A new delta replaces the old one and does not add to it: the stored y becomes 1 - 0.2 = 0.8,
    // not 0.9.
    label->setAnchorDeltaY(-0.2f);
    EXPECT_FLOAT_EQ(label->getAnchorPoint().y, 1);
    EXPECT_FLOAT_EQ(label->anchor_point().y, 0.8f);
}

TEST_F(Labels, ALongerTextGrowsTheLabelAroundTheSameCentre) {
    QvLabelBMFont* label = QvLabelBMFont::create("9", QV_FNT_32);
    label->set_position(300, 400);
    const engine::Vec2f before = label->content_size();
    ASSERT_GT(before.x, 0);
    EXPECT_FLOAT_EQ(label->content_size().x, label->innerLabel()->content_size().x);
    label->setString("99999");
    EXPECT_GT(label->content_size().x, before.x * 3);
    EXPECT_EQ(label->getString(), "99999");
    // With no delta in the table the anchor stays at 0.5, so the box's middle lies on the position
    // and growth goes equally to both sides.
    const engine::Rectf box = label->bounding_box();
    EXPECT_NEAR(box.x + box.w / 2, 300, 1e-3);
    EXPECT_NEAR(box.y + box.h / 2, 400, 1e-3);
}

TEST_F(Labels, ColourAndOpacityReachTheText) {
    QvLabelBMFont* label = QvLabelBMFont::create("1", QV_FNT_32);
    label->setColor({10, 20, 30});
    label->setOpacity(128);
    EXPECT_EQ(label->innerLabel()->color().b, 30);
    EXPECT_EQ(label->getColor().g, 20);
    EXPECT_EQ(label->getOpacity(), 128);
    EXPECT_EQ(label->innerLabel()->opacity(), 128);
}

}  // namespace
