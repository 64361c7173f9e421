// The end of a game: stars and coins paid only for an improvement, the next level opened, one
// life per lost level, the best-score table with its dates, and the overlays.
#include "framework/qv_label_bmfont.h"
#include "framework/qv_menu.h"
#include "platform/engine/render/sprite_frame.h"
#include "services/qv_time.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

// Each test plays a game to its end and then compares the saved record and the overlay shown with
// worked-out values. The path is the same throughout: start() opens a game, Play_setup puts score,
// cleared rows, clock or board cells straight into it, frames run until the play state changes,
// and view_of() and record() are read. The record outlives a game, so a test with several cases
// seeds the fields it checks anew for each one. Such tests also call TearDown() by hand after a
// case, and gtest calls it again at the end, so it has to stand repeated calls.
class Results : public PlayRun {
protected:
    // A missing overlay, a missing tag and a child of another type all give "(none)", because
    // dynamic_cast turns null or a wrong type into null. The test then fails on a readable text
    // instead of crashing.
    std::string label(const engine::Node* overlay, int tag) {
        auto* l = overlay ? dynamic_cast<QvLabelBMFont*>(overlay->child_by_tag(tag)) : nullptr;
        return l ? l->getString() : "(none)";
    }
};

// The payment is the difference between the coin levels of new and old stars: 55 rows reach 4
// stars, and after 1 old star that pays 200 - 30 = 170. The pairs 29/30 and 49/50 sit on either
// side of a star limit, and 14 rows fall just short of winning.
TEST_F(Results, StarsPayOnlyTheImprovementAndAlwaysOpenTheNextLevel) {
    struct Case {
        int lines;
        int old_stars;
        int stars;
        uint32_t paid;
    };
    // Coins per star level: 0, 30, 50, 100, 200, 320.
    const Case cases[] = {{17, 0, 1, 30},   {55, 1, 4, 170}, {20, 4, 2, 0},
                          {100, 4, 5, 120}, {29, 0, 2, 50},  {30, 2, 3, 50},
                          {49, 0, 3, 100},  {50, 3, 4, 100}, {14, 0, 0, 0}};
    for (const Case& c : cases) {
        const int index = level_index(1, 2, 4);
        record().level_stars[index] = static_cast<int8_t>(c.old_stars);
        // The next level is closed first, so that finding it open afterwards can only come from
        // this win.
        record().level_open[index + 1] = 0;
        start({.type = 1, .pack = 2, .level = 4, .coins = 10});
        to_time_goal(c.lines);
        Block_play* p = play();
        // Under 15 rows the level is lost, so the checks of stars, payment and result overlay
        // below do not apply. The case has to tidy up here because continue skips the end of the
        // loop.
        if (c.lines < 15) {
            EXPECT_EQ(view_of(p).play_state(), Block_play::kLost);
            TearDown();
            PageData::load();
            continue;
        }
        EXPECT_EQ(view_of(p).play_state(), Block_play::kWon);
        EXPECT_EQ(p->getStar_level(), c.stars);
        EXPECT_EQ(record().coins, 10 + c.paid) << c.lines << " rows after " << c.old_stars;
        // A worse result never lowers the stored stars: 20 rows after 4 stars report 2 for this
        // game, but the record keeps 4.
        EXPECT_EQ(record().level_stars[index], std::max(c.stars, c.old_stars));
        EXPECT_EQ(record().level_open[index + 1], 1);
        EXPECT_TRUE(view_of(p).result_overlay()->is_visible());
        EXPECT_EQ(view_of(p).reward_target(), c.paid ? 1 : 100);
        if (c.paid) {
            // Slides in for 0.5 s, then counts up in five steps of a fifth, 0.2 s apart.
            seconds(0.5f);
            EXPECT_EQ(label(view_of(p).result_overlay(), 888), std::to_string(c.paid));
            // Five steps of 0.2 s take 1.0 s, so this wait leaves 0.3 s to spare before the final
            // sum is read.
            seconds(1.3f);
            EXPECT_EQ(label(view_of(p).result_overlay(), Block_play::kTagShownCoins),
                      std::to_string(10 + c.paid));
        }
        TearDown();
        PageData::load();
    }
}

