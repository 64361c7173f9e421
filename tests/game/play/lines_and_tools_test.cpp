// Full rows, their pay and collapse; rising rows in each level-based type; the coin tools.
#include "framework/qv_menu.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

using Lines = PlayRun;

// Cells are stored row by row, ten to a row with row 0 at the bottom, so row 4 is cells 40 to 49.
// Whatever letter a cell holds counts as filled; only 0 is empty. The row is not range-checked.
int filled_in_row(const Board_entity* b, int row) {
    int n = 0;
    for (int c = 0; c < 10; ++c) n += b->cells[row * 10 + c] != 0;
    return n;
}

// Calls kill_line() directly on a prepared stack and reads the pay straight afterwards, with no
// frame in between. One to four rows pay 2, 4, 7 and 12. Type 0 adds this to the score and leaves
// the coins alone, while types 1 and 2 add it to the coins and leave the score at 0.
TEST_F(Lines, PayByRowsAtOnceToScoreOrCoins) {
    struct Case {
        int type;
        int rows;
        uint32_t paid;
    };
    // Type 0 goes through all four row counts; the other types only need enough cases to show that
    // the same amounts go to the coins instead.
    const Case cases[] = {{0, 1, 2}, {0, 2, 4}, {0, 3, 7}, {0, 4, 12}, {1, 1, 2}, {2, 4, 12}};
    for (const Case& c : cases) {
        start({.type = c.type, .coins = 100});
        through_countdown();
        Block_play* p = play();
        // With the tick stopped the falling piece cannot settle or clear anything by itself, so
        // the explicit kill_line() is the only source of pay.
        p->stop_tick();
        fill_rows(0, c.rows);
        // The save counter is not tied to one game, so it is sampled here and compared as a
        // difference.
        const unsigned saves = PageData::save_count();
        p->kill_line();
        EXPECT_EQ(view_of(p).lines_cleared(), c.rows);
        if (c.type == 0) {
            EXPECT_EQ(view_of(p).score(), c.paid);
            EXPECT_EQ(record().coins, 100u);
        } else {
            EXPECT_EQ(record().coins, 100 + c.paid);
            EXPECT_EQ(view_of(p).score(), 0u);
        }
        EXPECT_GT(PageData::save_count(), saves);
        // Each case needs a fresh game, so the fixture is torn down by hand before the next
        // start(). GoogleTest calls TearDown() once more after the test body, so it has to bear
        // being run twice.
        TearDown();
    }
}

TEST_F(Lines, RowsTwoAndFourClearTogetherAndCollapseHalfAFallIntervalLater) {
    start({.type = 0});
    through_countdown();
    Block_play* p = play();
    p->stop_tick();
    fill_rows(0, 5, {9});
    Play_setup::board(*p).cells[1 * 10 + 9] = 0;
    Play_setup::board(*p).cells[1 * 10 + 4] = 0;  // rows 1 and 3 keep a second gap
    Play_setup::board(*p).cells[3 * 10 + 4] = 0;
    Play_setup::board(*p).cells[5 * 10 + 2] = 'S';  // a marker above the stack
    // A vertical straight in column 9 over rows 1 to 4 completes rows 2 and 4 only.
    Block_entity* piece = &Play_setup::piece(*p);
    // Kind and rotation are set before getBlock_array(), because the loop below reads the piece's
    // map and needs it to match them.
    piece->kind = 'I';
    piece->rotation = 0;
    piece->getBlock_array();
    // The map is 4 by 4, with column i % 4 and row i / 4. Counting down lets the lowest filled
    // index write the position last. If that index were 1, the position would be (8, 1), which
    // puts the cell at 8 + 1, 1 + 0, that is (9, 1).
    for (int i = 15; i >= 0; --i)  // the lowest filled map cell goes to (9, 1)
        if (piece->map[i]) piece->position = polar_coor(9 - i % 4, 1 - i / 4);
    ASSERT_TRUE(view_of(p).board().can_add_block(*piece));
    Play_setup::board(*p).add_block(*piece);
    Play_setup::score(*p, 370);  // 0.1 s fall interval: the rows collapse 0.05 s later
    // The score was set from outside, so a frame has to run before the fall interval is checked
    // against it.
    seconds(1.0f / 60);
    ASSERT_NEAR(view_of(p).fall_interval(), 0.1f, 1e-6);
    p->kill_line();
    EXPECT_EQ((std::vector<int>{4, 2}), view_of(p).cleared_rows());  // highest first
    // 370 plus the 4 that two rows pay.
    EXPECT_EQ(view_of(p).score(), 374u);
    // The completed rows are emptied at once; the rows above them stay where they are until
    // settling returns to 0.
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 4), 0);
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 2), 0);
    EXPECT_EQ(view_of(p).board().settling, 1);
    seconds(2.0f / 60);  // 0.033 s: still waiting
    EXPECT_EQ(view_of(p).board().settling, 1);
    // Four frames in all, 0.067 s, which is past the 0.05 s wait.
    seconds(2.0f / 60);
    EXPECT_EQ(view_of(p).board().settling, 0);
    EXPECT_EQ(view_of(p).board().cells[3 * 10 + 2], 'S');  // the marker dropped two rows
    // Row 1 lies below both cleared rows and does not move. It had gaps in columns 4 and 9, and
    // the straight filled only column 9, so nine cells remain.
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 1), 9);
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 2), 9);  // old row 3
}

