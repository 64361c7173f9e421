/*
 * Answers questions about a running Block_play by reading its fields directly and handing back
 * values, const references or const pointers, so a caller can look but not change. Nothing is
 * cached: an answer reflects the game at the moment of the call, and a reference or pointer is
 * good only as long as the object behind it. Most answers are plain reads; the ones with rules of
 * their own are the bounds-checked lookups, the test for taking a placement, the test for a
 * pressable button and the conversions to window points.
 */
#include "game/play/play_view.h"

#include "framework/qv_menu.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/sprites/progress_timer.h"

namespace {

// Shown, with every node above it shown.
bool shown(const engine::Node* node) {
    // A node can be visible itself and still be hidden by a parent, so the walk goes up to the
    // root and one hidden ancestor is enough to answer false.
    for (; node; node = node->parent())
        if (!node->is_visible()) return false;
    return true;
}

}  // namespace

int Play_view::game_type() const {
    return play_.game_type_;
}
int Play_view::pack() const {
    return play_.pack_;
}
int Play_view::level() const {
    return play_.level_;
}

bool Play_view::playing() const {
    return play_.play_state == Block_play::kPlaying;
}
bool Play_view::ended() const {
    return play_.play_state == Block_play::kLost || play_.play_state == Block_play::kWon;
}
bool Play_view::won() const {
    return play_.play_state == Block_play::kWon;
}
int Play_view::play_state() const {
    return play_.play_state;
}

bool Play_view::has_board() const {
    return play_.board.get() != nullptr;
}
// Dereferences without a check: ask has_board() first while a scene may still be in the making.
const Board_entity& Play_view::board() const {
    return *play_.board;
}
const Block_entity* Play_view::piece() const {
    return play_.current.get();
}
int Play_view::piece_mode() const {
    return play_.piece_mode;
}
int Play_view::next_kind() const {
    return play_.next_kind;
}
// An index outside 0 to 3 gives null, the same answer as an empty cell.
const Block_entity* Play_view::melt_cell(int i) const {
    return i >= 0 && i < 4 ? play_.melt_cells[i].get() : nullptr;
}
int Play_view::held_kind() const {
    return play_.held_kind;
}
bool Play_view::hold_allowed() const {
    return play_.hold_allowed != 0;
}
uint32_t Play_view::pieces_spawned() const {
    return play_.pieces_spawned;
}
bool Play_view::placing() const {
    return play_.placing != 0;
}
bool Play_view::spawn_pending() const {
    return play_.spawn_pending != 0;
}

int Play_view::page_count() const {
    return play_.planner.page_count;
}
int Play_view::page() const {
    return play_.page;
}
// Indices outside the planner's arrays get a shared empty result, static so that the reference
// stays valid. The bounds are the arrays' room, not page_count(), so a caller that wants only the
// pages on offer has to compare with that itself.
const Result_node& Play_view::suggestion(int page, int slot) const {
    static const Result_node none = one_touch_block::empty_result();
    if (page < 0 || page >= one_touch_block::kPageRoom || slot < 0 ||
        slot >= one_touch_block::kSlotRoom)
        return none;
    return play_.planner.pages[page][slot];
}
const one_touch_block& Play_view::planner() const {
    return play_.planner;
}
// The cheap state tests come first and guard the rest: the piece is checked before its position is
// read. The piece must still be in the top row or above it: on a board of 20 rows that is row 19
// or higher.
bool Play_view::takes_placement() const {
    return playing() && play_.current && !play_.placing && !play_.board->settling &&
           !play_.spawn_pending && play_.piece_mode != Block_play::kModeBestBlock &&
           play_.piece_mode != Block_play::kModeSettled &&
           play_.current->position.y >= play_.board->rows - 1 && play_.takes_touch();
}
// Games without a progress bar read as 0.
float Play_view::bar_percent() const {
    return play_.progress_bar ? play_.progress_bar->percentage() : 0;
}
float Play_view::tick_interval() const {
    return play_.tick_interval;
}

float Play_view::fall_interval() const {
    return play_.fall_interval;
}
bool Play_view::drop_pending() const {
    return play_.drop_pending != 0;
}

int Play_view::lines_cleared() const {
    return play_.lines_cleared;
}
const std::vector<int>& Play_view::cleared_rows() const {
    return play_.cleared_rows;
}
int Play_view::rises_left() const {
    return play_.rises_left;
}
int Play_view::drill_left() const {
    return play_.drill_left;
}
bool Play_view::melting() const {
    return play_.melting != 0;
}
int Play_view::drill_steps() {
    return Block_play::drill_steps;
}
uint32_t Play_view::score() const {
    return play_.score;
}
// The classic type, game type 0, earns no stars, so the star rule is not asked.
int Play_view::stars() const {
    return play_.game_type_ == 0 ? 0 : play_.getStar_level();
}
float Play_view::clock_seconds() const {
    return play_.clock_time;
}
int Play_view::whole_seconds() const {
    return play_.clock_seconds;
}
// Comes from the player's saved record, not from this game, so a purchase or a reward shows here
// as soon as the record changes.
uint32_t Play_view::coins() const {
    return PageData::shareData()->coins;
}
int Play_view::reward_coins() const {
    return play_.reward_coins;
}
int Play_view::reward_target() const {
    return play_.reward_target;
}
int Play_view::level_index() const {
    return play_.level_index;
}

// Null for a button this game does not have, such as the store button in the classic type;
// can_press and where both allow for that.
const QvMenu* Play_view::button(Button b) const {
    switch (b) {
        case Play_view::Button::hold:
            return play_.hold_button;
        case Play_view::Button::rotate:
            return play_.rotate_button;
        case Play_view::Button::drill:
            return play_.drill_button;
        case Play_view::Button::melt:
            return play_.melt_button;
        case Play_view::Button::best:
            return play_.best_button;
        case Play_view::Button::pause:
            return play_.pause_button;
        case Play_view::Button::store:
            return play_.store_button;
        case Play_view::Button::top_score:
            return play_.top_score_button;
        case Play_view::Button::share:
            return play_.share_button;
        case Play_view::Button::more_apps:
            return play_.more_apps_button;
    }
    return nullptr;
}

// The button's own state is not enough: the play layer must be running and the director's touch
// dispatcher on, or a press would reach nobody.
bool Play_view::can_press(Button b) const {
    const QvMenu* shown_button = button(b);
    return shown_button && shown_button->is_enabled() && shown(shown_button) &&
           play_.is_running() && engine::Director::shared().touch_dispatcher().is_enabled();
}
// The middle of the button, taken in its own space and then converted. It does not ask whether the
// button is shown, and a missing button gives (0, 0), so check can_press first.
engine::Vec2f Play_view::where(Button b) const {
    const QvMenu* pressed = button(b);
    if (!pressed) return {0, 0};
    return pressed->convert_to_world_space(pressed->content_size() * 0.5f);
}
// Cells are 50 points wide and the 25 moves to the middle: column 3, row 2 lies at (175, 125) from
// the board's origin, before the conversion to the window.
engine::Vec2f Play_view::cell_point(int column, int row) const {
    return play_.convert_to_world_space(play_.board_origin +
                                        engine::Vec2f{column * 50.0f + 25, row * 50.0f + 25});
}
engine::Vec2f Play_view::board_origin() const {
    return play_.board_origin;
}

const engine::Node* Play_view::board_layer() const {
    return play_.board_layer;
}
const engine::Node* Play_view::result_overlay() const {
    return play_.result_layer;
}
const engine::Node* Play_view::lost_overlay() const {
    return play_.lost_layer;
}
