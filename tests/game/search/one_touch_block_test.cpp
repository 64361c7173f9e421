#include "game/search/one_touch_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/search/a_star.h"
#include "tests/game/model/board_fixture.h"

namespace {

class PlannerTest : public EmptyBoardTest {
protected:
    void plan(Block_entity& p) { planner.plan(&board, &p); }
    one_touch_block planner;
};

TEST_F(PlannerTest, HoleCount) {
    draw_rows(board, {"X.........", "X.X.......", "XX........", "X.........", "XX........"});
    Block_entity p = piece('O', 0, 4, 25);
    planner.init(&board, &p);
    // Column 0 full from row 0 to 4: 4 - 5 = -1. Column 1, cells at rows 0 and 2: one hole,
    // 2 - 2 = 0. Column 2, one cell at row 3: three holes, 3 - 1 = 2. Seven empty columns at
    // -1 each.
    EXPECT_EQ(planner.null_grid_around(), -1 + 0 + 2 - 7);
    EXPECT_EQ(planner.heights[0], 4);
    EXPECT_EQ(planner.heights[1], 2);
    EXPECT_EQ(planner.heights[2], 3);
    EXPECT_EQ(planner.heights[3], one_touch_block::kEmptyColumnHeight);

    // Heights never carry over from an earlier evaluation: empty columns get the fixed value.
    board.init_map();
    planner.init(&board, &p);
    EXPECT_EQ(planner.null_grid_around(), -10);
    for (int h : planner.heights) EXPECT_EQ(h, one_touch_block::kEmptyColumnHeight);

    // Cells at and above row `rows` are not counted.
    board.cells[25 * 10 + 5] = 'N';
    planner.init(&board, &p);
    EXPECT_EQ(planner.null_grid_around(), -10);
}

TEST_F(PlannerTest, Variance) {
    struct Case {
        int heights[10];
        int variance;
    };
    const Case cases[] = {
        {{3, 3, 3, 3, 3, 3, 3, 3, 3, 4}, 1},           // mean 31 / 10 = 3
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, 0}, 9},  // mean -9 / 10 truncates to 0, not -1
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{9, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 81 + 0},  // mean 0
    };
    planner.cols = 10;
    for (const Case& c : cases) {
        for (int i = 0; i < 10; ++i) planner.heights[i] = c.heights[i];
        EXPECT_EQ(planner.H_Variance(), c.variance);
    }
}

TEST_F(PlannerTest, EvaluationWritesThePieceOntoACopy) {
    draw_rows(board, {"XXXX..XXXX"});
    Block_entity p = piece('O', 0, 4, 25);
    planner.init(&board, &p);
    planner.fresh_board_by(polar_coor(4, 0), 0);
    EXPECT_EQ(planner.cells[4], 'O');
    EXPECT_EQ(planner.cells[10 + 5], 'O');
    EXPECT_EQ(board.cell(4, 0), 0);  // the play board is untouched
    EXPECT_EQ(planner.null_grid_around(), -10);
    EXPECT_EQ(planner.H_Variance(), 2);  // heights 0 in eight columns, 1 in two; mean 0
}

TEST_F(PlannerTest, ResultsAreRestingPlacesRankedFlatFirst) {
    // A well two columns wide: the O that fills it leaves the flattest board.
    draw_rows(board, {"XXXX..XXXX", "XXXX..XXXX"});
    Block_entity p = piece('O', 0, 4, 25);
    plan(p);
    ASSERT_FALSE(planner.results.empty());
    const Result_node& best = planner.results.front();
    EXPECT_EQ(best.position, polar_coor(4, 0));
    EXPECT_EQ(best.variance, 0);
    for (const Result_node& r : planner.results) {
        EXPECT_TRUE(board.blk_can_hold(p, r.position, r.rotation))
            << r.position.x << "," << r.position.y;
    }
    for (size_t i = 1; i < planner.results.size(); ++i) {
        EXPECT_LE(set_result_CMP::key(planner.results[i - 1]),
                  set_result_CMP::key(planner.results[i]));
    }
    EXPECT_EQ(planner.pages[0][0].position, polar_coor(4, 0));
}

