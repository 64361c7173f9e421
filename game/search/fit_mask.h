// The board's fit test for one piece, made fast for the searches' inner loops. Every board row
// is a bit mask with the side walls set, and for each orientation and row the set of columns
// where the piece fits is worked out once, on first use, for all columns together; a test is
// then one bit. It answers exactly as Board_entity::can_add_block on a copy of the piece turned
// to that orientation.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"

class Fit_mask {
public:
    // Bit (column + kPad) of a row mask is column `column`; columns left of 0 and from `cols` on
    // are walls.
    static constexpr int kPad = 4;
    static constexpr int kRows = 64;  // board rows -1 .. 62; higher rows are open sky
    static constexpr int kMaxX = 23;  // beyond it every cell of any shape is in the wall

    // `orientations` is how many orientations (0 to n - 1) any_row looks at.
    void build(const Board_entity& board, char kind, int orientations) {
        orientations_ = orientations;
        any_known_ = 0;
        min_row_ = -1;
        max_row_ = board.rows + 10;
        const int cols = board.cols < 0                           ? 0
                         : board.cols > Board_entity::kStoredCols ? Board_entity::kStoredCols
                                                                  : board.cols;
        const uint32_t walls = ~(((1u << cols) - 1u) << kPad);
        sky_ = walls;
        rows_[0] = ~0u;  // below the floor
        for (int r = 0; r < Board_entity::kStoredRows; ++r) {
            rows_[r + 1] = walls | (filled_columns(board.cells + r * Board_entity::kStoredCols) &
                                    (((1u << cols) - 1u) << kPad));
        }
        for (int r = Board_entity::kStoredRows + 1; r < kRows; ++r) rows_[r] = walls;
        for (Rotation rot = 0; rot < 4; ++rot) {
            const piece_shape* s = Block_entity::shape_of(kind, rot);
            for (int j = 0; j < 4; ++j) shape_rows_[rot][j] = 0;
            cell_count_[rot] = 0;
            if (s != nullptr) {  // an unknown kind has an empty map
                for (int i = 0; i < s->count; ++i) {
                    shape_rows_[rot][s->cy[i]] |= 1u << s->cx[i];
                    cell_row_[rot][i] = s->cy[i];
                    cell_col_[rot][i] = s->cx[i];
                }
                cell_count_[rot] = s->count;
            }
            known_[rot] = 0;
        }
    }

    // Marks the cells of the piece in orientation rot at (x, y) as filled, as add_block would
    // write them: nothing outside the stored grid.
    void add(int x, int y, Rotation rot) {
        if (x < -kPad || x > kMaxX) return;
        for (int j = 0; j < 4; ++j) {
            const int row = y + j;
            if (shape_rows_[rot][j] == 0 || row < 0 || row >= Board_entity::kStoredRows) continue;
            rows_[row + 1] |= (shape_rows_[rot][j] << (x + kPad)) & ~sky_;
        }
        // Rows y - 3 .. y + 3 may now give other answers.
        any_known_ = 0;
        for (Rotation r = 0; r < 4; ++r) {
            for (int k = y - 3; k <= y + 3; ++k) {
                if (k >= -1 && k + 1 < kRows) known_[r] &= ~(uint64_t{1} << (k + 1));
            }
        }
    }

    // Does the piece fit with map cell (0, 0) on (x, y) in orientation rot (0 to 3)?
    bool fits(int x, int y, Rotation rot) {
        if (x < -kPad || x > kMaxX) return false;
        return (fit_row(y, rot) >> (x + kPad)) & 1u;
    }

    // Bit (x + kPad) is set when the piece fits at (x, y) in at least one of the orientations
    // given to build.
    uint32_t any_row(int y) {
        if (y < min_row_ || y > max_row_ || y + 1 >= kRows) return 0;
        const uint64_t bit = uint64_t{1} << (y + 1);
        if (any_known_ & bit) return any_[y + 1];
        uint32_t any = 0;
        for (Rotation r = 0; r < orientations_; ++r) any |= fit_row(y, r);
        any_[y + 1] = any;
        any_known_ |= bit;
        return any;
    }

