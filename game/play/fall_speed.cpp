// How fast a game runs and how long a piece has: the speed rules of both kinds of game,
// recomputed by the clock every frame, the fall step of the classic type (a drilling piece
// included), and the progress bar's ticks that settle a piece of the level-based types the
// player leaves alone.
#include "game/play/block_play.h"
#include "platform/engine/sprites/progress_timer.h"

namespace {
// Speed thresholds of the classic type.
constexpr uint32_t kSpeedScores[7] = {20, 40, 70, 120, 200, 250, 370};
}  // namespace

void Block_play::apply_speed_rule() {
    if (!level_based()) {
        int l = -1;
        for (int i = 0; i < 7; ++i)
            if (score >= kSpeedScores[i]) l = i;
        fall_interval = static_cast<float>(static_cast<double>(0.7f) - 0.1 * l);
    } else {
        tick_interval = 0.15f - 0.01f * static_cast<float>(clock_seconds / 60) -
                        0.007f * static_cast<float>(level_);
    }
}

void Block_play::fall_down_block() {
    if (!current) return;
    if (piece_mode == kModeDrill) {
        // A drilling piece falls freely, bores through up to three rows and settles on the next.
        current->position.y -= 1;
        if (board->can_add_block(*current)) return;
        if (board->can_power_add(*current) && drill_left > 0) {
            if (drill_left == 3) effect_sound("sound/1.wav");
            drill_left -= 1;
            const polar_coor at = current->position;
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    if (!current->map[i * 4 + j]) continue;
                    const int column = at.x + j, row = at.y + i;
                    if (column < 0 || column >= Board_entity::kStoredCols || row < 0 ||
                        row >= Board_entity::kStoredRows)
                        continue;
                    char& cell = board->cells[row * Board_entity::kStoredCols + column];
                    if (!cell) continue;
                    cell = 0;
                    tool_effect(board_origin +
                                engine::Vec2f{(at.x + j) * 50.0f, (at.y + i - 0.5f) * 50.0f});
                }
            }
            return;
        }
        current->position.y += 1;
        board->add_block(*current);
        trace_piece("rests");
        if (!spawn_pending) schedule_once(&Block_play::getnextBlock_later, 0.05f);
        spawn_pending = 1;
        drill_left = 3;
        piece_mode = kModeNormal;
        return;
    }
    current->position.y -= 1;
    if (piece_mode == kModeBestBlock || piece_mode == kModeSettled) return;
    if (board->can_add_block(*current)) return;
    current->position.y += 1;
    board->add_block(*current);
    trace_piece("rests");
    drill_left = 3;
    piece_mode = kModeSettled;
    if (!spawn_pending) schedule_once(&Block_play::getnextBlock_later, 0.03f);
    spawn_pending = 1;
}

void Block_play::processBar(float) {
    // While the piece walks to the chosen place its time stands still: settling it halfway
    // would write it into the board twice.
    if (!progress_bar || placing) return;
    if (progress_bar->percentage() > 99.9f) {
        if (current) {
            block_step_down(0);
            board->add_block(*current);
            kill_line();  // as after a chosen placement: cleared before the next piece is planned
        }
        stop_tick();
        schedule_once(&Block_play::begin_next_proc, 0.2f);
        progress_bar->set_percentage(0);
        return;
    }
    progress_bar->set_percentage(progress_bar->percentage() + 1);
}
