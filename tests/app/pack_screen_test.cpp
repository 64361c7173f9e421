// The pack screen and lives: packs per type, the no-life panel, the free life's countdown and
// buying a life, through the real start-up.
#include <gtest/gtest.h>

#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "tests/app/screens_fixture.h"

namespace testing_app {
namespace {

using engine::Node;

// Exercises the pack screen as a player would: a test starts the game, writes type, lives and
// coins into the shared record, saves it, opens the screen and taps. Results are then read from
// three places: the record in memory, the record after reload_saved, and the nodes on screen. Time
// moves only through stepped frames, so waits are given in game seconds. The start call comes
// first in every test, and the record must be filled before the screen opens, since the screen
// takes its contents from it. The screen's layer is looked up afresh at each use because opening
// or resizing replaces it.
class PackScreen : public ScreensRun {
protected:
    Block_type_sel* packs() { return layer<Block_type_sel>(); }
    // Sets only type, lives and coins; pack and store_return keep whatever the record held, which
    // some tests rely on. The ASSERT ends this helper only, so the calling test carries on after a
    // failure here.
    void open_packs(int type, int lives, unsigned coins = 150) {
        Game_record* r = PageData::shareData();
        r->game_type = static_cast<uint8_t>(type);
        r->lives = lives;
        r->coins = coins;
        PageData::save();
        open(Block_type_sel::__scene2(nullptr, 0));
        ASSERT_EQ(scene_name(), "Block_type_sel");
    }
    // Gives an empty string while the panel has no countdown node, so a wait can poll it before
    // the first tick.
    std::string countdown_shown() {
        Node* n = packs()->panel()->child_by_tag(Block_type_sel::kTagCountdown);
        return n ? text_of(n) : "";
    }
    int dim_opacity() { return packs()->child_by_tag(Block_type_sel::kTagDim)->opacity(); }
    // Expects the pager on its first page. For example, pack 5 swipes left by 300, waits for the
    // page to settle, then presses tag 5 on page 1; pack 3 is pressed on page 0 directly.
    void tap_pack(int pack) {
        if (pack >= 4) {  // packs 4 to 6 are on the second page
            run().drag({600, 640}, {300, 640});
            seconds(0.4f);
        }
        tap(button(packs()->scroll_layer()->getPage(pack >= 4 ? 1 : 0), pack));
    }
};

TEST_F(PackScreen, ATypeButtonOfTheTitleSavesTheTypeAndOpensItsPacks) {
    start();
    seconds(1.1f);  // the type buttons have slid in
    tap(node(2));
    EXPECT_EQ(PageData::shareData()->game_type, 2);
    // Rereading the record replaces the values in memory, so the next check sees what was really
    // written.
    reload_saved();
    EXPECT_EQ(PageData::shareData()->game_type, 2);  // saved before the pack screen shows
    after_slide();
    ASSERT_EQ(scene_name(), "Block_type_sel");
    // The title is no longer on the stack: the pack screen took its place instead of covering it.
    EXPECT_EQ(qv_get_scene_stack_name_array(), std::vector<std::string>{"Block_type_sel"});
    EXPECT_EQ(packs()->type_shown(), 2);
}

TEST_F(PackScreen, EachTypeShowsItsSevenPacksOnTwoPages) {
    start();
    const struct {
        int type;
        const char* frames[7];
    } types[] = {
        {1,
         {"p2-05.png1", "p2-06.png1", "p2-07.png1", "p2-08.png1", "p2-09.png1", "p2-10.png1",
          "p2-11.png1"}},
        {2,
         {"p3-02.png1", "p3-03.png1", "p3-04.png1", "p3-05.png1", "p3-06.png1", "p3-07.png1",
          "p3-08.png1"}},
        {3,
         {"p4-02.png1", "p4-03.png1", "p4-04.png1", "p4-05.png1", "p4-06.png1", "p4-07.png1",
          "p4-08.png1"}},
    };
    for (const auto& t : types) {
        open_packs(t.type, 3);
        QvScrollLayer* pager = packs()->scroll_layer();
        ASSERT_EQ(pager->getTotalScreens(), 2);
        EXPECT_EQ(pager->getPage(0)->tag(), 2000);
        EXPECT_EQ(pager->getPage(1)->tag(), 2004);
        EXPECT_EQ(pager->getPagesIndicatorPosition(), qv_pos_at(0.5, 0.07));
        // Button tags run on across the pages: 0 to 3 on the first, 4 to 6 on the second. The
        // frame name is checked first as computed, then as drawn.
        for (int pack = 0; pack < 7; ++pack) {
            EXPECT_EQ(Block_type_sel::pack_frame(t.type, pack), t.frames[pack]);
            QvMenu* b = button(pager->getPage(pack < 4 ? 0 : 1), pack);
            ASSERT_NE(b, nullptr) << t.type << " " << pack;
            EXPECT_TRUE(shows_frame(b->getNormalSprite(), t.frames[pack])) << t.frames[pack];
        }
        // Tag 4 must be missing here, which shows that the second page's buttons are not also on
        // the first.
        EXPECT_EQ(button(pager->getPage(0), 4), nullptr);
        // Coins and lives from the record; no countdown with lives left.
        EXPECT_EQ(text_of(packs()->child_by_tag(Block_type_sel::kTagCoins)), "150");
        EXPECT_EQ(text_of(packs()->child_by_tag(Block_type_sel::kTagLives)), "3");
        EXPECT_FALSE(packs()->is_scheduled(Node::method_key(&Block_type_sel::wait_for_life)));
    }
}

TEST_F(PackScreen, WithLivesAPackIsSavedAndItsLevelsOpen) {
    start();
    open_packs(1, 3);
    tap_pack(5);
    EXPECT_EQ(PageData::shareData()->pack, 5);
    reload_saved();
    EXPECT_EQ(PageData::shareData()->pack, 5);
    after_slide();
    EXPECT_EQ(scene_name(), "Block_level");
}

TEST_F(PackScreen, WithoutLivesThePanelOpensAndTheCountdownGivesOneLife) {
    start();
    open_packs(3, 0);
    tap_pack(2);
    EXPECT_EQ(scene_name(), "Block_type_sel");
    EXPECT_TRUE(packs()->panel()->is_visible());
    EXPECT_EQ(dim_opacity(), Block_type_sel::kDimOpacity);
    // The refused tap on pack 2 must not reach the record, which still holds pack 0.
    EXPECT_EQ(PageData::shareData()->pack, 0);

    // The first tick, a second after the screen was built, shows 0:20; the 21st shows 0:00
    // and brings the life. (A tick comes when the summed frame times pass a whole second.)
    auto shown = [this](const char* text, float within) {
        return run().step_until([&] { return countdown_shown() == text; },
                                static_cast<int>(within * 62));
    };
    EXPECT_TRUE(shown("0:20", 1));
    EXPECT_TRUE(shown("0:09", 11));
    // Nine ticks before the end there is still no life and the panel stays open, so the life comes
    // with 0:00 and not earlier.
    EXPECT_EQ(PageData::shareData()->lives, 0);
    EXPECT_TRUE(packs()->panel()->is_visible());
    EXPECT_TRUE(shown("0:00", 9));
    EXPECT_EQ(PageData::shareData()->lives, 1);
    EXPECT_FALSE(packs()->panel()->is_visible());
    EXPECT_EQ(dim_opacity(), 0);
    EXPECT_EQ(text_of(packs()->child_by_tag(Block_type_sel::kTagLives)), "1");
    reload_saved();
    EXPECT_EQ(PageData::shareData()->lives, 1);

    // One life a visit: the countdown does not start again.
    EXPECT_FALSE(packs()->is_scheduled(Node::method_key(&Block_type_sel::wait_for_life)));
    // Longer than a whole countdown of 21 ticks, so a second one would show as a second life.
    seconds(25);
    EXPECT_EQ(PageData::shareData()->lives, 1);
    tap_pack(1);
    EXPECT_EQ(PageData::shareData()->pack, 1);
    after_slide();
    EXPECT_EQ(scene_name(), "Block_level");
}

TEST_F(PackScreen, CountdownTexts) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{20, "0:20"}, {10, "0:10"}, {9, "0:09"}, {0, "0:00"}, {60, "1:00"}, {75, "1:15"}};
    for (const auto& c : cases) EXPECT_EQ(Block_type_sel::countdown_text(c.seconds), c.text);
}

