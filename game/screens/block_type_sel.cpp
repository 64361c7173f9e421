/*
 * Shows the packs of one level-based game type and deals with a player who has no lives left.
 * init() builds the pages and a hidden panel that offers a life for coins. When lives are out it
 * also starts a one-second timer, wait_for_life, which gives a life at the end of its countdown.
 * Opening or closing the panel goes with the dimming and with buttonEnable, so these three must
 * change together. The pack chosen and the reason for a visit to the store travel to other screens
 * through the saved record.
 */
#include "game/screens/block_type_sel.h"

#include <cstdio>

#include "framework/qv_layout.h"
#include "game/record/page_data.h"
#include "game/screens/block_level.h"
#include "game/screens/block_main.h"
#include "game/screens/screen_parts.h"
#include "game/screens/store.h"

using namespace screens;

QvScene* Block_type_sel::__scene1() {
    return qv_scene1<Block_type_sel>("Block_type_sel", &Block_type_sel::qv_clone);
}
QvScene* Block_type_sel::qv_clone() {
    return __scene1();
}
QvScene* Block_type_sel::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Block_type_sel::qv_clone);
}

// Type 1 starts at picture 5 and runs into two digits: pack 0 gives p2-05.png1 and pack 5 gives
// p2-10.png1, hence the two formats. Other types start at picture 2, so type 2 with pack 0 gives
// p3-02.png1.
std::string Block_type_sel::pack_frame(int type, int pack) {
    char name[32];
    if (type == 1)
        std::snprintf(name, sizeof name, pack + 5 < 10 ? "p2-0%d.png1" : "p2-%d.png1", pack + 5);
    else
        std::snprintf(name, sizeof name, "p%d-0%d.png1", type + 1, pack + 2);
    return name;
}

// Pads the seconds by choice of format: 65 gives 1:05 and 600 gives 10:00. Expects zero or more,
// since a negative remainder would print its minus sign after the colon.
std::string Block_type_sel::countdown_text(int seconds) {
    char text[32];
    int minutes = seconds / 60, rest = seconds % 60;
    std::snprintf(text, sizeof text, rest < 10 ? "%d:0%d" : "%d:%d", minutes, rest);
    return text;
}

bool Block_type_sel::init() {
    Game_record* record = PageData::shareData();
    countdown_ = kFirstCountdown;
    if (record->lives <= 0) schedule(&Block_type_sel::wait_for_life, 1.0f);
    // A record from elsewhere may name no level-based type; show the first one rather than
    // frames that do not exist.
    type_shown_ = record->game_type >= 1 && record->game_type <= 3 ? record->game_type : 1;

    QvSprite* background = qv_add_sprite(this, "p1-01.png");
    lives_bar_ = qv_add_sprite(this, "p2-02.png1");
    store_ = qv_add_button(this, "p2-03.png1", &Block_type_sel::go_store);
    back_ = qv_add_button(this, "p2-04.png1", &Block_type_sel::back_to_main);
    back_->setFocusRoles(QV_FOCUS_BACK);
    add_dimming(this, kDimZ, kTagDim);
    char backdrop[32];
    std::snprintf(backdrop, sizeof backdrop, "p%d-01.png1", type_shown_ + 1);
    qv_add_sprite(this, backdrop);

    scroll_ = QvScrollLayer::create();
    scroll_->setDelegate(this);
    scroll_->setPagesIndicatorPosition(qv_pos_at(0.5, 0.07));
    add_child(scroll_);
    // `first` is the page's first pack: packs 0 to 3 go on one page and the rest, from 4 on, on
    // the other. The page tags are therefore kPageTagBase and kPageTagBase + 4, not consecutive
    // numbers.
    for (int first : {0, 4}) {
        engine::Layer* page = engine::Layer::create();
        page->set_tag(kPageTagBase + first);
        scroll_->addPage(page);
        engine::Node* holder = add_page_holder(page, background);
        for (int pack = first; pack < (first == 0 ? 4 : kPacksPerType); ++pack)
            packs_[pack] = qv_add_button(this, holder, pack_frame(type_shown_, pack).c_str(),
                                         &Block_type_sel::do_play, pack);
    }
    packs_[0]->setFocusRoles(QV_FOCUS_FIRST);

    panel_ = engine::Node::create();
    panel_->set_visible(false);
    add_child(panel_, kPanelZ, kTagPanel);
    qv_add_sprite(panel_, "p11-01.png1");
    // Kept in close_ because show_countdown places its label relative to this button.
    close_ = qv_add_button(this, panel_, "p11-02.png1", &Block_type_sel::notbuy_life, kTagClose);
    static_cast<QvMenu*>(close_)->setFocusRoles(QV_FOCUS_BACK);
    qv_add_button(this, panel_, "p11-03.png1", &Block_type_sel::buy_life)
        ->setFocusRoles(QV_FOCUS_FIRST);

    show_life_coin();
    // A game that ended without lives sends the player here to get one. The mark can also be
    // left over from a coin store opened during play when the game was closed there: with
    // lives in hand it means nothing and is only cleared.
    if (record->store_return == kStoreReturnPlay) {
        // Has to stay near the end of init(): opening the panel touches the panel, the dimming,
        // the back button, the scroller and the pack buttons.
        if (record->lives <= 0) show_nolife_ly();
        record->store_return = kStoreReturnUnset;
        PageData::save();
    }
    return true;
}

