// The autoplayer's model of a move: what a placement, the melt and the drill leave behind must be
// what the game leaves, or it spends its coins on tools that do not do what it thinks; and its
// weights must prefer the stacks any player prefers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/autoplay_plan.h"

namespace testing_app {
namespace {

using app::Move;
using app::Stack;

// Rows written bottom first: '#' an obstacle-free settled cell, 'N' an obstacle, '.' empty.
Stack stack_of(std::initializer_list<std::string> rows_from_bottom) {
    Board_entity board;
    board.rows = 20;
    std::fill(std::begin(board.cells), std::end(board.cells), 0);
    int y = 0;
    for (const std::string& row : rows_from_bottom) {
        for (int x = 0; x < Stack::kCols && x < static_cast<int>(row.size()); ++x)
            if (row[x] != '.') board.cells[y * Stack::kCols + x] = row[x] == 'N' ? 'N' : 'T';
        ++y;
    }
    return Stack(board);
}

std::string row_of(const Stack& s, int y) {
    std::string out;
    for (int x = 0; x < Stack::kCols; ++x) out += s.filled(x, y) ? '#' : '.';
    return out;
}

// Where `kind` in `rotation` must stand for its lowest, leftmost cells to be at (x, y).
polar_coor at_cell(char kind, Rotation rotation, int x, int y) {
    const piece_shape* s = Block_entity::shape_of(kind, rotation);
    int low_x = 9, low_y = 9;
    for (int i = 0; i < s->count; ++i) {
        low_x = std::min<int>(low_x, s->cx[i]);
        low_y = std::min<int>(low_y, s->cy[i]);
    }
    return polar_coor(x - low_x, y - low_y);
}

TEST(AutoplayPlan, APlacementClearsItsFullRowsAndTheRestDrops) {
    Stack s = stack_of({"######.###", "######.##N", "#........."});
    const Move m = app::place(s, 'I', 0, at_cell('I', 0, 6, 0));  // upright, into the gap
    EXPECT_EQ(m.cleared, 2);
    EXPECT_FALSE(m.tops_out);
    EXPECT_EQ(row_of(s, 0), "#.....#...");  // the rows above came down, the I's top with them
    EXPECT_EQ(row_of(s, 1), "......#...");
    EXPECT_EQ(s.obstacles(), 0);
}

TEST(AutoplayPlan, TheMeltDropsEachCellAloneIntoTheGapsBelow) {
    // An O over a one-cell gap: its lower left cell falls in and the one above follows it; the
    // right column rests where it stands.
    Stack s = stack_of({"###.#####."});
    app::place_melted(s, 'O', 0, at_cell('O', 0, 3, 1));
    EXPECT_EQ(row_of(s, 0), "#########.");
    EXPECT_EQ(row_of(s, 1), "...##.....");
    EXPECT_EQ(row_of(s, 2), "....#.....");
}

TEST(AutoplayPlan, TheDrillBoresTwoRowsAndIsWrittenOnTheThirdOrStaysOnTheFloor) {
    Stack s = stack_of({"#########.", "#########.", "#########.", "#########.", "#########."});
    const Move m = app::place_drilled(s, 'I', 1, at_cell('I', 1, 0, 5));  // flat, on top
    EXPECT_EQ(m.cleared, 0);
    EXPECT_EQ(row_of(s, 2), "#########.");  // written over what was there
    EXPECT_EQ(row_of(s, 3), "....#####.");
    EXPECT_EQ(row_of(s, 4), "....#####.");
    EXPECT_EQ(row_of(s, 5), "..........");

    Stack floor = stack_of({});
    app::place_drilled(floor, 'I', 1, at_cell('I', 1, 0, 0));
    EXPECT_EQ(row_of(floor, 0), "####......");
}

TEST(AutoplayPlan, TheWeightsPreferWhatAPlayerPrefers) {
    struct Case {
        const char* what;
        std::initializer_list<std::string> better, worse;
    };
    const Case cases[] = {
        {"no covered hole", {"####......"}, {"#.##......", ".#........"}},
        {"an even top", {"#########.", "#########."}, {"#########.", "#.#.#.#.#."}},
    };
    const Move none{};
    for (const Case& c : cases)
        EXPECT_GT(app::stack_value(stack_of(c.better), none, false),
                  app::stack_value(stack_of(c.worse), none, false))
            << c.what;
    // Obstacles count against a stack only where they must go.
    const Stack stones = stack_of({"NN........"});
    const Stack plain = stack_of({"##........"});
    EXPECT_LT(app::stack_value(stones, none, true), app::stack_value(plain, none, true));
    EXPECT_EQ(app::stack_value(stones, none, false), app::stack_value(plain, none, false));
    // A piece that lands lower is better; one that tops out is the worst there is.
    Move high;
    high.landing = 8;
    EXPECT_GT(app::stack_value(plain, none, false), app::stack_value(plain, high, false));
    Move topped;
    topped.tops_out = true;
    EXPECT_LT(app::stack_value(plain, topped, false), -1e5);
}

}  // namespace
}  // namespace testing_app
