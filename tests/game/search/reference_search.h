// The route search and the planner written the plain way, with the standard ordered containers
// and the board's own piece tests, step by step as the game's rules describe them. The fast
// versions in game/search must agree with these on every board.
#pragma once

#include <cstdlib>
#include <set>
#include <vector>

#include "game/model/board_entity.h"
#include "game/search/a_star.h"
#include "game/search/one_touch_block.h"

namespace reference {

// One cell of the search grid as the search left it.
struct Route_cell {
    int cost = 20000;
    polar_coor parent{-3, -3};
    std::vector<Rotation> turns;
};

struct Route {
    int found = 0;  // -1: gave up after max_expansions
    std::vector<polar_coor> cells;
    std::vector<Rotation> turns;
    long expansions = 0;    // entries taken out of the open list and expanded
    long late_inserts = 0;  // entries inserted by a relaxation of an open-list match
    std::vector<std::vector<Route_cell>> grid;  // [shifted y][shifted x]
};

// The open-list match of the rules, worked out on its own rather than with the search's
// comparator: an entry matches when its sort value, rotation x 60000 + weight x 300 + y x 10 + x,
// equals that of n (which still carries the expanded entry's weight and rotation), so two
// positions with the same x + 10 y match as well.
inline long long sort_value(const weight_polar& w) {
    return w.rotation * 60000LL + w.weight * 300LL + w.position.y * 10LL + w.position.x;
}
inline bool open_holds_sort_value(const std::vector<weight_polar>& open, const weight_polar& n) {
    for (const weight_polar& e : open)
        if (sort_value(e) == sort_value(n)) return true;
    return false;
}

// A search that cannot reach its goal may expand entries taken out again many millions of times
// before the open list runs dry; `max_expansions` stops the plain version early for such tests.
inline Route route(const Board_entity& board, const Block_entity& piece, const polar_coor& target,
                   long max_expansions = -1) {
    Route out;
    out.grid.assign(30, std::vector<Route_cell>(20));
    auto& grid = out.grid;
    const polar_coor shift(2, 2);
    const polar_coor goal = target + shift;
    const polar_coor s = piece.position + shift;
    auto h = [&](const polar_coor& p) { return std::abs(p.x - goal.x) + std::abs(p.y - goal.y); };
    auto fits = [&](const polar_coor& p, Rotation r) {
        return board.can_add_block(piece, p - shift, r);
    };
    // Relaxation as the rules give it: the orientations tried are `rot` alone when the piece
    // fits so, else 0 to 3 in turn. Each fitting one is recorded in the cell's turns, and the
    // first one that lowers the cell's cost sets cost and parent and ends the tries.
    auto relax = [&](const polar_coor& from, const polar_coor& to, Rotation rot) {
        Route_cell& t = grid[to.y][to.x];
        const int reached = grid[from.y][from.x].cost + 1;
        const std::vector<Rotation> tries =
            fits(to, rot) ? std::vector<Rotation>{rot} : std::vector<Rotation>{0, 1, 2, 3};
        for (Rotation r : tries) {
            if (!fits(to, r)) continue;
            t.turns.push_back(r);
            if (reached >= t.cost) continue;
            t.cost = reached;
            t.parent = from;
            break;
        }
    };
    std::multiset<weight_polar, setCMPw_polar> open;
    std::set<polar_coor, setCMPpolar> closed;
    grid[s.y][s.x].cost = 0;
    open.insert(weight_polar{s, h(s), piece.rotation});
    while (!open.empty()) {
        const weight_polar c = *open.begin();
        if (c.position == goal) {
            out.found = 1;
            break;
        }
        if (++out.expansions > max_expansions && max_expansions >= 0) {
            out.found = -1;
            return out;
        }
        open.erase(open.begin());
        weight_polar around[3] = {{c.position + polar_coor(-1, 0), c.weight, c.rotation},
                                  {c.position + polar_coor(1, 0), c.weight, c.rotation},
                                  {c.position + polar_coor(0, -1), c.weight, c.rotation}};
        // The open list as it stood before this expansion's neighbours went in.
        const std::vector<weight_polar> open_before(open.begin(), open.end());
        for (weight_polar& n : around) {
            if (!fits(n.position, 0) && !fits(n.position, 1) && !fits(n.position, 2) &&
                !fits(n.position, 3))
                continue;
            if (open_holds_sort_value(open_before, n)) {
                relax(c.position, n.position, c.rotation);
                n.weight = grid[n.position.y][n.position.x].cost + h(n.position);
                if (n.weight < c.weight) {
                    open.insert(n);
                    ++out.late_inserts;
                }
            } else if (closed.count(n.position) != 0) {
                continue;
            } else {
                relax(c.position, n.position, c.rotation);
                n.weight = grid[n.position.y][n.position.x].cost + h(n.position);
                open.insert(n);
            }
        }
        closed.insert(c.position);
    }
    if (out.found != 1) return out;
    polar_coor c = goal;
    while (!(grid[c.y][c.x].parent == s)) {
        out.cells.push_back(c - shift);
        out.turns.push_back(grid[c.y][c.x].turns.front());
        c = grid[c.y][c.x].parent;
    }
    out.cells.push_back(c - shift);
    out.turns.push_back(grid[c.y][c.x].turns.front());
    return out;
}

struct Plan {
    std::vector<Result_node> results;  // in ranking order
    std::vector<std::vector<Result_node>> pages;
};

inline void score(const Board_entity& board, const Block_entity& piece, const polar_coor& p,
                  Rotation r, int& variance, int& holes) {
    Board_entity after(board);
    after.add_block(piece, p, r);
    int heights[10];
    holes = 0;
    for (int c = 0; c < board.cols; ++c) {
        heights[c] = one_touch_block::kEmptyColumnHeight;
        int count = 0;
        for (int row = 0; row < board.rows; ++row) {
            if (after.cell(c, row) != 0) {
                ++count;
                heights[c] = row;
            }
        }
        holes += heights[c] - count;
    }
    int sum = 0;
    for (int c = 0; c < board.cols; ++c) sum += heights[c];
    const int mean = sum / board.cols;
    variance = 0;
    for (int c = 0; c < board.cols; ++c) variance += (mean - heights[c]) * (mean - heights[c]);
}

inline Plan plan(const Board_entity& board, const Block_entity& piece) {
    const int n = piece.kind == 'O'                                               ? 1
                  : (piece.kind == 'I' || piece.kind == 'S' || piece.kind == 'Z') ? 2
                                                                                  : 4;
    std::set<polar_coor, setCMPpolar> open, closed;
    std::multiset<Result_node, set_result_CMP> results;
    open.insert(piece.position);
    while (!open.empty()) {
        const polar_coor c = *open.begin();
        bool any = false;
        for (Rotation r = 0; r < n; ++r) {
            if (board.blk_can_hold(piece, c, r)) {
                int variance, holes;
                score(board, piece, c, r, variance, holes);
                results.insert(Result_node{c, r, variance, holes});
            }
            any = any || board.can_add_block(piece, c, r);
        }
        if (any) {
            for (const polar_coor& p : {polar_coor(c.x - 1, c.y - 1), polar_coor(c.x + 1, c.y - 1),
                                        polar_coor(c.x, c.y - 1)}) {
                if (open.count(p) == 0 && closed.count(p) == 0) open.insert(p);
            }
        }
        open.erase(c);
        closed.insert(c);
    }
    Plan out;
    out.results.assign(results.begin(), results.end());
    std::set<Result_node, set_close_re_CMP> used;
    for (int page = 0; page < 8; ++page) {
        Board_entity scratch(board);
        std::vector<Result_node> slots;
        for (int k = 0; k < 4; ++k) {
            bool placed = false;
            for (const Result_node& r : results) {
                if (used.count(r) != 0 || !scratch.can_add_block(piece, r.position, r.rotation))
                    continue;
                scratch.add_block(piece, r.position, r.rotation);
                slots.push_back(r);
                used.insert(r);
                placed = true;
                break;
            }
            if (!placed) break;
        }
        if (slots.empty()) break;
        out.pages.push_back(slots);
    }
    return out;
}

}  // namespace reference
