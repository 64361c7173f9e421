// The outcome of a game on screen: the result and lost overlays, the stars, the counting coins,
// and the overlays' buttons (main menu, level list, retry, next level, top scores). What the
// end decides and pays is time_goal.cpp's and pay.cpp's.
#include <cstdio>

#include "framework/qv_focus.h"
#include "framework/qv_label_bmfont.h"
#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_sprite.h"
#include "game/play/block_play.h"
#include "game/play/play_routes.h"
#include "game/play/play_view.h"
#include "game/record/page_data.h"
#include "platform/engine/scene/actions.h"

namespace {
constexpr const char* kFont = "MFont/cg-32.fnt";
constexpr const char* kPanel = "p8-01.png1";
constexpr float kSlide = 0.5f;
constexpr float kGap = 8;
constexpr engine::Color3b kWhite{255, 255, 255};

// The panel must be the sprite made from kPanel, since that frame name is passed with it to place
// the new sprite. The tag is how the label code finds the sprite again as an anchor.
QvSprite* panel_sprite(engine::Node* overlay, engine::Node* panel, const char* frame,
                       int tag = -1) {
    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0, nullptr, frame);
    if (panel) qv_a_to_b(kPanel, panel, frame, sprite);
    overlay->add_child(sprite, 0, tag);
    return sprite;
}

// Like panel_sprite, but the handler's target is the play layer while the button belongs to the
// overlay, so it is shown, hidden and moved with that overlay.
QvMenu* panel_button(Block_play* play, engine::Node* overlay, engine::Node* panel,
                     const char* frame, void (Block_play::*handler)(QvMenu*), int tag = -1) {
    QvMenu* button =
        QvMenu::create(nullptr, frame, play, menu_new_selector(nullptr, 0, nullptr, handler));
    qv_a_to_b(kPanel, panel, frame, button);
    overlay->add_child(button, 0, tag);
    return button;
}

float width_of(engine::Node* node) {
    return node ? node->content_size().x : 0;
}

// A label of an overlay, made anew: the old one with the same tag goes first.
QvLabelBMFont* overlay_label(engine::Node* overlay, int tag, const char* text, engine::Vec2f at,
                             const char* font = kFont) {
    // Removing first lets the overlay texts be refreshed any number of times with one label per
    // tag. A tag must therefore not be shared with a sprite of the same overlay.
    overlay->remove_child_by_tag(tag);
    QvLabelBMFont* label = QvLabelBMFont::create(text, font);
    label->set_position(at);
    overlay->add_child(label, 2, tag);
    return label;
}
}  // namespace

// Common to every ending: dims the play field and shuts off its buttons. The overlays' own buttons
// are not in buttonEnable's list and keep their state.
void Block_play::show_game_end(const char* sound) {
    effect_sound(sound);
    dim_layer->set_opacity(177);
    buttonEnable(false);
}

// Fills the overlay before the stars are added; show_star picks its overlay by the won flag, so
// that has to be set before this call.
void Block_play::show_win(int n) {
    result_layer->set_visible(true);
    show_result_inf();
    show_star(n);
}

// Target 1 is the result overlay, anything else the lost one. The texts are made before the slide
// starts because money_reward_ani replaces an existing coin label and does nothing when it finds
// none.
void Block_play::show_reward(uint8_t target) {
    reward_target = target;
    engine::Node* overlay = target == 1 ? result_layer : lost_layer;
    if (target == 1)
        show_result_inf();
    else
        show_lost_ly_num();
    layer_L_in_Coin_reward(overlay);
}

