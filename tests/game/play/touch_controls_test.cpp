// Touches on the board through the engine's real touch path: taps, drags and drop strokes of the
// classic type, and the one-touch placement with its route walk.
#include "framework/qv_menu.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

// Sends touches through the running game and checks what they do to the piece, the page or the
// chosen place. The classic tests call classic_piece_at() first, which starts a game of its own,
// and then give each move as an offset from the touch-down point, with negative y pointing down.
// The one-touch tests use the plain PlayRun fixture and tap either a suggestion or an empty part
// of the board. Since the classic tick is stopped, a changed column, row or rotation there comes
// from the touch or button alone.
class Touch : public PlayRun {
protected:
    // A classic game after the countdown with the piece held still at (column, row): the tick
    // is stopped so only touches move it.
    void classic_piece_at(int column, int row) {
        start({.type = 0});
        through_countdown();
        play()->stop_tick();
        Play_setup::piece(*play()).position = polar_coor(column, row);
    }
    int column() { return view_of(play()).piece()->position.x; }
    int row() { return view_of(play()).piece()->position.y; }
    Rotation rotation() { return view_of(play()).piece()->rotation; }
};

TEST_F(Touch, TapTurnsDragSlidesStrokeDrops) {
    // (moves from the touch-down point, in order), expected column change, turned, dropped.
    struct Case {
        const char* what;
        // Offsets are measured from the touch-down point, not from the previous move. The list
        // must not be empty, because the release reuses its last entry.
        std::vector<engine::Vec2f> moves;
        int columns;
        bool turned;
        bool dropped;
    };
    std::vector<engine::Vec2f> ten_point_steps;
    for (int i = 1; i <= 10; ++i) ten_point_steps.push_back({10.0f * i, 0});
    // A column takes 50 points, and a sideways move sets a new anchor where the finger is. The
    // single 120-point move gives 120 / 50 = 2 columns and drops the 20 left over: going on to 150
    // is only 30 from the anchor, whereas a kept remainder would make 50 and a third column. The
    // drop cases begin with a 31-point move to get past the tap limit, then differ only in
    // sideways travel, 10 against 20.
    const Case cases[] = {
        {"29 points right is still a tap", {{29, 0}}, 0, true, false},
        {"31 points right slides no column and does not turn", {{31, 0}}, 0, false, false},
        {"10-point moves: a column at 50 and at 100", ten_point_steps, 2, false, false},
        {"one 120-point move: two columns, the rest dropped",
         {{120, 0}, {150, 0}},
         2,
         false,
         false},
        {"120 then back 50 from the new anchor", {{120, 0}, {70, 0}}, 1, false, false},
        {"35 down with 10 sideways drops", {{-31, 0}, {-21, -35}}, 0, false, true},
        {"35 down with 20 sideways does not", {{-31, 0}, {-11, -35}}, 0, false, false},
        {"31 up is no drop", {{0, 31}, {0, 62}}, 0, false, false},
    };
    for (const Case& c : cases) {
        classic_piece_at(3, 15);
        const Rotation turn = rotation();
        const engine::Vec2f down = cell_point(4, 12);
        run().touch_down(down);
        // A frame runs between touches, so the game meets each move separately.
        run().step();
        for (engine::Vec2f m : c.moves) {
            run().touch_move(down + m);
            run().step();
        }
        // Released at the point of the last move, so that lifting the finger adds no travel of its
        // own.
        run().touch_up(down + c.moves.back());
        run().step();
        seconds(0.25f);
        EXPECT_EQ(column(), 3 + c.columns) << c.what;
        EXPECT_EQ(rotation() != turn, c.turned) << c.what;
        // With the tick stopped an undropped piece stays in row 15, so any lower row means a drop.
        EXPECT_EQ(row() < 15, c.dropped) << c.what;
        if (c.dropped) {
            // For a piece already at rest the lowest reachable row is its own, so equality shows
            // that it fell all the way.
            EXPECT_EQ(row(), view_of(play()).board().get_bottom_pos(*view_of(play()).piece()))
                << c.what;
        }
        TearDown();
    }
}