// Brackets the delay from both sides: still settling 0.3 s after the clear, done at 0.4 s. Unlike
// in type 0, no score is set up first.
TEST_F(Lines, LevelTypesCollapseAfterThirtyFiveHundredths) {
    start({.type = 2});
    through_countdown();
    Block_play* p = play();
    fill_rows(0, 1);
    p->kill_line();
    seconds(0.3f);
    EXPECT_EQ(view_of(p).board().settling, 1);
    seconds(0.1f);
    EXPECT_EQ(view_of(p).board().settling, 0);
}

// Each case sets the timers, then calls rise_check() twice: once with a piece in play and once
// between pieces. Only the second call may use up one of the three rises, and only if the game
// time, the time since the last rise and the board allow it for that type.
TEST_F(Lines, RowsRiseOnlyBetweenTwoPiecesInsideEachTypesWindow) {
    struct Case {
        int type;
        float game_time;
        float since_rise;
        bool obstacles;
        bool rises;
    };
    // Most cases differ from a neighbour in one value. Type 1, for instance, refuses at 59 s and
    // rises at 61 s, both 40 s after the last rise, then refuses at 61 s when only 29 s have
    // passed.
    const Case cases[] = {
        {1, 59, 40, false, false},   {1, 61, 40, false, true},   {1, 61, 29, false, false},
        {2, 90, 31, false, true},    {2, 221, 40, false, false}, {3, 39, 5, false, false},
        {3, 50, 5, false, true},     {3, 50, 5, true, false},    {3, 121, 5, false, false},
        {3, 50, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        start({.type = c.type});
        through_countdown();
        Block_play* p = play();
        // An empty board makes the 'N' below the only possible obstacle, and lets the later count
        // of row 0 come from the rise alone.
        for (char& cell : Play_setup::board(*p).cells) cell = 0;
        if (c.obstacles) Play_setup::board(*p).cells[5] = 'N';
        Play_setup::shared_timers(c.game_time, 0, c.since_rise);
        p->rise_check();  // no piece between two others: nothing rises
        EXPECT_EQ(view_of(p).rises_left(), 3);
        // Marks the gap between two pieces. The timers are unchanged since the first call, so a
        // different result can only come from this.
        Play_setup::spawn_pending(*p, 1);
        p->rise_check();
        EXPECT_EQ(view_of(p).rises_left(), c.rises ? 2 : 3)
            << "type " << c.type << " at " << c.game_time << " s, " << c.since_rise
            << " s since the last rise";
        if (c.rises) {
            // While the rows are on their way up, the tick, the clock and the pause button are all
            // off, and the board's bottom row is still empty.
            EXPECT_FALSE(p->tick_running());
            EXPECT_FALSE(p->clock_running());
            EXPECT_FALSE(view_of(p).button(Play_view::Button::pause)->is_enabled());
            EXPECT_EQ(filled_in_row(&view_of(p).board(), 0), 0);
            seconds(0.55f);
            const int risen = filled_in_row(&view_of(p).board(), 0);
            EXPECT_GE(risen, 1);
            EXPECT_LE(risen, 8) << "a rising row never completes a line by itself";
            for (int col = 0; col < 10; ++col) {
                const char cell = view_of(p).board().cells[col];
                // Empty cells pass. A filled one must be 'N' in type 3 and must not be 'N' in the
                // other types.
                EXPECT_TRUE(!cell || (cell == 'N') == (c.type == 3)) << "cell " << cell;
            }
            EXPECT_TRUE(p->tick_running());
            EXPECT_TRUE(p->clock_running());
        }
        TearDown();
    }
}

using Tools = PlayRun;

// Tries each tool with exactly its price and with one coin less: 40 for the drill, 130 for the
// melt, 80 for the best block. The tool number also indexes kPrices, so the order of that table
// matters here.
TEST_F(Tools, PricesRefuseTooFewCoins) {
    struct Case {
        int tool;  // 0 drill, 1 melt, 2 best block
        uint32_t coins;
        bool bought;
    };
    const Case cases[] = {{0, 39, false}, {0, 40, true},  {1, 129, false},
                          {1, 130, true}, {2, 79, false}, {2, 80, true}};
    for (const Case& c : cases) {
        start({.type = 0, .coins = c.coins});
        through_countdown();
        Block_play* p = play();
        Play_setup::piece(*p).position.y = 15;
        if (c.tool == 0) p->power_block(nullptr);
        if (c.tool == 1) p->melt_block(nullptr);
        if (c.tool == 2) p->best_block(nullptr);
        EXPECT_EQ(record().coins, c.bought ? c.coins - Block_play::kPrices[c.tool] : c.coins)
            << "tool " << c.tool << " with " << c.coins;
        // A purchase shows at once as a mode other than normal; a refusal must leave the mode
        // alone as well as the coins.
        EXPECT_EQ(view_of(p).piece_mode() != Block_play::kModeNormal, c.bought);
        TearDown();
    }
}

TEST_F(Tools, ASecondPressWhileAToolIsUnderWayPaysNothingAndLeavesNothingBehind) {
    // The clock stands during the melt and the best block, so their buttons stay lit.
    struct Case {
        int type;
        int tool;  // 0 drill, 1 melt, 2 best block
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (const Case& c : cases) {
        start({.type = c.type, .coins = 1000});
        through_countdown();
        Block_play* p = play();
        if (c.type == 0) Play_setup::piece(*p).position.y = 15;
        const QvMenu* button = c.tool == 0   ? view_of(p).button(Play_view::Button::drill)
                               : c.tool == 1 ? view_of(p).button(Play_view::Button::melt)
                                             : view_of(p).button(Play_view::Button::best);
        // The button's centre is worked out once, before the first press, so both taps land on the
        // same spot whatever the tool changes meanwhile.
        const engine::Vec2f at = button->convert_to_world_space(button->content_size() * 0.5f);
        run().tap(at);
        seconds(0.2f);
        run().tap(at);
        // One price only: for the melt 870 coins are left, where a second charge would leave 740.
        EXPECT_EQ(record().coins, 1000 - Block_play::kPrices[c.tool])
            << "type " << c.type << " tool " << c.tool;
        int sprites = 0;
        for (engine::Node* n : p->children())
            sprites += n->tag() == Block_play::kTagBestBlockSprite;
        // The best block shows one sprite of its own while under way; a second press must not add
        // another, and the other tools add none.
        EXPECT_EQ(sprites, c.tool == 2 ? 1 : 0);
        // A game left during the tool lets go of its screen.
        engine::RefPtr<Block_play> kept(p);
        TearDown();
        // The local reference keeps the scene alive through TearDown(). A count of 1 means it is
        // the last holder, so nothing started by the tool still retains the scene.
        EXPECT_EQ(kept->reference_count(), 1) << "type " << c.type << " tool " << c.tool;
    }
}

TEST_F(Tools, ButtonsGreyByCoinsAndWhileAToolRuns) {
    struct Case {
        uint32_t coins;
        bool drill, melt, best;
    };
    // The amounts sit on or just under a price: 130 pays for everything, 129 loses the melt, 79
    // the best block as well, and 39 the drill too.
    const Case cases[] = {{130, true, true, true},
                          {129, true, false, true},
                          {79, true, false, false},
                          {39, false, false, false}};
    for (const Case& c : cases) {
        start({.type = 1, .coins = c.coins});
        through_countdown();
        Block_play* p = play();
        seconds(1.0f / 60);  // the clock applies the rules every frame
        EXPECT_EQ(view_of(p).button(Play_view::Button::drill)->is_enabled(), c.drill) << c.coins;
        EXPECT_EQ(view_of(p).button(Play_view::Button::melt)->is_enabled(), c.melt) << c.coins;
        EXPECT_EQ(view_of(p).button(Play_view::Button::best)->is_enabled(), c.best) << c.coins;
        const engine::Color3b grey{127, 127, 127}, white{255, 255, 255};
        // Both checks compare a colour test with the expected flag, so they hold for lit and
        // greyed buttons alike: the melt is tested for grey, the best block for white.
        EXPECT_EQ(view_of(p).button(Play_view::Button::melt)->getNormalSprite()->color() == grey,
                  !c.melt);
        EXPECT_EQ(view_of(p).button(Play_view::Button::best)->getNormalSprite()->color() == white,
                  c.best);
        TearDown();
    }
    // A tool under way in a level type disables all three, whatever the coins.
    start({.type = 1, .coins = 1000});
    through_countdown();
    // After paying for the drill, 960 coins would still cover any tool, so the disabled buttons
    // below come from the running tool and not from the price.
    play()->power_block(nullptr);
    seconds(1.0f / 60);
    EXPECT_FALSE(view_of(play()).button(Play_view::Button::melt)->is_enabled());
    EXPECT_FALSE(view_of(play()).button(Play_view::Button::best)->is_enabled());
    EXPECT_FALSE(view_of(play()).button(Play_view::Button::drill)->is_enabled());
}

// Drops a flat straight over columns 3 to 6, away from the open column 0, so every row it meets is
// solid beneath it. Each row starts with nine cells; boring takes four and leaves five.
TEST_F(Tools, ClassicDrillBoresThreeRowsOfTheStackAndSettlesInTheThird) {
    start({.type = 0, .coins = 40});
    through_countdown();
    Block_play* p = play();
    fill_rows(0, 5, {0});  // five rows, each open only at column 0
    Block_entity* piece = &Play_setup::piece(*p);
    piece->kind = 'I';
    piece->rotation = 1;
    piece->getBlock_array();
    piece->position = polar_coor(3, 12);
    p->power_block(nullptr);
    ASSERT_EQ(view_of(p).piece_mode(), Block_play::kModeDrill);
    const uint32_t spawned = view_of(p).pieces_spawned();
    // The next spawn is the sign that the drilled piece has settled; the board is only read after
    // it.
    ASSERT_TRUE(until([&] { return view_of(p).pieces_spawned() == spawned + 1; }, 15));
    // The two top rows are bored through under the straight; it settled in the third row
    // from the top, in the cells it emptied last.
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 4), 5);
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 3), 5);
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 2), 9);
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 1), 9);
    EXPECT_EQ(filled_in_row(&view_of(p).board(), 5), 0);
    // A count of nine would also fit a row that was never touched, so the piece's own letter is
    // looked for in the four columns.
    for (int col = 3; col <= 6; ++col) EXPECT_EQ(view_of(p).board().cells[2 * 10 + col], 'I');
    EXPECT_EQ(view_of(p).drill_left(), 3);
    EXPECT_EQ(view_of(p).piece_mode(), Block_play::kModeNormal);
}

