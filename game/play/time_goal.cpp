// The end of a game: the level-based types' 180-second goal, and what a win or a loss changes
// (the phase, the schedules, a life, the open levels, the pay). The overlays that show the
// outcome are results.cpp's.
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/engine/scene/actions.h"

bool Block_play::time_is_up() const {
    return level_based() && clock_seconds > kLevelSeconds - 1;
}

void Block_play::end_at_time_goal() {
    const bool enough = lines_cleared >= 15;
    const bool clear = game_type_ != 3 || board->get_unblock_num() == 0;
    stop_tick();
    stop_clock();
    if (enough && clear)
        win();
    else
        lost(0);
}

void Block_play::stop_tick_after_end() {
    run_action(engine::Sequence::create(
        {engine::DelayTime::create(2.3f), engine::CallFunc::create([this] { stop_tick(); })}));
}

void Block_play::win() {
    // A game ends once: a spawn that runs after the end cannot end it again.
    if (play_state == kLost || play_state == kWon) return;
    Game_record& r = record();
    play_state = kWon;
    won = 1;
    shown_coins = r.coins;
    unschedule(&Block_play::begin_next_proc);
    stop_tick_after_end();
    show_game_end("sound/result.wav");
    stop_clock();
    stop_tick();
    const int n = getStar_level();
    show_win(n);
    r.level_open[level_index + 1] = 1;
    PageData::save();
    if (pay_star_improvement(n)) {
        PageData::save();
        show_reward(1);
    }
}

void Block_play::lost(float) {
    if (play_state == kLost || play_state == kWon) return;
    Game_record& r = record();
    unschedule(&Block_play::begin_next_proc);
    play_state = kLost;
    won = 0;
    if (level_based()) shown_coins = r.coins;
    stop_tick_after_end();
    init_hiden_lost_ly();
    show_game_end("sound/failed.mp3");
    stop_clock();
    stop_tick();
    show_lost_ly_num();
    if (!scores_recorded) {
        scores_recorded = 1;
        refresh_max_score();
    }
    lost_layer->set_visible(true);
    if (!level_based()) {
        layer_L_movein(lost_layer);
        return;
    }
    // One life a game, and never fewer than none.
    if (r.lives == lives_at_start && r.lives > 0) r.lives -= 1;
    PageData::save();
    const int n = getStar_level();
    show_star(n);
    if (pay_star_improvement(n)) {
        r.level_open[level_index] = 1;
        PageData::save();
        show_reward(2);
    }
}