// The two cases lose in different ways: type 1 by topping out with 12 rows, type 3 by running out
// of time with 16 rows. The second still earns the 30 coins of one star.
TEST_F(Results, ALostLevelTakesOneLifeOnceAndMayStillPayStars) {
    struct Case {
        int type;
        int lines;
        bool obstacles;
        uint32_t paid;
    };
    const Case cases[] = {{1, 12, false, 0}, {3, 16, true, 30}};
    for (const Case& c : cases) {
        start({.type = c.type, .coins = 0, .lives = 3});
        through_countdown();
        Block_play* p = play();
        Play_setup::lines_cleared(*p, c.lines);
        if (!c.obstacles)
            for (char& cell : Play_setup::board(*p).cells) cell = 0;
        const int index = level_index(c.type, 0, 0);
        record().level_open[index + 1] = 0;
        if (c.type == 1) {
            // Cells are stored ten to a row, so rows * 10 + 4 is column 4 of the first row above
            // the visible board.
            Play_setup::board(*p).cells[view_of(p).board().rows * 10 + 4] = 'T';  // topped out
            seconds(0.2f);
        } else {
            // The clock is put 0.05 s short of 180 s, and the 0.1 s that follows carries it over.
            Play_setup::clock(*p, 179.95f);
            seconds(0.1f);
        }
        ASSERT_EQ(view_of(p).play_state(), Block_play::kLost);
        EXPECT_EQ(record().lives, 2);
        EXPECT_EQ(record().coins, c.paid);
        EXPECT_EQ(record().level_open[index + 1], 0) << "a lost level never opens the next";
        ASSERT_NE(view_of(p).lost_overlay(), nullptr);
        EXPECT_TRUE(view_of(p).lost_overlay()->is_visible());
        auto* next = dynamic_cast<QvMenu*>(
            view_of(p).lost_overlay()->child_by_tag(Block_play::kTagNextLevelLost));
        ASSERT_NE(next, nullptr);
        // The button is present but disabled, since the level after this one is still closed.
        EXPECT_FALSE(next->is_enabled());
        // A second end of the same game changes nothing.
        p->lost(0);
        p->win();
        EXPECT_EQ(record().lives, 2);
        EXPECT_EQ(record().coins, c.paid);
        EXPECT_EQ(view_of(p).play_state(), Block_play::kLost);
        TearDown();
    }
}

// The new score is inserted in descending order and the seventh entry falls out: 65 lands in slot
// 3, 60, 50 and 40 move down one, and 7 is gone. The last slot is given up even to a lower score,
// so 0 also replaces 7.
TEST_F(Results, AClassicGameThatTopsOutEntersTheBestScores) {
    const uint32_t table[7] = {90, 80, 70, 60, 50, 40, 7};
    struct Case {
        uint32_t score;
        uint32_t expected[7];
        int slot;
    };
    const Case cases[] = {
        {65, {90, 80, 70, 65, 60, 50, 40}, 3}, {10, {90, 80, 70, 60, 50, 40, 10}, 6},
        {70, {90, 80, 70, 70, 60, 50, 40}, 3},  // an equal score goes below
        {0, {90, 80, 70, 60, 50, 40, 0}, 6},   {100, {100, 90, 80, 70, 60, 50, 40}, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 7; ++i) {
            record().top_scores[i] = table[i];
            // Numbered dates show whether each date moves along with its score.
            std::snprintf(record().top_dates[i], kTopDateSize, "old %d", i);
        }
        start({.type = 0});
        through_countdown();
        Block_play* p = play();
        Play_setup::score(*p, c.score);
        Play_setup::board(*p).cells[view_of(p).board().rows * 10 + 1] = 'Z';
        ASSERT_TRUE(until([&] { return view_of(p).play_state() == Block_play::kLost; }, 1));
        for (int i = 0; i < 7; ++i) EXPECT_EQ(record().top_scores[i], c.expected[i]) << i;
        const Qv_DATETIME now;
        EXPECT_EQ(std::string(record().top_dates[c.slot]),
                  Block_play::top_score_date(now.day, now.month, now.year));
        // An insertion above the last slot pushes the entry of slot 5 into slot 6. With slot 6
        // itself taken, that place holds today's date, which was checked above.
        if (c.slot < 6) {
            EXPECT_EQ(std::string(record().top_dates[6]), "old 5");
        }
        EXPECT_EQ(label(view_of(p).lost_overlay(), 400), std::to_string(c.score));
        EXPECT_EQ(label(view_of(p).lost_overlay(), 500), "90");  // the best before this game
        TearDown();
        PageData::load();
    }
}