TEST_F(Tools, ADrillOverAnOpenColumnJustFallsAndSettles) {
    start({.type = 0, .coins = 40});
    through_countdown();
    Block_play* p = play();
    Play_setup::piece(*p).position.y = 6;
    p->power_block(nullptr);
    const uint32_t spawned = view_of(p).pieces_spawned();
    ASSERT_TRUE(until([&] { return view_of(p).pieces_spawned() == spawned + 1; }, 10));
    int filled = 0;
    for (char c : view_of(p).board().cells) filled += c != 0;
    // Nothing stood in the way, so the board holds just the four cells of the settled piece.
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(view_of(p).drill_left(), 3);
}

// Melts an 'S' above a floor row that lacks only column 5. The cells must part from one another,
// since one has to drop into the gap while the rest stay above it.
TEST_F(Tools, MeltedCellsFallOnTheirOwnIntoAGap) {
    start({.type = 0, .coins = 130});
    through_countdown();
    Block_play* p = play();
    // A floor with one gap in column 5.
    fill_rows(0, 1, {5});
    Block_entity* piece = &Play_setup::piece(*p);
    piece->kind = 'S';
    piece->rotation = 0;
    piece->getBlock_array();
    piece->position = polar_coor(4, 8);
    p->melt_block(nullptr);
    EXPECT_EQ(record().coins, 0u);
    ASSERT_TRUE(until([&] { return view_of(p).piece_mode() == Block_play::kModeSettled; }, 20));
    // The gap got a melted cell, which completed the floor row and cleared it.
    EXPECT_EQ(view_of(p).lines_cleared(), 1);
    // Gives the cleared row time to collapse before the board is counted.
    seconds(0.6f);
    int melted = 0;
    for (char c : view_of(p).board().cells) melted += c == 's';
    // Melted cells carry the lower-case letter of their piece. Of the four, one filled the gap and
    // went with the cleared row, which leaves three.
    EXPECT_EQ(melted, 3);
    EXPECT_EQ(view_of(p).melting(), 0);
}

