#include "game/play/play_view.h"

#include "framework/qv_menu.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/sprites/progress_timer.h"

namespace {

// Shown, with every node above it shown.
bool shown(const engine::Node* node) {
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
int Play_view::held_kind() const {
    return play_.held_kind;
}
bool Play_view::hold_allowed() const {
    return play_.hold_allowed != 0;
}

int Play_view::page_count() const {
    return play_.planner.page_count;
}
int Play_view::page() const {
    return play_.page;
}
const Result_node& Play_view::suggestion(int page, int slot) const {
    static const Result_node none = one_touch_block::empty_result();
    if (page < 0 || page >= one_touch_block::kPageRoom || slot < 0 ||
        slot >= one_touch_block::kSlotRoom)
        return none;
    return play_.planner.pages[page][slot];
}
bool Play_view::takes_placement() const {
    return playing() && play_.current && !play_.placing && !play_.board->settling &&
           !play_.spawn_pending && play_.piece_mode != Block_play::kModeBestBlock &&
           play_.piece_mode != Block_play::kModeSettled &&
           play_.current->position.y >= play_.board->rows - 1 && play_.takes_touch();
}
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
uint32_t Play_view::score() const {
    return play_.score;
}
int Play_view::stars() const {
    return play_.game_type_ == 0 ? 0 : play_.getStar_level();
}
float Play_view::clock_seconds() const {
    return play_.clock_time;
}
uint32_t Play_view::coins() const {
    return PageData::shareData()->coins;
}
int Play_view::reward_coins() const {
    return play_.reward_coins;
}

namespace {

const QvMenu* button_of(const Block_play& play, Play_view::Button b) {
    switch (b) {
        case Play_view::Button::hold:
            return play.hold_button;
        case Play_view::Button::rotate:
            return play.rotate_button;
        case Play_view::Button::drill:
            return play.drill_button;
        case Play_view::Button::melt:
            return play.melt_button;
        case Play_view::Button::best:
            return play.best_button;
    }
    return nullptr;
}

}  // namespace

bool Play_view::can_press(Button b) const {
    const QvMenu* button = button_of(play_, b);
    return button && button->is_enabled() && shown(button) && play_.is_running() &&
           engine::Director::shared().touch_dispatcher().is_enabled();
}
engine::Vec2f Play_view::where(Button b) const {
    const QvMenu* button = button_of(play_, b);
    if (!button) return {0, 0};
    return button->convert_to_world_space(button->content_size() * 0.5f);
}
engine::Vec2f Play_view::cell_point(int column, int row) const {
    return play_.convert_to_world_space(play_.board_origin +
                                        engine::Vec2f{column * 50.0f + 25, row * 50.0f + 25});
}
