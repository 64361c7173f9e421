/*
 * Builds a sideways scroller of picture pages and adds a page about keys or controller buttons
 * once the help_keys functions call for it. init() places the fixed pages, then calls
 * refresh_keys_page once and schedules it every half second. That method compares what is drawn
 * with what is wanted and redraws on a difference. take_over_from carries the page in view over to
 * a rebuilt screen.
 */
#include "game/screens/block_help.h"

#include <cstdio>

#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_screen.h"
#include "framework/qv_sprite.h"
#include "game/screens/help_keys.h"
#include "game/screens/screen_parts.h"

QvScene* Block_Help::__scene1() {
    return qv_scene1<Block_Help>("Block_Help", &Block_Help::qv_clone);
}

QvScene* Block_Help::qv_clone() {
    return __scene1();
}

bool Block_Help::init() {
    QvSprite* background = qv_add_sprite(this, "p1-01.png");
    qv_add_button(this, "p2-04.png1", &Block_Help::back_to_main, -1, kBackZ)
        ->setFocusRoles(QV_FOCUS_BACK);

    scroll_ = QvScrollLayer::create();
    scroll_->setDelegate(this);
    scroll_->setPagesIndicatorPosition(qv_pos_at(0.5, 0.07));
    add_child(scroll_);

    char name[32];
    // Page 0 gets tag 2000 and p13-01.png, page 1 gets tag 2001 and p13-02.png. The 0 in the name
    // is fixed, so the pattern fits up to nine pages.
    for (int i = 0; i < kPageCount; ++i) {
        engine::Layer* page = engine::Layer::create();
        page->set_tag(kPageTagBase + i);
        scroll_->addPage(page);
        engine::Node* holder = screens::add_page_holder(page, background);
        std::snprintf(name, sizeof name, "p13-0%d.png", i + 1);
        qv_add_sprite(holder, name);
    }
    // Set before the first refresh, which hands it to add_page_holder. That direct call also means
    // a keys page already due exists at once, and take_over_from can select it.
    background_ = background;
    refresh_keys_page(0);
    schedule(&Block_Help::refresh_keys_page, 0.5f);
    return true;
}

void Block_Help::refresh_keys_page(float) {
    if (!screens::help_shows_keys()) return;
    const qv::ScopedView built_for(built_view());  // the page joins those init() placed
    const bool controller = screens::help_keys_for_controller();
    // Nothing to do while the card drawn matches the device in use. The holder is part of the test
    // because keys_for_controller_ starts as false, which would otherwise pass for a finished
    // keyboard card.
    if (keys_holder_ && controller == keys_for_controller_) return;
    if (!keys_holder_) {
        engine::Layer* page = engine::Layer::create();
        page->set_tag(kKeysPageTag);
        scroll_->addPage(page);
        keys_holder_ = screens::add_page_holder(page, background_);
    }
    // Empties the holder and keeps the page, so a change of device neither adds a page nor moves
    // the one being read.
    keys_holder_->remove_all_children();
    keys_for_controller_ = controller;
    screens::add_keys_card(keys_holder_, controller);
}

void Block_Help::take_over_from(QvLayer* previous) {
    auto* old = dynamic_cast<Block_Help*>(previous);
    if (old && old->scroll_ && scroll_) scroll_->selectPage(old->scroll_->getCurrentScreen());
}

void Block_Help::back_to_main(QvMenu*) {
    __qv_pop_scene(nullptr, 0);
}
