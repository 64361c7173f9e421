// The fast planner and route search against the plain step-by-step versions on boards the
// corpus does not make: ragged stacks with overhangs and tunnels, fields of scattered cells that
// force long detours, pieces in any orientation (an S in orientation 2 too) at any place, and
// goals anywhere. The route search is compared step for step: the same expansions, the same
// costs, parents and recorded orientations in every grid cell, not only the same walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/search/a_star.h"
#include "game/search/one_touch_block.h"
#include "tests/game/search/reference_search.h"

namespace {

// A small generator of its own, so the game's generator is left alone.
struct Mix {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// A dense ragged stack up to some row, with a few cells floating above it.
Board_entity ragged_board(Mix& m) {
    Board_entity b;
    b.rows = 25;
    b.cols = 10;
    const int top = m.below(22);
    const int density = 20 + m.below(70);  // percent
    for (int r = 0; r < top; ++r) {
        for (int c = 0; c < 10; ++c) {
            if (m.below(100) < density) b.cells[r * 10 + c] = "ITSZJLON"[m.below(8)];
        }
    }
    for (int k = m.below(6); k > 0; --k) b.cells[(top + m.below(8)) * 10 + m.below(10)] = 'N';
    return b;
}

// Sparse cells over many rows: walks to a goal deep down weave between them, and entries whose
// cell was reached again more cheaply come out of the open list once more.
Board_entity scattered_board(Mix& m, int& top) {
    Board_entity b;
    b.rows = 25;
    b.cols = 10;
    top = 4 + m.below(10);
    const int density = 10 + m.below(40);
    for (int r = 0; r < top; ++r) {
        for (int c = 0; c < 10; ++c) {
            if (m.below(100) < density) b.cells[r * 10 + c] = 'N';
        }
    }
    return b;
}

Block_entity any_piece(Mix& m, int x, int y) {
    Block_entity p;
    p.kind = Block_entity::kKinds[m.below(7)];
    p.rotation = m.below(4);
    p.getBlock_array();
    p.position = polar_coor(x, y);
    return p;
}

// Searches that reach their goal take a few hundred expansions at most; the plain version gives
// up well before an unreachable goal keeps it busy with entries expanded again and again.
constexpr long kPlainExpansions = 400;

struct Tally {
    int compared = 0, found = 0, gave_up = 0;
    long late_inserts_in_found = 0;
};

void compare_route(Board_entity& board, const Block_entity& p, const polar_coor& goal, Tally& t) {
    if (goal == p.position) return;  // never asked for
    A_star* a = A_star::getInstance();
    a->init(&board, &p, goal, 0);
    const int got = a->a_star();
    const reference::Route r = reference::route(board, p, goal, kPlainExpansions);
    if (r.found < 0) {
        ++t.gave_up;
        return;
    }
    SCOPED_TRACE("goal " + std::to_string(goal.x) + "," + std::to_string(goal.y));
    ++t.compared;
    ASSERT_EQ(got, r.found);
    ASSERT_EQ(a->expansions(), r.expansions);
    for (int y = 0; y < A_star::kGridRows; ++y) {
        for (int x = 0; x < A_star::kGridCols; ++x) {
            const A_star_board& mine = a->cell(polar_coor(x, y));
            const reference::Route_cell& plain = r.grid[y][x];
            ASSERT_EQ(mine.cost, plain.cost) << x << "," << y;
            ASSERT_EQ(mine.parent, plain.parent) << x << "," << y;
            ASSERT_EQ(mine.turns.size(), static_cast<int>(plain.turns.size())) << x << "," << y;
            for (int i = 0; i < mine.turns.size() && i < Turn_list::kKept; ++i)
                ASSERT_EQ(mine.turns[i], plain.turns[i]) << x << "," << y;
        }
    }
    if (!got) return;
    ++t.found;
    t.late_inserts_in_found += r.late_inserts;
    std::vector<polar_coor> cells;
    std::vector<Rotation> turns;
    a->get_route(cells, turns);
    ASSERT_EQ(cells, r.cells);
    ASSERT_EQ(turns, r.turns);
}

void compare_plan(one_touch_block& planner, Board_entity& board, Block_entity& p) {
    planner.plan(&board, &p);
    const reference::Plan ref = reference::plan(board, p);
    ASSERT_EQ(planner.results.size(), ref.results.size());
    for (size_t i = 0; i < ref.results.size(); ++i) {
        const Result_node& x = planner.results[i];
        const Result_node& y = ref.results[i];
        ASSERT_TRUE(x.position == y.position && x.rotation == y.rotation &&
                    x.variance == y.variance && x.holes == y.holes)
            << i;
    }
    ASSERT_EQ(planner.page_count, static_cast<int>(ref.pages.size()));
    for (size_t page = 0; page < ref.pages.size(); ++page) {
        for (size_t k = 0; k < 4; ++k) {
            const Result_node& slot = planner.pages[page][k];
            if (k >= ref.pages[page].size()) {
                ASSERT_TRUE(slot.empty()) << page << "/" << k;
                continue;
            }
            ASSERT_EQ(slot.position, ref.pages[page][k].position) << page << "/" << k;
            ASSERT_EQ(slot.rotation, ref.pages[page][k].rotation) << page << "/" << k;
        }
    }
}

TEST(RaggedBoards, PlannerAndRoutesAgreeWithThePlainVersions) {
    Mix m{12345};
    one_touch_block planner;
    Tally t;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("ragged round " + std::to_string(round));
        Board_entity board = ragged_board(m);
        const int x = m.below(12) - 2;
        const int y = 10 + m.below(18);
        Block_entity p = any_piece(m, x, y);
        ASSERT_NO_FATAL_FAILURE(compare_plan(planner, board, p));
        for (int g = 0; g < 4; ++g) {
            polar_coor goal(m.below(14) - 2, m.below(30) - 2);
            if (g < 3 && !planner.results.empty())
                goal = planner.results[m.below(static_cast<int>(planner.results.size()))].position;
            ASSERT_NO_FATAL_FAILURE(compare_route(board, p, goal, t));
        }
    }
    EXPECT_GT(t.found, t.compared / 4);
    EXPECT_LT(t.gave_up, t.compared / 4);
}

TEST(ScatteredCells, RoutesAgreeStepForStep) {
    // Seed and count chosen so that this set holds searches that reach their goal after a
    // relaxation of an open-list match inserted an entry (rounds 1003 and 2676).
    Tally t;
    Mix s{777};
    for (int round = 0; round < 2700; ++round) {
        SCOPED_TRACE("scattered round " + std::to_string(round));
        int top = 0;
        Board_entity board = scattered_board(s, top);
        const int x = s.below(10) - 1;
        const int y = top + s.below(4);
        Block_entity p = any_piece(s, x, y);
        const int gx = s.below(11) - 1;
        const polar_coor goal(gx, s.below(top + 2) - 1);
        ASSERT_NO_FATAL_FAILURE(compare_route(board, p, goal, t));
    }
    EXPECT_GT(t.found, t.compared / 4);
    EXPECT_LT(t.gave_up, t.compared / 4);
    EXPECT_GT(t.late_inserts_in_found, 0);
}

}  // namespace
