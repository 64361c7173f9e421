// Full rows: cleared at once, paid, and collapsed half a fall interval later. Rising rows: the
// pressure of the level-based types, pushed in from below between two pieces.
#include "framework/qv_particle.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/record/record_checks.h"
#include "platform/engine/core/log.h"
#include "services/qv_random.h"

void Block_play::kill_line() {
    cleared_rows.clear();
    for (int row = board->rows - 1; row >= 0; --row) {
        if (!board->can_kill_line(row)) continue;
        board->kill_line(row);
        cleared_rows.push_back(row);
    }
    const int n = static_cast<int>(cleared_rows.size());
    if (n == 0) return;
    effect_sound("sound/kill_line.wav");
    collapse_rows = cleared_rows;
    board->settling = 1;
    schedule_once(&Block_play::fall_line, fall_interval * 0.5f);
    kill_line_effect();
    // More than four rows cannot clear at once with four-cell pieces; pay as for four.
    const int32_t pay = kLinePay[n < 4 ? n : 4];
    if (level_based())
        add_coins(record(), static_cast<uint32_t>(pay));
    else
        score += pay;
    lines_cleared += n;
    if (tracing())
        engine::log_debug("rows cleared: %d, score %u, %d in all", n, score, lines_cleared);
    PageData::save();
    update_coin_or_score();
}

void Block_play::fall_line(float) {
    // Highest first, so the lower row numbers stay valid.
    for (int row : collapse_rows) board->fall_line(row);
    if (!collapse_rows.empty() && level_based()) {
        page = 0;  // the old pages describe a board that is gone
        update_one_touch();
    }
    collapse_rows.clear();
    board->settling = 0;
}

void Block_play::rise_check() {
    bool rise = false;
    if (game_type_ == 3) {
        rise = total_time_sum > 40 && total_time_sum < 120 && rise_timer > 1 && spawn_pending &&
               rises_left > 0 && board->get_unblock_num() == 0;
    } else if (game_type_ == 1 || game_type_ == 2) {
        rise = total_time_sum > 60 && total_time_sum < 220 && rise_timer > 30 && spawn_pending;
    }
    if (!rise) return;
    rises_left -= 1;
    rise_count = 1 + static_cast<int32_t>(qv_rand() & 1);
    if (total_time_sum < 220) rise_count = 1;
    up_line_parti_effect(board_origin + engine::Vec2f{board->cols * 50 * 0.5f, 0});
    paint_board();
    stop_clock();
    stop_tick();
    buttonEnable(false);
    schedule_once(&Block_play::add_line_, 0.5f);
    rise_timer = 0;
}

void Block_play::add_line_(float) {
    while (rise_count > 0) {
        board->add_bottom_line(game_type_);
        rise_count -= 1;
    }
    page = 0;
    update_one_touch();
    if (play_state == kLost || play_state == kWon) return;
    start_tick();
    buttonEnable(true);
    start_clock();
}