void Block_type_sel::show_life_coin() {
    const Game_record* record = PageData::shareData();
    remove_child_by_tag(kTagCoins);
    remove_child_by_tag(kTagLives);
    char text[24];
    std::snprintf(text, sizeof text, "%u", record->coins);
    engine::Vec2f store = store_->position();
    QvLabelBMFont* coins = qv_add_label(this, text, QV_FNT_32, kWhite,
                                        {store.x - half_size_of("p2-03.png1").x + 70, store.y - 5},
                                        kLabelZ, kTagCoins);
    // Anchored at the left middle, so a longer number grows to the right from a fixed point 70
    // inside the store button's left edge.
    coins->setAnchorPoint({0, 0.5f});
    std::snprintf(text, sizeof text, "%d", record->lives);
    qv_add_label(this, text, QV_FNT_32, kWhite, lives_bar_->position() + engine::Vec2f{0, -5},
                 kLabelZ, kTagLives);
}

void Block_type_sel::do_play(QvMenu* button) {
    Game_record* record = PageData::shareData();
    // Lives are checked at the tap, so the packs can be looked through without any; the pack is
    // stored just when the level screen will open.
    if (record->lives <= 0) {
        show_nolife_ly();
        return;
    }
    record->pack = button->tag();
    PageData::save();
    qv_replace_scene_from_right(Block_level::__scene2(nullptr, 0), kSlide, kGap);
}

void Block_type_sel::go_store(QvMenu*) {
    PageData::shareData()->store_return = kStoreReturnPacks;
    PageData::save();
    qv_replace_scene_from_right(Store::__scene2(nullptr, 0), kSlide, kGap);
}

void Block_type_sel::back_to_main(QvMenu*) {
    qv_replace_scene_from_left(Block_Main::__scene2(nullptr, 0), kSlide, kGap);
}

void Block_type_sel::show_nolife_ly() {
    panel_->set_visible(true);
    buttonEnable(false);
    child_by_tag(kTagDim)->set_opacity(kDimOpacity);
    set_touch_enabled(false);
}

void Block_type_sel::buttonEnable(bool on) {
    back_->set_enabled(on);
    // The packs lie under the panel and would take its taps: they rest while it shows.
    for (QvMenu* pack : packs_) pack->set_enabled(on);
    scroll_->set_touch_enabled(on);
    set_touch_enabled(on);
}

void Block_type_sel::notbuy_life(QvMenu*) {
    panel_->set_visible(false);
    child_by_tag(kTagDim)->set_opacity(0);
    buttonEnable(true);
}

void Block_type_sel::buy_life(QvMenu*) {
    Game_record* record = PageData::shareData();
    // Also protects the subtraction below: coins are unsigned and would wrap to a huge number if
    // the price were higher. Too few coins lead to the store, marked to return to the packs.
    if (record->coins < kLifePrice) {
        record->store_return = kStoreReturnPacks;
        PageData::save();
        qv_replace_scene_from_right(Store::__scene2(nullptr, 0), kSlide, kGap);
        return;
    }
    record->coins -= kLifePrice;
    record->lives += 1;
    PageData::save();
    show_life_coin();
    panel_->set_visible(false);
    buttonEnable(true);
    child_by_tag(kTagDim)->set_opacity(0);
}

// Runs once a second and shows the count before lowering it. From a count of 2, three ticks show
// 0:02, 0:01 and 0:00, and the fourth would find -1 if the third had not acted: finding 0, it
// stops the timer, adds the life and closes the panel. It then still draws 0:00 and leaves
// countdown_ at -1.
void Block_type_sel::wait_for_life(float) {
    if (countdown_ == 0) {
        unschedule(&Block_type_sel::wait_for_life);
        PageData::shareData()->lives += 1;
        PageData::save();
        show_life_coin();
        child_by_tag(kTagDim)->set_opacity(0);
        panel_->set_visible(false);
        buttonEnable(true);
    }
    show_next_life_time();
    --countdown_;
}

void Block_type_sel::show_next_life_time() {
    show_countdown(countdown_);
}

void Block_type_sel::show_countdown(int seconds) {
    // A tick makes a new label, so the previous one goes first. As a child of the panel, the label
    // hides and shows with it.
    panel_->remove_child_by_tag(kTagCountdown);
    QvLabelBMFont* label =
        qv_add_label(panel_, countdown_text(seconds), QV_FNT_64, engine::Color3b{255, 0, 0},
                     close_->position() + engine::Vec2f{0, -30}, kCountdownZ, kTagCountdown);
    label->set_scale(0.7f);
}

void Block_type_sel::take_over_from(QvLayer* previous) {
    auto* old = dynamic_cast<Block_type_sel*>(previous);
    if (!old) return;
    scroll_->selectPage(old->scroll_->getCurrentScreen());
    // The same visit goes on: its countdown neither restarts nor gives a second life.
    const std::string tick = method_key(&Block_type_sel::wait_for_life);
    // The countdown and the timer's state both come from the old screen, overriding what init()
    // chose from the lives. The two tests below change the timer just where the screens differ, so
    // a timer already running is not scheduled twice.
    countdown_ = old->countdown_;
    bool ticking = old->is_scheduled(tick);
    if (is_scheduled(tick) && !ticking) unschedule(&Block_type_sel::wait_for_life);
    if (ticking && !is_scheduled(tick)) schedule(&Block_type_sel::wait_for_life, 1.0f);
    // countdown_ has already been lowered past the number on show: with 0:05 displayed it holds 4,
    // so 1 is added back. Without a label on the old panel no tick has drawn one yet, and none is
    // made here.
    if (old->panel_->child_by_tag(kTagCountdown)) show_countdown(countdown_ + 1);
    // The new panel follows the old one both ways, and closing it through notbuy_life also lifts
    // the dimming and enables the buttons again.
    if (old->panel_->is_visible())
        show_nolife_ly();
    else if (panel_->is_visible())
        notbuy_life(nullptr);
}
