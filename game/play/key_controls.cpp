// Keys and game controllers in the play scene. Every key stands for a touch or a button and does
// exactly what that does, through the same functions, and only when the touch or the button
// would be taken (touch off during a placement or the countdown, greyed tools, a transition):
//
//   classic          Left, Right (d-pad)       one column, as a drag of 50 points
//                    Up, X (pad A)             turn, as a tap (with the wall kick)
//                    Down (d-pad down)         one row down, when the piece fits there
//                    Space (pad Y)             drop, as the downward stroke
//   one-touch types  Left, Right (d-pad)       pick the previous or next suggestion, on to the
//                                              next page after the last one
//                    Space, Enter (pad A)      choose the picked suggestion, as a touch on it
//                    Tab (pad Y)               turn the page, as the rotate button
//   every type       C (pad X) hold, P (Start) pause, D drill, M melt, B best block;
//                    Escape (pad B) is back, as on every screen: here the pause button
//
// Pad B is back on every screen, so it never drops a piece: a player who reaches for "back" in
// the middle of a game gets the pause panel, and B again (or Start) resumes it. Once the game
// has ended the keys move the focus between the buttons of the result or lost overlay.
//
// Held arrows act at once, again after 0.17 s and then every 0.05 s, on the game's own clock.
#include <algorithm>

#include "framework/qv_focus.h"
#include "framework/qv_menu.h"
#include "game/play/block_play.h"
#include "platform/engine/input/touch.h"
#include "platform/engine/scene/director.h"

namespace {

using engine::Key;

constexpr int kChooseTouch = 90;  // the touch id of a chosen suggestion's stand-in touch
constexpr const char* kRepeatKey = "key_repeat";

bool is_left(Key k) {
    return k == Key::Left || k == Key::PadLeft;
}
bool is_right(Key k) {
    return k == Key::Right || k == Key::PadRight;
}
bool is_down(Key k) {
    return k == Key::Down || k == Key::PadDown;
}

void press(QvMenu* button) {
    if (button) button->press();
}

}  // namespace

bool Block_play::takes_touch() const {
    // What a touch on the board needs: the layer taking touches, and input on.
    return is_running() && is_touch_enabled() &&
           engine::Director::shared().touch_dispatcher().is_enabled();
}

bool Block_play::key_repeats(Key key) const {
    if (is_left(key) || is_right(key)) return true;
    return !level_based() && is_down(key);
}

void Block_play::key_pressed(Key key) {
    QvFocus::shared().note_key();
    if (play_state == kLost || play_state == kWon) {
        QvFocus::shared().key(this, key);  // the overlay's buttons
        return;
    }
    if (key == Key::PadB) return back_key_clicked();
    key_action(key);
    trace_key(key, false);
    if (!key_repeats(key)) return;
    repeat_key_ = key;
    repeat_wait_ = kKeyRepeatDelay;
    schedule(
        kRepeatKey, [this](float dt) { key_repeat_tick(dt); }, 0);
}

void Block_play::key_released(Key key) {
    trace_key_up(key);
    if (key != repeat_key_) return;
    repeat_key_ = Key::None;
    unschedule(kRepeatKey);
}

void Block_play::key_repeat_tick(float dt) {
    if (repeat_key_ == Key::None) return;
    repeat_wait_ -= dt;
    // A part of a microsecond left over from summing frame times is no wait at all.
    while (repeat_wait_ <= 1e-6 && repeat_key_ != Key::None) {
        repeat_wait_ += kKeyRepeatEvery;
        key_action(repeat_key_);
        trace_key(repeat_key_, true);
    }
}

