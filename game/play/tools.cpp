// The coin tools: the drill bores the piece through up to three rows, the melt breaks it into
// single cells that fall on their own. (The best block lives with the piece queue.)
#include <cstdio>

#include "framework/qv_particle.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/engine/particles/particle_system.h"

namespace {
// Seconds between two steps of a tool; the drill and the melted cells both go down one row a step.
constexpr float kToolStep = 0.4f;

bool inside_grid(int column, int row) {
    return column >= 0 && column < Board_entity::kStoredCols && row >= 0 &&
           row < Board_entity::kStoredRows;
}
}  // namespace

// A tool is bought only while none is under way: the buttons grey from the clock's rules, and
// the clock stands during the melt and the best block, so a second press would pay again.
void Block_play::power_block(QvMenu*) {
    Game_record& r = record();
    if (r.coins < kPrices[0] || piece_mode != kModeNormal) return;
    // The purchase only marks the piece. In the level-based types do_hint reads the mode when the
    // piece reaches its place, and only then does the boring start.
    piece_mode = kModeDrill;
    r.coins -= kPrices[0];
    PageData::save();
}

void Block_play::melt_block(QvMenu*) {
    Game_record& r = record();
    if (r.coins < kPrices[1] || !current || piece_mode != kModeNormal) return;
    piece_mode = kModeMelt;
    melt_static(0);
    r.coins -= kPrices[1];
    PageData::save();
    update_coin_or_score();
    if (!level_based()) {
        stop_clock();
        tool_effect(board_origin +
                    engine::Vec2f{(current->position.x + current->box_cols) * 50.0f,
                                  (current->position.y + current->box_rows) * 50.0f});
        effect_sound("sound/2.wav");
    }
}

// Builds single cells from the filled squares of the piece's 4 by 4 map, map row 0 first, in the
// lower-case letter of its kind: 'C' gives 'c'. The old cells are dropped first, so it can run
// again after the piece has moved.
void Block_play::melt_static(float) {
    for (auto& cell : melt_cells) cell.reset();
    current->getBlock_array();
    int slot = 0;
    const char lower = static_cast<char>(current->kind - 'A' + 'a');
    for (int i = 0; i < 4 && slot < 4; ++i) {
        for (int j = 0; j < 4 && slot < 4; ++j) {
            if (!current->map[i * 4 + j]) continue;
            melt_cells[slot++] = engine::RefPtr<Block_entity>::adopt(
                new Block_entity(current->position, j, i, lower));
        }
    }
}

void Block_play::star_tool_action(float) {
    if (piece_mode == kModeDrill) {
        power_sound(0);
        schedule(&Block_play::power_down, kToolStep);
    } else if (piece_mode == kModeMelt) {
        const engine::Vec2f at =
            board_origin + engine::Vec2f{(current->position.x + current->box_cols / 2) * 50.0f,
                                         (current->position.y + current->box_rows / 2) * 50.0f};
        schedule_once(
            "tool-effect", [this, at](float) { tool_effect(at); }, 0.02f);
        // The cells made at the press belong to the place the piece had then, so they are built
        // again where it stands now.
        melt_static(0);
        melting = 1;
        schedule(static_cast<void (Block_play::*)(float)>(&Block_play::fall_down_melt_block),
                 kToolStep);
    }
}

// One drill step: empties the board cells under the piece, then sinks it a row. From y = 10 with
// room below, three calls clear at 10, 9 and 8, and the fourth ends the drill with y = 7. The
// bounds are tested before the board is indexed.
void Block_play::power_down(float) {
    bool inside = true;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (current->map[i * 4 + j] &&
                !inside_grid(current->position.x + j, current->position.y + i))
                inside = false;
    if (drill_steps <= 2 && inside) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                if (!current->map[i * 4 + j]) continue;
                const int column = current->position.x + j, row = current->position.y + i;
                char& cell = board->cells[row * Board_entity::kStoredCols + column];
                if (cell)
                    tool_effect(board_origin + engine::Vec2f{column * 50.0f, (row - 1) * 50.0f});
                cell = 0;
            }
        }
        current->position.y -= 1;
        drill_steps += 1;
        return;
    }
    // The last step sank the piece out of the grid, so that step is taken back.
    if (!inside) current->position.y += 1;
    drill_steps = 0;
    unschedule(&Block_play::power_down);
    end_tool_action();
    schedule_once(&Block_play::turn_next_blk, 0.23f);
    piece_mode = kModeNormal;
}

void Block_play::fall_down_melt_block(float) {
    fall_down_melt_block();
}

void Block_play::fall_down_melt_block() {
    bool any = false;
    for (auto& cell : melt_cells) {
        if (!cell) continue;
        cell->position.y -= 1;
        any = true;
    }
    // The end comes one step after the last cell has settled, when no cell is left to lower.
    if (!any) {
        spawn_pending = 1;
        piece_mode = kModeSettled;
        schedule_once(&Block_play::getnextBlock_later, 0.05f);
        placing = 0;
        unschedule(static_cast<void (Block_play::*)(float)>(&Block_play::fall_down_melt_block));
        end_tool_action();
        melting = 0;
        return;
    }
    // Order matters here. Cells at rows 5 and 6 above a filled row 4 have just moved to 4 and 5.
    // The lower one goes back to 5 and joins the board; only then does the upper one find 5 taken
    // and go back to 6.
    for (auto& cell : melt_cells) {
        if (!cell || board->can_add_block(*cell)) continue;
        cell->position.y += 1;
        board->add_block(*cell);
        cell.reset();
    }
}

void Block_play::tool_effect(engine::Vec2f at) {
    char name[32];
    // The file number follows the mode, so piece_mode must still hold the tool when this runs.
    // Mode values 1, 2 and 3 give dj1, dj2 and dj3.
    std::snprintf(name, sizeof name, "effect/dj%d.plist", (piece_mode + 2) % 3 + 1);
    add_effect(qv_particle_clone(name), at, 5, piece_mode == kModeDrill ? 0.4f : 1.0f);
}

// Gives back touch and clock after a tool, except when the game has ended meanwhile: then both
// stay as the end left them.
void Block_play::end_tool_action() {
    if (play_state == kLost || play_state == kWon) return;
    set_touch_enabled(true);
    start_clock();
}

void Block_play::power_sound(float) {
    effect_sound("sound/1.wav");
}
