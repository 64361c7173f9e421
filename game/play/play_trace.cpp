// The game's account of itself in the debug log (RAINFOLD_LOG=debug), one line an event:
//
//   go: the countdown is over
//   enters: piece 3 T turn 2 at column 4, row 16; stack 2,2,1,0,0,0,0,0,0,0
//   key left: piece 3 T turn 2 at column 3, row 16        (a press, with where it left the piece)
//   key left again: piece 3 T turn 2 at column 2, row 16  (a held key acting again)
//   key left up                                           (its release: no more repeats)
//   rests: piece 3 T turn 2 at column 2, row 0
//   rows cleared: 1, score 2, 1 in all
//
// The stack is each column's height. Whoever drives the real window (a test, a bug report) can
// follow the game by these lines instead of guessing at its timing. Nothing is formatted while
// the log is above debug.
#include <string>

#include "game/play/block_play.h"
#include "game/play/play_view.h"
#include "platform/engine/core/log.h"
#include "platform/engine/input/keys.h"

bool Block_play::tracing() {
    return engine::log_level() <= engine::LogLevel::Debug;
}

// The log tells what a player could see, so it reads the game through the view alone.
std::string Block_play::piece_text() const {
    const Play_view view(*this);
    const Block_entity* piece = view.piece();
    if (!piece) return "no piece";
    return engine::format("piece %u %c turn %d at column %d, row %d", view.pieces_spawned(),
                          piece->kind, static_cast<int>(piece->rotation),
                          static_cast<int>(piece->position.x), static_cast<int>(piece->position.y));
}

void Block_play::trace_piece(const char* event, bool with_stack) const {
    if (!tracing()) return;
    std::string text = piece_text();
    const Play_view view(*this);
    if (with_stack && view.has_board()) {
        const Board_entity& stack = view.board();
        text += "; stack ";
        for (int column = 0; column < stack.cols; ++column) {
            int height = 0;
            for (int row = 0; row < stack.rows; ++row)
                if (stack.cell(column, row)) height = row + 1;
            text += (column ? "," : "") + std::to_string(height);
        }
    }
    engine::log_debug("%s: %s", event, text.c_str());
}

void Block_play::trace_key(engine::Key key, bool again) const {
    if (!tracing()) return;
    const std::string name(engine::key_name(key));
    engine::log_debug("key %s%s: %s", name.c_str(), again ? " again" : "", piece_text().c_str());
}

void Block_play::trace_key_up(engine::Key key) const {
    if (!tracing()) return;
    const std::string name(engine::key_name(key));
    engine::log_debug("key %s up", name.c_str());
}