void Block_play::key_action(Key key) {
    // The buttons every type has.
    switch (key) {
        case Key::C:
        case Key::PadX:
            return press(hold_button);
        case Key::P:
        case Key::PadStart:
            return press(pause_button);
        case Key::D:
            return press(drill_button);
        case Key::M:
            return press(melt_button);
        case Key::B:
            return press(best_button);
        default:
            break;
    }
    if (level_based()) {
        if (is_left(key)) return move_highlight(-1);
        if (is_right(key)) return move_highlight(+1);
        if (key == Key::Space || key == Key::Enter || key == Key::PadA) {
            choose_highlighted();
            return;
        }
        if (key == Key::Tab || key == Key::PadY) return press(rotate_button);
        return;
    }
    if (!current || !takes_touch()) return;
    if (is_left(key) || is_right(key)) {
        // A drag of one column: clamped to where the piece can go, never while a drop waits.
        if (drop_pending) return;
        const int left = board->get_left_pos(*current);
        const int right = board->get_right_pos(*current);
        const int step = is_left(key) ? -1 : 1;
        current->position.x = std::max(left, std::min(right, current->position.x + step));
    } else if (key == Key::Up || key == Key::X || key == Key::PadA) {
        circle_action_and_sound();  // what a tap does
    } else if (is_down(key)) {
        const polar_coor lower(current->position.x, current->position.y - 1);
        if (board->can_add_block(*current, lower, current->rotation)) current->position = lower;
    } else if (key == Key::Space || key == Key::PadY) {
        // The drop stroke: the piece must be inside the field, and drops 0.2 s later.
        if (current->position.y < board->rows - 1) {
            drop_pending = 1;
            schedule_once(&Block_play::block_step_down, 0.2f);
        }
    }
}

bool Block_play::suggestion_at(int p, int slot) const {
    return p >= 0 && p < one_touch_block::kPageRoom && slot >= 0 &&
           slot < one_touch_block::kSlotRoom && !planner.pages[p][slot].empty();
}

int Block_play::highlight_slot() const {
    if (!keys_used_ || !level_based() || !current) return -1;
    if (current->position.y < board->rows - 1) return -1;  // placed already: nothing to pick
    if (highlight_page_ == page && suggestion_at(page, highlight_slot_)) return highlight_slot_;
    // Nothing picked on the page on show (a new piece, a page turned by touch): its first.
    for (int s = 0; s < one_touch_block::kSlotRoom; ++s)
        if (suggestion_at(page, s)) return s;
    return -1;
}

void Block_play::move_highlight(int step) {
    if (!current || !takes_touch() || planner.page_count <= 0) return;
    const bool shown = keys_used_;
    keys_used_ = true;
    const int from = highlight_slot();
    if (from < 0) return;
    highlight_page_ = page;
    highlight_slot_ = from;
    if (!shown) return;  // the first key only shows the highlight where it rests
    const int pages = std::min<int>(planner.page_count, one_touch_block::kPageRoom);
    auto filled = [&](int p, int slot) { return suggestion_at(p, slot); };
    int p = page, s = highlight_slot_;
    for (int tries = 0; tries < pages * one_touch_block::kSlotRoom; ++tries) {
        s += step;
        if (s >= one_touch_block::kSlotRoom) {
            p = (p + 1) % pages;  // after the last one: on to the next page
            s = 0;
        } else if (s < 0) {
            p = (p + pages - 1) % pages;
            s = one_touch_block::kSlotRoom - 1;
        }
        if (filled(p, s)) break;
    }
    if (!filled(p, s)) return;
    page = p;
    highlight_page_ = p;
    highlight_slot_ = s;
}

bool Block_play::choose_highlighted() {
    if (!current || !takes_touch()) return false;
    keys_used_ = true;
    const int slot = highlight_slot();
    if (slot < 0) return false;
    const Result_node r = planner.pages[page][slot];
    const piece_shape* shape = Block_entity::shape_of(current->kind, r.rotation);
    if (!shape) return false;
    // A touch on one of its cells, as the player's finger would give: the cell the planner
    // answers with this suggestion for.
    for (int i = 0; i < shape->count; ++i) {
        const int x = r.position.x + shape->cx[i], y = r.position.y + shape->cy[i];
        const Result_node found = planner.getblock_ori(x, y, page);
        if (found.empty() || !(found.position == r.position) || found.rotation != r.rotation)
            continue;
        const engine::Vec2f at =
            convert_to_world_space(board_origin + engine::Vec2f{x * 50.0f + 25, y * 50.0f + 25});
        auto touch = engine::RefPtr<engine::Touch>::adopt(new engine::Touch(kChooseTouch, at));
        touch_began(touch);
        touch_ended(touch);
        highlight_slot_ = -1;  // the next piece's highlight starts on its first suggestion
        return true;
    }
    return false;
}