// Both level-based overlays carry a sprite tagged 4 as the star row's anchor. The classic lost
// panel has none, so the call ends there without stars or sound.
void Block_play::show_star(int n) {
    using namespace engine;
    Node* parent = won ? static_cast<Node*>(result_layer) : static_cast<Node*>(lost_layer);
    if (!parent) return;
    Node* anchor = parent->child_by_tag(4);
    if (!anchor) return;
    const float w = qv_size_of("p8-05.png1").x + 16;
    // Five places spread evenly around the anchor, the third on its middle. With a star 50 wide
    // the step is 66 and the offsets are -132, -66, 0, 66 and 132.
    const Vec2f start = anchor->position() + Vec2f{-2 * w, 0};
    for (int i = 0; i < 5; ++i) {
        QvSprite* star = QvSprite::qvcreate(nullptr, 0, nullptr, "p8-05.png1");
        star->set_position(start + Vec2f{i * w, 0});
        star->set_scale(1);
        parent->add_child(star, 4);
        // Stars not earned are added but hidden, so the row has five nodes whatever n is.
        if (i >= n) {
            star->set_visible(false);
            continue;
        }
        star->set_scale(0.01f);
        // Each star takes 0.5 s to pop up and waits 0.5 s for every star before it, so they appear
        // one after another; with three stars the last is done at 1.5 s.
        star->run_action(
            Sequence::create({DelayTime::create(0.5f * i), ScaleTo::create(0.25f, 1.3f),
                              ScaleTo::create(0.25f, 1)}));
    }
    if (n > 0) effect_sound("sound/star.mp3");
}

// Built hidden at the start and shown by show_win. The sprites' tags matter: 3 anchors the coin
// total, 4 the stars, 6 the reward and 7 the time.
void Block_play::init_result_ly() {
    result_layer = engine::Layer::create();
    add_child(result_layer, 4);
    result_layer->set_visible(false);
    QvSprite* panel = QvSprite::qvcreate(nullptr, 0, nullptr, kPanel);
    result_layer->add_child(panel);
    panel_sprite(result_layer, panel, "p8-02.png1", 2);
    panel_sprite(result_layer, panel, "p8-03.png1", 3);
    panel_sprite(result_layer, panel, "p8-04.png1", 4);
    panel_sprite(result_layer, panel, "p8-06.png1", 6);
    panel_sprite(result_layer, panel, "p8-07.png1", 7);
    const char* frames[4] = {"p8-08.png1", "p8-09.png1", "p8-10.png1", "p8-11.png1"};
    // The focus starts on the next level, and back goes to the level list.
    const int roles[4] = {0, QV_FOCUS_BACK, 0, QV_FOCUS_FIRST};
    // The buttons share one handler, and call_funP tells them apart by tag, so the order of frames
    // has to match its cases: main menu, level list, retry, next level.
    for (int i = 0; i < 4; ++i)
        panel_button(this, result_layer, panel, frames[i], &Block_play::call_funP,
                     kTagResultMenu + i)
            ->setFocusRoles(roles[i]);
}

// May be called again: the former overlay is taken off first, so there is one at a time. The
// level-based types and the classic one get different panels.
void Block_play::init_hiden_lost_ly() {
    if (lost_layer) lost_layer->remove_from_parent();
    lost_layer = engine::Layer::create();
    add_child(lost_layer, 4);
    lost_layer->set_visible(false);
    if (level_based())
        init_other_lost_ly();
    else
        init_class_lost_ly();
}

// Tags 40 and 50 mark the captions that show_lost_ly_num sets the score and the best score after.
void Block_play::init_class_lost_ly() {
    QvSprite* panel = QvSprite::qvcreate(nullptr, 0, nullptr, kPanel);
    lost_layer->add_child(panel);
    panel_sprite(lost_layer, panel, "p17-01.png1");
    panel_button(this, lost_layer, panel, "p17-05.png1", &Block_play::back_to_mainMenu)
        ->setFocusRoles(QV_FOCUS_BACK);
    panel_button(this, lost_layer, panel, "p17-06.png1", &Block_play::resetGame, kTagRetry)
        ->setFocusRoles(QV_FOCUS_FIRST);
    panel_sprite(lost_layer, panel, "p17-02.png1", 40);
    panel_sprite(lost_layer, panel, "p17-03.png1", 50);
    panel_button(this, lost_layer, panel, "p17-04.png1", &Block_play::rank_of_score);
}

