// Touches in odd places and at odd times: nothing crashes, the piece stays inside the board,
// and nothing is paid or placed twice.
#include "platform/engine/scene/director.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

using BadInput = PlayRun;

// Overlap, not rest, is what this checks: a piece hanging in mid-air passes, one sharing a cell
// with the stack or a wall does not. There must be a current piece, since the pointer is
// dereferenced.
bool piece_fits(Block_play* p) {
    return view_of(p).board().can_add_block(*view_of(p).piece());
}

TEST_F(BadInput, TouchesFarOutsideTheBoardAndTheScreen) {
    // The last point lies beyond the range of a 32-bit int, so a cell number cannot be had from it
    // by a plain conversion.
    const engine::Vec2f odd[] = {{-500, -500}, {5000, 9000}, {-1, 640},     {767, 1279},
                                 {0, 0},       {300, -60},   {1e7f, -1e7f}, {3e12f, -3e12f}};
    for (int type : {0, 1}) {
        start({.type = type});
        through_countdown();
        Block_play* p = play();
        for (engine::Vec2f at : odd) {
            run().tap(at);
            run().drag(at, engine::Vec2f{at.x + 400, at.y - 300}, 4);
        }
        seconds(0.5f);
        EXPECT_TRUE(piece_fits(p)) << "type " << type;
        // The position is the left column of a shape map four wide, so it may be negative: a
        // vertical I, filling map column 1 only, stands at x -1 in column 0.
        EXPECT_GE(view_of(p).piece()->position.x, -3);
        EXPECT_LE(view_of(p).piece()->position.x, 9);
        // Ends this game so the next type starts its own; the framework calls TearDown once more
        // after the body, so it has to bear repeating.
        TearDown();
    }
}

TEST_F(BadInput, TwoFingersAtOnce) {
    for (int type : {0, 1}) {
        start({.type = type});
        through_countdown();
        Block_play* p = play();
        const engine::Vec2f a = cell_point(2, 12), b = cell_point(7, 3);
        run().touch_down(a, 0);
        run().touch_down(b, 1);
        for (int i = 1; i <= 8; ++i) {
            run().touch_move(a + engine::Vec2f{40.0f * i, 0}, 0);
            run().touch_move(b + engine::Vec2f{-30.0f * i, -20.0f * i}, 1);
            run().step();
        }
        // One finger ends by lifting and the other by a cancel, so both endings run with two
        // touches open.
        run().touch_up(b, 1);
        run().touch_cancel(0);
        seconds(1.0f);
        // A touch may have begun a placement, and a piece still on its route need not fit.
        EXPECT_TRUE(piece_fits(p) || view_of(p).placing()) << "type " << type;
        TearDown();
    }
}

TEST_F(BadInput, ATouchHeldThroughTheEndOfTheGame) {
    start({.type = 0, .coins = 50});
    through_countdown();
    Block_play* p = play();
    const engine::Vec2f at = cell_point(4, 10);
    run().touch_down(at);
    Play_setup::score(*p, 33);
    // Column 5 of the first row above the field: with 25 rows, index 255. A filled cell there
    // loses the game.
    Play_setup::board(*p).cells[view_of(p).board().rows * 10 + 5] = 'O';
    ASSERT_TRUE(until([&] { return view_of(p).play_state() == Block_play::kLost; }, 1));
    // Read after the loss, so a second entry made by the late release would show.
    const uint32_t best = record().top_scores[6];
    run().touch_move(at + engine::Vec2f{200, -100});
    run().touch_up(at + engine::Vec2f{200, -100});
    seconds(3.0f);
    EXPECT_EQ(view_of(p).play_state(), Block_play::kLost);
    EXPECT_EQ(record().top_scores[6], best);
    EXPECT_EQ(record().coins, 50u);
}

TEST_F(BadInput, LosingTheFocusInTheMiddleOfARouteFinishesItOnceOnReturn) {
    start({.type = 1});
    through_countdown();
    Block_play* p = play();
    const uint32_t spawned = view_of(p).pieces_spawned();
    run().tap(suggestion_point(view_of(p).planner().pages[0][0]));
    ASSERT_EQ(view_of(p).play_state(), Block_play::kPlacing);
    engine::Director& d = engine::Director::shared();
    d.enter_background();
    seconds(2.0f);
    d.enter_foreground();
    ASSERT_TRUE(until([&] { return view_of(p).pieces_spawned() == spawned + 1; }, 5));
    seconds(1.0f);
    // The extra second gives a doubled finish time to spawn another piece.
    EXPECT_EQ(view_of(p).pieces_spawned(), spawned + 1);
    int filled = 0;
    for (char c : view_of(p).board().cells) filled += c != 0;
    // One piece is four cells; a second placement would leave more.
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(view_of(p).play_state(), Block_play::kPlaying);
}

}  // namespace
}  // namespace play_test
