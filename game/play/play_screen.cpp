// The play screen: its frames and buttons, the tool prices and the coin or score counter, the
// per-frame button rules, the effects and the sound gate.
#include <cstdio>

#include "framework/qv_focus.h"
#include "framework/qv_label_bmfont.h"
#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_particle.h"
#include "framework/qv_sprite.h"
#include "game/play/block_pause.h"
#include "game/play/block_play.h"
#include "game/play/play_fit.h"
#include "game/play/play_routes.h"
#include "game/play/play_view.h"
#include "game/record/page_data.h"
#include "platform/engine/audio/sound.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/scene/director.h"
#include "services/qv_bridge.h"

namespace {
constexpr const char* kFont = "MFont/cg-32.fnt";
constexpr engine::Color3b kWhite{255, 255, 255};
constexpr engine::Color3b kDimmed{177, 177, 177};
constexpr float kSlide = 0.5f;
constexpr float kGap = 8;

// The z argument defaults to 0, the same level as the buttons; labels and bars that must stand
// over them pass a higher one themselves.
QvSprite* add_sprite(engine::Node* parent, const char* frame, int z = 0) {
    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0, nullptr, frame);
    parent->add_child(sprite, z);
    return sprite;
}

// The layer is both the button's parent and the target of its handler, so a press runs on the same
// play screen that shows the button.
QvMenu* add_button(Block_play* layer, const char* frame, void (Block_play::*handler)(QvMenu*)) {
    QvMenu* button =
        QvMenu::create(nullptr, frame, layer, menu_new_selector(nullptr, 0, nullptr, handler));
    layer->add_child(button);
    return button;
}

// Gives 0 for a button without an item, so a label placed by this height still gets a position
// next to the button.
float button_height(QvMenu* button) {
    engine::MenuItemSprite* item = button->getMenuItemSprite();
    return item ? item->content_size().y : 0;
}

// Each face that exists takes the colour, so the tint holds in whichever state the button is
// drawn. auto_disable_func_button reads it back from the normal face.
void tint_button(QvMenu* button, engine::Color3b colour) {
    if (engine::Sprite* s = button->getNormalSprite()) s->set_color(colour);
    if (engine::Sprite* s = button->getSelectedSprite()) s->set_color(colour);
    if (engine::Sprite* s = button->getDisabledSprite()) s->set_color(colour);
}

// Nodes found by tag arrive as plain engine::Node, so a bitmap label has to be recognised here to
// go through its own setColor. Null is accepted because a price label or the best preview may be
// absent when the colours are worked out.
void colour_node(engine::Node* node, engine::Color3b colour) {
    if (!node) return;
    if (auto* label = dynamic_cast<QvLabelBMFont*>(node))
        label->setColor(colour);
    else
        node->set_color(colour);
}
}  // namespace

// Switches and tints together, so a white face also means "enabled by this rule". The off grey of
// 127 is darker than the 177 that dims the price labels.
void function_set::button_enable(QvMenu* button, bool enabled) const {
    if (!button) return;
    button->set_enabled(enabled);
    tint_button(button, enabled ? kWhite : engine::Color3b{127, 127, 127});
}