TEST_F(Touch, NoDropWhileThePieceIsStillAtTheTop) {
    classic_piece_at(3, 0);
    // The top row is known only once the game exists, so the row is corrected after the helper has
    // placed the piece.
    Play_setup::piece(*play()).position.y = view_of(play()).board().rows - 1;
    const engine::Vec2f down = cell_point(4, 12);
    run().touch_down(down);
    run().touch_move(down + engine::Vec2f{0, -31});
    // This goes 39 points further down with 5 sideways, more than the stroke that drops a piece in
    // the test above. Only the piece's height can be what holds it back.
    run().touch_move(down + engine::Vec2f{5, -70});
    run().touch_up(down + engine::Vec2f{5, -70});
    seconds(0.3f);
    EXPECT_EQ(row(), view_of(play()).board().rows - 1);
}

TEST_F(Touch, DraggingIntoAWallStopsThereAndBackCountsFromTheWall) {
    classic_piece_at(3, 15);
    const int right = view_of(play()).board().get_right_pos(*view_of(play()).piece());
    const engine::Vec2f down = cell_point(4, 12);
    run().touch_down(down);
    // 400 points ask for 8 columns, which from column 3 would be 11, past the wall. The anchor
    // still moves to 400.
    run().touch_move(down + engine::Vec2f{400, 0});
    EXPECT_EQ(column(), right);
    run().touch_move(down + engine::Vec2f{360, 0});
    EXPECT_EQ(column(), right);  // 40 points back from the new anchor
    // Now 50 points back from the anchor at 400, a full column. Had the overshoot been counted,
    // the piece would not have moved yet.
    run().touch_move(down + engine::Vec2f{350, 0});
    EXPECT_EQ(column(), right - 1);
    run().touch_up(down + engine::Vec2f{350, 0});
}

// A straight standing in the last column needs three more columns to its left to lie flat. With
// room the turn shifts it; with the stack in the way both rotation and column must stay unchanged.
TEST_F(Touch, TurningAVerticalStraightAtTheRightWallKicksItLeftOrNotAtAll) {
    for (bool blocked : {false, true}) {
        classic_piece_at(0, 10);
        Block_entity* piece = &Play_setup::piece(*play());
        piece->kind = 'I';
        piece->rotation = 0;
        piece->getBlock_array();
        // Asked for only after the map is rebuilt, as the rightmost position depends on the shape.
        piece->position.x = view_of(play()).board().get_right_pos(*piece);
        const int start_column = piece->position.x;
        // Rows 0 to 19 are filled around the piece in row 10. Leaving column 9 open gives the
        // piece its place and keeps the rows from being complete.
        if (blocked) fill_rows(0, 20, {9});  // only the rightmost column stays open
        const engine::Vec2f down = cell_point(2, 22);
        run().tap(down);
        if (blocked) {
            EXPECT_EQ(piece->rotation, 0) << "no column fits: it stays vertical";
            EXPECT_EQ(piece->position.x, start_column);
        } else {
            EXPECT_NE(piece->rotation, 0);
            EXPECT_LT(piece->position.x, start_column);
            // Three columns are the furthest a piece four cells long ever needs to move.
            EXPECT_GE(piece->position.x, start_column - 3);
            EXPECT_TRUE(view_of(play()).board().can_add_block(*piece));
        }
        TearDown();
    }
}

TEST_F(Touch, RotateButtonTurnsTheClassicPiece) {
    classic_piece_at(3, 15);
    const Rotation before = rotation();
    // Calls the button's handler directly, without a touch, so this covers the turn and not the
    // button's hit area.
    play()->circle_block(nullptr);
    EXPECT_NE(rotation(), before);
}

using OneTouch = PlayRun;

