// A test's or a benchmark's way into a play scene's state, for the states that playing would take
// minutes to reach: a stack half built, the clock a moment before the level's goal, a score on a
// speed threshold, rows about to clear. Everything here writes; reading goes through Play_view.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/play/block_play.h"
#include "game/play/play_view.h"

// The view of a play scene, for reading it in one expression.
inline Play_view view_of(const Block_play* play) {
    return Play_view(*play);
}

struct Play_setup {
    // The board and the piece in play, to arrange cells and places.
    static Board_entity& board(Block_play& p) { return *p.board; }
    static Block_entity& piece(Block_play& p) { return *p.current; }

    static void score(Block_play& p, uint32_t value) { p.score = value; }
    static void lines_cleared(Block_play& p, int32_t value) { p.lines_cleared = value; }
    // The clock's summed time, as if the game had run that long.
    static void clock(Block_play& p, float seconds) { p.clock_time = seconds; }
    static void clock_seconds(Block_play& p, int32_t value) { p.clock_seconds = value; }
    static void page(Block_play& p, int32_t value) { p.page = value; }
    static void spawn_pending(Block_play& p, bool value) { p.spawn_pending = value ? 1 : 0; }
    static void play_state(Block_play& p, int32_t value) { p.play_state = value; }
    static void next_kind(Block_play& p, int32_t value) { p.next_kind = value; }
    // A kind in the hold slot, and whether the hold button may take the piece in play.
    static void held_kind(Block_play& p, int32_t kind, bool allowed) {
        p.held_kind = kind;
        p.hold_allowed = allowed ? 1 : 0;
    }
    static void cleared_rows(Block_play& p, std::vector<int> rows) {
        p.cleared_rows = std::move(rows);
    }
    static void collapse_rows(Block_play& p, std::vector<int> rows) {
        p.collapse_rows = std::move(rows);
    }
    static void rise_count(Block_play& p, int32_t value) { p.rise_count = value; }

    // The timers every play scene of the program shares.
    static void shared_timers(float game_time, float step, float since_rise) {
        Block_play::total_time_sum = game_time;
        Block_play::step_timer = step;
        Block_play::rise_timer = since_rise;
    }
    static void step_timer(float step) { Block_play::step_timer = step; }
    // As when the program starts: the shared timers and the drill's step count at 0.
    static void reset_shared() {
        shared_timers(0, 0, 0);
        Block_play::drill_steps = 0;
    }
};