// The swap takes time: the mode changes and the tick stops at the press, and the new piece is
// checked only once the mode is back to normal, when tick and clock must be running again.
TEST_F(Tools, BestBlockSwapsThePieceForAFlatStraightAtColumnThree) {
    start({.type = 0, .coins = 80});
    through_countdown();
    Block_play* p = play();
    p->best_block(nullptr);
    EXPECT_EQ(record().coins, 0u);
    EXPECT_EQ(view_of(p).piece_mode(), Block_play::kModeBestBlock);
    EXPECT_FALSE(p->tick_running());
    ASSERT_TRUE(until([&] { return view_of(p).piece_mode() == Block_play::kModeNormal; }, 3));
    EXPECT_EQ(view_of(p).piece()->kind, 'I');
    EXPECT_EQ(view_of(p).piece()->rotation, 1);
    EXPECT_EQ(view_of(p).piece()->position.x, 3);
    EXPECT_TRUE(p->tick_running());
    EXPECT_TRUE(p->clock_running());
    for (char c : view_of(p).board().cells) EXPECT_EQ(c, 0);  // the old piece is discarded
}

TEST_F(Tools, HoldTakesTheNextPieceOnceAndGivesTheHeldBackInOrientationZero) {
    start({.type = 0});
    through_countdown();
    Block_play* p = play();
    Play_setup::piece(*p).kind = 'T';
    Play_setup::piece(*p).rotation = 2;
    Play_setup::piece(*p).getBlock_array();
    Play_setup::next_kind(*p, 4);  // J
    p->hold_block(nullptr);
    // The slot counts kinds from 1 and the queue from 0: 'T' is held as 2, and 'J' is 4 in the
    // queue above but 5 in the slot below.
    EXPECT_EQ(view_of(p).held_kind(), 2);
    EXPECT_EQ(view_of(p).piece()->kind, 'J');
    EXPECT_EQ(view_of(p).piece()->rotation, 2);  // from the queue
    p->hold_block(nullptr);
    EXPECT_EQ(view_of(p).piece()->kind, 'J')
        << "a second hold before the piece settles does nothing";
    Play_setup::held_kind(*p, 5, true);  // a J in the slot, and the hold free as after a spawn
    Play_setup::piece(*p).kind = 'I';
    p->hold_block(nullptr);
    EXPECT_EQ(view_of(p).piece()->kind, 'J');
    EXPECT_EQ(view_of(p).piece()->rotation, 0);  // from the slot
    // The 'I' that was in play has taken the place of the 'J' in the slot.
    EXPECT_EQ(view_of(p).held_kind(), 1);
}

}  // namespace
}  // namespace play_test
