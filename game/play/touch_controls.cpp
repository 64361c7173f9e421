// Touch controls: taps, drags and drop strokes in the classic type; a touch on a suggested place
// and the walk along the searched route in the level-based types.
#include <algorithm>
#include <cmath>

#include "framework/qv_menu.h"
#include "game/play/block_play.h"
#include "game/search/a_star.h"
#include "platform/engine/input/touch.h"
#include "platform/engine/sprites/progress_timer.h"

namespace {
// Measured on each axis by itself, so a finger that strays 25 across and 25 up still makes a tap.
constexpr float kTapRadius = 30;
constexpr float kColumnStep = 50;
constexpr float kDropStroke = 30;
constexpr float kDropDelay = 0.2f;
constexpr float kRouteStep = 0.05f;
constexpr float kRouteStepFast = 0.01f;
constexpr float kRouteRest = 0.23f;
}  // namespace

// In the classic type this only notes where the touch began. In the level-based types a touch on a
// suggested place starts the walk there, and a touch elsewhere shows the next page of suggestions.
bool Block_play::touch_began(engine::Touch* touch) {
    const engine::Vec2f p = convert_to_node_space(touch->location());
    tap_pending = 1;
    drag_anchor = last_touch = p;
    if (!level_based() || !current) return true;
    if (current->position.y < board->rows - 1) return true;  // already placed

    // A point far off the screen (a script can say anything) must still make a whole number.
    const auto cell_of = [](float offset) {
        // The clamp comes before the cast because a float too large for an int has no defined
        // conversion. An offset of 130 gives cell 2.
        return static_cast<int>(std::clamp(offset / 50, -100.0f, 100.0f));
    };
    const int x = cell_of(p.x - board_origin.x);
    const int y = cell_of(p.y - board_origin.y);
    Result_node r = planner.getblock_ori(x, y, page);
    if (r.empty()) {
        // The test also keeps the remainder from dividing by zero. With 3 pages, page 2 is
        // followed by page 0.
        if (planner.page_count > 0) {
            page = (page + 1) % planner.page_count;
            effect_sound("sound/change.wav");
        }
        return true;
    }
    if (board->settling || spawn_pending || r.position == current->position) return true;
    placing = 1;
    one_touch_put_blk(r.position, r.rotation);
    buttonEnable(false);
    if (progress_bar) progress_bar->set_percentage(0);
    // Kept so that do_hint can set the piece exactly here at the end, even when no route was
    // found.
    chosen = r;
    stop_clock();
    schedule(&Block_play::do_hint, kRouteStep);
    play_state = kPlacing;
    return true;
}

void Block_play::touch_moved(engine::Touch* touch) {
    const engine::Vec2f p = convert_to_node_space(touch->location());
    // last_touch stays at the start of the touch while a tap is still possible, so slow small
    // moves add up until they pass the radius.
    if (tap_pending) {
        if (std::fabs(p.x - last_touch.x) > kTapRadius ||
            std::fabs(p.y - last_touch.y) > kTapRadius)
            tap_pending = 0;
        else
            return;
    }
    if (level_based() || !current) {
        last_touch = p;
        return;
    }
    const engine::Vec2f d = p - last_touch;
    // Whole columns since the anchor: 120 to the right gives 2. Below one column the anchor stays,
    // so short moves add up.
    const int steps =
        static_cast<int>(std::clamp((p.x - drag_anchor.x) / kColumnStep, -20.0f, 20.0f));
    // A drop stroke is steep and quick: since the last event (10, -35) counts, but (20, -35) does
    // not, as 35 is less than twice 20.
    if (std::fabs(d.y) > std::fabs(2 * d.x) && d.y < -kDropStroke &&
        current->position.y < board->rows - 1) {
        // Until block_step_down clears this flag, sideways drags are ignored.
        drop_pending = 1;
        schedule_once(&Block_play::block_step_down, kDropDelay);
    } else if (steps != 0 && !drop_pending) {
        const int left = board->get_left_pos(*current);
        const int right = board->get_right_pos(*current);
        current->position.x = std::max(left, std::min(right, current->position.x + steps));
        drag_anchor = p;
    }
    last_touch = p;
}

