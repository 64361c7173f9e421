// The playfield: 10 columns of settled letters. It answers the questions every other part asks
// about a piece (does it fit, how far can it fall or slide, does it rest), writes settled pieces,
// clears and collapses rows, pushes rows in from below and prepares the special starting boards.
// It holds no falling piece; the play scene owns that.
#pragma once

#include <cstdint>

#include "game/model/block_entity.h"
#include "game/model/polar_coor.h"
#include "platform/engine/core/ref.h"

class Board_entity : public engine::Ref {
public:
    static constexpr int kStoredRows = 30;
    static constexpr int kStoredCols = 10;
    // Restarts of init_speed_board before it settles for a shorter fill (see there).
    static constexpr int kMaxSpeedBoardRestarts = 1000;

    int32_t rows;      // visible play rows; row `rows` is the first one above the field
    int32_t cols;      // always 10
    int32_t settling;  // 1 while cleared rows wait to collapse
    // index = row * 10 + column, row 0 at the bottom. 0 = empty; 'I'..'O' settled pieces,
    // 'N' obstacles, lower-case letters melted cells. Every non-zero letter is filled.
    char cells[kStoredRows * kStoredCols];

    // An empty board. The play scene sets `rows` from the screen height; until then it has the
    // 25 rows of the design height, so nothing ever reads an unset size.
    Board_entity();
    Board_entity(const Board_entity&) = default;
    Board_entity& operator=(const Board_entity&) = default;
    ~Board_entity() override;

    // The play scene's factory: a new, autoreleased, empty board. `level` has no effect.
    static Board_entity* loard_level(int level);

    // --- tests (none changes the board) ---
    bool can_add_block(const Block_entity& p) const;
    bool can_add_block(const Block_entity& p, const polar_coor& pos, Rotation rot) const;
    bool blk_can_hold(Block_entity* p) const;
    bool blk_can_hold(Block_entity p, const polar_coor& pos, const Rotation& rot) const;
    bool can_power_add(Block_entity& p) const;
    bool can_kill_line(int row) const;
    bool is_lost() const;
    bool is_half_full() const;
    int get_unblock_num() const;
    // The fit test of can_add_block for a table shape, without making a piece: the searches
    // use it in their inner loops.
    bool shape_fits(const piece_shape& s, int x, int y) const;

    // --- searches (each on its own copy of the piece) ---
    int get_bottom_pos(Block_entity p) const;
    int get_left_pos(Block_entity p) const;
    int get_right_pos(Block_entity p) const;
    // Wall kick after a rotation: shifts a piece wider than tall up to (width - height) columns,
    // left first, and keeps the first place where it fits.
    bool left_can_add(Block_entity& p) const;

    // --- changes ---
    void add_block(Block_entity& p);
    void add_block(Block_entity p, const polar_coor& pos, Rotation rot);
    void kill_line(int row);
    void fall_line(int row);
    void init_map();
    // The random boards depend on the game being played, which the caller passes in: rising
    // rows bring obstacles in game type 3 (Unblock), and the first four levels get fewer
    // obstacles.
    int add_bottom_line(int game_type);
    void add_a_bottom_blk(char letter);
    void init_speed_board(int n);
    void init_unblock_board(int& n, int level);

    char cell(int column, int row) const { return cells[row * kStoredCols + column]; }

private:
    bool row_has_fill(int row) const;
};
