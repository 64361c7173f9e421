#include "app/autoplay_plan.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "game/search/one_touch_block.h"

namespace app {
namespace {

// The weights, per unit of each measure.
constexpr double kLanding = -4.50;
constexpr double kCleared = 3.42;
constexpr double kRowChanges = -3.22;
constexpr double kColumnChanges = -9.35;
constexpr double kHoles = -7.90;
constexpr double kWells = -3.39;
// An obstacle left costs about a covered hole: the rows it sits in must still be cleared.
constexpr double kObstacle = -6.0;
// The last rows below the top are no place to be: each row of stack above the safe height
// costs more than a hole, and a move that tops out is the worst there is.
constexpr int kSafeRowsLeft = 7;
constexpr double kCrowded = -12.0;
constexpr double kToppedOut = -1e6;

// The orientation a kind enters in from the queue.
constexpr Rotation kQueueRotation[7] = {1, 2, 0, 0, 2, 2, 0};

}  // namespace

Stack::Stack(const Board_entity& board) : rows(std::clamp<int>(board.rows, 1, kRows - 4)) {
    std::memcpy(cells, board.cells, sizeof cells);
}

bool Stack::put(char kind, Rotation rotation, polar_coor at) {
    const piece_shape* shape = Block_entity::shape_of(kind, rotation);
    if (!shape || shape->count == 0) return false;
    for (int i = 0; i < shape->count; ++i) {
        const int x = at.x + shape->cx[i], y = at.y + shape->cy[i];
        if (x < 0 || x >= kCols || y < 0 || y >= kRows || cells[y * kCols + x]) return false;
    }
    for (int i = 0; i < shape->count; ++i)
        cells[(at.y + shape->cy[i]) * kCols + at.x + shape->cx[i]] = kind;
    return true;
}

int Stack::clear_full_rows(int* obstacles) {
    int cleared = 0, gone = 0;
    for (int y = kRows - 1; y >= 0; --y) {
        bool full = true;
        for (int x = 0; x < kCols && full; ++x) full = cells[y * kCols + x] != 0;
        if (!full) continue;
        ++cleared;
        for (int x = 0; x < kCols; ++x) gone += cells[y * kCols + x] == 'N';
        std::memmove(cells + y * kCols, cells + (y + 1) * kCols,
                     static_cast<size_t>(kRows - 1 - y) * kCols);
        std::memset(cells + (kRows - 1) * kCols, 0, kCols);
    }
    if (obstacles) *obstacles = gone;
    return cleared;
}

int Stack::obstacles() const {
    return static_cast<int>(std::count(cells, cells + kRows * kCols, 'N'));
}

void Stack::to_game(char kind, Rotation rotation, Board_entity& board, Block_entity& piece) const {
    std::memcpy(board.cells, cells, sizeof board.cells);
    board.rows = rows;
    board.cols = kCols;
    board.settling = 0;
    piece.kind = kind;
    piece.rotation = rotation;
    piece.getBlock_array();
    piece.position = polar_coor(5 - piece.box_cols / 2, rows);
}

namespace {

// Where the piece's cells lie: the middle row of them, for the landing height.
double middle_row(char kind, Rotation rotation, polar_coor at) {
    const piece_shape* shape = Block_entity::shape_of(kind, rotation);
    if (!shape || shape->count == 0) return at.y;
    int low = 99, high = -99;
    for (int i = 0; i < shape->count; ++i) {
        low = std::min(low, at.y + shape->cy[i]);
        high = std::max(high, at.y + shape->cy[i]);
    }
    return (low + high) / 2.0;
}

bool tops_out(const Stack& s) {
    for (int y = s.rows; y < Stack::kRows; ++y)
        for (int x = 0; x < Stack::kCols; ++x)
            if (s.cells[y * Stack::kCols + x]) return true;
    return false;
}

Move finish(Stack& stack, double landing) {
    Move m;
    m.landing = landing;
    m.cleared = stack.clear_full_rows();
    m.tops_out = tops_out(stack);
    return m;
}

}  // namespace

Move place(Stack& stack, char kind, Rotation rotation, polar_coor at) {
    if (!stack.put(kind, rotation, at)) return Move{0, 0, true};
    return finish(stack, middle_row(kind, rotation, at));
}

Move place_melted(Stack& stack, char kind, Rotation rotation, polar_coor at) {
    const piece_shape* shape = Block_entity::shape_of(kind, rotation);
    if (!shape || shape->count == 0) return Move{0, 0, true};
    // The cells in map order (lower map rows first), all moving down a row a step; one that
    // no longer fits goes back up and settles, so a cell resting on its neighbour settles
    // right after it.
    struct Cell {
        int x, y;
        bool live;
    } cells[4];
    const int n = shape->count;
    int order[4] = {0, 1, 2, 3};
    std::stable_sort(order, order + n, [&](int a, int b) {
        return shape->cy[a] != shape->cy[b] ? shape->cy[a] < shape->cy[b]
                                            : shape->cx[a] < shape->cx[b];
    });
    for (int i = 0; i < n; ++i)
        cells[i] = Cell{at.x + shape->cx[order[i]], at.y + shape->cy[order[i]], true};
    const char lower = static_cast<char>(kind - 'A' + 'a');
    double landing = 0;
    for (int live = n; live > 0;) {
        for (int i = 0; i < n; ++i)
            if (cells[i].live) --cells[i].y;
        for (int i = 0; i < n; ++i) {
            Cell& c = cells[i];
            if (!c.live || !stack.filled(c.x, c.y)) continue;
            ++c.y;
            if (c.y >= Stack::kRows) return Move{0, 0, true};
            stack.cells[c.y * Stack::kCols + c.x] = lower;
            landing += c.y / static_cast<double>(n);
            c.live = false;
            --live;
        }
    }
    return finish(stack, landing);
}

Move place_drilled(Stack& stack, char kind, Rotation rotation, polar_coor at) {
    const piece_shape* shape = Block_entity::shape_of(kind, rotation);
    if (!shape || shape->count == 0) return Move{0, 0, true};
    auto inside = [&](int y) {
        for (int i = 0; i < shape->count; ++i) {
            const int cy = y + shape->cy[i], cx = at.x + shape->cx[i];
            if (cx < 0 || cx >= Stack::kCols || cy < 0 || cy >= Stack::kRows) return false;
        }
        return true;
    };
    // Three steps: each empties what the piece covers and moves it a row down; the piece is
    // then written where it stands, over whatever is there (back up a row if it left the grid).
    int y = at.y;
    for (int step = 0; step < 3 && inside(y); ++step) {
        for (int i = 0; i < shape->count; ++i)
            stack.cells[(y + shape->cy[i]) * Stack::kCols + at.x + shape->cx[i]] = 0;
        --y;
    }
    if (!inside(y)) ++y;
    for (int i = 0; i < shape->count; ++i)
        stack.cells[(y + shape->cy[i]) * Stack::kCols + at.x + shape->cx[i]] = kind;
    return finish(stack, middle_row(kind, rotation, polar_coor(at.x, y)));
}

double stack_value(const Stack& s, const Move& move, bool unblock) {
    if (move.tops_out) return kToppedOut;
    constexpr int W = Stack::kCols;
    int row_changes = 0, column_changes = 0, holes = 0, wells = 0, top = 0;
    for (int y = 0; y < s.rows; ++y) {
        bool last = true;  // the walls count as filled
        for (int x = 0; x <= W; ++x) {
            const bool here = s.filled(x, y);
            row_changes += here != last;
            last = here;
        }
    }
    for (int x = 0; x < W; ++x) {
        bool last = true;  // the floor counts as filled
        bool covered = false;
        for (int y = s.rows - 1; y >= 0; --y) {
            const bool here = s.filled(x, y);
            if (here) {
                covered = true;
                top = std::max(top, y + 1);
            } else if (covered) {
                ++holes;
            }
        }
        for (int y = 0; y < s.rows; ++y) {
            const bool here = s.filled(x, y);
            column_changes += here != last;
            last = here;
        }
        // A well: empty cells with both neighbours filled, deeper ones counting more.
        int depth = 0;
        for (int y = s.rows - 1; y >= 0; --y) {
            if (!s.filled(x, y) && s.filled(x - 1, y) && s.filled(x + 1, y)) {
                wells += ++depth;
            } else if (s.filled(x, y)) {
                depth = 0;
            }
        }
    }
    double v = kLanding * move.landing + kCleared * move.cleared + kRowChanges * row_changes +
               kColumnChanges * column_changes + kHoles * holes + kWells * wells;
    if (unblock) v += kObstacle * s.obstacles();
    const int crowded = top - (s.rows - kSafeRowsLeft);
    if (crowded > 0) v += kCrowded * crowded * crowded;
    return v;
}

double best_next_value(const Stack& stack, char kind, const Move& before, bool unblock) {
    static one_touch_block planner;  // the game's own search for resting places
    Board_entity board;
    Block_entity piece;
    const char* at = std::strchr(Block_entity::kKinds, kind);
    stack.to_game(kind, at ? kQueueRotation[at - Block_entity::kKinds] : 0, board, piece);
    planner.init(&board, &piece);
    planner.seach_all_pos();
    double best = std::numeric_limits<double>::lowest();
    for (const Result_node& r : planner.results) {
        Stack after = stack;
        Move m = place(after, kind, r.rotation, r.position);
        m.landing += before.landing;
        m.cleared += before.cleared;
        best = std::max(best, stack_value(after, m, unblock));
    }
    if (planner.results.empty()) {  // nowhere to go: it tops out
        Move m = before;
        m.tops_out = true;
        best = stack_value(stack, m, unblock);
    }
    return best;
}

}  // namespace app
