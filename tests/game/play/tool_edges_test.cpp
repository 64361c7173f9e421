// The tools at their edges: the one-touch drill on the floor and through a stack of stones, and
// melted cells beside the walls.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

using Cells = std::vector<polar_coor>;

// Sets up a tool at a spot where it could go wrong, lets the game run it, and compares the board
// cell by cell with cells worked out from the piece's shape. cells_of() supplies those cells for
// both the tests and drill_into(), which picks a suggested place, buys the drill and taps.
// settle_next() then waits for the next piece, the sign that the drilled one has come to rest. Row
// 0 is the floor and rows count upwards.
class ToolEdges : public PlayRun {
protected:
    // The board cells a piece covers at `at` in `rotation`.
    Cells cells_of(char kind, Rotation rotation, polar_coor at) {
        // Works on a copy, so the piece in play keeps its shape. The map has to be rebuilt by
        // getBlock_array() after kind and rotation are set, or it would still show the old shape.
        Block_entity piece(*view_of(play()).piece());
        piece.kind = kind;
        piece.rotation = rotation;
        piece.getBlock_array();
        Cells out;
        // The map is 4 by 4, stored row by row from the bottom: index 6 with the piece at (3, 10)
        // is column 3 + 2 and row 10 + 1, so (5, 11).
        for (int i = 0; i < 16; ++i)
            if (piece.map[i]) out.push_back(polar_coor(at.x + i % 4, at.y + i / 4));
        return out;
    }
    char cell(polar_coor c) { return view_of(play()).board().cell(c.x, c.y); }
    static Cells moved(Cells cells, int down) {
        for (polar_coor& c : cells) c.y -= down;
        return cells;
    }
    // Buys the drill and taps the first suggested place that `fits`; returns that place.
    Result_node drill_into(const std::function<bool(const Cells&)>& fits) {
        Block_play* p = play();
        p->update_one_touch();
        for (int k = 0; k < view_of(p).planner().page_count; ++k)
            for (const Result_node& r : view_of(p).planner().pages[k]) {
                if (r.empty()) continue;
                const Cells cells = cells_of(view_of(p).piece()->kind, r.rotation, r.position);
                if (!fits(cells)) continue;
                // Each tap moves on one page and wraps after the last, so the loop reaches page k
                // from any other. It relies on (0, 22) being clear of suggestions.
                while (view_of(p).page() != k)
                    run().tap(cell_point(0, 22));  // an empty spot turns pages
                p->power_block(nullptr);
                EXPECT_EQ(view_of(p).piece_mode(), Block_play::kModeDrill);
                // Suggestions on a page can overlap, and a shared cell answers for just one of
                // them. Only a cell that the planner assigns to the wanted position is tapped.
                for (const polar_coor& c : cells)
                    if (view_of(p).planner().getblock_ori(c.x, c.y, k).position == r.position) {
                        run().tap(cell_point(c.x, c.y));
                        break;
                    }
                EXPECT_EQ(view_of(p).placing(), 1);
                return r;
            }
        // The failure is recorded without leaving the test, since gtest's fatal checks cannot be
        // used in a function that returns a value. Callers stop on the empty result.
        ADD_FAILURE() << "no suggested place fits";
        return one_touch_block::empty_result();
    }
    bool settle_next(float max_seconds) {
        // The count is taken at the call, so call this before the next piece enters; otherwise it
        // waits for the one after.
        const uint32_t spawned = view_of(play()).pieces_spawned();
        return until([&] { return view_of(play()).pieces_spawned() > spawned; }, max_seconds);
    }
};

TEST_F(ToolEdges, AOneTouchDrillOnTheFloorStopsAtItsSecondStepAndStaysPut) {
    start({.type = 1, .coins = 40});
    through_countdown();
    // Kept now, because after settling the piece in play is already the next one.
    const char kind = view_of(play()).piece()->kind;
    Result_node r = drill_into([](const Cells& cells) {
        for (const polar_coor& c : cells)
            if (c.y == 0) return true;
        return false;
    });
    ASSERT_FALSE(r.empty());
    ASSERT_TRUE(settle_next(6));
    // With a cell in row 0 there is nothing below to bore into, so the piece must lie exactly
    // where it was suggested.
    for (const polar_coor& c : cells_of(kind, r.rotation, r.position))
        EXPECT_EQ(cell(c), kind) << c.x << "," << c.y;
    EXPECT_EQ(Play_view::drill_steps(), 0);
    EXPECT_EQ(record().coins, 0u);
}