// The buttons and boxes made here are anchors for later steps: show_tool_price, show_clock_label
// and init_process_bar read their positions, so this has to run before them.
void Block_play::init_main() {
    add_sprite(this, "p6-01.png");
    QvSprite* well = add_sprite(this, "p6-03.png");
    QvSprite* column = add_sprite(this, "p6-04.png");
    next_box = add_sprite(this, "p6-05.png1");
    clock_box = add_sprite(this, "p6-06.png1");
    QvSprite* frame = add_sprite(this, "p6-02.png1");
    frame->set_position(qv_point_of("p6-02.png1"));
    // Only one of the two corner buttons is made. Code that needs the corner must choose by
    // level_based() in the same way, as show_tool_price and buttonEnable do.
    if (level_based())
        store_button = add_button(this, "p6-07.png1", &Block_play::go_coin_store);
    else
        top_score_button = add_button(this, "p6-17.png1", &Block_play::go_top_score);
    pause_button = add_button(this, "p6-08.png1", &Block_play::do_pause);
    pause_button->setFocusRoles(QV_FOCUS_BACK);  // back, in play, is the pause panel
    share_button = add_button(this, "p6-09.png1", &Block_play::do_Share);
    more_apps_button = add_button(this, "p6-10.png1", &Block_play::do_MoreApps);
    if (!qv_has_moreapps()) {  // nowhere to send the player: share takes the middle
        more_apps_button->set_visible(false);
        // Halfway between the two places: with share at x 100 and the hidden button at x 200,
        // share moves to 150.
        share_button->set_position(
            (share_button->position().x + more_apps_button->position().x) / 2,
            share_button->position().y);
    }
    hold_button = add_button(this, "p6-11.png1", &Block_play::hold_block);
    rotate_button = add_button(this, "p6-12.png1", &Block_play::circle_block);
    add_sprite(this, "p6-13.png1");
    drill_button = add_button(this, "p6-14.png1", &Block_play::power_block);
    melt_button = add_button(this, "p6-15.png1", &Block_play::melt_block);
    best_button = add_button(this, "p6-16.png1", &Block_play::best_block);

    char name[32];
    // The captions of the game types follow one another in the frame names: type 0 takes p6-18 and
    // type 3 takes p6-21.
    std::snprintf(name, sizeof name, "p6-%d.png1", game_type_ + 18);
    caption_sprite = add_sprite(this, name);
    // Pack and level count from 0 while the player's number runs through all packs from 1, so the
    // first level of pack 1 shows kLevelsPerPack + 1.
    std::snprintf(name, sizeof name, "%d", pack_ * kLevelsPerPack + level_ + 1);
    QvLabelBMFont* number = QvLabelBMFont::create(name, kFont);
    number->set_position(caption_sprite->position() +
                         engine::Vec2f{0, -caption_sprite->content_size().y});
    // The classic type gets the label too, only hidden, so level_label is set whatever the type.
    number->set_visible(level_based());
    add_child(number);
    level_label = number;

    // The frame's point is the middle of the board's width: ten columns of 50 make 500, so the
    // left edge lies 250 to its left. kill_line_effect adds the same 250 to get back to the
    // middle.
    board_origin = engine::Vec2f{qv_point_of("p6-02.png1").x - 250, qv_pos_origin().y};
    // Built taller than the design area (a phone taller than 9:16): the pictures follow.
    if (scale_x() != 1)
        fit_play_backdrops(built_view(), well, column, frame, board_origin.y + board->rows * 50.0f);
}

void Block_play::show_tool_price() {
    // The order drill, melt, best is shared by kPrices, the tags from kTagPriceDrill up and the
    // colours in auto_disable_func_button; change it in all of them or in none.
    QvMenu* tools[3] = {drill_button, melt_button, best_button};
    char text[16];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(kPrices[i]));
        QvLabelBMFont* label = QvLabelBMFont::create(text, kFont);
        // Large enough to read on a phone, inside the tag the button's face carries for it.
        label->set_scale(0.75f);
        label->set_position(tools[i]->position() + engine::Vec2f{10, -button_height(tools[i]) / 4});
        add_child(label, 0, kTagPriceDrill + i);
    }
    if (!level_based()) {
        // The classic counter shows the score; the coins the tools cost stand above the tools.
        classic_coins_bar_ = add_sprite(this, "p6-22.png1");
        show_classic_coins();
    }
    QvMenu* corner = level_based() ? store_button : top_score_button;
    const engine::Vec2f shift = level_based() ? engine::Vec2f{-5, 0} : engine::Vec2f{-8, 0};
    // The corner counter means coins in a level-based game and score in the classic one;
    // update_coin_or_score makes the same choice when it refreshes it.
    std::snprintf(text, sizeof text, "%u",
                  level_based() ? record().coins : Play_view(*this).score());
    QvLabelBMFont* counter = QvLabelBMFont::create(text, kFont);
    counter->set_position(corner->position() + shift +
                          engine::Vec2f{0, -button_height(corner) - 10});
    add_child(counter, 0, kTagCounter);
}