TEST_F(PackScreen, BuyingALife) {
    const struct {
        unsigned coins;
        bool bought;
        unsigned coins_after;
    } cases[] = {{9, false, 9}, {10, true, 0}, {25, true, 15}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        open_packs(1, 0, c.coins);
        tap_pack(0);
        ASSERT_TRUE(packs()->panel()->is_visible());
        tap(button(packs()->panel(), -1));  // the buy button (the close button is tagged 99)
        const Game_record* r = PageData::shareData();
        EXPECT_EQ(r->coins, c.coins_after);
        EXPECT_EQ(r->lives, c.bought ? 1 : 0);
        if (!c.bought) {
            // Too few coins lead to the store, with the pack screen recorded as the place to
            // return to.
            EXPECT_EQ(r->store_return, kStoreReturnPacks);
            after_slide();
            EXPECT_EQ(scene_name(), "Store");
            continue;
        }
        EXPECT_FALSE(packs()->panel()->is_visible());
        EXPECT_EQ(dim_opacity(), 0);
        EXPECT_EQ(text_of(packs()->child_by_tag(Block_type_sel::kTagLives)), "1");
        reload_saved();
        EXPECT_EQ(PageData::shareData()->lives, 1);
    }
    // Buying does not stop the countdown: waiting still adds a second life.
    seconds(22);  // 21 ticks, each when the summed frame times pass a second
    // One life bought and one waited for.
    EXPECT_EQ(PageData::shareData()->lives, 2);
    EXPECT_EQ(PageData::shareData()->coins, 15u);
}

