// The game's clockwork: speed, spawning and settling, the countdown, the clock and the
// 180-second goal, all through the real scheduler.
#include <cmath>

#include "framework/qv_label_bmfont.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

using Core = PlayRun;

// The cases at 19 and 20, 39 and 40, and 369 and 370 pin both sides of a step; 99999 shows that
// the interval stays at 0.1 s from there on.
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
        play()->score = c.score;
        // The interval is refreshed as the game runs, so a single frame has to pass before the new
        // score shows in it.
        seconds(1.0f / 60);
        EXPECT_NEAR(play()->fall_interval, c.interval, 1e-6) << "score " << c.score;
    }
}

// The figures fit 0.15 s less 0.01 for each full minute and 0.007 for each level. Level 17 at 125
// s gives 0.15 - 0.02 - 0.119 = 0.011, and 179 s is still in the same minute.
TEST_F(Core, LevelTickIntervalShrinksWithMinutesAndLevel) {
    struct Case {
        int level;
        float clock;
        float interval;
    };
    const Case cases[] = {
        {0, 0, 0.15f}, {0, 61, 0.14f}, {17, 30, 0.031f}, {17, 125, 0.011f}, {17, 179, 0.011f}};
    for (const Case& c : cases) {
        start({.type = 1, .level = c.level});
        through_countdown();
        play()->clock_time = c.clock;
        seconds(1.0f / 60);
        EXPECT_NEAR(play()->tick_interval, c.interval, 1e-6)
            << "level " << c.level << " at " << c.clock << " s";
        TearDown();
    }
}

TEST_F(Core, FirstPieceComesBeforeTheCountdownWhichHoldsTickClockAndButtons) {
    start({.type = 0});
    Block_play* p = play();
    ASSERT_NE(p->current, nullptr);
    EXPECT_EQ(p->current->position.y, p->board->rows);  // just above the field
    EXPECT_EQ(p->current->position.x, 4);               // T: column 5 - 3 / 2
    EXPECT_EQ(p->pieces_spawned, 1u);
    seconds(0.5f);
    EXPECT_EQ(p->play_state, Block_play::kCountdown);
    EXPECT_FALSE(p->tick_running());
    EXPECT_FALSE(p->clock_running());
    EXPECT_FALSE(p->pause_button->is_enabled());
    // Taken half a second in, so that the later comparison shows the clock and the piece standing
    // still during the countdown itself.
    const float clock_before = p->clock_time;
    const int row_before = p->current->position.y;
    seconds(0.9f);  // 1.4 s in: still counting down
    EXPECT_EQ(p->play_state, Block_play::kCountdown);
    EXPECT_FLOAT_EQ(p->clock_time, clock_before);
    EXPECT_EQ(p->current->position.y, row_before);
    seconds(0.2f);  // 1.55 s after the countdown began (it began 0.01 s in)
    EXPECT_EQ(p->play_state, Block_play::kPlaying);
    EXPECT_TRUE(p->tick_running());
    EXPECT_TRUE(p->clock_running());
    EXPECT_TRUE(p->pause_button->is_enabled());
    // This is 51 frames: enough for one fall step of 48 frames, too few for a second.
    seconds(0.85f);  // one fall step of 0.8 s
    EXPECT_EQ(p->current->position.y, row_before - 1);
}

TEST_F(Core, APieceThatCannotFallSettlesAndTheNextEntersOnce) {
    start({.type = 0});
    through_countdown();
    Block_play* p = play();
    // Puts the piece on its lowest free position, so that the next fall step finds no room and has
    // to settle it.
    p->current->position.y = p->board->get_bottom_pos(*p->current);
    const uint32_t spawned = p->pieces_spawned;
    // Stops on the first frame in settled mode, before the delayed spawn, which lets the checks
    // below see the written cells while the spawn count is unchanged.
    ASSERT_TRUE(until([&] { return p->piece_mode == Block_play::kModeSettled; }, 1.0f));
    int filled = 0;
    for (char c : p->board->cells) filled += c != 0;
    EXPECT_EQ(filled, 4);  // written in the same fall step
    EXPECT_EQ(p->pieces_spawned, spawned);
    seconds(0.05f);  // the next piece comes 0.03 s later
    EXPECT_EQ(p->pieces_spawned, spawned + 1);
    EXPECT_EQ(p->piece_mode, Block_play::kModeNormal);
    EXPECT_EQ(p->current->position.y, p->board->rows);
    // A spawn scheduled twice would show up within this second, whereas the new piece is still
    // high above the floor and cannot settle by itself.
    seconds(1.0f);
    EXPECT_EQ(p->pieces_spawned, spawned + 1);  // never twice
}

