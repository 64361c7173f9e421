// The level screen: locks, numbers and stars from the record, the grid, and starting a level.
#include <gtest/gtest.h>

#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "tests/app/screens_fixture.h"

namespace testing_app {
namespace {

using engine::Node;

// Finds the parts of the level screen by frame, text or position. Levels are numbered from 0
// across two pages of nine, so level 12 is on page 1 in cell 3.
class LevelScreen : public ScreensRun {
protected:
    // Looked up on each call instead of being kept, because a test may open the screen more than
    // once.
    Block_level* levels() { return layer<Block_level>(); }
    // The scene call carries no type or pack, so both must be in the shared record before the
    // scene is built. The ASSERT leaves just this helper; the calling test goes on after a
    // failure.
    void open_levels(int type, int pack) {
        Game_record* r = PageData::shareData();
        r->game_type = static_cast<uint8_t>(type);
        r->pack = pack;
        PageData::save();
        open(Block_level::__scene2(nullptr, 0));
        ASSERT_EQ(scene_name(), "Block_level");
    }
    Node* holder(int page) { return levels()->scroll_layer()->getPage(page)->children()[0]; }
    // The level button of level n (0 to 17) and the number label and star sprite beside it.
    QvMenu* level_button(int n) { return button(holder(n / 9), n); }
    // Labels count from 1, so level 12 is found by the text "13". The cast comes first so that
    // text_of() is asked about labels alone. The result is null for a locked level, which has no
    // number.
    Node* number_label(int n) {
        return test_support::find_node(holder(n / 9), [&](Node* c) {
            return dynamic_cast<QvLabelBMFont*>(c) && text_of(c) == std::to_string(n + 1);
        });
    }
    // Stars are recognised by standing exactly 47 points below the centre of their cell. Both
    // pages use the same nine cells, hence n % 9 for the place and n / 9 for the page.
    Node* stars_of(int n) {
        engine::Vec2f at = levels()->entry_position(n % 9) + engine::Vec2f{0, -47};
        return test_support::find_node(holder(n / 9), [&](Node* c) {
            return dynamic_cast<QvSprite*>(c) && c->position() == at;
        });
    }
};

// An open level has the p5-01 button, a number and a star sprite, even with no stars earned. A
// locked one has the p5-02 button and neither of the others.
TEST_F(LevelScreen, AfterResetOnlyTheFirstLevelIsOpen) {
    start();
    open_levels(1, 0);
    QvScrollLayer* pager = levels()->scroll_layer();
    ASSERT_EQ(pager->getTotalScreens(), 2);
    EXPECT_EQ(pager->getPage(0)->tag(), 2000);
    EXPECT_EQ(pager->getPage(1)->tag(), 2001);
    EXPECT_EQ(pager->getPagesIndicatorPosition(), qv_pos_at(0.5, 0.07));

    ASSERT_NE(level_button(0), nullptr);
    EXPECT_TRUE(shows_frame(level_button(0)->getNormalSprite(), "p5-01.png1"));
    ASSERT_NE(number_label(0), nullptr);
    EXPECT_TRUE(shows_frame(stars_of(0), "p5-03.png1"));
    for (int n = 1; n < 18; ++n) {
        // Adds the level to failure messages, which would otherwise look alike for all 17 rounds.
        SCOPED_TRACE(n);
        ASSERT_NE(level_button(n), nullptr);
        EXPECT_TRUE(shows_frame(level_button(n)->getNormalSprite(), "p5-02.png1"));
        EXPECT_EQ(number_label(n), nullptr);
        EXPECT_EQ(stars_of(n), nullptr);
    }
    EXPECT_EQ(text_of(levels()->child_by_tag(Block_level::kTagCoins)), "150");
    EXPECT_EQ(text_of(levels()->child_by_tag(Block_level::kTagLives)), "5");
}

TEST_F(LevelScreen, StarsAndLocksComeFromTheRecordOfThisTypeAndPack) {
    start();
    Game_record* r = PageData::shareData();
    // The frame number is the star count plus 3: 0 stars give p5-03, 2 give p5-05 and 5 give
    // p5-08. Level 9 is the first one on the second page.
    const struct {
        int level;
        int stars;
        const char* frame;
    } open_levels_of_pack[] = {
        {0, 5, "p5-08.png1"}, {1, 2, "p5-05.png1"}, {2, 0, "p5-03.png1"}, {9, 1, "p5-04.png1"}};
    // The record is filled before open_levels(), since the screen is expected to show what it held
    // when it was built.
    for (const auto& l : open_levels_of_pack) {
        r->level_open[level_index(2, 4, l.level)] = 1;
        r->level_stars[level_index(2, 4, l.level)] = static_cast<int8_t>(l.stars);
    }
    r->level_open[level_index(3, 4, 5)] = 1;  // another type's level stays locked here
    r->level_open[level_index(2, 3, 6)] = 1;  // and another pack's
    open_levels(2, 4);
    for (const auto& l : open_levels_of_pack) {
        SCOPED_TRACE(l.level);
        EXPECT_TRUE(shows_frame(level_button(l.level)->getNormalSprite(), "p5-01.png1"));
        EXPECT_TRUE(shows_frame(stars_of(l.level), l.frame));
        EXPECT_NE(number_label(l.level), nullptr);
    }
    // These are the two levels opened above under type 3 and under pack 3. A lookup that ignored
    // the type or the pack would show one of them open here.
    for (int locked : {5, 6})
        EXPECT_TRUE(shows_frame(level_button(locked)->getNormalSprite(), "p5-02.png1"));
}

// Three buttons of 183 and four gaps of 54.75 make 768. The first centre is 54.75 + 91.5 = 146.25,
// and each next one is 183 + 54.75 = 237.75 further right.
TEST_F(LevelScreen, TheGridSharesTheWidthInFourEqualGaps) {
    start(768, 1280);  // a 768-wide visible area: C = 54.75
    open_levels(1, 0);
    // The visible area need not begin at x = 0, so the expected centres are measured from its left
    // edge.
    float x0 = qv_pos_origin().x;
    EXPECT_NEAR(levels()->entry_position(0).x, x0 + 146.25, 0.01);
    EXPECT_NEAR(levels()->entry_position(4).x, x0 + 384, 0.01);
    EXPECT_NEAR(levels()->entry_position(8).x, x0 + 621.75, 0.01);
    // Rows go down by a button and a gap; the buttons stand where the grid puts them.
    EXPECT_GT(levels()->entry_position(0).y, levels()->entry_position(3).y);
    EXPECT_EQ(level_button(4)->position(), levels()->entry_position(4));
}

TEST_F(LevelScreen, ALockedLevelDoesNothingAnOpenOneIsSavedAndStartsTheGame) {
    start();
    Game_record* r = PageData::shareData();
    // Level 12 is opened while its neighbour 13 stays locked, so one page serves both taps.
    r->level_open[level_index(2, 4, 12)] = 1;
    open_levels(2, 4);

    // Taken after open_levels(), which saves the record itself.
    unsigned saves = PageData::save_count();
    run().drag({600, 640}, {300, 640});  // levels 9 to 17 are on page 2
    // The page has to come to rest before a button on it can be tapped at its final place.
    seconds(0.4f);
    tap(level_button(13));
    // Waits as long as a scene change would take, so that a wrongly started one would show in the
    // checks below.
    after_slide();
    EXPECT_EQ(PageData::save_count(), saves);
    EXPECT_EQ(PageData::shareData()->level, 0);
    EXPECT_EQ(scene_name(), "Block_level");

    tap(level_button(12));
    EXPECT_EQ(PageData::shareData()->level, 12);
    // The level was right in memory already; reading the record back shows that the tap also saved
    // it.
    reload_saved();
    EXPECT_EQ(PageData::shareData()->level, 12);
    // A fixed slot number pins the layout of the level arrays. If the mapping changed, records
    // saved before would be read at the wrong slots.
    EXPECT_EQ(level_index(PageData::shareData()->game_type, PageData::shareData()->pack,
                          PageData::shareData()->level),
              210);
    after_slide();
    ASSERT_EQ(scene_name(), "Block_play");
    // The play scene must exist before its type, pack and level are read; together they show that
    // the whole choice reached the game.
    ASSERT_NE(Block_play::running(), nullptr);
    EXPECT_EQ(Block_play::running()->game_type(), 2);
    EXPECT_EQ(Block_play::running()->pack(), 4);
    EXPECT_EQ(Block_play::running()->level(), 12);
}

TEST_F(LevelScreen, StoreAndBackButtons) {
    start();
    open_levels(1, 2);
    tap(button_at(levels(), "p2-04.png1"));
    after_slide();
    EXPECT_EQ(scene_name(), "Block_type_sel");

    // The first tap left this screen, so it is opened again for the second button.
    open_levels(1, 2);
    tap(button_at(levels(), "p2-03.png1"));
    // Checked before the slide: the way back is noted at the tap, not when the store appears.
    EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnLevels);
    after_slide();
    EXPECT_EQ(scene_name(), "Store");
}

TEST_F(LevelScreen, ADamagedRecordStillShowsAScreen) {
    start();
    Game_record* r = PageData::shareData();
    r->level_stars[level_index(1, 6, 0)] = 100;  // no such star count
    r->pack = 6;
    PageData::save();
    open_levels(1, 6);
    // A count of 100 gets the same picture as the full 5 stars instead of a frame name that does
    // not exist.
    EXPECT_TRUE(shows_frame(stars_of(0), "p5-08.png1"));
    r->pack = 40;  // no such pack: the first one is shown
    // Opened directly, because open_levels() would write the pack again and save it; here the bad
    // value is just set in the shared record.
    open(Block_level::__scene2(nullptr, 0));
    EXPECT_NE(level_button(0), nullptr);
}

}  // namespace
}  // namespace testing_app