void Block_play::init_aph_ly() {
    // Starts fully transparent; the countdown and the game's end raise its opacity to 177 and
    // end_ready puts it back to 0. At z 3 it covers the board's labels but stays under the
    // countdown pictures and the overlays at z 4.
    dim_layer =
        engine::LayerColor::create(engine::Color4b{0, 0, 0, 0}, qv_view_size().x, qv_view_size().y);
    dim_layer->set_position(qv_view_origin());
    add_child(dim_layer, 3, kTagEffect);
}

// Sets the enabled state alone and leaves the tints. With true it also opens tools the player
// cannot pay for, until the next auto_disable_func_button, which times() calls each time it runs,
// closes them again.
void Block_play::buttonEnable(bool flag) {
    for (QvMenu* b : {hold_button, rotate_button, drill_button, melt_button, best_button,
                      pause_button, share_button, more_apps_button})
        if (b) b->set_enabled(flag);
    set_touch_enabled(flag);
    if (QvMenu* corner = level_based() ? store_button : top_score_button) corner->set_enabled(flag);
}

// Works the three tools out afresh from the coins, then lets a tool at work override the result.
// If drill, best and melt cost 10, 20 and 30, a player with 25 coins keeps drill and best while
// melt goes grey.
void Block_play::auto_disable_func_button() {
    const uint32_t c = record().coins;
    engine::Node* prices[3] = {child_by_tag(kTagPriceDrill), child_by_tag(kTagPriceDrill + 1),
                               child_by_tag(kTagPriceDrill + 2)};
    engine::Color3b colour[3];  // drill, melt and best price labels
    engine::Color3b mark;
    if (c >= kPrices[1]) {
        for (QvMenu* b : {melt_button, best_button, drill_button}) functions.button_enable(b, true);
        colour[0] = colour[1] = colour[2] = mark = kWhite;
    } else {
        functions.button_enable(melt_button, false);
        colour[1] = kDimmed;
        functions.button_enable(best_button, true);
        functions.button_enable(drill_button, true);
        colour[0] = colour[2] = mark = kWhite;
    }
    // Runs after the melt test on purpose: that test switches best and drill on without looking at
    // their own prices, and these two checks take them back where the coins fall short.
    if (c < kPrices[2]) {
        functions.button_enable(best_button, false);
        mark = colour[2] = kDimmed;
    }
    if (c < kPrices[0]) {
        functions.button_enable(drill_button, false);
        colour[0] = kDimmed;
    }
    if (piece_mode != kModeNormal) {
        if (level_based()) {
            // While a tool is at work the level-based types grey everything, prices included; the
            // classic type below only stops the presses and keeps the colours that tell what is
            // affordable.
            for (QvMenu* b : {drill_button, best_button, melt_button})
                functions.button_enable(b, false);
            mark = colour[0] = colour[1] = colour[2] = kDimmed;
        } else {
            for (QvMenu* b : {drill_button, melt_button, best_button}) b->set_enabled(false);
        }
    } else if (!level_based()) {
        // The face colour serves as the answer to "can it be paid for", since button_enable has
        // just painted it white or grey.
        for (QvMenu* b : {drill_button, melt_button, best_button})
            if (b->getNormalSprite()->color() == kWhite) b->set_enabled(true);
    }
    for (int i = 0; i < 3; ++i) colour_node(prices[i], colour[i]);
    show_classic_coins();
    // The mark follows the best tool's price colour and is stored as well as applied, because
    // there may be no preview to colour at this moment.
    best_mark_colour_ = mark;
    colour_node(preview_best_, mark);
}

void Block_play::update_coin_or_score() {
    set_counter_text(level_based() ? record().coins : Play_view(*this).score());
    show_classic_coins();
}

// Called on every button update, so it rewrites the label only when the coins differ from the
// number last shown. Level-based games have no coin bar and leave at once.
void Block_play::show_classic_coins() {
    if (!classic_coins_bar_) return;
    const uint32_t coins = record().coins;
    auto* label = dynamic_cast<QvLabelBMFont*>(child_by_tag(kTagClassicCoins));
    // The label is tested too, so the first call makes it even if the coins happen to equal the
    // stored number.
    if (label && coins == classic_coins_shown_) return;
    classic_coins_shown_ = coins;
    char text[16];
    std::snprintf(text, sizeof text, "%u", coins);
    if (!label) {
        label = QvLabelBMFont::create(text, kFont);
        label->set_scale(0.8f);
        // Anchored at its left edge, so a longer number grows to the right and its start stays put
        // on the bar.
        label->setAnchorPoint(engine::Vec2f{0, 0.5f});
        label->set_position(classic_coins_bar_->position() + engine::Vec2f{-32, 0});
        add_child(label, 1, kTagClassicCoins);
    } else {
        label->setString(text);
    }
}

