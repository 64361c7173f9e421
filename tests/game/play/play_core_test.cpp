// The game's clockwork: speed, spawning and settling, the countdown, the clock and the
// 180-second goal, all through the real scheduler.
#include <cmath>

#include "framework/qv_label_bmfont.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

using Core = PlayRun;

// One game serves the whole table: each case writes a score and runs a single frame, after which
// the interval must match. Most scores sit on either side of a step, such as 19 and 20, or 369 and
// 370, so a threshold moved by one point fails.
TEST_F(Core, ClassicFallIntervalFollowsTheScore) {
    struct Case {
        uint32_t score;
        float interval;
    };
    const Case cases[] = {{0, 0.8f},   {19, 0.8f},  {20, 0.7f},  {39, 0.7f},
                          {40, 0.6f},  {70, 0.5f},  {120, 0.4f}, {200, 0.3f},
                          {250, 0.2f}, {369, 0.2f}, {370, 0.1f}, {99999, 0.1f}};
    start({.type = 0});
    through_countdown();
    for (const Case& c : cases) {
        Play_setup::score(*play(), c.score);
        seconds(1.0f / 60);
        EXPECT_NEAR(view_of(play()).fall_interval(), c.interval, 1e-6) << "score " << c.score;
    }
}

// The expected values fit 0.15 s less 0.007 s a level and 0.01 s a full minute. Level 17 at 125 s
// gives 0.15 - 0.119 - 0.02 = 0.011, and 179 s is still within the same minute.
TEST_F(Core, LevelTickIntervalShrinksWithMinutesAndLevel) {
    struct Case {
        int level;
        float clock;
        float interval;
    };
    const Case cases[] = {
        {0, 0, 0.15f}, {0, 61, 0.14f}, {17, 30, 0.031f}, {17, 125, 0.011f}, {17, 179, 0.011f}};
    for (const Case& c : cases) {
        // The level is read from the record when the scene opens, so each case needs a fresh game.
        start({.type = 1, .level = c.level});
        through_countdown();
        Play_setup::clock(*play(), c.clock);
        seconds(1.0f / 60);
        EXPECT_NEAR(view_of(play()).tick_interval(), c.interval, 1e-6)
            << "level " << c.level << " at " << c.clock << " s";
        TearDown();
    }
}

TEST_F(Core, FirstPieceComesBeforeTheCountdownWhichHoldsTickClockAndButtons) {
    start({.type = 0});
    Block_play* p = play();
    ASSERT_NE(view_of(p).piece(), nullptr);
    EXPECT_EQ(view_of(p).piece()->position.y, view_of(p).board().rows);  // just above the field
    EXPECT_EQ(view_of(p).piece()->position.x, 4);                        // T: column 5 - 3 / 2
    EXPECT_EQ(view_of(p).pieces_spawned(), 1u);
    seconds(0.5f);
    EXPECT_EQ(view_of(p).play_state(), Block_play::kCountdown);
    EXPECT_FALSE(p->tick_running());
    EXPECT_FALSE(p->clock_running());
    EXPECT_FALSE(view_of(p).button(Play_view::Button::pause)->is_enabled());
    // Taken during the countdown and compared later in it, to show that neither the clock nor the
    // piece moves while the state is held.
    const float clock_before = view_of(p).clock_seconds();
    const int row_before = view_of(p).piece()->position.y;
    seconds(0.9f);  // 1.4 s in: still counting down
    EXPECT_EQ(view_of(p).play_state(), Block_play::kCountdown);
    EXPECT_FLOAT_EQ(view_of(p).clock_seconds(), clock_before);
    EXPECT_EQ(view_of(p).piece()->position.y, row_before);
    seconds(0.2f);  // 1.55 s after the countdown began (it began 0.01 s in)
    EXPECT_EQ(view_of(p).play_state(), Block_play::kPlaying);
    EXPECT_TRUE(p->tick_running());
    EXPECT_TRUE(p->clock_running());
    EXPECT_TRUE(view_of(p).button(Play_view::Button::pause)->is_enabled());
    // Longer than one 0.8 s interval and shorter than two, so the piece must drop by exactly one
    // row.
    seconds(0.85f);  // one fall step of 0.8 s
    EXPECT_EQ(view_of(p).piece()->position.y, row_before - 1);
}