void Block_play::touch_ended(engine::Touch* touch) {
    // The last point is handled as a move first, so a finger lifted far from its start no longer
    // counts as a tap.
    touch_moved(touch);
    if (tap_pending && !level_based()) circle_action_and_sound();
    last_touch = drag_anchor = engine::Vec2f{0, 0};
}

void Block_play::touch_cancelled(engine::Touch* touch) {
    touch_ended(touch);
}

// Turns the piece first and tests afterwards; the turn is undone when neither test accepts it.
void Block_play::circle_action_and_sound() {
    if (!current) return;
    current->rotate_block();
    effect_sound("sound/change.wav");
    if (board->can_add_block(*current)) return;
    if (board->left_can_add(*current)) return;
    current->rotate_back();
}

void Block_play::circle_block(QvMenu*) {
    if (!level_based()) {
        circle_action_and_sound();
        return;
    }
    effect_sound("sound/change.wav");
    if (planner.page_count > 0) page = (page + 1) % planner.page_count;
}

void Block_play::block_step_down(float) {
    if (current && (level_based() || current->position.y < board->rows)) {
        current->position.y = board->get_bottom_pos(*current);
        effect_sound("sound/bianhuan_xialuo.wav");
    }
    // Cleared even when nothing dropped, or later drags would stay blocked.
    drop_pending = 0;
}

void Block_play::one_touch_put_blk(polar_coor& target, Rotation rotation) {
    A_star* search = A_star::getInstance();
    search->init(board, current, target, rotation);
    search->a_star();
    if (search->open_size() > 0) {
        route_cells.clear();
        route_turns.clear();
        search->get_route(route_cells, route_turns);
    }
}

// Takes one step of the route per call, from the back of both lists. With the route used up, or
// none found, it stops itself, sets the piece on the chosen place and lets the mode decide what
// follows.
void Block_play::do_hint(float) {
    if (!route_cells.empty() && !route_turns.empty()) {
        const size_t n = route_cells.size();
        // When this step and the next share a row or column and the rotation, the shorter interval
        // is asked for.
        if (n >= 2 && route_turns.size() >= 2) {
            const polar_coor& a = route_cells[n - 1];
            const polar_coor& b = route_cells[n - 2];
            if ((a.x == b.x || a.y == b.y) &&
                route_turns[route_turns.size() - 1] == route_turns[route_turns.size() - 2])
                schedule(&Block_play::do_hint, kRouteStepFast);
        }
        current->position = route_cells.back();
        current->rotation = route_turns.back();
        current->getBlock_array();
        route_cells.pop_back();
        route_turns.pop_back();
        return;
    }
    unschedule(&Block_play::do_hint);
    buttonEnable(true);
    start_clock();
    if (!(current->position == chosen.position) || current->rotation != chosen.rotation) {
        current->position = chosen.position;
        current->rotation = chosen.rotation;
        current->getBlock_array();
    }
    // Both tools stop the clock just started above and turn touch off; end_tool_action gives them
    // back. An ordinary piece rests 0.23 seconds before turn_next_blk.
    switch (piece_mode) {
        case kModeMelt:
            set_touch_enabled(false);
            stop_clock();
            effect_sound("sound/2.wav");
            schedule_once(&Block_play::star_tool_action, 0.2f);
            break;
        case kModeDrill:
            set_touch_enabled(false);
            stop_clock();
            star_tool_action(0);
            break;
        default:
            play_state = kPlaying;
            effect_sound("sound/bianhuan_xialuo.wav");
            schedule_once(&Block_play::turn_next_blk, kRouteRest);
            break;
    }
}
