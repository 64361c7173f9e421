#include "game/model/board_entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "services/qv_random.h"
#include "tests/game/model/board_fixture.h"

namespace {

using BoardTest = EmptyBoardTest;

TEST_F(BoardTest, FitTestAtTheEdges) {
    struct Case {
        Block_entity p;
        bool fits;
        const char* why;
    };
    const Case cases[] = {
        {piece('I', 0, -1, 0), true, "vertical I uses map column 1 only"},
        {piece('I', 0, -2, 0), false, "column -1 is off the board"},
        {piece('I', 0, 8, 0), true, "rightmost column"},
        {piece('I', 0, 9, 0), false, "past the right wall"},
        {piece('I', 1, -1, -1), false, "horizontal I at x -1 uses map column 0"},
        {piece('I', 1, 0, -1), true, "row -1 with cells in map row 1 only"},
        {piece('T', 2, 0, -1), true, "T up: map rows 1 and 2"},
        {piece('T', 0, 0, -1), false, "T down reaches map row 0"},
        {piece('O', 0, 3, -2), false, "row -2 never fits"},
        {piece('I', 1, 0, -2), false, "row -2 never fits"},
        {piece('O', 0, 0, 35), true, "rows + 10 is still allowed"},
        {piece('O', 0, 0, 36), false, "above rows + 10"},
    };
    for (const Case& c : cases) EXPECT_EQ(board.can_add_block(c.p), c.fits) << c.why;

    draw_rows(board, {"....J.....", ".........."});
    EXPECT_FALSE(board.can_add_block(piece('O', 0, 3, 1)));
    EXPECT_TRUE(board.can_add_block(piece('O', 0, 5, 1)));
    // Lower-case (melted) and N cells block just the same.
    draw_rows(board, {"n........N"});
    EXPECT_FALSE(board.can_add_block(piece('I', 0, -1, 0)));
    EXPECT_FALSE(board.can_add_block(piece('I', 0, 8, 0)));
}

TEST_F(BoardTest, FitTestOnAMovedAndTurnedCopy) {
    draw_rows(board, {"XXXX......", "XXXX......"});
    const Block_entity p = piece('I', 0, 5, 10);
    EXPECT_TRUE(board.can_add_block(p, polar_coor(3, 0), 0));   // column 4, clear
    EXPECT_FALSE(board.can_add_block(p, polar_coor(3, 0), 1));  // row 1 covers columns 3..6
    EXPECT_TRUE(board.can_add_block(p, polar_coor(4, 0), 1));
    EXPECT_EQ(p.position, polar_coor(5, 10));  // the argument is untouched
    EXPECT_EQ(p.rotation, 0);

    // Rest: fits here, not one row lower.
    Block_entity on_floor = piece('O', 0, 6, 0);
    Block_entity in_air = piece('O', 0, 6, 1);
    Block_entity on_stack = piece('O', 0, 0, 2);
    EXPECT_TRUE(board.blk_can_hold(&on_floor));
    EXPECT_FALSE(board.blk_can_hold(&in_air));
    EXPECT_TRUE(board.blk_can_hold(&on_stack));
    EXPECT_TRUE(board.blk_can_hold(p, polar_coor(4, -1), 1));  // flat I on row 0
    EXPECT_FALSE(board.blk_can_hold(p, polar_coor(4, 0), 1));
    EXPECT_FALSE(board.blk_can_hold(p, polar_coor(2, 0), 0));  // overlaps
}

TEST_F(BoardTest, RowTests) {
    draw_rows(board, {"IIIIIIIII.", "IIIIIIIIII"});
    EXPECT_TRUE(board.can_kill_line(0));
    EXPECT_FALSE(board.can_kill_line(1));
    EXPECT_FALSE(board.is_lost());
    board.cells[25 * 10 + 9] = 'T';
    EXPECT_TRUE(board.is_lost());

    board.init_map();
    board.cells[8 * 10 + 4] = 'S';
    EXPECT_TRUE(board.is_half_full());  // 25 rows look at row 8
    board.rows = 16;
    EXPECT_FALSE(board.is_half_full());  // 16 rows look at row 5
    board.cells[5 * 10] = 'S';
    EXPECT_TRUE(board.is_half_full());

    board.rows = 25;
    draw_rows(board, {"N.n.......", "NN.O....N."});
    board.cells[25 * 10] = 'N';  // above the field: not counted
    EXPECT_EQ(board.get_unblock_num(), 4);

    Block_entity low = piece('O', 0, 0, -1);
    Block_entity top = piece('I', 0, 0, 26);
    Block_entity over = piece('I', 0, 0, 27);
    EXPECT_FALSE(board.can_power_add(low));
    EXPECT_TRUE(board.can_power_add(top));    // rows 26..29
    EXPECT_FALSE(board.can_power_add(over));  // row 30
    Block_entity overlapping = piece('O', 0, 0, 0);
    EXPECT_TRUE(board.can_power_add(overlapping));  // occupied cells do not matter
}

TEST_F(BoardTest, FallAndSlideSearches) {
    EXPECT_EQ(board.get_bottom_pos(piece('I', 0, 4, 20)), 0);
    EXPECT_EQ(board.get_bottom_pos(piece('I', 1, 4, 20)), -1);  // flat I: cells in map row 1
    EXPECT_EQ(board.get_left_pos(piece('I', 0, 4, 20)), -1);
    EXPECT_EQ(board.get_right_pos(piece('I', 0, 4, 20)), 8);
    EXPECT_EQ(board.get_right_pos(piece('I', 1, 0, 20)), 6);
    EXPECT_EQ(board.get_left_pos(piece('Z', 1, 5, 20)), 0);

    draw_rows(board, {"....X.....", "..........", "..........", "X........."});
    EXPECT_EQ(board.get_bottom_pos(piece('O', 0, 3, 10)), 4);
    EXPECT_EQ(board.get_bottom_pos(piece('O', 0, 0, 10)), 1);
    // A piece that does not fit where it is stays there.
    EXPECT_EQ(board.get_bottom_pos(piece('O', 0, 4, 3)), 3);
    EXPECT_EQ(board.get_left_pos(piece('O', 0, 4, 3)), 4);
    EXPECT_EQ(board.get_left_pos(piece('O', 0, 7, 3)), 5);
    EXPECT_EQ(board.get_right_pos(piece('O', 0, 1, 3)), 2);
}

TEST_F(BoardTest, WallKickAfterATurn) {
    // A vertical I against the right wall turns flat: it tries 1, 2, 3 columns left (and the same
    // to the right) and keeps the first free place.
    Block_entity bar = piece('I', 0, 8, 5);
    bar.rotate_block();
    ASSERT_FALSE(board.can_add_block(bar));
    EXPECT_TRUE(board.left_can_add(bar));
    EXPECT_EQ(bar.position.x, 6);

    // Left side blocked one column away: the right try of the same distance wins.
    draw_rows(board, {"...X......", "..........", "..........", "..........", "..........",
                      "..........", ".........."});
    Block_entity t = piece('T', 1, 3, 4);  // turning to 2 makes it 3 wide at columns 3..5
    t.rotate_block();
    board.cells[6 * 10 + 4] = 'X';  // its top cell at (4, 6) is blocked
    ASSERT_FALSE(board.can_add_block(t));
    EXPECT_TRUE(board.left_can_add(t));
    EXPECT_EQ(t.position.x, 4);

    // Nothing fits: the column is restored. A tall shape (k <= 0) is never kicked.
    Block_entity boxed = piece('I', 1, 3, 5);
    for (int c = 0; c < 10; ++c) board.cells[6 * 10 + c] = 'X';
    EXPECT_FALSE(board.left_can_add(boxed));
    EXPECT_EQ(boxed.position.x, 3);
    Block_entity tall = piece('I', 0, 3, 5);
    EXPECT_FALSE(board.left_can_add(tall));
    EXPECT_EQ(tall.position.x, 3);
}

TEST_F(BoardTest, WritingAndRemovingRows) {
    board.add_block(piece('T', 0, 2, 0), polar_coor(2, 0), 2);  // moved copy, turned up
    EXPECT_EQ(board.cell(2, 1), 'T');
    EXPECT_EQ(board.cell(3, 2), 'T');
    EXPECT_EQ(board.cell(3, 0), 0);
    EXPECT_EQ(filled_count(board), 4);

    // Writing never leaves the stored grid, even for a piece callers should not have placed.
    Block_entity high = piece('I', 0, 0, 28);
    board.add_block(high);
    EXPECT_EQ(board.cell(1, 29), 'I');
    EXPECT_EQ(filled_count(board), 6);

    draw_rows(board, {"IIIIIIIIII"});
    board.fall_line(0);
    EXPECT_EQ(filled_count(board), 0);

    board.init_map();
    board.cells[29 * 10 + 3] = 'L';
    board.cells[5 * 10 + 3] = 'J';
    board.fall_line(2);
    EXPECT_EQ(board.cell(3, 29), 'L');  // row 29 is never cleared by a collapse
    EXPECT_EQ(board.cell(3, 28), 'L');
    EXPECT_EQ(board.cell(3, 4), 'J');
    board.kill_line(4);
    EXPECT_EQ(board.cell(3, 4), 0);
}

TEST_F(BoardTest, RisingRow) {
    board.cells[10 * 10 + 2] = 'Z';
    board.cells[29 * 10 + 1] = 'O';
    board.cells[28 * 10 + 7] = 'S';
    qv_srand(99);
    const int count = board.add_bottom_line(1);
    EXPECT_EQ(board.cell(2, 11), 'Z');
    EXPECT_EQ(board.cell(2, 10), 0);
    EXPECT_EQ(board.cell(1, 29), 0);  // pushed past the top: lost
    EXPECT_EQ(board.cell(7, 29), 'S');
    int in_row = 0;
    for (int c = 0; c < 10; ++c) {
        const char letter = board.cell(c, 0);
        if (letter == 0) continue;
        ++in_row;
        EXPECT_NE(std::strchr("ITSZJLO", letter), nullptr) << letter;
    }
    EXPECT_EQ(in_row, count);

    // Every count from 1 to 8 occurs, never a full row; type 3 brings obstacles.
    std::set<int> counts;
    for (int i = 0; i < 300; ++i) {
        board.init_map();
        const int n = board.add_bottom_line(3);
        counts.insert(n);
        int obstacles = 0;
        for (int c = 0; c < 10; ++c) obstacles += board.cell(c, 0) == 'N';
        ASSERT_EQ(obstacles, n);
    }
    EXPECT_EQ(counts, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The draws are part of the behaviour: the same generator state gives the same row, and the
// row is made from the draws in the documented order.
TEST_F(BoardTest, RisingRowDrawOrder) {
    qv_srand(2024);
    qv_save_rand_seed();
    const int count = board.add_bottom_line(1);
    qv_restore_rand_seed();
    char expected[10] = {};
    const int expected_count = 1 + static_cast<int>(qv_rand() % 8);
    for (int i = 0; i < expected_count; ++i) {
        int column;
        do column = static_cast<int>(qv_rand() % 10);
        while (expected[column] != 0);
        expected[column] = "ITSZJLO"[qv_rand() % 7];
    }
    EXPECT_EQ(count, expected_count);
    EXPECT_EQ(std::memcmp(board.cells, expected, 10), 0);
}

// The random drop draws a column and then an orientation until the piece fits two rows below
// the top, then lets it fall; the obstacle board draws its count, then a row and a column per
// try. Same generator state, same boards.
TEST_F(BoardTest, RandomBoardsDrawInOrder) {
    for (char kind : {'I', 'J', 'O'}) {
        qv_srand(77);
        qv_save_rand_seed();
        board.init_map();
        board.add_a_bottom_blk(kind);
        qv_restore_rand_seed();
        Board_entity expected;
        Block_entity p = piece(kind, 0, 0, board.rows - 2);
        do {
            p.position.x = static_cast<int>(qv_rand() % 10);
            p.rotation = static_cast<Rotation>(qv_rand() & 3);
            p.getBlock_array();
        } while (!expected.can_add_block(p));
        p.position.y = expected.get_bottom_pos(p);
        expected.add_block(p);
        EXPECT_EQ(std::memcmp(board.cells, expected.cells, sizeof board.cells), 0) << kind;
    }

    qv_srand(5);
    qv_save_rand_seed();
    board.init_map();
    int n = 0;
    board.init_unblock_board(n, 2);
    qv_restore_rand_seed();
    int expected_n;
    do expected_n = static_cast<int>(qv_rand() % 30) + 1;
    while (expected_n > 8);
    EXPECT_EQ(n, expected_n);
    char expected[40] = {};
    for (int placed = 0; placed < expected_n;) {
        const int row = static_cast<int>(qv_rand() % 4);
        const int column = static_cast<int>(qv_rand() % 10);
        if (expected[row * 10 + column] == 0) {
            expected[row * 10 + column] = 'N';
            ++placed;
        }
    }
    EXPECT_EQ(std::memcmp(board.cells, expected, sizeof expected), 0);
}

TEST_F(BoardTest, RandomDropRestsOnTheStack) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        qv_srand(seed);
        draw_rows(board, {"XX......XX", "XXXX..XXXX"});
        board.add_a_bottom_blk("ITSZJLO"[seed % 7]);
        ASSERT_EQ(filled_count(board), 12 + 4) << seed;
    }
    // With the field filled to two rows below its top nothing can be dropped, and the drop
    // gives up instead of drawing forever.
    board.init_map();
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 10; ++c) board.cells[r * 10 + c] = (c == r % 10) ? 0 : 'N';
    }
    const int before = filled_count(board);
    board.add_a_bottom_blk('O');
    EXPECT_EQ(filled_count(board), before);
}