TEST_F(Results, RetryOnTheLostOverlayStartsAFreshGameThroughARealTouch) {
    start({.type = 0});
    through_countdown();
    Block_play* old = play();
    Play_setup::score(*old, 12);
    Play_setup::board(*old).cells[view_of(old).board().rows * 10 + 3] = 'L';
    ASSERT_TRUE(until([&] { return view_of(old).play_state() == Block_play::kLost; }, 1));
    seconds(0.6f);  // the overlay has slid in
    // The retry button removes the overlay that holds it, from inside its own touch.
    QvMenu* retry = static_cast<QvMenu*>(
        test_support::find_node(old, [](engine::Node* n) {  // the lost overlay's retry
            // The button is recognised by its picture: its normal sprite must use the same cached
            // frame object. The null checks come first because the search also visits nodes that
            // are no such menu.
            auto* m = dynamic_cast<QvMenu*>(n);
            return m && m->getNormalSprite() &&
                   m->getNormalSprite()->sprite_frame() ==
                       engine::SpriteFrameCache::shared().frame("p17-06.png1");
        }));
    ASSERT_NE(retry, nullptr);
    engine::Node* item = retry->getMenuItemSprite();
    const engine::Vec2f size = item->content_size();
    // The middle of the item is converted from its own coordinates to world ones, so the tap hits
    // wherever the overlay has come to rest.
    run().tap(item->convert_to_world_space({size.x / 2, size.y / 2}));
    seconds(0.1f);
    ASSERT_NE(play(), nullptr);
    // The old pointer is only compared, not followed, as its game has been replaced.
    EXPECT_NE(play(), old);
    EXPECT_EQ(view_of(play()).score(), 0u);
    EXPECT_EQ(view_of(play()).play_state(), Block_play::kCountdown);
}

// 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21, 22, 23 and 31 go back to
// "st", "nd" and "rd". Months count from 1, which the January and December checks pin at both
// ends.
TEST(TopScoreDate, EachDayTakesItsEnglishOrdinal) {
    const struct {
        int day;
        const char* text;
    } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {10, "10th"}, {11, "11th"},
                 {12, "12th"}, {13, "13th"}, {14, "14th"}, {20, "20th"}, {21, "21st"}, {22, "22nd"},
                 {23, "23rd"}, {24, "24th"}, {30, "30th"}, {31, "31st"}};
    for (const auto& c : cases)
        EXPECT_EQ(Block_play::top_score_date(c.day, 3, 2024), std::string(c.text) + " March 2024");
    EXPECT_EQ(Block_play::top_score_date(2, 1, 2027), "2nd January 2027");
    EXPECT_EQ(Block_play::top_score_date(24, 12, 2026), "24th December 2026");
}

TEST_F(Results, LongScoresKeepClearOfTheirCaptions) {
    for (uint32_t score : {7u, 4321u, 987654u}) {
        // The best score is set to the same number, so both values on the overlay are equally
        // wide.
        record().top_scores[0] = score;
        start({.type = 0});
        through_countdown();
        Block_play* p = play();
        Play_setup::score(*p, score);
        Play_setup::board(*p).cells[view_of(p).board().rows * 10] = 'Z';
        ASSERT_TRUE(until([&] { return view_of(p).play_state() == Block_play::kLost; }, 1));
        for (int caption_tag : {40, 50}) {
            engine::Node* caption = view_of(p).lost_overlay()->child_by_tag(caption_tag);
            // A value's tag is ten times its caption's: 40 goes with 400 and 50 with 500.
            engine::Node* value = view_of(p).lost_overlay()->child_by_tag(caption_tag * 10);
            ASSERT_TRUE(caption && value);
            const engine::Rectf a = caption->bounding_box(), b = value->bounding_box();
            // At least 8 units must lie between them: a caption ending at x = 100 needs its value
            // to start at 108 or later.
            EXPECT_GE(b.x, a.right() + 8) << score << " beside " << caption_tag;
        }
        TearDown();
        PageData::load();
    }
}

}  // namespace
}  // namespace play_test
