#include "game/model/board_entity.h"

#include <algorithm>
#include <cstring>

#include "services/qv_random.h"

namespace {
constexpr int kDesignRows = 25;  // 1280 design points / 50-point cells
}  // namespace

Board_entity::Board_entity() : rows(kDesignRows), cols(kStoredCols), settling(0), cells{} {}

Board_entity::~Board_entity() = default;

Board_entity* Board_entity::loard_level(int /*level*/) {
    return engine::make_autoreleased<Board_entity>();
}

// A cell above the stored grid counts as empty: nothing is ever settled there, and callers keep
// pieces low enough that it does not happen in play. Reading it would leave the grid.
bool Board_entity::can_add_block(const Block_entity& p) const {
    if (p.position.y < -1 || p.position.y > rows + 10) return false;
    const int box_cols = std::clamp(p.box_cols, 0, 4);
    const int box_rows = std::clamp(p.box_rows, 0, 4);
    const int width = std::min(cols, static_cast<int32_t>(kStoredCols));
    for (int r = 0; r < box_rows; ++r) {
        for (int c = 0; c < box_cols; ++c) {
            if (p.map[r * 4 + c] == 0) continue;
            const int x = p.position.x + c;
            const int y = p.position.y + r;
            if (y < 0 || x < 0 || x >= width) return false;
            if (y < kStoredRows && cell(x, y) != 0) return false;
        }
    }
    return true;
}

bool Board_entity::shape_fits(const piece_shape& s, int x0, int y0) const {
    if (y0 < -1 || y0 > rows + 10) return false;
    const int width = std::min(cols, static_cast<int32_t>(kStoredCols));
    for (int i = 0; i < s.count; ++i) {
        const int x = x0 + s.cx[i];
        const int y = y0 + s.cy[i];
        if (y < 0 || x < 0 || x >= width) return false;
        if (y < kStoredRows && cell(x, y) != 0) return false;
    }
    return true;
}

bool Board_entity::can_add_block(const Block_entity& p, const polar_coor& pos, Rotation rot) const {
    Block_entity copy(p);
    copy.position = pos;
    copy.rotation = rot;
    copy.getBlock_array();
    return can_add_block(copy);
}

bool Board_entity::blk_can_hold(Block_entity* p) const {
    if (!can_add_block(*p)) return false;
    Block_entity lower(*p);
    lower.position.y -= 1;
    return !can_add_block(lower);
}

bool Board_entity::blk_can_hold(Block_entity p, const polar_coor& pos, const Rotation& rot) const {
    p.position = pos;
    if (p.rotation != rot) {
        p.rotation = rot;
        p.getBlock_array();
    }
    return blk_can_hold(&p);
}

bool Board_entity::can_power_add(Block_entity& p) const {
    const int box_cols = std::clamp(p.box_cols, 0, 4);
    const int box_rows = std::clamp(p.box_rows, 0, 4);
    for (int r = 0; r < box_rows; ++r) {
        for (int c = 0; c < box_cols; ++c) {
            if (p.map[r * 4 + c] == 0) continue;
            const int y = p.position.y + r;
            if (y < 0 || y >= kStoredRows) return false;
        }
    }
    return true;
}

bool Board_entity::row_has_fill(int row) const {
    if (row < 0 || row >= kStoredRows) return false;
    for (int c = 0; c < cols && c < kStoredCols; ++c) {
        if (cell(c, row) != 0) return true;
    }
    return false;
}

bool Board_entity::can_kill_line(int row) const {
    if (row < 0 || row >= kStoredRows) return false;
    for (int c = 0; c < cols && c < kStoredCols; ++c) {
        if (cell(c, row) == 0) return false;
    }
    return true;
}

bool Board_entity::is_lost() const {
    return row_has_fill(rows);
}

bool Board_entity::is_half_full() const {
    return row_has_fill(rows / 3);
}

int Board_entity::get_unblock_num() const {
    int n = 0;
    for (int r = 0; r < rows && r < kStoredRows; ++r) {
        for (int c = 0; c < cols && c < kStoredCols; ++c) n += cell(c, r) == 'N';
    }
    return n;
}

int Board_entity::get_bottom_pos(Block_entity p) const {
    if (!can_add_block(p)) return p.position.y;
    // can_add_block refuses row -2, so the walk ends at row -1 at the latest.
    for (;;) {
        p.position.y -= 1;
        if (!can_add_block(p)) return p.position.y + 1;
    }
}

int Board_entity::get_left_pos(Block_entity p) const {
    if (!can_add_block(p)) return p.position.x;
    while (p.position.x - 1 >= -1) {
        p.position.x -= 1;
        if (!can_add_block(p)) return p.position.x + 1;
    }
    return p.position.x;
}

int Board_entity::get_right_pos(Block_entity p) const {
    if (!can_add_block(p)) return p.position.x;
    while (p.position.x + 1 <= cols) {
        p.position.x += 1;
        if (!can_add_block(p)) return p.position.x - 1;
    }
    return p.position.x;
}

bool Board_entity::left_can_add(Block_entity& p) const {
    const int x = p.position.x;
    const int k = p.width - p.height;
    for (int i = 1; i <= k; ++i) {
        p.position.x = x - i;
        if (can_add_block(p)) return true;
        p.position.x = x + i;
        if (can_add_block(p)) return true;
    }
    p.position.x = x;
    return false;
}