TEST_F(ToolEdges, AOneTouchDrillBoresTwoRowsOfStonesAndSettlesInTheThird) {
    start({.type = 1, .coins = 100});
    through_countdown();
    fill_rows(0, 6, {9});  // six rows of stones, open only at the right wall
    const char kind = view_of(play()).piece()->kind;
    Result_node r = drill_into([](const Cells& cells) {
        int lowest = 99;
        for (const polar_coor& c : cells) {
            // Column 9 is the open one. A piece there could complete rows, and clearing them would
            // shift the cells checked later.
            if (c.x == 9) return false;
            lowest = std::min<int>(lowest, c.y);
        }
        return lowest == 6;  // resting on the stones
    });
    ASSERT_FALSE(r.empty());
    ASSERT_TRUE(settle_next(6));
    const Cells placed = cells_of(kind, r.rotation, r.position);
    // A piece resting on row 6 bores through rows 5 and 4 and ends with its lowest cell in row 3,
    // three rows down.
    const Cells settled = moved(placed, 3);
    // Needed because the path and the final place overlap. A column with cells in rows 6 and 7
    // settles in 3 and 4; it also passed through row 4, which is therefore left out of the check
    // for empty cells.
    std::set<std::pair<int, int>> in_piece;
    for (const polar_coor& c : settled) in_piece.insert({c.x, c.y});
    for (const polar_coor& c : settled) EXPECT_EQ(cell(c), kind) << c.x << "," << c.y;
    // The two rows it bored through are open where it passed, unless it settled there.
    for (int down : {1, 2})
        for (const polar_coor& c : moved(placed, down))
            if (!in_piece.count({c.x, c.y})) {
                EXPECT_EQ(cell(c), 0) << c.x << "," << c.y;
            }
    // The drill costs 40 coins, the same sum that emptied the purse in the floor test.
    EXPECT_EQ(record().coins, 60u);
    EXPECT_EQ(Play_view::drill_steps(), 0);
}

TEST_F(ToolEdges, MeltedCellsBesideTheWallsFallInTheirOwnColumns) {
    const struct {
        char kind;
        Rotation rotation;
        int wall;  // the piece stands against it
    } cases[] = {{'I', 0, 0}, {'I', 0, 9}, {'L', 0, 9}, {'Z', 1, 0}, {'T', 1, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " at wall " + std::to_string(c.wall));
        start({.type = 0, .coins = 130});
        through_countdown();
        Block_play* p = play();
        // The gap at column 5 keeps row 0 from ever completing: a piece at most four wide covers
        // columns 0 to 3 or 6 to 9 here. A cleared row would spoil the comparison.
        fill_rows(0, 1, {c.wall, 5});  // a floor open at the wall and in the middle
        Block_entity* piece = &Play_setup::piece(*p);
        piece->kind = c.kind;
        piece->rotation = c.rotation;
        piece->getBlock_array();
        int lo = 9, hi = 0;
        for (const polar_coor& cell : cells_of(c.kind, c.rotation, polar_coor(0, 10))) {
            lo = std::min<int>(lo, cell.x);
            hi = std::max<int>(hi, cell.x);
        }
        // The shape may not fill its map from the edge, so x is corrected by its real extent. A
        // shape covering map columns 1 and 2 gets x = -1 at the left wall and x = 7 at the right.
        piece->position = polar_coor(c.wall == 0 ? -lo : 9 - hi, 10);
        const Cells cells = cells_of(c.kind, c.rotation, piece->position);
        ASSERT_TRUE(view_of(p).board().can_add_block(*piece));
        p->melt_block(nullptr);
        ASSERT_TRUE(until([&] { return view_of(p).piece_mode() == Block_play::kModeSettled; }, 20));
        // Each column's cells stack from the floor (or, at an opening, from the bottom row).
        std::map<int, int> per_column;
        for (const polar_coor& cell : cells) ++per_column[cell.x];
        // Melted cells carry the lower-case letter of their piece, so 'T' becomes 't'.
        const char melted = static_cast<char>(c.kind - 'A' + 'a');
        int found = 0;
        for (const auto& [column, count] : per_column) {
            // The stack starts in row 0 over a gap and in row 1 over a stone. An upright 'I' at
            // the wall therefore fills rows 0 to 3 and must leave row 4 empty.
            const int base = column == c.wall || column == 5 ? 0 : 1;
            for (int row = base; row < base + count; ++row)
                EXPECT_EQ(view_of(p).board().cell(column, row), melted) << column << "," << row;
            EXPECT_EQ(view_of(p).board().cell(column, base + count), 0) << column;
            found += count;
        }
        EXPECT_EQ(found, 4);
        EXPECT_EQ(view_of(p).lines_cleared(), 0);
        TearDown();
    }
}

}  // namespace
}  // namespace play_test
