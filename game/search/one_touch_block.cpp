#include "game/search/one_touch_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

int orientations(char kind) {
    if (kind == 'O') return 1;
    if (kind == 'I' || kind == 'S' || kind == 'Z') return 2;
    return 4;
}

bool covers(const piece_shape& s, const polar_coor& at, int x, int y) {
    for (int i = 0; i < s.count; ++i) {
        if (at.x + s.cx[i] == x && at.y + s.cy[i] == y) return true;
    }
    return false;
}
}  // namespace

one_touch_block::one_touch_block()
    : cells{}, heights{}, open_row_{}, state_{}, base_top_{}, base_count_{} {
    results.reserve(256);
    ranked_.reserve(256);
    ranking_.reserve(256);
    used_.reserve(256);
    for (int32_t& h : heights) h = kEmptyColumnHeight;
    init_onetouch_array();
}

void one_touch_block::init(Board_entity* b, Block_entity* p) {
    std::memset(open_row_, 0, sizeof open_row_);
    open_rows_ = 0;
    std::memset(state_, 0, sizeof state_);
    results.clear();
    board = b;
    piece = p;
    init_board();
    if (board == nullptr || piece == nullptr) return;
    fit_.build(*board, piece->kind, orientations(piece->kind));
    // Column profile of the play board, read the same way as null_grid_around reads a copy.
    for (int c = 0; c < Board_entity::kStoredCols; ++c) {
        base_top_[c] = kEmptyColumnHeight;
        base_count_[c] = 0;
    }
    const int n_cols = std::clamp(cols, 0, static_cast<int32_t>(Board_entity::kStoredCols));
    const int n_rows = std::clamp(rows, 0, static_cast<int32_t>(Board_entity::kStoredRows));
    for (int r = 0; r < n_rows; ++r) {
        for (int c = 0; c < n_cols; ++c) {
            if (cells[r * Board_entity::kStoredCols + c] == 0) continue;
            base_top_[c] = r;
            ++base_count_[c];
        }
    }
}

void one_touch_block::plan(Board_entity* b, Block_entity* p) {
    init(b, p);
    seach_all_pos();
    pack_all_pos();
}

void one_touch_block::init_board() {
    if (board == nullptr) {
        std::memset(cells, 0, sizeof cells);
        rows = 0;
        cols = 0;
        return;
    }
    std::memcpy(cells, board->cells, sizeof cells);
    rows = board->rows;
    cols = board->cols;
}

void one_touch_block::fresh_board_by(const polar_coor& position, const Rotation& rotation) {
    init_board();
    if (piece == nullptr) return;
    const piece_shape* s = Block_entity::shape_of(piece->kind, rotation);
    if (s == nullptr) return;
    for (int i = 0; i < s->count; ++i) {
        const int x = position.x + s->cx[i];
        const int y = position.y + s->cy[i];
        if (x < 0 || x >= Board_entity::kStoredCols || y < 0 || y >= Board_entity::kStoredRows)
            continue;
        cells[y * Board_entity::kStoredCols + x] = piece->kind;
    }
}

int one_touch_block::null_grid_around() {
    const int n_cols = std::clamp(cols, 0, static_cast<int32_t>(Board_entity::kStoredCols));
    const int n_rows = std::clamp(rows, 0, static_cast<int32_t>(Board_entity::kStoredRows));
    int holes = 0;
    for (int c = 0; c < n_cols; ++c) {
        heights[c] = kEmptyColumnHeight;
        int count = 0;
        for (int r = 0; r < n_rows; ++r) {
            if (cells[r * Board_entity::kStoredCols + c] != 0) {
                ++count;
                heights[c] = r;
            }
        }
        holes += heights[c] - count;
    }
    return holes;
}

int one_touch_block::H_Variance() const {
    const int n_cols = std::clamp(cols, 0, static_cast<int32_t>(Board_entity::kStoredCols));
    if (n_cols == 0) return 0;
    int sum = 0;
    for (int c = 0; c < n_cols; ++c) sum += heights[c];
    const int mean = sum / n_cols;  // truncates toward zero
    int variance = 0;
    for (int c = 0; c < n_cols; ++c) variance += (mean - heights[c]) * (mean - heights[c]);
    return variance;
}

// The same numbers as fresh_board_by + null_grid_around + H_Variance, from the play board's
// column profile and the piece's cells (a resting piece only covers empty cells).
void one_touch_block::evaluate(const polar_coor& position, Rotation rotation) {
    int32_t count[Board_entity::kStoredCols];
    const int n_cols = std::clamp(cols, 0, static_cast<int32_t>(Board_entity::kStoredCols));
    const int n_rows = std::clamp(rows, 0, static_cast<int32_t>(Board_entity::kStoredRows));
    for (int c = 0; c < n_cols; ++c) {
        heights[c] = base_top_[c];
        count[c] = base_count_[c];
    }
    const piece_shape* s = Block_entity::shape_of(piece->kind, rotation);
    if (s != nullptr) {
        for (int i = 0; i < s->count; ++i) {
            const int x = position.x + s->cx[i];
            const int y = position.y + s->cy[i];
            if (x < 0 || x >= n_cols || y < 0 || y >= n_rows) continue;
            ++count[x];
            if (y > heights[x]) heights[x] = y;
        }
    }
    int holes = 0;
    for (int c = 0; c < n_cols; ++c) holes += heights[c] - count[c];
    results.push_back(Result_node{position, rotation, H_Variance(), holes});
}