// Writes without testing (callers test first), but never outside the stored grid.
void Board_entity::add_block(Block_entity& p) {
    const int box_cols = std::clamp(p.box_cols, 0, 4);
    const int box_rows = std::clamp(p.box_rows, 0, 4);
    for (int r = 0; r < box_rows; ++r) {
        for (int c = 0; c < box_cols; ++c) {
            const char letter = p.map[r * 4 + c];
            if (letter == 0) continue;
            const int x = p.position.x + c;
            const int y = p.position.y + r;
            if (x < 0 || x >= kStoredCols || y < 0 || y >= kStoredRows) continue;
            cells[y * kStoredCols + x] = letter;
        }
    }
}

void Board_entity::add_block(Block_entity p, const polar_coor& pos, Rotation rot) {
    p.position = pos;
    p.rotation = rot;
    p.getBlock_array();
    add_block(p);
}

void Board_entity::kill_line(int row) {
    if (row < 0 || row >= kStoredRows) return;
    for (int c = 0; c < cols && c < kStoredCols; ++c) cells[row * kStoredCols + c] = 0;
}

void Board_entity::fall_line(int row) {
    // Row 29 keeps its content: nothing lies above it to move down.
    for (int r = std::max(row, 0); r < kStoredRows - 1; ++r) {
        for (int c = 0; c < cols && c < kStoredCols; ++c) {
            cells[r * kStoredCols + c] = cells[(r + 1) * kStoredCols + c];
        }
    }
}

void Board_entity::init_map() {
    std::memset(cells, 0, sizeof cells);
}

int Board_entity::add_bottom_line(int game_type) {
    // Rows 0 to rows + 5 move up one, the highest first; what would leave the grid is lost.
    const int top = std::min(rows + 5, kStoredRows - 1);
    for (int r = top; r >= 0; --r) {
        if (r + 1 >= kStoredRows) continue;
        for (int c = 0; c < cols && c < kStoredCols; ++c) {
            cells[(r + 1) * kStoredCols + c] = cells[r * kStoredCols + c];
        }
    }
    kill_line(0);
    // 1 to cols - 2 cells, so the new row is never full.
    const int count = 1 + static_cast<int>(qv_rand() % static_cast<uint32_t>(cols - 2));
    const bool obstacles = game_type == 3;
    for (int i = 0; i < count; ++i) {
        int column;
        do {
            column = static_cast<int>(qv_rand() % static_cast<uint32_t>(cols));
        } while (cells[column] != 0);
        cells[column] = obstacles ? 'N' : Block_entity::kKinds[qv_rand() % 7];
    }
    return count;
}

void Board_entity::add_a_bottom_blk(char letter) {
    Block_entity p;
    p.kind = letter;
    // The drop draws places until one fits two rows below the top of the field. When the stack
    // already reaches that high there is none, and drawing would never end: then drop nothing.
    bool any_place = false;
    for (Rotation r = 0; r < 4 && !any_place; ++r) {
        for (int x = 0; x < 10 && !any_place; ++x) {
            any_place = can_add_block(p, polar_coor(x, rows - 2), r);
        }
    }
    if (!any_place) return;
    do {
        p.position.x = static_cast<int>(qv_rand() % 10);
        p.position.y = rows - 2;
        p.rotation = static_cast<Rotation>(qv_rand() & 3);
        p.getBlock_array();
    } while (!can_add_block(p));
    p.position.y = get_bottom_pos(p);
    add_block(p);
}

// Drops n random pieces; a fill that reaches row rows / 3 is thrown away and started again.
// More than about a dozen pieces rarely stay that low on a 25-row field (and never on a short
// one), so the restarts are bounded: after kMaxSpeedBoardRestarts the board becomes the attempt
// that got furthest, without the drop that reached too high. That board has fewer than n
// pieces and still stays below row rows / 3. A bounded run costs a few milliseconds.
void Board_entity::init_speed_board(int n) {
    int restarts = 0;
    int dropped = 0;
    int best_dropped = -1;
    char before[sizeof cells];
    char best[sizeof cells];
    while (dropped < n) {
        const char kind = Block_entity::kKinds[qv_rand() % 7];
        std::memcpy(before, cells, sizeof cells);
        add_a_bottom_blk(kind);
        ++dropped;
        if (!is_half_full()) continue;
        if (dropped - 1 > best_dropped) {
            best_dropped = dropped - 1;
            std::memcpy(best, before, sizeof cells);
        }
        if (restarts == kMaxSpeedBoardRestarts) {
            std::memcpy(cells, best, sizeof cells);
            return;
        }
        ++restarts;
        init_map();
        dropped = 0;
    }
}

void Board_entity::init_unblock_board(int& n, int level) {
    n = static_cast<int>(qv_rand() % 30) + 1;
    if (level <= 4) {
        while (n > 8) n = static_cast<int>(qv_rand() % 30) + 1;
    }
    // Obstacles go into the lowest rows / 6 rows. A field shorter than 6 rows still gets one
    // row, and no more obstacles are placed than there are free cells there, so the drawing
    // always ends; n reports what was placed.
    const int zone = std::clamp(rows / 6, 1, static_cast<int>(kStoredRows));
    const int width = std::min(cols, static_cast<int32_t>(kStoredCols));
    int free_cells = 0;
    for (int i = 0; i < zone * kStoredCols; ++i)
        free_cells += cells[i] == 0 && i % kStoredCols < width;
    n = std::min(n, free_cells);
    for (int placed = 0; placed < n;) {
        const int row = static_cast<int>(qv_rand() % static_cast<uint32_t>(zone));
        const int column = static_cast<int>(qv_rand() % static_cast<uint32_t>(cols));
        char& c = cells[row * kStoredCols + column];
        if (c == 0) {
            c = 'N';
            ++placed;
        }
    }
}
