#include "game/search/a_star.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr polar_coor kShift(2, 2);
constexpr polar_coor kNoParent(-3, -3);
// A search expands each of the 600 grid cells a handful of times at most; this bound only
// guarantees that a touch can never hang the game, whatever the board.
constexpr int kMaxExpansions = 600 * 50;
}  // namespace

A_star* A_star::getInstance() {
    static A_star instance;
    return &instance;
}

void A_star::init(Board_entity* b, const Block_entity* p, const polar_coor& goal,
                  Rotation rotation) {
    open_.clear();
    std::fill(&closed_[0][0], &closed_[0][0] + kGridRows * kGridCols, false);
    if (++stamp_ == 0) {  // the stamps wrapped: forget every slot
        for (Count_slot& c : counts_) c.stamp = 0;
        stamp_ = 1;
    }
    counts_full_ = false;
    expansions_ = 0;

    board = b;
    piece = *p;
    target = goal;
    goal_rotation = rotation;
    start = p->position;
    // A goal outside the grid can never be reached: such a search fails at once, as a full
    // search would, and the weights stay small.
    searchable_ = board != nullptr && inside(start + kShift) && inside(target + kShift);
    if (board != nullptr) {
        fit_.build(*board, piece.kind, 4);
        // Fit_mask bit (x + kPad) is board column x, which is shifted column x + 2: dropping
        // kPad - 2 bits makes bit s stand for shifted column s.
        constexpr int kDrop = Fit_mask::kPad - 2;
        constexpr uint32_t kGridBits = (1u << kGridCols) - 1u;
        for (int y = 0; y < kGridRows; ++y) {
            uint32_t any = 0;
            for (Rotation r = 0; r < 4; ++r) {
                fit_rows_[r][y] = (fit_.fit_row(y - 2, r) >> kDrop) & kGridBits;
                any |= fit_rows_[r][y];
            }
            any_rows_[y] = any;
        }
    }
    init_cost(start);
}

void A_star::init_cost(const polar_coor& from) {
    for (auto& row : grid) {
        for (A_star_board& c : row) {
            c.cost = kNoCost;
            c.parent = kNoParent;
            c.turns.clear();
        }
    }
    const polar_coor s = from + kShift;
    if (!inside(s)) return;  // a start outside the grid cannot be searched
    grid[s.y][s.x].cost = 0;
    push_open(weight_polar{s, h(s), piece.rotation});
}

int A_star::h(const polar_coor& p) const {
    return std::abs(p.x - (target.x + 2)) + std::abs(p.y - (target.y + 2));
}

bool A_star::fits(const polar_coor& shifted, Rotation r) {
    if (!inside(shifted)) return false;
    if (r < 0 || r > 3) {
        // Not one of the four searched orientations: ask the board about the turned copy.
        return board->can_add_block(piece, shifted - kShift, r);
    }
    return (fit_rows_[r][shifted.y] >> shifted.x) & 1u;
}

bool A_star::fits_any(const polar_coor& shifted) {
    if (!inside(shifted)) return false;
    return (any_rows_[shifted.y] >> shifted.x) & 1u;
}

A_star::Count_slot* A_star::find_count(int64_t key, bool insert) {
    uint32_t i = static_cast<uint32_t>(key * 2654435761u) & (kCountSlots - 1);
    for (int probes = 0; probes < kCountSlots; ++probes, i = (i + 1) & (kCountSlots - 1)) {
        Count_slot& slot = counts_[i];
        if (slot.stamp != stamp_) {
            if (!insert) return nullptr;
            slot = Count_slot{key, 0, stamp_};
            return &slot;
        }
        if (slot.key == key) return &slot;
    }
    return nullptr;
}

void A_star::count_open(int64_t key, int delta) {
    if (counts_full_) return;
    Count_slot* slot = find_count(key, true);
    if (slot == nullptr) {
        counts_full_ = true;
        return;
    }
    slot->count += delta;
}

void A_star::push_open(const weight_polar& w) {
    open_.push(w, w.weight);
    count_open(setCMP_wpolar_all::key(w), 1);
}

void A_star::pop_open() {
    count_open(setCMP_wpolar_all::key(open_.front()), -1);
    open_.pop();
}

bool A_star::in_open_snapshot(int64_t key) {
    if (!counts_full_) {
        const Count_slot* slot = find_count(key, false);
        return slot != nullptr && slot->count > 0;
    }
    bool found = false;
    open_.for_each(
        [&](const weight_polar& e) { found = found || setCMP_wpolar_all::key(e) == key; });
    return found;
}

void A_star::get_cost(const polar_coor& from, const polar_coor& to, int step, Rotation rot) {
    A_star_board& t = grid[to.y][to.x];
    const int32_t reached = grid[from.y][from.x].cost + step;
    if (fits(to, rot)) {
        t.turns.push_back(rot);
        if (reached < t.cost) {
            t.cost = reached;
            t.parent = from;
        }
        return;
    }
    for (Rotation r = 0; r < 4; ++r) {
        if (!fits(to, r)) continue;
        t.turns.push_back(r);
        if (reached < t.cost) {
            t.cost = reached;
            t.parent = from;
            return;
        }
    }
}

int A_star::a_star() {
    if (!searchable_) {
        open_.clear();
        return 0;
    }
    const polar_coor goal = target + kShift;
    while (!open_.empty()) {
        const weight_polar c = open_.front();
        if (c.position == goal) return 1;
        if (++expansions_ > kMaxExpansions) break;
        pop_open();

        const weight_polar around[3] = {
            {c.position + polar_coor(-1, 0), c.weight, c.rotation},
            {c.position + polar_coor(1, 0), c.weight, c.rotation},
            {c.position + polar_coor(0, -1), c.weight, c.rotation},
        };
        // The membership test looks at the open list as it was before this expansion added
        // anything, so the new entries wait here and go in afterwards, in order.
        weight_polar added[3];
        int n_added = 0;
        for (weight_polar n : around) {
            if (!fits_any(n.position)) continue;
            if (in_open_snapshot(setCMP_wpolar_all::key(n))) {
                get_cost(c.position, n.position, 1, c.rotation);
                n.weight = grid[n.position.y][n.position.x].cost + h(n.position);
                if (n.weight < c.weight) added[n_added++] = n;
                continue;
            }
            if (closed_[n.position.y][n.position.x]) continue;
            get_cost(c.position, n.position, 1, c.rotation);
            n.weight = grid[n.position.y][n.position.x].cost + h(n.position);
            added[n_added++] = n;
        }
        for (int i = 0; i < n_added; ++i) push_open(added[i]);
        closed_[c.position.y][c.position.x] = true;
    }
    open_.clear();
    return 0;
}

void A_star::get_route(std::vector<polar_coor>& cells, std::vector<Rotation>& turns) {
    if (open_.empty()) return;
    const polar_coor s = start + kShift;
    polar_coor c = open_.front().position;
    if (c == s) return;  // the piece is already there: no walk
    // Every parent has a lower cost than its child, so the chain ends at the start; the bound
    // only guards against a grid that was changed under the search.
    for (int guard = 0; guard < kGridRows * kGridCols; ++guard) {
        const A_star_board& here = grid[c.y][c.x];
        if (here.parent == s || here.parent == kNoParent || here.turns.empty()) break;
        cells.push_back(c - kShift);
        turns.push_back(here.turns.front());
        c = here.parent;
    }
    const A_star_board& first = grid[c.y][c.x];
    if (first.turns.empty()) return;
    cells.push_back(c - kShift);
    turns.push_back(first.turns.front());
}
