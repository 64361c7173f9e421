// The level screen: the 18 levels of the chosen pack on two pages of nine, each with its
// number and best stars, locked levels behind a lock; the coins and lives, the store and the
// way back to the packs.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "framework/qv_scroll_layer.h"

class QvMenu;

class Block_level : public QvLayer, public QvScrollLayerDelegate {
public:
    static constexpr int kTagDim = 100;
    static constexpr int kTagCoins = 8888;
    static constexpr int kTagLives = 999;
    static constexpr int kPageTagBase = 2000;  // pages 2000 and 2001
    static constexpr int kPerPage = 9;
    static constexpr int kDimZ = 3, kLabelZ = 2;

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);

    // Builds the screen; false only when the base layer cannot be made.
    bool init();
    float narrowest_view() const override { return qv::kReferenceWidth; }

    void do_play(QvMenu* button);
    void go_coin_store(QvMenu* button);
    void back_to_type(QvMenu* button);

    void show_life_coin();
    void init_scroll_ly();
    void show_level();
    void scrollLayerScrollingStarted(QvScrollLayer*) override {}
    // Rebuilt for a new window shape: the page being looked at stays on screen.
    void take_over_from(QvLayer* previous) override;

    void* getDelegate() const { return delegate_; }
    void setDelegate(void* delegate) { delegate_ = delegate; }
    QvScrollLayer* scroll_layer() const { return scroll_; }
    // Where entry j (0 to 8) of a page stands, by the grid rule.
    engine::Vec2f entry_position(int j) const;

private:
    QvScrollLayer* scroll_ = nullptr;
    engine::Node* background_ = nullptr;
    engine::Node* store_ = nullptr;
    engine::Node* lives_bar_ = nullptr;
    int type_ = 1, pack_ = 0;
    void* delegate_ = nullptr;
};