// Closing hides the panel and the dimming only; the countdown still brings the life with the panel
// out of sight.
TEST_F(PackScreen, ClosingThePanelKeepsTheCountdownRunning) {
    start();
    open_packs(2, 0);
    tap_pack(0);
    tap(button(packs()->panel(), Block_type_sel::kTagClose));
    EXPECT_FALSE(packs()->panel()->is_visible());
    EXPECT_EQ(dim_opacity(), 0);
    seconds(22);  // 21 ticks, each when the summed frame times pass a second
    EXPECT_EQ(PageData::shareData()->lives, 1);
}

TEST_F(PackScreen, ALevelLostWithTheLastLifeOpensWithThePanel) {
    start();
    // Set before open_packs, whose save carries it along. With 0 lives this marker opens the panel
    // without a tap, and the screen then clears it in the saved record too.
    PageData::shareData()->store_return = kStoreReturnPlay;
    open_packs(1, 0);
    EXPECT_TRUE(packs()->panel()->is_visible());
    EXPECT_EQ(dim_opacity(), Block_type_sel::kDimOpacity);
    reload_saved();
    EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnUnset);
}

// Faults the lives once had, one row each: the screen the player reached and what it shows.
TEST_F(PackScreen, LivesFaultsMended) {
    struct Row {
        const char* fault;
        int lives;
        int32_t store_return;
        bool through_level_list;  // the player pressed a level of the level list
        bool panel;               // the no-life panel shows on the pack screen
    } rows[] = {
        {"a game closed inside a coin store opened from play showed 'Out of lives!' with lives "
         "in hand",
         5, kStoreReturnPlay, false, false},
        {"a level list reached with no life left started a game at 0 lives", 0, kStoreReturnUnset,
         true, true},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        Game_record* r = PageData::shareData();
        r->game_type = 1;
        r->pack = 0;
        r->lives = row.lives;
        r->store_return = row.store_return;
        PageData::save();
        if (row.through_level_list) {
            open(Block_level::__scene2(nullptr, 0));
            ASSERT_EQ(scene_name(), "Block_level");
            // Here the buttons sit in the page's first child, one level deeper than on the pack
            // screen.
            tap(button(layer<Block_level>()->scroll_layer()->getPage(0)->children()[0], 0));
            after_slide();
        } else {
            open(Block_type_sel::__scene2(nullptr, 0));
        }
        ASSERT_EQ(scene_name(), "Block_type_sel");
        EXPECT_EQ(packs()->panel()->is_visible(), row.panel);
        EXPECT_EQ(PageData::shareData()->lives, row.lives);
        reload_saved();
        // Holds for both rows: the play marker is cleared even when lives remain and no panel
        // opens.
        EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnUnset);
    }
}

TEST_F(PackScreen, StoreAndBackButtons) {
    start();
    open_packs(1, 3);
    Node* back = button_at(packs(), "p2-04.png1");
    ASSERT_NE(back, nullptr);
    tap(back);
    after_slide();
    EXPECT_EQ(scene_name(), "Block_Main");

    // The back button has left the pack screen, so it is opened again for the store button.
    open_packs(1, 3);
    Node* store = button_at(packs(), "p2-03.png1");
    ASSERT_NE(store, nullptr);
    tap(store);
    EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnPacks);
    after_slide();
    EXPECT_EQ(scene_name(), "Store");
}

TEST_F(PackScreen, ANewWindowShapeKeepsThePanelAndTheCountdownOfTheVisit) {
    start(720, 1280);
    open_packs(2, 0);
    tap_pack(5);  // on page 2
    seconds(5);
    Block_type_sel* before = packs();
    // Copied now, because the old layer is replaced by the resize and must not be read afterwards.
    int countdown = before->countdown();
    std::string shown = countdown_shown();
    run().director().set_frame_size(960, 1280);
    run().step();
    ASSERT_NE(packs(), before);  // rebuilt for the new view
    EXPECT_EQ(packs()->scroll_layer()->getCurrentScreen(), 1);
    EXPECT_TRUE(packs()->panel()->is_visible());
    EXPECT_EQ(dim_opacity(), Block_type_sel::kDimOpacity);
    // A tick may fall within the step that rebuilds the screen, hence the tolerance of 1. For the
    // same reason the texts are compared only for being present.
    EXPECT_NEAR(packs()->countdown(), countdown, 1);
    EXPECT_EQ(countdown_shown().empty(), shown.empty());
    // Still one life for the visit, on time.
    seconds(17);
    EXPECT_EQ(PageData::shareData()->lives, 1);
    EXPECT_FALSE(packs()->is_scheduled(Node::method_key(&Block_type_sel::wait_for_life)));
}

}  // namespace
}  // namespace testing_app