// The tags differ from the result overlay's: here 8 anchors the coins, 9 the lost life and 10 the
// reward, while 4 is the stars' anchor in both.
void Block_play::init_other_lost_ly() {
    QvSprite* panel = QvSprite::qvcreate(nullptr, 0, nullptr, kPanel);
    lost_layer->add_child(panel);
    panel_sprite(lost_layer, panel, "p8-12.png1");
    panel_button(this, lost_layer, panel, "p8-08.png1", &Block_play::back_to_mainMenu);
    panel_button(this, lost_layer, panel, "p8-10.png1", &Block_play::resetGame, kTagRetry)
        ->setFocusRoles(QV_FOCUS_FIRST);
    panel_button(this, lost_layer, panel, "p8-09.png1", &Block_play::back_to_level)
        ->setFocusRoles(QV_FOCUS_BACK);
    QvMenu* next = panel_button(this, lost_layer, panel, "p8-11.png1", &Block_play::next_level,
                                kTagNextLevelLost);
    panel_sprite(lost_layer, panel, "p8-06.png1", 10);
    panel_sprite(lost_layer, panel, "p8-04.png1", 4);
    panel_sprite(lost_layer, panel, "p8-03.png1", 8);
    panel_sprite(lost_layer, panel, "p8-13.png1", 9);
    // After a loss the player may go on only if the record already has the following level open.
    // Otherwise all existing faces of the button are darkened and it takes no press.
    if (record().level_open[level_index + 1] == 0) {
        for (engine::Sprite* s :
             {next->getNormalSprite(), next->getSelectedSprite(), next->getDisabledSprite()})
            if (s) s->set_color(engine::Color3b{100, 100, 100});
        next->set_enabled(false);
    }
}

// The overlays show what the rules decided, read through the view; the counting coins are
// their own animation's.
void Block_play::show_result_inf() {
    const Play_view view(*this);
    char text[32];
    engine::Node* coins_anchor = result_layer->child_by_tag(3);
    std::snprintf(text, sizeof text, "%u", shown_coins);
    // Starts 58 points in from the anchor's left edge: on an anchor 200 wide that is 42 left of
    // its middle.
    QvLabelBMFont* coins = overlay_label(
        result_layer, kTagShownCoins, text,
        coins_anchor->position() + engine::Vec2f{-width_of(coins_anchor) / 2 + 58, -3});
    coins->set_scale(0.7f);
    // The left anchor keeps the start of the number still while the coins count up and gain
    // digits.
    coins->setAnchorPoint(engine::Vec2f{0, 0.5f});

    std::snprintf(text, sizeof text, "%d", view.reward_coins());
    overlay_label(result_layer, 888, text,
                  result_layer->child_by_tag(6)->position() + engine::Vec2f{100, -5});

    const int seconds = view.whole_seconds();
    // Level-based games show the time that was left, the classic one the time played; 75 seconds
    // are written 1:15.
    const int shown = level_based() ? kLevelSeconds - seconds : seconds;
    std::snprintf(text, sizeof text, "%d:%02d", shown / 60, shown % 60);
    overlay_label(result_layer, 9999, text,
                  result_layer->child_by_tag(7)->position() + engine::Vec2f{90, -5});
}