void one_touch_block::seach_all_pos() {
    if (board == nullptr || piece == nullptr) return;
    const int n = orientations(piece->kind);
    // Per row, worked out when the search first reaches it: where the piece fits in some
    // orientation, and where it rests in some orientation (fits, and not one row lower).
    uint64_t row_known = 0;
    uint32_t any_fit[kSpanY];
    uint32_t any_rest[kSpanY];
    const auto row_masks = [&](int y) {
        const int i = y + 2;
        if (!(row_known & (uint64_t{1} << i))) {
            uint32_t rest = 0;
            for (Rotation r = 0; r < n; ++r) rest |= fit_.fit_row(y, r) & ~fit_.fit_row(y - 1, r);
            any_fit[i] = fit_.any_row(y);
            any_rest[i] = rest;
            row_known |= uint64_t{1} << i;
        }
        return i;
    };
    // The search spreads down and diagonally down from the spawn place through every position
    // where the piece fits in some orientation; one it fits nowhere is only closed. A start
    // outside the span fits nowhere and has no neighbours: no results.
    if (in_span(piece->position)) open_insert(slot(piece->position));
    while (open_rows_ != 0) {
        const int here = open_take_smallest();
        const polar_coor c = at(here);
        const int i = row_masks(c.y);
        const uint32_t bit = 1u << (c.x + Fit_mask::kPad);
        if (any_rest[i] & bit) {
            for (Rotation r = 0; r < n; ++r) {
                if (fit_.fits(c.x, c.y, r) && !fit_.fits(c.x, c.y - 1, r)) evaluate(c, r);
            }
        }
        if (any_fit[i] & bit) {
            const polar_coor next[3] = {polar_coor(c.x - 1, c.y - 1), polar_coor(c.x + 1, c.y - 1),
                                        polar_coor(c.x, c.y - 1)};
            for (const polar_coor& p : next) {
                if (!in_span(p)) continue;  // fits nowhere: nothing to find there
                const int s = slot(p);
                if (state_[s] == 0) open_insert(s);
            }
        }
        state_[here] = 2;
    }
    rank_results();
}

void one_touch_block::open_insert(int s) {
    state_[s] = 1;
    open_row_[s / kSpanX] = static_cast<uint16_t>(open_row_[s / kSpanX] | (1u << (s % kSpanX)));
    open_rows_ |= uint64_t{1} << (s / kSpanX);
}

int one_touch_block::open_take_smallest() {
    const int row = std::countr_zero(open_rows_);
    const int column = std::countr_zero(static_cast<unsigned>(open_row_[row]));
    open_row_[row] = static_cast<uint16_t>(open_row_[row] & ~(1u << column));
    if (open_row_[row] == 0) open_rows_ &= ~(uint64_t{1} << row);
    return row * kSpanX + column;
}

// Orders the results by score, keeping the order they were found in among equal scores, in
// buffers that are kept from run to run (a stable sort would take a fresh buffer every time).
void one_touch_block::rank_results() {
    ranking_.clear();
    for (size_t i = 0; i < results.size(); ++i) {
        ranking_.push_back({set_result_CMP::key(results[i]), static_cast<int32_t>(i)});
    }
    std::sort(ranking_.begin(), ranking_.end());
    ranked_.clear();
    for (const auto& r : ranking_) ranked_.push_back(results[r.second]);
    results.swap(ranked_);
}

void one_touch_block::init_onetouch_array() {
    for (auto& page : pages) {
        for (Result_node& r : page) r = empty_result();
    }
}

void one_touch_block::pack_all_pos() {
    page_count = kMaxPages;
    per_page = kPerPage;
    init_onetouch_array();
    used_.assign(results.size(), 0);
    if (board == nullptr || piece == nullptr) {
        page_count = 0;
        return;
    }
    for (int p = 0; p < page_count; ++p) {
        scratch_.copy_rows(fit_);
        int filled = 0;
        // Each slot takes the best remaining placement that fits beside the page's earlier ones.
        // Anything skipped for a slot stays skipped for the next (the page only fills up), so
        // one pass over the results fills the whole page.
        size_t next = 0;
        for (int k = 0; k < per_page; ++k) {
            int chosen = -1;
            for (; next < results.size(); ++next) {
                if (used_[next]) continue;
                const Result_node& r = results[next];
                if (scratch_.fits_now(r.position.x, r.position.y, r.rotation)) {
                    chosen = static_cast<int>(next);
                    break;
                }
            }
            if (chosen < 0) break;
            const Result_node& r = results[chosen];
            scratch_.add(r.position.x, r.position.y, r.rotation);
            pages[p][k] = r;
            ++filled;
            // Every result with the same identity counts as used from now on.
            const int32_t key = set_close_re_CMP::key(r);
            for (size_t i = 0; i < results.size(); ++i) {
                if (set_close_re_CMP::key(results[i]) == key) used_[i] = 1;
            }
        }
        if (filled == 0) page_count = p;  // this page and all later ones are dropped
    }
}

Result_node one_touch_block::getblock_ori(int x, int y, int page) const {
    if (piece == nullptr || piece->position.y <= 4) return empty_result();
    if (page < 0 || page >= kPageRoom) return empty_result();
    for (const Result_node& r : pages[page]) {
        if (r.empty()) continue;
        const piece_shape* s = Block_entity::shape_of(piece->kind, r.rotation);
        if (s != nullptr && covers(*s, r.position, x, y)) return r;
    }
    return empty_result();
}