// Does nothing until show_tool_price has made the counter, so callers need not check for it.
void Block_play::set_counter_text(uint32_t value) {
    auto* label = dynamic_cast<QvLabelBMFont*>(child_by_tag(kTagCounter));
    if (!label) return;
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    label->setString(text);
}

void Block_play::effect_sound(const char* path) {
    if (record().sound_on == 0) return;
    engine::SoundEngine::shared().play_effect(path);
}

// Takes a null system, and drops the effect when nothing is being painted. A negative duration
// keeps the one the system came with.
void Block_play::add_effect(engine::ParticleSystem* system, engine::Vec2f at, int z,
                            float duration) {
    if (!system || !painting()) return;
    system->set_position(at);
    if (duration >= 0) system->set_duration(duration);
    // The system takes itself off the layer when it ends, so nobody has to keep a pointer to it.
    system->set_auto_remove_on_finish(true);
    add_child(system, z, kTagEffect);
}

// One burst per full row, at the middle of the row: row 3 gives a height of 25 + 150 = 175 above
// the board's origin.
void Block_play::kill_line_effect() {
    for (int row : cleared_rows)
        add_effect(qv_particle_clone("effect/kill_line.plist"),
                   board_origin + engine::Vec2f{250, 25 + 50.0f * row}, 10, -1);
}

void Block_play::up_line_parti_effect(engine::Vec2f point) {
    add_effect(qv_particle_clone("effect/up_lines.plist"), point, 5, 1);
}

void Block_play::go_top_score(QvMenu* button) {
    rank_of_score(button);
}

// Top scores are pushed, so the game waits underneath; the main menu, used when there is no such
// route, replaces the game. Also the handler of the classic lost panel's button.
void Block_play::rank_of_score(QvMenu*) {
    qv_init();
    const Play_routes& routes = play_routes();
    if (routes.top_scores)
        qv_push_scene_from_right(routes.top_scores(), kSlide, kGap);
    else if (routes.main_menu)
        qv_replace_scene_from_left(routes.main_menu(), kSlide, kGap);
}

void Block_play::go_coin_store(QvMenu*) {
    const Play_routes& routes = play_routes();
    if (routes.store) {
        // The return place is recorded and saved before the store scene is made, so it is already
        // set when the store opens.
        record().store_return = kStoreReturnPlay;
        PageData::save();
        qv_push_scene_from_right(routes.store(), kSlide, kGap);
    } else if (routes.main_menu) {
        qv_replace_scene_from_left(routes.main_menu(), kSlide, kGap);
    }
}

void Block_play::do_Share(QvMenu*) {
    qv_share_screen_gbk("");
}

void Block_play::do_MoreApps(QvMenu*) {
    qv_show_moreapps();
}

// Acts on the running game, not on this object, and does nothing when there is none.
void Block_play::pause_in_progress() {
    // Only a game in progress: the countdown cannot be paused (its button is off) and an ended
    // game has nothing to hold.
    Block_play* play = running();
    if (!play || play->play_state == kCountdown || play->play_state == kLost ||
        play->play_state == kWon)
        return;
    if (engine::Director::shared().running_scene() != play->parent()) return;  // on its way out
    play->do_pause(nullptr);
}

void Block_play::do_pause(QvMenu*) {
    // A pause panel already on the scene stack is returned to, so that a second one is not stacked
    // on top of it.
    if (__qv_can_pop_to("Block_Pause")) {
        __qv_pop_to(nullptr, 0, "Block_Pause", true, nullptr, SLIDE_NORMAL, 0, 0);
        return;
    }
    qv_push_scene_from_normal(Block_Pause::__scene2(nullptr, 0));
}
