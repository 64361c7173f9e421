// The board painter of the play screen: the board layer rebuilt at every repaint, and the
// suggestion ghosts of the level-based types with their timer fills. It paints what the view
// shows of the game and keeps nothing but its own nodes.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "framework/qv_sprite.h"
#include "game/play/block_play.h"
#include "game/play/board_for_paint.h"
#include "game/play/play_view.h"
#include "platform/engine/sprites/progress_timer.h"

namespace {
// The number goes into a picture name with room for one digit, so a result outside 1 to 7 falls
// back to 1.
int ghost_number(char kind) {
    int number = 1;
    Block_entity::char_to_offset(number, kind);
    return number >= 1 && number <= 7 ? number : 1;
}

// The anchor of a ghost picture for each kind, and how far its position is moved.
struct Ghost_anchor {
    // When false, the node keeps the anchor it already has.
    bool set;
    engine::Vec2f anchor;
    engine::Vec2f offset;
};

// The ghosts of a page, each in a colour of its own so that suggestions that touch still read
// as separate pieces. Gold is kept for the rim of the one the keys have picked.
constexpr engine::Color3b kGhostTints[] = {
    {255, 255, 255}, {120, 230, 255}, {150, 255, 170}, {255, 160, 225}};

// The anchor is the point the picture turns about, and the offset leads there from the lower left
// corner of the piece's box. With cells of 50 points, {75, 75} is the centre of cell (1, 1), while
// {50, 50} for 'O' is the corner its four cells share.
Ghost_anchor ghost_anchor(char kind) {
    switch (kind) {
        case 'I':
            return {true, {0.375f, 0.5f}, {75, 75}};
        case 'J':
            return {true, {0.25f, 0.5f}, {75, 75}};
        case 'L':
            return {true, {0.75f, 0.5f}, {75, 75}};
        case 'S':
        case 'Z':
        case 'T':
            return {true, {0.5f, 0.25f}, {75, 75}};
        case 'O':
            return {false, {}, {50, 50}};
        default:
            return {false, {}, {0, 0}};
    }
}
}  // namespace

void Block_play::set_demo_bl_anchor_p(engine::Node* node, engine::Vec2f& offset) const {
    const Block_entity* piece = Play_view(*this).piece();
    const Ghost_anchor a = ghost_anchor(piece ? piece->kind : 0);
    if (a.set) node->set_anchor_point(a.anchor);
    offset = offset + a.offset;
}

int Block_play::waiting_row(const Block_entity& piece) const {
    int top = 0;  // the highest filled row of the map
    for (int i = 0; i < 16; ++i)
        if (piece.map[i]) top = std::max(top, i / 4);
    return Play_view(*this).board().rows - 1 - top;
}

void Block_play::paint_board() {
    if (!painting()) return;
    remove_child_by_tag(kTagBoard, true);
    board_layer = engine::Layer::create();
    add_child(board_layer, 2, kTagBoard);

    const Play_view view(*this);
    const Board_entity* board_shown = &view.board();
    const Block_entity* piece = view.piece();
    const engine::Vec2f origin = view.board_origin();
    board_for_paint* snapshot = board_for_paint::getInstance();
    const Block_entity* const melted[4] = {view.melt_cell(0), view.melt_cell(1), view.melt_cell(2),
                                           view.melt_cell(3)};
    int lowered = 0;  // rows the current piece is drawn below where it stands
    if (view.melting()) {
        snapshot->fresh_board(board_shown, melted, 4);
    } else if (piece && level_based()) {
        // The piece waiting for a touch stands at the top of the well, whole, rather than
        // just above it with a row showing; a placement carries it down from there.
        Block_entity shown(*piece);
        shown.position.y = std::min(shown.position.y, waiting_row(shown));
        lowered = piece->position.y - shown.position.y;
        snapshot->fresh_board(board_shown, &shown);
    } else {
        snapshot->fresh_board(board_shown, piece);
    }
    const int mode = view.piece_mode();
    if (mode == kModeBestBlock || mode == kModeSettled) snapshot->fresh_board(board_shown);
    if (!level_based() && mode == kModeMelt) snapshot->fresh_board(board_shown, melted, 4);
    snapshot->paintBoard(board_layer, origin.x + 25, origin.y + 25);
    if (mode == kModeDrill && piece && !view.melting()) {
        // A bought drill shows on the piece it is in: a mark on each of its cells.
        for (int i = 0; i < 16; ++i) {
            if (!piece->map[i]) continue;
            const int column = piece->position.x + i % 4;
            const int row = piece->position.y - lowered + i / 4;
            if (row < 0 || row > board_shown->rows) continue;
            QvSprite* mark = QvSprite::qvcreate(nullptr, 0, nullptr, "p6-23.png");
            mark->set_position(origin + engine::Vec2f{column * 50.0f + 25, row * 50.0f + 25});
            mark->set_scale(0.8f);
            board_layer->add_child(mark, 30);
        }
    }
}

