// The autoplayer's judgement: how good a stack is, what a piece set down somewhere (or melted,
// or drilled in) leaves behind, and the best a piece can still do on a stack. The weights are
// those of a strong falling-block bot: the height a piece lands at, the rows it clears, the
// changes between filled and empty along the rows and up the columns, covered holes and wells.
// Nothing here touches the game; it works on copies of what the play screen shows.
#pragma once

#include <cstdint>

#include "game/model/block_entity.h"
#include "game/model/board_entity.h"

namespace app {

// A copy of the board to try things on.
struct Stack {
    static constexpr int kCols = Board_entity::kStoredCols;
    static constexpr int kRows = Board_entity::kStoredRows;
    char cells[kRows * kCols];
    int rows;  // the visible field: a cell at row `rows` or above tops out

    Stack() : cells{}, rows(Stack::kRows - 5) {}
    explicit Stack(const Board_entity& board);
    bool filled(int x, int y) const {
        return x < 0 || x >= kCols || y < 0 || (y < kRows && cells[y * kCols + x] != 0);
    }
    // Writes the piece's cells; false (nothing written) when one is off the grid or taken.
    bool put(char kind, Rotation rotation, polar_coor at);
    // Empties full rows and lets the rest drop; the rows cleared, and the obstacles with them.
    int clear_full_rows(int* obstacles = nullptr);
    int obstacles() const;
    // The game's own board and piece for this stack, as the planner takes them: `kind` in
    // `rotation`, entering in the middle at the top of the visible field.
    void to_game(char kind, Rotation rotation, Board_entity& board, Block_entity& piece) const;
};

// What one move did, for the weights that look at the move rather than the stack.
struct Move {
    double landing = 0;  // the row the piece's middle came to rest on
    int cleared = 0;     // rows it cleared
    bool tops_out = false;
};

// A piece set down at a resting place, as a plain placement leaves the stack.
Move place(Stack& stack, char kind, Rotation rotation, polar_coor at);
// The same with the melt tool: the piece falls apart there into single cells that drop alone.
Move place_melted(Stack& stack, char kind, Rotation rotation, polar_coor at);
// The same with the drill: the piece bores two rows down from there and is written on the third.
Move place_drilled(Stack& stack, char kind, Rotation rotation, polar_coor at);

// How good the stack is after `move` (higher is better). `unblock`: obstacles must go too.
double stack_value(const Stack& stack, const Move& move, bool unblock);

// The best value `kind` can reach on `stack` from where it enters (the queue's orientation for
// the kind), over every resting place the planner finds; `moves` adds what came before it.
double best_next_value(const Stack& stack, char kind, const Move& before, bool unblock);

}  // namespace app