    // The same test straight from the row masks, without the per-row cache: for a board that
    // changes between tests (add), where working out whole rows would not pay.
    bool fits_now(int x, int y, Rotation rot) const {
        if (x < -kPad || x > kMaxX || y < min_row_ || y > max_row_) return false;
        for (int j = 0; j < 4; ++j) {
            const uint32_t s = shape_rows_[rot][j];
            if (s == 0) continue;
            const int row = y + j + 1;
            const uint32_t m = row < kRows ? rows_[row] : sky_;
            if (m & (s << (x + kPad))) return false;
        }
        return true;
    }

    // Takes the rows of `other` (built for the same piece) without its per-row answers.
    void copy_rows(const Fit_mask& other) {
        for (int i = 0; i < kRows; ++i) rows_[i] = other.rows_[i];
        sky_ = other.sky_;
        for (int r = 0; r < 4; ++r) {
            for (int j = 0; j < 4; ++j) {
                shape_rows_[r][j] = other.shape_rows_[r][j];
                cell_row_[r][j] = other.cell_row_[r][j];
                cell_col_[r][j] = other.cell_col_[r][j];
            }
            cell_count_[r] = other.cell_count_[r];
            known_[r] = 0;
        }
        any_known_ = 0;
        orientations_ = other.orientations_;
        min_row_ = other.min_row_;
        max_row_ = other.max_row_;
    }

    // Bit (x + kPad) is set when the piece fits at (x, y) in orientation rot.
    uint32_t fit_row(int y, Rotation rot) {
        if (y < min_row_ || y > max_row_ || y + 1 >= kRows) return 0;
        const uint64_t bit = uint64_t{1} << (y + 1);
        if (known_[rot] & bit) return fit_[rot][y + 1];
        // A cell of shape column b at x collides when row bit (x + b + kPad) is set, that is
        // bit (x + kPad) of the row shifted right by b.
        uint32_t collide = 0;
        for (int i = 0; i < cell_count_[rot]; ++i) {
            const int row = y + cell_row_[rot][i] + 1;
            collide |= (row < kRows ? rows_[row] : sky_) >> cell_col_[rot][i];
        }
        const uint32_t result = ~collide & ((1u << (kMaxX + kPad + 1)) - 1u);
        fit_[rot][y + 1] = result;
        known_[rot] |= bit;
        return result;
    }

private:
    // Bit (c + kPad) set for each non-empty cell c of a 10-cell row, eight cells at a time:
    // a byte's top bit ends up set exactly when the byte is zero.
    static uint32_t filled_columns(const char* row) {
        uint32_t mask = 0;
        for (int base = 0; base < Board_entity::kStoredCols; base += 8) {
            const int n =
                Board_entity::kStoredCols - base < 8 ? Board_entity::kStoredCols - base : 8;
            uint64_t v = 0;
            std::memcpy(&v, row + base, static_cast<size_t>(n));
            constexpr uint64_t k7f = 0x7f7f7f7f7f7f7f7fULL;
            uint64_t zero = ~(((v & k7f) + k7f) | v | k7f);  // 0x80 in each zero byte
            zero |= n < 8 ? ~uint64_t{0} << (8 * n) : 0;     // bytes past the row are not cells
            const uint64_t filled = ~zero & 0x8080808080808080ULL;
            // Gather the eight top bits into one byte, cell 0 lowest.
            const uint32_t bits =
                static_cast<uint32_t>(((filled >> 7) * 0x0102040810204080ULL) >> 56);
            mask |= bits << (base + kPad);
        }
        return mask;
    }

    uint32_t rows_[kRows];  // index = board row + 1
    uint32_t sky_ = 0;
    uint32_t shape_rows_[4][4] = {};
    // The same cells one by one (map row, map column), for working out whole rows.
    int8_t cell_row_[4][4] = {};
    int8_t cell_col_[4][4] = {};
    int cell_count_[4] = {};
    uint32_t fit_[4][kRows] = {};
    uint64_t known_[4] = {};
    uint32_t any_[kRows] = {};
    uint64_t any_known_ = 0;
    int orientations_ = 4;
    int min_row_ = -1;
    int max_row_ = -1;
};