TEST_F(BoardTest, SpeedBoard) {
    qv_srand(5);
    const QvRandState before = qv_rand_state();
    board.init_speed_board(0);
    EXPECT_EQ(filled_count(board), 0);
    const QvRandState after = qv_rand_state();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);  // nothing drawn

    for (int n : {1, 6, 10}) {
        qv_srand(static_cast<uint32_t>(n) * 77);
        board.init_map();
        board.init_speed_board(n);
        EXPECT_EQ(filled_count(board), 4 * n) << n;
        EXPECT_FALSE(board.is_half_full()) << n;
    }

    // Seventeen pieces practically never stay below row 8 of a 25-row field, and fifty can never
    // stay below row 1 of a 3-row field: the restarts are bounded and the attempt that got
    // furthest is kept, still below that row.
    struct Bounded {
        int rows, n;
    };
    for (const Bounded c : {Bounded{25, 17}, Bounded{3, 50}}) {
        board.rows = c.rows;
        qv_srand(8);
        board.init_map();
        board.init_speed_board(c.n);
        EXPECT_FALSE(board.is_half_full()) << c.rows;
        EXPECT_GT(filled_count(board), 0) << c.rows;
        EXPECT_LT(filled_count(board), 4 * c.n) << c.rows;
        EXPECT_EQ(filled_count(board) % 4, 0) << c.rows;
    }
    board.rows = 25;
    qv_srand(8);
    board.init_map();
    board.init_speed_board(17);
    EXPECT_GE(filled_count(board), 4 * 12);  // the furthest of a thousand attempts, not the last
}