void Block_play::paint_demo_blk() {
    const Play_view view(*this);
    const Block_entity* piece = view.piece();
    const int page_shown = view.page();
    if (!painting() || !board_layer || !piece || page_shown < 0 ||
        page_shown >= one_touch_block::kPageRoom)
        return;
    const int number = ghost_number(piece->kind);
    const float left = 100 - view.bar_percent();
    char ghost_frame[32], fill_frame[32];
    std::snprintf(ghost_frame, sizeof ghost_frame, "p14-0%d-01.png", number);
    std::snprintf(fill_frame, sizeof fill_frame, "p14-0%d-01a.png1", number);
    char highlight_frame[32];
    std::snprintf(highlight_frame, sizeof highlight_frame, "p14-0%d-01h.png", number);
    const int highlighted = highlight_slot();
    const char kind = piece->kind;
    const bool turns_half = kind == 'J' || kind == 'L' || kind == 'T';
    for (int slot = 0; slot < one_touch_block::kSlotRoom; ++slot) {
        const Result_node& r = view.suggestion(page_shown, slot);
        if (r.empty()) continue;
        int a = 90 * r.rotation;
        if (turns_half) a += 180;
        if (kind == 'I') a = (a + 90) % 180;
        a %= 360;

        const engine::Color3b tint = kGhostTints[slot % std::size(kGhostTints)];
        QvSprite* ghost = QvSprite::qvcreate(nullptr, 0, nullptr, ghost_frame);
        ghost->set_color(tint);
        board_layer->add_child(ghost, 33);
        ghost->set_rotation(static_cast<float>(-a));
        engine::Vec2f offset{0, 0};
        set_demo_bl_anchor_p(ghost, offset);
        const engine::Vec2f at = view.board_origin() +
                                 engine::Vec2f{50.0f * r.position.x, 50.0f * r.position.y} + offset;
        ghost->set_position(at);

        QvSprite* fill_sprite = QvSprite::qvcreate(nullptr, 0, nullptr, fill_frame);
        fill_sprite->set_color(tint);
        engine::Vec2f unused{0, 0};
        set_demo_bl_anchor_p(fill_sprite, unused);
        fill_sprite->set_rotation(static_cast<float>(-a));
        engine::ProgressTimer* fill = engine::ProgressTimer::create(fill_sprite);
        set_demo_bl_anchor_p(fill, unused);
        fill->set_rotation(static_cast<float>(-a));
        fill->set_type(engine::ProgressTimer::Type::Bar);
        engine::Vec2f midpoint = a < 180 ? engine::Vec2f{0, 0} : engine::Vec2f{0, 1};
        if (turns_half && r.rotation == 1) midpoint = engine::Vec2f{1, 0};
        fill->set_midpoint(midpoint);
        fill->set_bar_change_rate(a % 180 != 0 ? engine::Vec2f{1, 0} : engine::Vec2f{0, 1});
        fill->set_percentage(left);
        fill->set_position(at);
        board_layer->add_child(fill, 34, kTagProgress);

        if (slot == highlighted) {
            // The suggestion the keys have picked: its golden rim over the ghost and the fill.
            QvSprite* rim = QvSprite::qvcreate(nullptr, 0, nullptr, highlight_frame);
            set_demo_bl_anchor_p(rim, unused);
            rim->set_rotation(static_cast<float>(-a));
            rim->set_position(at);
            board_layer->add_child(rim, 35, kTagHighlight);
        }
    }
}
