// The one-touch placement planner of the level-based game types: it finds every place where the
// current piece can come to rest, scores the board each would leave (a flat surface first, then
// few holes) and packs the best places into pages of up to four suggestions that do not overlap.
// The play scene shows one page at a time and asks which suggestion covers a touched cell.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"
#include "game/model/polar_coor.h"
#include "game/search/fit_mask.h"
#include "game/search/search_orders.h"

// One candidate placement.
struct Result_node {
    polar_coor position;  // board cell of the piece's map cell (0, 0); (-10, -10) = empty slot
    Rotation rotation;
    int32_t variance;  // height variance of the board after the placement
    int32_t holes;     // hole count of the board after the placement

    bool empty() const { return position.x == -10 && position.y == -10; }
};

// Ranking: variance * 300 + holes, lowest first; equal values keep the order they were found in.
struct set_result_CMP {
    static int64_t key(const Result_node& r) { return int64_t{r.variance} * 300 + r.holes; }
    bool operator()(const Result_node& a, const Result_node& b) const { return key(a) < key(b); }
};

// Identity of a placement already put on a page: rotation * 300 + y * 10 + x. Two placements
// with equal values count as the same one.
struct set_close_re_CMP {
    static int32_t key(const Result_node& r) {
        return r.rotation * 300 + r.position.y * 10 + r.position.x;
    }
    bool operator()(const Result_node& a, const Result_node& b) const { return key(a) < key(b); }
};

class one_touch_block {
public:
    static constexpr int kPageRoom = 9;   // pages kept
    static constexpr int kSlotRoom = 10;  // slots per page kept
    static constexpr int kMaxPages = 8;   // pages filled at most
    static constexpr int kPerPage = 4;    // slots filled per page
    // The height given to a column with no filled cell: one row below the floor, as if its top
    // were row -1. Such a column then adds -1 to the hole count like any column without holes,
    // and it ranks one step lower than a column whose top is row 0.
    static constexpr int32_t kEmptyColumnHeight = -1;

    one_touch_block();

    void init(Board_entity* board, Block_entity* piece);
    // A whole planning run: init, seach_all_pos, pack_all_pos.
    void plan(Board_entity* board, Block_entity* piece);
    void seach_all_pos();
    void pack_all_pos();
    // The slot of `page` whose piece covers board cell (x, y); empty if none does, or while the
    // piece is at row 4 or lower.
    Result_node getblock_ori(int x, int y, int page) const;

    // The evaluation of a placement, used by seach_all_pos.
    void fresh_board_by(const polar_coor& position, const Rotation& rotation);
    int null_grid_around();  // fills `heights`, returns the hole count
    int H_Variance() const;  // from `heights`
    void init_onetouch_array();

    static Result_node empty_result() { return Result_node{polar_coor(-10, -10), 0, 0, 0}; }

    char cells[Board_entity::kStoredRows * Board_entity::kStoredCols];  // the evaluation board
    int32_t heights[Board_entity::kStoredCols];
    int32_t rows = 0;
    int32_t cols = 0;
    Block_entity* piece = nullptr;     // not owned
    Board_entity* board = nullptr;     // not owned
    std::vector<Result_node> results;  // in ranking order after seach_all_pos
    Result_node pages[kPageRoom][kSlotRoom];
    int32_t page_count = 0;
    int32_t per_page = kPerPage;

private:
    // Positions the search may visit: columns -2..13 and rows -2..61. No piece fits outside
    // columns -1..9, and the board refuses rows above rows + 10, so nothing is lost.
    static constexpr int kSpanX = 16;
    static constexpr int kSpanY = 64;
    static int slot(const polar_coor& p) { return (p.y + 2) * kSpanX + (p.x + 2); }
    static polar_coor at(int slot) { return polar_coor(slot % kSpanX - 2, slot / kSpanX - 2); }
    static bool in_span(const polar_coor& p) {
        return p.x >= -2 && p.x < kSpanX - 2 && p.y >= -2 && p.y < kSpanY - 2;
    }
    void init_board();
    void evaluate(const polar_coor& position, Rotation rotation);
    void rank_results();

    // The search's open and closed sets. The open set is a bit per position, one 16-bit word
    // per row and a word of non-empty rows, so its smallest position by x + 30 * y (lowest row,
    // then lowest column) is two bit scans away.
    void open_insert(int slot);
    int open_take_smallest();
    uint16_t open_row_[kSpanY];
    uint64_t open_rows_ = 0;
    uint8_t state_[kSpanX * kSpanY];                    // 0 unseen, 1 open, 2 closed
    std::vector<uint8_t> used_;                         // per result: already on a page
    std::vector<std::pair<int64_t, int32_t>> ranking_;  // (score, order found)
    std::vector<Result_node> ranked_;
    Fit_mask fit_;      // the play board, for the search
    Fit_mask scratch_;  // the play board and the page's suggestions so far
    // The hole count and heights of the play board alone, per column (rows 0 to rows - 1): an
    // evaluation only adds the piece's four cells to them instead of rescanning a board copy.
    int32_t base_top_[Board_entity::kStoredCols];
    int32_t base_count_[Board_entity::kStoredCols];
};
