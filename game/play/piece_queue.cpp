// The piece queue: the next piece, the hold slot and the best-block tool.
#include <cstdio>

#include "framework/qv_menu.h"
#include "framework/qv_particle.h"
#include "framework/qv_sprite.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/engine/particles/particle_system.h"
#include "services/qv_random.h"

namespace {
// Decides which piece comes next and runs the two player actions that change it, hold and best
// block. Holding swaps the current piece with the held kind, or takes the next piece when the slot
// is empty, then redraws the hold preview. The best-block tool stops the clock and ticks and plays
// a sprite whose "change" callback leads to "stay", whose callback in turn brings the piece and
// restarts the game. Kinds are counted from 0 in next_kind but from 1 in held_kind, where 0 means
// an empty slot.
engine::Node* make_preview(engine::Node* parent, int number, const char* pattern,
                           engine::Vec2f at) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, number);
    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0, nullptr, name);
    sprite->set_position(at);
    parent->add_child(sprite, 2);
    return sprite;
}

int kind_number(char letter) {
    int number = 0;
    Block_entity::char_to_offset(number, letter);
    return number;
}
}  // namespace

void Block_play::fresh_next_block() {
    // The draw is reused as a weight for the kids type: 3 to 6, four cases of seven, become kind 6
    // or 0, since (0 + 6) % 7 = 6 and (1 + 6) % 7 = 0. The other three cases draw again among
    // kinds 1 to 5.
    next_kind = qv_rand_int(0, 6);
    if (game_type_ == 1) {
        // Kids: the straight and the square come far more often.
        if (next_kind > 2)
            next_kind = (qv_rand_int(0, 1) + 6) % 7;
        else
            next_kind = qv_rand_int(1, 5);
    }
}

void Block_play::getnextBlock_from_hold() {
    // held_kind counts from 1, hence the - 1; the clamp keeps the index within the seven letters.
    const char letter = Block_entity::kKinds[std::max(1, std::min(held_kind, 7)) - 1];
    spawn_piece(letter, letter == 'I' ? 1 : 0);
    // The page on show belonged to the piece that was swapped out, so the suggestions start again
    // from the first page.
    page = 0;
    if (level_based()) update_one_touch();
}

void Block_play::hold_block(QvMenu*) {
    if (!hold_allowed || !current) return;
    if (held_kind == 0) {
        held_kind = kind_number(current->kind);
        getnextBlock();
    } else {
        // The letter is saved first because the spawn replaces current, and held_kind is
        // overwritten only after the spawn has read it.
        const char letter = current->kind;
        getnextBlock_from_hold();
        held_kind = kind_number(letter);
    }
    updata_hold_block();
    // By now current is the piece that came in, so the effect plays where that one stands.
    const engine::Vec2f cell{(current->position.x + current->box_cols / 2) * 50.0f,
                             (current->position.y + current->box_rows / 2 - 1) * 50.0f};
    add_effect(qv_particle_clone("effect/hold_block.plist"), board_origin + cell, 5, -1);
    add_effect(qv_particle_clone("effect/hold_block_small.plist"),
               hold_button->position() + engine::Vec2f{0, -20}, 5, -1);
    effect_sound("sound/change.wav");
    // Further presses stop at the guard above until hold_allowed is set again.
    hold_allowed = 0;
}

void Block_play::updata_hold_block() {
    if (preview_hold_) preview_hold_->remove_from_parent();
    // With an empty slot no new preview is made, so the pointer must not keep the removed one.
    preview_hold_ = nullptr;
    if (held_kind != 0)
        preview_hold_ = make_preview(this, held_kind, "p15-0%d.png1",
                                     hold_button->position() + engine::Vec2f{0, -35});
}

void Block_play::updata_nextA_best_block() {
    if (preview_next_) preview_next_->remove_from_parent();
    if (preview_best_) preview_best_->remove_from_parent();
    // The pictures count from 1: next_kind 0 shows p15-01.png1.
    preview_next_ = make_preview(this, next_kind + 1, "p15-0%d.png1",
                                 next_box->position() + engine::Vec2f{0, -35});
    preview_best_ =
        make_preview(this, 1, "p16-0%d.png1", best_button->position() + engine::Vec2f{0, 13});
    preview_best_->set_color(best_mark_colour_);
}

void Block_play::show_buttons_block() {
    updata_nextA_best_block();
    updata_hold_block();
}

void Block_play::best_block(QvMenu*) {
    Game_record& r = record();
    if (r.coins < kPrices[2] || !current || piece_mode != kModeNormal) return;  // one at a time
    // Set before the repaint, because paint_board leaves the current piece out in this mode.
    piece_mode = kModeBestBlock;
    paint_board();
    stop_tick();
    stop_clock();

    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0);
    char name[32];
    for (int i = 1; i <= 7; ++i) {
        std::snprintf(name, sizeof name, "p16-0%d-01.png", i);
        sprite->__addState(nullptr, 0, "image/game_block.plist", "change", name, 0.1f);
    }
    // One frame repeated seven times, so the picture rests as long as the seven-frame change
    // before it.
    for (int i = 0; i < 7; ++i)
        sprite->__addState(nullptr, 0, "image/game_block.plist", "stay", "p16-01-01.png", 0.1f);
    sprite->setStateCallBack("change", this, qv_sprite_selector(&Block_play::call_block_final_stc));
    sprite->setStateCallBack("stay", this, qv_sprite_selector(&Block_play::bestblk_ani_callback));
    sprite->setStateName("change");
    sprite->set_position(board_origin +
                         engine::Vec2f{board->cols * 50 * 0.5f, (board->rows - 1) * 50.0f});
    add_child(sprite, 2, kTagBestBlockSprite);
    best_sprite_ = sprite;

    // The price check at the top keeps this from going below zero.
    r.coins -= kPrices[2];
    PageData::save();
    update_coin_or_score();
    effect_sound("sound/3.wav");
}

void Block_play::call_block_final_stc(QvSprite* sprite) {
    sprite->setStateName("stay");
    tool_effect(sprite->position());
}

void Block_play::bestblk_ani_callback(QvSprite* sprite) {
    // The sprite is let go after its own callback returns.
    sprite->setStateCallBack("stay", nullptr, nullptr);
    sprite->set_visible(false);
    sprite->remove_from_parent();
    best_sprite_ = nullptr;
    go_best_blk(0);
}

void Block_play::go_best_blk(float) {
    // A finished game stays stopped: no piece is brought and no clock restarted.
    if (play_state == kLost || play_state == kWon) return;
    // Overrides whatever kind was queued, so it has to come before getnextBlock.
    next_kind = 0;
    getnextBlock();
    start_tick();
    // Back to normal before paint_board below, which would otherwise still leave the new piece
    // out.
    piece_mode = kModeNormal;
    start_clock();
    start_tick();
    paint_board();
}
