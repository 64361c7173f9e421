// The snapshot the play screen paints: the settled board merged with the moving piece or the
// melted cells. One for the program, overwritten by every repaint.
#pragma once

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"

namespace engine {
class Layer;
}  // namespace engine
class QvSprite;

class board_for_paint {
public:
    static board_for_paint* getInstance();

    // The board alone.
    void fresh_board(const Board_entity* board);
    // The board with the piece's cells written over it.
    void fresh_board(const Board_entity* board, const Block_entity* piece);
    // The board with map cell 0 of each piece that is not null.
    void fresh_board(const Board_entity* board, const Block_entity* const* pieces, int count);

    // The eight cell looks ("grid_I" ... "grid_O", "grid_N"), one state each.
    static void setgrid_sprite(QvSprite* sprite);
    // One cell sprite and one shadow sprite per filled cell of rows 0 to `rows` (the row just
    // above the field too), cell (c, r) at centre_of_cell_0 + (50 c, 50 r).
    void paintBoard(engine::Layer* layer, float centre_x, float centre_y);

    char cells[Board_entity::kStoredRows * Board_entity::kStoredCols] = {};
    int32_t rows = 0;
    int32_t cols = 0;

private:
    // Cells outside the snapshot are dropped: a piece lifted above a full board may reach past
    // its top row.
    void put(int column, int row, char letter);
};