TEST_F(Core, APieceThatCannotFallSettlesAndTheNextEntersOnce) {
    start({.type = 0});
    through_countdown();
    Block_play* p = play();
    // Puts the piece on the lowest row it can reach, so the next fall step finds no room and has
    // to settle it.
    Play_setup::piece(*p).position.y = view_of(p).board().get_bottom_pos(*view_of(p).piece());
    const uint32_t spawned = view_of(p).pieces_spawned();
    // The wait covers one fall interval of 0.8 s at score zero.
    ASSERT_TRUE(until([&] { return view_of(p).piece_mode() == Block_play::kModeSettled; }, 1.0f));
    // The classic board was empty, so four filled cells mean one piece, written whole.
    int filled = 0;
    for (char c : view_of(p).board().cells) filled += c != 0;
    EXPECT_EQ(filled, 4);  // written in the same fall step
    // Settling and spawning are separate steps: the count must not change yet.
    EXPECT_EQ(view_of(p).pieces_spawned(), spawned);
    seconds(0.05f);  // the next piece comes 0.03 s later
    EXPECT_EQ(view_of(p).pieces_spawned(), spawned + 1);
    EXPECT_EQ(view_of(p).piece_mode(), Block_play::kModeNormal);
    EXPECT_EQ(view_of(p).piece()->position.y, view_of(p).board().rows);
    seconds(1.0f);
    EXPECT_EQ(view_of(p).pieces_spawned(), spawned + 1);  // never twice
}

// The levels' label shows the time left rounded up to a whole second. Each clock value is followed
// by one frame, so 178.5 becomes about 178.52, leaving 1.48 s, shown as 0:02.
TEST_F(Core, ClockLabelCountsUpInClassicAndDownInLevels) {
    // Looks the label up anew on each call, since the scene is replaced halfway through the test.
    // A missing label gives "(none)", which fails the comparison instead of crashing.
    auto label_text = [&] {
        auto* label = dynamic_cast<QvLabelBMFont*>(play()->child_by_tag(Block_play::kTagClock));
        return label ? label->getString() : std::string("(none)");
    };
    start({.type = 0});
    through_countdown();
    Play_setup::clock(*play(), 0);
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "0:00");
    Play_setup::clock(*play(), 61);
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "1:01");
    TearDown();

    start({.type = 2});
    through_countdown();
    Play_setup::clock(*play(), 0);
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "3:00");
    Play_setup::clock(*play(), 178.5f);
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "0:02");
    Play_setup::clock(*play(), 179.0f);
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "0:01");
}

// Winning takes 15 rows, and in type 3 also a board free of 'N' cells: 40 rows with one left still
// lose. A win opens the next level and keeps the lives; a loss costs one life and opens nothing.
TEST_F(Core, TheLevelEndsAtItsHundredEightiethSecondByRowsAndObstacles) {
    struct Case {
        int type;
        int lines;
        bool obstacles_left;
        bool won;
    };
    const Case cases[] = {
        {1, 14, false, false}, {1, 15, false, true}, {2, 15, false, true}, {2, 0, false, false},
        {3, 15, false, true},  {3, 15, true, false}, {3, 40, true, false}, {3, 14, false, false},
    };
    for (const Case& c : cases) {
        start({.type = c.type, .pack = 1, .level = 2});
        through_countdown();
        Block_play* p = play();
        // Clears the stones the level itself laid, so that obstacles_left alone decides whether
        // one remains.
        for (char& cell : Play_setup::board(*p).cells)
            if (cell == 'N') cell = 0;
        if (c.obstacles_left) Play_setup::board(*p).cells[3] = 'N';
        Play_setup::lines_cleared(*p, c.lines);
        // Read after start(), which writes the lives into the record afresh for each case.
        const int lives = record().lives;
        const int index = level_index(c.type, 1, 2);
        // Closed again for each case, because a win in an earlier one has opened the same entry in
        // the shared record when the type is the same.
        record().level_open[index + 1] = 0;
        // Even a case that already has its rows must still be playing at 170.5 s; reaching the
        // target does not end the level early.
        Play_setup::clock(*p, 170);
        seconds(0.5f);
        EXPECT_EQ(view_of(p).play_state(), Block_play::kPlaying)
            << "the game runs to its 180 s mark";
        // The next 0.2 s carry the clock from 179.9 over the 180 s mark.
        Play_setup::clock(*p, 179.9f);
        seconds(0.2f);
        EXPECT_EQ(view_of(p).play_state(), c.won ? Block_play::kWon : Block_play::kLost)
            << "type " << c.type << ", " << c.lines << " rows";
        EXPECT_EQ(record().level_open[index + 1], c.won ? 1 : 0);
        EXPECT_EQ(record().lives, c.won ? lives : lives - 1);
        EXPECT_FALSE(p->tick_running());
        EXPECT_FALSE(p->clock_running());
        TearDown();
    }
}

// Values outside the tables are brought back into range as the scene opens: type 77 becomes 0,
// pack 99 becomes 6 and level -40 becomes 0. Running on through the countdown shows that the game
// plays with them, not merely that it opens.
TEST_F(Core, ADamagedRecordStillStartsAGameInsideTheTables) {
    start({.type = 77});
    EXPECT_EQ(play()->game_type(), 0);  // an unknown type plays classic
    through_countdown();
    TearDown();
    start({.type = 1, .pack = 99, .level = -40});
    EXPECT_EQ(play()->pack(), 6);
    EXPECT_EQ(play()->level(), 0);
    // The index has to come from the corrected pack and level, not from the raw record.
    EXPECT_EQ(view_of(play()).level_index(), level_index(1, 6, 0));
    through_countdown();
}

}  // namespace
}  // namespace play_test
