// The route a one-touch placement walks: a best-first search from the piece's cell to the chosen
// cell over single steps left, right and down, through cells where the piece fits in some
// orientation, recording for every cell of the walk the orientation the piece shows there.
// A* with unit steps and the Manhattan estimate, plus a few choices of its own (the open-list
// order, the membership test against a snapshot of the open list, the recorded orientations)
// that decide which of the equally short walks is taken; they are kept exactly.
//
// Search coordinates are board coordinates shifted by (+2, +2), so that columns -2..17 and rows
// -2..27 map to grid indices 0..19 and 0..29.
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"
#include "game/model/polar_coor.h"
#include "game/search/fit_mask.h"
#include "game/search/open_list.h"
#include "game/search/search_orders.h"

// An entry of the open list.
struct weight_polar {
    polar_coor position;  // shifted cell
    int32_t weight;       // cost so far + estimate
    Rotation rotation;    // orientation carried with the entry
};

// The open list's order: by weight only; equal weights keep insertion order.
struct setCMPw_polar {
    bool operator()(const weight_polar& a, const weight_polar& b) const {
        return a.weight < b.weight;
    }
};

// The order of the open list's snapshot used for the membership test: two entries are the same
// when this value is equal, so positions with equal x + 10 * y at one weight match each other.
struct setCMP_wpolar_all {
    static int64_t key(const weight_polar& w) {
        return int64_t{w.rotation} * 60000 + int64_t{w.weight} * 300 + w.position.y * 10 +
               w.position.x;
    }
    bool operator()(const weight_polar& a, const weight_polar& b) const { return key(a) < key(b); }
};

// The orientations recorded for one cell, in the order they were recorded. Only the first is
// ever read back; a few more are kept for inspection and the rest are only counted.
class Turn_list {
public:
    static constexpr int kKept = 6;
    void clear() { count_ = 0; }
    void push_back(Rotation r) {
        if (count_ < kKept) kept_[count_] = r;
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    Rotation front() const { return kept_[0]; }
    Rotation operator[](int i) const { return kept_[i]; }  // i < min(size(), kKept)

private:
    int32_t count_ = 0;
    Rotation kept_[kKept] = {};
};

// One cell of the search grid.
struct A_star_board {
    int32_t cost;       // best cost from the start found so far; kNoCost = not reached
    polar_coor parent;  // shifted cell `cost` was reached from; (-3, -3) = none
    Turn_list turns;
};

class A_star {
public:
    static constexpr int kGridRows = 30;
    static constexpr int kGridCols = 20;
    static constexpr int32_t kNoCost = 20000;

    // The one search object of the program, made on first use.
    static A_star* getInstance();

    // Prepares a search on `board` for a copy of `piece` from its position to `target` (board
    // coordinates). `rotation` is the orientation wanted there; it is kept but not searched for.
    void init(Board_entity* board, const Block_entity* piece, const polar_coor& target,
              Rotation rotation);
    // 1 when the goal was reached (it is then the first open entry), else 0 with open empty.
    int a_star();
    // Appends the walk, goal first, without the start cell, and the orientation for each cell.
    // Only after a successful search; otherwise it appends nothing.
    void get_route(std::vector<polar_coor>& cells, std::vector<Rotation>& turns);

    void init_cost(const polar_coor& start);
    int h(const polar_coor& p) const;
    void get_cost(const polar_coor& from, const polar_coor& to, int step, Rotation rot);

    // The open list, lowest weight and then earliest insertion first.
    const weight_polar* first_open() { return open_.empty() ? nullptr : &open_.front(); }
    int open_size() const { return open_.size(); }
    const A_star_board& cell(const polar_coor& shifted) const { return grid[shifted.y][shifted.x]; }
    int expansions() const { return expansions_; }

    polar_coor target;
    polar_coor start;
    Board_entity* board = nullptr;  // not owned
    Block_entity piece;             // the moving piece, copied
    Rotation goal_rotation = 0;
    A_star_board grid[kGridRows][kGridCols];

private:
    bool inside(const polar_coor& p) const {
        return p.x >= 0 && p.x < kGridCols && p.y >= 0 && p.y < kGridRows;
    }
    bool fits(const polar_coor& shifted, Rotation r);
    bool fits_any(const polar_coor& shifted);
    void push_open(const weight_polar& w);
    void pop_open();
    bool in_open_snapshot(int64_t key);

    // Live open entries counted by their snapshot-order value, so the membership test is one
    // lookup instead of a pass over the open list. Open addressing; a slot belongs to the
    // current search only when its stamp is the search's number. Should a search ever fill the
    // table, the test falls back to the pass over the list.
    struct Count_slot {
        int64_t key;
        int32_t count;
        uint32_t stamp;
    };
    static constexpr int kCountSlots = 4096;
    Count_slot* find_count(int64_t key, bool insert);
    void count_open(int64_t key, int delta);

    Open_list<weight_polar> open_;
    bool closed_[kGridRows][kGridCols] = {};
    Fit_mask fit_;
    // Per shifted row, bit = shifted column: where the piece fits in orientation r, and where in
    // any orientation. Worked out once per search for the whole grid.
    uint32_t fit_rows_[4][kGridRows] = {};
    uint32_t any_rows_[kGridRows] = {};
    bool searchable_ = false;
    int expansions_ = 0;
    std::vector<Count_slot> counts_ = std::vector<Count_slot>(kCountSlots, Count_slot{0, 0, 0});
    uint32_t stamp_ = 0;
    bool counts_full_ = false;
};
