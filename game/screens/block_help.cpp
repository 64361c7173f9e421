#include "game/screens/block_help.h"

#include <cstdio>

#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_screen.h"
#include "framework/qv_sprite.h"

QvScene* Block_Help::__scene1() {
    return qv_scene1<Block_Help>("Block_Help", &Block_Help::qv_clone);
}

QvScene* Block_Help::qv_clone() {
    return __scene1();
}

bool Block_Help::init() {
    QvSprite* background = QvSprite::qvcreate(nullptr, 0, nullptr, "p1-01.png");
    add_child(background);

    QvMenu* back =
        QvMenu::create(nullptr, "p2-04.png1", this,
                       menu_new_selector(nullptr, 0, nullptr, &Block_Help::back_to_main));
    add_child(back, kBackZ);

    scroll_ = QvScrollLayer::create();
    scroll_->setDelegate(this);
    scroll_->setPagesIndicatorPosition(qv_pos_at(0.5, 0.07));
    add_child(scroll_);

    char name[32];
    for (int i = 0; i < kPageCount; ++i) {
        engine::Layer* page = engine::Layer::create();
        page->set_tag(kPageTagBase + i);
        scroll_->addPage(page);
        engine::Layer* holder = engine::Layer::create();
        holder->set_content_size(background->content_size());
        holder->set_ignore_anchor_point_for_position(false);  // positioned by its centre
        holder->set_position(qv_pos_mm(0, 0));
        page->add_child(holder);
        std::snprintf(name, sizeof name, "p13-0%d.png", i + 1);
        holder->add_child(QvSprite::qvcreate(nullptr, 0, nullptr, name));
    }
    return true;
}

void Block_Help::take_over_from(QvLayer* previous) {
    auto* old = dynamic_cast<Block_Help*>(previous);
    if (old && old->scroll_ && scroll_) scroll_->selectPage(old->scroll_->getCurrentScreen());
}

void Block_Help::back_to_main(QvMenu*) {
    __qv_pop_scene(nullptr, 0);
}
