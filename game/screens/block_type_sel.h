// The pack screen of a level-based game type: seven packs on two pages, the coins and lives,
// and what happens without lives: a panel that sells a life for 10 coins and a countdown
// after which one life comes back by itself.
#pragma once

#include <string>

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "framework/qv_scroll_layer.h"

class QvMenu;

class Block_type_sel : public QvLayer, public QvScrollLayerDelegate {
public:
    static constexpr int kTagDim = 100;
    static constexpr int kTagPanel = 300;
    static constexpr int kTagClose = 99;
    static constexpr int kTagCoins = 8888;
    static constexpr int kTagLives = 999;      // on the layer
    static constexpr int kTagCountdown = 999;  // in the no-life panel
    static constexpr int kPageTagBase = 2000;  // pages 2000 and 2004, by their first pack
    static constexpr int kDimZ = 3, kPanelZ = 30, kLabelZ = 2, kCountdownZ = 4;
    static constexpr int kDimOpacity = 177;
    static constexpr int kFirstCountdown = 20;  // seconds until the free life
    static constexpr unsigned kLifePrice = 10;

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);

    // Builds the screen; false only when the base layer cannot be made.
    bool init();
    float narrowest_view() const override { return qv::kReferenceWidth; }

    void do_play(QvMenu* button);
    void go_store(QvMenu* button);
    void back_to_main(QvMenu* button);
    void notbuy_life(QvMenu* button);
    void buy_life(QvMenu* button);

    void show_life_coin();
    void show_nolife_ly();
    void buttonEnable(bool on);
    void wait_for_life(float dt);
    void show_next_life_time();
    void show_countdown(int seconds);
    void scrollLayerScrollingStarted(QvScrollLayer*) override {}
    // Rebuilt for a new window shape: the page, the panel and the countdown carry on.
    void take_over_from(QvLayer* previous) override;

    // "m:ss" of a countdown in seconds.
    static std::string countdown_text(int seconds);
    // The frame of pack `pack` (0 to 6) of game type `type` (1 to 3).
    static std::string pack_frame(int type, int pack);

    int countdown() const { return countdown_; }
    int type_shown() const { return type_shown_; }
    QvScrollLayer* scroll_layer() const { return scroll_; }
    engine::Node* panel() const { return panel_; }

private:
    int countdown_ = kFirstCountdown;
    int type_shown_ = 0;
    QvScrollLayer* scroll_ = nullptr;
    engine::Node* panel_ = nullptr;
    QvMenu* back_ = nullptr;
    QvMenu* packs_[7] = {};
    QvMenu* store_ = nullptr;
    engine::Node* lives_bar_ = nullptr;
    engine::Node* close_ = nullptr;
};