TEST_F(OneTouch, TouchingEmptyBoardCyclesThePages) {
    start({.type = 1});
    through_countdown();
    Block_play* p = play();
    ASSERT_GE(view_of(p).planner().page_count, 3);
    const engine::Vec2f empty = cell_point(5, 20);
    // Runs one tap past a full round to include the wrap: with 3 pages the taps show 1, 2, 0 and
    // 1.
    for (int i = 1; i <= view_of(p).planner().page_count + 1; ++i) {
        run().tap(empty);
        EXPECT_EQ(view_of(p).page(), i % view_of(p).planner().page_count);
    }
    // The rotate button turns the page too.
    const int page = view_of(p).page();
    p->circle_block(nullptr);
    EXPECT_EQ(view_of(p).page(), (page + 1) % view_of(p).planner().page_count);
}

TEST_F(OneTouch, ASuggestionTouchedWhileRowsCollapseIsRefusedThenTaken) {
    start({.type = 1});
    through_countdown();
    Block_play* p = play();
    // Held as a copy, so the same place can be tapped again after the refused touch.
    const Result_node target = view_of(p).planner().pages[0][0];
    ASSERT_FALSE(target.empty());
    // Marks the board as still collapsing. The tap must then leave placing and play state alone,
    // and the same tap must work once the mark is gone.
    Play_setup::board(*p).settling = 1;
    run().tap(suggestion_point(target));
    EXPECT_EQ(view_of(p).placing(), 0);
    EXPECT_EQ(view_of(p).play_state(), Block_play::kPlaying);
    Play_setup::board(*p).settling = 0;
    // Read before the accepted tap, so that the wait below counts the piece that follows this one.
    const uint32_t spawned = view_of(p).pieces_spawned();
    run().tap(suggestion_point(target));
    EXPECT_EQ(view_of(p).placing(), 1);
    EXPECT_EQ(view_of(p).play_state(), Block_play::kPlacing);
    // While the piece walks to its place the player loses no time and cannot swap it through the
    // hold button.
    EXPECT_FALSE(p->clock_running());
    EXPECT_FALSE(view_of(p).button(Play_view::Button::hold)->is_enabled());
    // The walk ends on the chosen place, rests 0.23 s, and the next piece enters 0.05 s later.
    ASSERT_TRUE(until([&] { return view_of(p).pieces_spawned() == spawned + 1; }, 5));
    EXPECT_EQ(view_of(p).placing(), 0);
    EXPECT_EQ(view_of(p).play_state(), Block_play::kPlaying);
    EXPECT_TRUE(p->clock_running());
    int filled = 0;
    // Four filled cells are exactly one settled piece; the new piece in play is not part of the
    // board's cells.
    for (char c : view_of(p).board().cells) filled += c != 0;
    EXPECT_EQ(filled, 4);
}

TEST_F(OneTouch, APieceLeftAloneIsDroppedAfterAHundredTicks) {
    start({.type = 1});
    through_countdown();
    Block_play* p = play();
    const uint32_t spawned = view_of(p).pieces_spawned();
    // 101 ticks of at least 0.15 s each (a tick comes at the first frame past its interval).
    seconds(15.0f);
    // 101 ticks of 0.15 s need at least 15.15 s, so at 15.0 s the piece must still be waiting.
    // Ticks fall on frame ends and drift later, which the further 3.5 s allow for.
    EXPECT_EQ(view_of(p).pieces_spawned(), spawned);
    ASSERT_TRUE(until([&] { return view_of(p).pieces_spawned() == spawned + 1; }, 3.5f));
    int filled = 0;
    for (char c : view_of(p).board().cells) filled += c != 0;
    EXPECT_EQ(filled, 4);
    // The bar has started again for the new piece; the tolerance covers the frame or so that may
    // have passed since it entered.
    EXPECT_NEAR(view_of(p).bar_percent(), 0, 1.5);
}

}  // namespace
}  // namespace play_test
