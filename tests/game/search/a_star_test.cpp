#include "game/search/a_star.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/model/board_fixture.h"

namespace {

struct Walk {
    int found;
    std::vector<polar_coor> cells;
    std::vector<Rotation> turns;
};

Walk search(Board_entity& board, const Block_entity& p, polar_coor target) {
    A_star* a = A_star::getInstance();
    a->init(&board, &p, target, p.rotation);
    Walk w{a->a_star(), {}, {}};
    if (w.found) a->get_route(w.cells, w.turns);
    return w;
}

using AStarTest = EmptyBoardTest;

TEST_F(AStarTest, HorizontalWalk) {
    const Walk w = search(board, piece('O', 0, 2, 10), polar_coor(6, 10));
    ASSERT_EQ(w.found, 1);
    EXPECT_EQ(w.cells, (std::vector<polar_coor>{{6, 10}, {5, 10}, {4, 10}, {3, 10}}));
    EXPECT_EQ(w.turns, (std::vector<Rotation>{0, 0, 0, 0}));
    // After a success the goal is the first open entry (shifted).
    EXPECT_EQ(A_star::getInstance()->first_open()->position, polar_coor(8, 12));

    const Walk back = search(board, piece('J', 3, 6, 12), polar_coor(3, 12));
    ASSERT_EQ(back.found, 1);
    EXPECT_EQ(back.cells, (std::vector<polar_coor>{{3, 12}, {4, 12}, {5, 12}}));
    EXPECT_EQ(back.turns, (std::vector<Rotation>{3, 3, 3}));
}

TEST_F(AStarTest, StraightFall) {
    const Walk w = search(board, piece('I', 1, 3, 25), polar_coor(3, 18));
    ASSERT_EQ(w.found, 1);
    std::vector<polar_coor> expected;
    for (int y = 18; y <= 24; ++y) expected.push_back(polar_coor(3, y));
    EXPECT_EQ(w.cells, expected);
    EXPECT_EQ(w.turns, std::vector<Rotation>(7, 1));
}

// A T moving right along row 5 past a settled cell at (4, 5): at column 3 it cannot point down
// (0), right (1) or left (3), only up (2). The walk records 2 there and the start orientation
// where that fits again.
TEST_F(AStarTest, CellWhereOnlyOrientationTwoFits) {
    board.cells[5 * 10 + 4] = 'X';
    const Block_entity t = piece('T', 0, 2, 5);
    for (Rotation r : {0, 1, 3}) ASSERT_FALSE(board.can_add_block(t, polar_coor(3, 5), r));
    ASSERT_TRUE(board.can_add_block(t, polar_coor(3, 5), 2));
    const Walk w = search(board, t, polar_coor(4, 5));
    ASSERT_EQ(w.found, 1);
    EXPECT_EQ(w.cells, (std::vector<polar_coor>{{4, 5}, {3, 5}}));
    EXPECT_EQ(w.turns, (std::vector<Rotation>{0, 2}));
}

TEST_F(AStarTest, GoalAboveOrWalledOffIsNotFound) {
    std::vector<polar_coor> cells{{1, 1}};
    std::vector<Rotation> turns{3};
    A_star* a = A_star::getInstance();
    const Block_entity o = piece('O', 0, 4, 5);
    a->init(&board, &o, polar_coor(4, 10), 0);
    EXPECT_EQ(a->a_star(), 0);
    EXPECT_EQ(a->open_size(), 0);
    a->get_route(cells, turns);  // no result: the lists stay as they were
    EXPECT_EQ(cells.size(), 1u);
    EXPECT_EQ(turns.size(), 1u);

    // A wall across row 8 with the goal below it.
    for (int c = 0; c < 10; ++c) board.cells[8 * 10 + c] = 'N';
    EXPECT_EQ(search(board, piece('O', 0, 4, 15), polar_coor(0, 0)).found, 0);
    // A start outside the search grid is refused instead of indexing past it.
    EXPECT_EQ(search(board, piece('O', 0, 4, 40), polar_coor(4, 20)).found, 0);
}

// One step down and right from (4, 10): the right and the down neighbour of the start get the
// same weight, and the right one was inserted first, so it is expanded first and the goal is
// reached through it. Expanding the later one first would walk down first.
TEST_F(AStarTest, EqualWeightsExpandInInsertionOrder) {
    const Walk w = search(board, piece('O', 0, 4, 10), polar_coor(5, 9));
    ASSERT_EQ(w.found, 1);
    EXPECT_EQ(w.cells, (std::vector<polar_coor>{{5, 9}, {5, 10}}));
    // The goal was relaxed twice (from the right cell, then from the one below the start): both
    // orientations were recorded, the first one is used.
    EXPECT_EQ(A_star::getInstance()->cell(polar_coor(7, 11)).turns.size(), 2);
}

TEST_F(AStarTest, RouteIsAppendedToTheCallersLists) {
    std::vector<polar_coor> cells{{9, 9}};
    std::vector<Rotation> turns{3};
    A_star* a = A_star::getInstance();
    const Block_entity s = piece('S', 0, 3, 6);
    a->init(&board, &s, polar_coor(3, 4), 0);
    ASSERT_EQ(a->a_star(), 1);
    a->get_route(cells, turns);
    EXPECT_EQ(cells, (std::vector<polar_coor>{{9, 9}, {3, 4}, {3, 5}}));
    EXPECT_EQ(turns, (std::vector<Rotation>{3, 0, 0}));
}

}  // namespace