void Block_play::show_lost_ly_num() {
    const Play_view view(*this);
    // Without a lost overlay there is nothing to fill in, for instance after resetGame has taken
    // it down.
    if (!lost_layer || view.game_type() > 3) return;
    const Game_record& r = record();
    char text[32];
    if (!level_based()) {
        engine::Node* score_anchor = lost_layer->child_by_tag(40);
        engine::Node* best_anchor = lost_layer->child_by_tag(50);
        std::snprintf(text, sizeof text, "%u", view.score());
        // The label is made with its text first and placed afterwards, because place_after_caption
        // needs the finished width.
        place_after_caption(overlay_label(lost_layer, 400, text, {}), score_anchor);
        std::snprintf(text, sizeof text, "%d", static_cast<int>(r.top_scores[0]));
        QvLabelBMFont* best = overlay_label(lost_layer, 500, text, {});
        // Shown even when there is no best yet: "BEST" with nothing after it reads as a fault.
        place_after_caption(best, best_anchor);
        return;
    }
    engine::Node* coins_anchor = lost_layer->child_by_tag(8);
    std::snprintf(text, sizeof text, "%u", shown_coins);
    QvLabelBMFont* coins = overlay_label(
        lost_layer, kTagShownCoins, text,
        coins_anchor->position() + engine::Vec2f{-width_of(coins_anchor) / 2 + 60, -2});
    coins->set_scale(0.7f);
    coins->setColor(kWhite);
    coins->setAnchorPoint(engine::Vec2f{0, 0.5f});

    engine::Node* life_anchor = lost_layer->child_by_tag(9);
    // The text is fixed: this only tells the player that a life is gone and does not touch the
    // record.
    QvLabelBMFont* life = overlay_label(
        lost_layer, 99, "-1", life_anchor->position() + engine::Vec2f{width_of(life_anchor), 0},
        "MFont/cg-64.fnt");
    life->set_scale(0.7f);
    life->setColor(engine::Color3b{255, 48, 0});

    engine::Node* reward_anchor = lost_layer->child_by_tag(10);
    std::snprintf(text, sizeof text, "%d", view.reward_coins());
    QvLabelBMFont* reward =
        overlay_label(lost_layer, 100, text,
                      reward_anchor->position() + engine::Vec2f{width_of(reward_anchor) - 10, -5});
    reward->setColor(kWhite);
}

// For a caption 100 wide at x 300 the label's middle goes to 390 and its left edge may not come
// before 362. A label 40 wide starts at 370 and stays; one 100 wide would start at 340, so its
// middle moves to 412.
void Block_play::place_after_caption(QvLabelBMFont* label, engine::Node* caption) {
    // Centred w / 2 + 40 past the caption's centre, as the panel is drawn for; a score too long
    // for that space moves right so that it keeps a clear gap after the caption.
    const float w = width_of(caption);
    float x = caption->position().x + w / 2 + 40;
    const float left_edge_wanted = caption->position().x + w / 2 + 12;
    // The content size does not include the scale, so it is multiplied in to get the width on
    // screen.
    const float half = label->content_size().x * label->scale_x() / 2;
    if (x - half < left_edge_wanted) x = left_edge_wanted + half;
    label->set_position(engine::Vec2f{x, caption->position().y});
    label->setColor(kWhite);
}

// Home is wherever the layer stands at the call, so call it only with the layer at rest; during a
// slide it would take a point on the way as its goal.
void Block_play::layer_L_movein(engine::Node* layer) {
    const engine::Vec2f home = layer->position();
    layer->set_position(home + engine::Vec2f{-1000, 0});
    layer->run_action(engine::MoveTo::create(0.5f, home));
}

// The same slide as layer_L_movein, but the coins start counting only once the overlay has
// arrived, so the player sees the count from its first number.
void Block_play::layer_L_in_Coin_reward(engine::Node* layer) {
    const engine::Vec2f home = layer->position();
    layer->set_position(home + engine::Vec2f{-1000, 0});
    layer->run_action(
        engine::Sequence::create({engine::MoveTo::create(0.5f, home),
                                  engine::CallFunc::create([this] { startReward_coin(); })}));
}

void Block_play::startReward_coin() {
    schedule(&Block_play::money_reward, 0.2f);
}

// The stop test comes before the drawing, so the last tick still shows its number. From 100 to 120
// coins in steps of 10 the ticks draw 100, 110 and 120, and the third one ends the schedule.
void Block_play::money_reward(float) {
    if (shown_coins >= record().coins) unschedule(&Block_play::money_reward);
    // Any other target draws nothing, so no overlay's label changes.
    if (reward_target == 1)
        money_reward_ani(result_layer);
    else if (reward_target == 2)
        money_reward_ani(lost_layer);
}