TEST_F(BoardTest, ObstacleBoard) {
    struct Case {
        int level;
        int max;
    };
    for (const Case c : {Case{4, 8}, Case{5, 30}}) {
        int largest = 0;
        for (uint32_t seed = 0; seed < 200; ++seed) {
            qv_srand(seed);
            board.init_map();
            int n = -1;
            board.init_unblock_board(n, c.level);
            ASSERT_GE(n, 1);
            ASSERT_LE(n, c.max);
            ASSERT_EQ(board.get_unblock_num(), n);
            for (int r = 4; r < 30; ++r) {
                for (int col = 0; col < 10; ++col) ASSERT_EQ(board.cell(col, r), 0);
            }
            largest = std::max(largest, n);
        }
        EXPECT_GT(largest, c.max - 4) << "level " << c.level;
    }
    // A short field still gets a row of obstacles, never more than fit in it.
    board.rows = 5;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        qv_srand(seed);
        board.init_map();
        int n = 0;
        board.init_unblock_board(n, 9);
        EXPECT_LE(n, 10);
        EXPECT_EQ(board.get_unblock_num(), n);
    }
}

TEST_F(BoardTest, FactoryAndAssignment) {
    Board_entity* made = Board_entity::loard_level(7);
    EXPECT_TRUE(engine::AutoreleasePool::shared().contains(made));
    EXPECT_EQ(filled_count(*made), 0);
    EXPECT_EQ(made->cols, 10);
    draw_rows(board, {"JJJ.......", ".O.......N"});
    board.settling = 1;
    board.rows = 17;
    *made = board;
    EXPECT_EQ(made->rows, 17);
    EXPECT_EQ(made->settling, 1);
    EXPECT_EQ(std::memcmp(made->cells, board.cells, sizeof board.cells), 0);
    EXPECT_EQ(made->reference_count(), 1);
    engine::AutoreleasePool::shared().drain();
}

}  // namespace