// An O on an empty board scores the same in every column. Equal scores keep the search's order:
// the search dives to the lowest row first, along the leftmost diagonal, so the floor places are
// found from column 0 to the right.
TEST_F(PlannerTest, EqualScoresKeepSearchOrderAndPagesRunOut) {
    Block_entity p = piece('O', 0, 4, 25);
    plan(p);
    ASSERT_EQ(planner.results.size(), 9u);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(planner.results[x].position, polar_coor(x, 0));
        EXPECT_EQ(planner.results[x].variance, 10);
        EXPECT_EQ(planner.results[x].holes, -10);
    }
    // Page 0 takes the best four that do not overlap: columns 0, 2, 4, 6. Then 1, 3, 5, 7; then
    // 8 alone. Nothing is left for a fourth page.
    EXPECT_EQ(planner.page_count, 3);
    EXPECT_EQ(planner.per_page, 4);
    const int expected[3][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {8, -10, -10, -10}};
    for (int page = 0; page < 3; ++page) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(planner.pages[page][k].position.x, expected[page][k]);
    }
    for (int page = 3; page < one_touch_block::kPageRoom; ++page) {
        EXPECT_TRUE(planner.pages[page][0].empty());
    }

    // No results at all: no pages.
    Block_entity buried = piece('O', 0, 4, 25);
    for (int r = 0; r < 27; ++r) {
        for (int c = 0; c < 10; ++c) board.cells[r * 10 + c] = 'N';
    }
    plan(buried);
    EXPECT_TRUE(planner.results.empty());
    EXPECT_EQ(planner.page_count, 0);
}

TEST_F(PlannerTest, TouchedSuggestion) {
    Block_entity p = piece('O', 0, 4, 25);
    plan(p);
    // Page 0 holds O's at columns 0, 2, 4, 6 of rows 0 and 1.
    const Result_node hit = planner.getblock_ori(5, 1, 0);
    EXPECT_EQ(hit.position, polar_coor(4, 0));
    EXPECT_EQ(planner.getblock_ori(1, 0, 1).position, polar_coor(1, 0));
    EXPECT_TRUE(planner.getblock_ori(8, 0, 0).empty());  // column 8 is only on page 2
    EXPECT_TRUE(planner.getblock_ori(5, 2, 0).empty());
    EXPECT_TRUE(planner.getblock_ori(5, 1, 7).empty());   // an unused page
    EXPECT_TRUE(planner.getblock_ori(5, 1, 42).empty());  // not a page at all
    // While the piece is at row 4 or lower nothing is touched.
    p.position.y = 4;
    EXPECT_TRUE(planner.getblock_ori(5, 1, 0).empty());
    p.position.y = 5;
    EXPECT_FALSE(planner.getblock_ori(5, 1, 0).empty());
}

}  // namespace

// Odd situations the play scene should never produce still end cleanly, inside the grids: a
// field of any height, a piece far outside it, a one-cell piece, a full board.
TEST(SearchBounds, OddSituationsStayInsideTheGrids) {
    struct Case {
        int rows;
        char kind;
        int x, y;
        bool full;
    };
    const Case cases[] = {
        {0, 'T', 4, 0, false},    {1, 'I', 3, 1, false},    {30, 'L', 4, 30, false},
        {25, 'O', -7, 25, false}, {25, 'J', 15, 25, false}, {25, 'S', 4, 200, false},
        {25, 'Z', 4, -30, false}, {25, 0, 4, 25, false},    {25, 'I', 3, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, kind " + std::to_string(int(c.kind)));
        Board_entity board;
        board.rows = c.rows;
        if (c.full) std::memset(board.cells, 'N', sizeof board.cells);
        Block_entity p = piece(c.kind, 0, c.x, c.y);
        one_touch_block planner;
        planner.plan(&board, &p);
        EXPECT_LE(planner.page_count, one_touch_block::kMaxPages);
        for (const Result_node& r : planner.results) {
            EXPECT_TRUE(board.blk_can_hold(p, r.position, r.rotation));
        }
        A_star* a = A_star::getInstance();
        a->init(&board, &p, polar_coor(0, 0), 0);
        std::vector<polar_coor> cells;
        std::vector<Rotation> turns;
        if (a->a_star()) a->get_route(cells, turns);
        EXPECT_EQ(cells.size(), turns.size());
    }
}