void Block_play::money_reward_ani(engine::Node* layer) {
    if (!layer) return;
    engine::Node* old = layer->child_by_tag(kTagShownCoins);
    if (!old) return;
    // The new label copies place, scale and colour from the old one, so the same code serves both
    // overlays although they lay the number out differently.
    const engine::Vec2f at = old->position();
    const engine::Vec2f scale{old->scale_x(), old->scale_y()};
    const engine::Color3b colour = old->color();
    layer->remove_child(old);
    char text[16];
    std::snprintf(text, sizeof text, "%u", shown_coins);
    QvLabelBMFont* label = QvLabelBMFont::create(text, kFont);
    label->setAnchorPoint(engine::Vec2f{0, 0.5f});
    label->set_position(at);
    label->set_scale(scale.x, scale.y);
    label->setColor(colour);
    layer->add_child(label, 2, kTagShownCoins);
    // Advances after drawing, so shown_coins is already the number for the next tick.
    shown_coins += static_cast<uint32_t>(reward_step);
}

// The tags count up from kTagResultMenu in the order init_result_ly gives them; an unknown tag is
// ignored.
void Block_play::call_funP(QvMenu* button) {
    switch (button->tag()) {
        case kTagResultMenu:
            back_to_mainMenu(button);
            break;
        case kTagResultMenu + 1:
            back_to_level(button);
            break;
        case kTagResultMenu + 2:
            resetGame(button);
            break;
        case kTagResultMenu + 3:
            next_level(button);
            break;
        default:
            break;
    }
}

// Without a main menu route the player stays on this screen.
void Block_play::back_to_mainMenu(QvMenu*) {
    qv_init();
    if (QvCloneFunc menu = play_routes().main_menu)
        qv_replace_scene_from_left(menu(), kSlide, kGap);
}

// The classic type has no level list, so it goes to the main menu instead. A missing route leaves
// the screen as it is.
void Block_play::back_to_level(QvMenu*) {
    qv_init();
    const Play_routes& routes = play_routes();
    QvCloneFunc to = level_based() ? routes.or_main_menu(routes.levels) : routes.main_menu;
    if (to) qv_replace_scene_from_left(to(), kSlide, kGap);
}

void Block_play::resetGame(QvMenu*) {
    if (lost_layer) {
        lost_layer->remove_from_parent();
        // The pointer is cleared with the layer, since show_star, show_lost_ly_num and
        // money_reward_ani test it before use.
        lost_layer = nullptr;
    }
    Game_record& r = record();
    // The classic type costs no lives and can always start again; a level needs at least one left.
    // The new game is a whole new scene, so nothing of this one has to be reset.
    if (!level_based() || r.lives > 0) {
        qv_replace_scene_from_normal(Block_play::__scene2(nullptr, 0));
        return;
    }
    // Out of lives: the player is sent to the pack list, with the return place saved before the
    // scene changes.
    r.store_return = kStoreReturnPlay;
    PageData::save();
    const Play_routes& routes = play_routes();
    if (QvCloneFunc to = routes.or_main_menu(routes.packs))
        qv_replace_scene_from_left(to(), kSlide, kGap);
}

void Block_play::next_level(QvMenu* button) {
    Game_record& r = record();
    // With no lives left there is no next level either; resetGame makes the same test and takes
    // its way to the pack list.
    if (level_based() && r.lives <= 0) {
        resetGame(button);
        return;
    }
    // After the last level of a pack the next level is the first of the next pack; after the
    // last pack the player goes back to the first level of the last pack's list.
    if (level_ < kLevelsPerPack - 1) {
        // Levels count from 0, so the last one of a pack is kLevelsPerPack - 1 and fails this
        // test. The record is changed and saved before the new play scene is made.
        r.level = level_ + 1;
    } else if (pack_ < kPacksPerType - 1) {
        r.pack = pack_ + 1;
        r.level = 0;
    } else {
        // Pack and level stay as recorded, since there is nothing further to move on to.
        PageData::save();
        back_to_level(button);
        return;
    }
    PageData::save();
    qv_replace_scene_from_normal(Block_play::__scene2(nullptr, 0));
}
