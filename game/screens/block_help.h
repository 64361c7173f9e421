// The help screen: two pages of instructions swiped through sideways, with the page
// indicator and a back button that returns to the title. Once the player has used a key or a
// controller a third page lists the keys, or the controller's buttons while one is connected.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "framework/qv_scroll_layer.h"

class QvMenu;

class Block_Help : public QvLayer, public QvScrollLayerDelegate {
public:
    static constexpr int kPageTagBase = 2000;  // pages are tagged 2000 and 2001
    static constexpr int kPageCount = 2;
    static constexpr int kKeysPageTag = kPageTagBase + kPageCount;
    static constexpr int kBackZ = 123;  // above the pages

    static QvScene* __scene1();
    static QvScene* qv_clone();

    // Builds the screen; false only when the base layer cannot be made.
    bool init();
    float narrowest_view() const override { return qv::kReferenceWidth; }

    void back_to_main(QvMenu* button);
    void scrollLayerScrollingStarted(QvScrollLayer*) override {}
    // Rebuilt for a new window shape: the page being read stays on screen.
    void take_over_from(QvLayer* previous) override;

    void* getDelegate() const { return delegate_; }
    void setDelegate(void* delegate) { delegate_ = delegate; }
    QvScrollLayer* scroll_layer() const { return scroll_; }

private:
    // Adds the keys page when it is due, and describes the controller while one is connected
    // (checked twice a second: a controller may come or go while the page is read).
    void refresh_keys_page(float dt);

    QvScrollLayer* scroll_ = nullptr;
    engine::Node* background_ = nullptr;
    engine::Node* keys_holder_ = nullptr;
    bool keys_for_controller_ = false;
    void* delegate_ = nullptr;
};