TEST_F(Core, ClockLabelCountsUpInClassicAndDownInLevels) {
    // Looks the label up by its tag on every call, so it also works for the second game. A missing
    // label gives a readable mismatch instead of a null access.
    auto label_text = [&] {
        auto* label = dynamic_cast<QvLabelBMFont*>(play()->child_by_tag(Block_play::kTagClock));
        return label ? label->getString() : std::string("(none)");
    };
    start({.type = 0});
    through_countdown();
    play()->clock_time = 0;
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "0:00");
    play()->clock_time = 61;
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "1:01");
    TearDown();

    start({.type = 2});
    through_countdown();
    play()->clock_time = 0;
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "3:00");
    // Levels show 180 less the whole seconds played. After one frame the clock is about 178.52, so
    // 180 - 178 gives 0:02; just past 179 it gives 0:01.
    play()->clock_time = 178.5f;
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "0:02");
    play()->clock_time = 179.0f;
    seconds(1.0f / 60);
    EXPECT_EQ(label_text(), "0:01");
}

// Fifteen rows win at this pack and level, and fourteen lose. Type 3 also needs a board free of
// obstacles: even 40 rows lose while one 'N' is left.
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
        // Removes any obstacles the level began with, so that the single cell set below is the
        // only one that can count.
        for (char& cell : p->board->cells)
            if (cell == 'N') cell = 0;
        if (c.obstacles_left) p->board->cells[3] = 'N';
        p->lines_cleared = c.lines;
        const int lives = record().lives;
        const int index = level_index(c.type, 1, 2);
        // Closes the following level first, so that finding it open afterwards can only come from
        // this win.
        record().level_open[index + 1] = 0;
        p->clock_time = 170;
        seconds(0.5f);
        EXPECT_EQ(p->play_state, Block_play::kPlaying) << "the game runs to its 180 s mark";
        // The 0.2 s step carries the clock from 179.9 past 180, where the result is decided. A win
        // opens the next level and keeps the lives; a loss costs one life and leaves that level
        // closed.
        p->clock_time = 179.9f;
        seconds(0.2f);
        EXPECT_EQ(p->play_state, c.won ? Block_play::kWon : Block_play::kLost)
            << "type " << c.type << ", " << c.lines << " rows";
        EXPECT_EQ(record().level_open[index + 1], c.won ? 1 : 0);
        EXPECT_EQ(record().lives, c.won ? lives : lives - 1);
        EXPECT_FALSE(p->tick_running());
        EXPECT_FALSE(p->clock_running());
        TearDown();
    }
}

// start() puts these numbers into the record as given, and the game must bring them into range:
// type 77 becomes 0, pack 99 becomes 6 and level -40 becomes 0.
TEST_F(Core, ADamagedRecordStillStartsAGameInsideTheTables) {
    start({.type = 77});
    EXPECT_EQ(play()->game_type(), 0);  // an unknown type plays classic
    through_countdown();
    TearDown();
    start({.type = 1, .pack = 99, .level = -40});
    EXPECT_EQ(play()->pack(), 6);
    EXPECT_EQ(play()->level(), 0);
    // The stored index has to come from the corrected pack and level, not from the raw record, to
    // stay inside the level tables.
    EXPECT_EQ(play()->level_index, level_index(1, 6, 0));
    through_countdown();
}

}  // namespace
}  // namespace play_test
