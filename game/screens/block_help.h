// The help screen: two pages of instructions swiped through sideways, with the page
// indicator and a back button that returns to the title.
#pragma once

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "framework/qv_scroll_layer.h"

class QvMenu;

class Block_Help : public QvLayer, public QvScrollLayerDelegate {
public:
    static constexpr int kPageTagBase = 2000;  // pages are tagged 2000 and 2001
    static constexpr int kPageCount = 2;
    static constexpr int kBackZ = 123;  // above the pages

    static QvScene* __scene1();
    static QvScene* qv_clone();

    // Builds the screen; false only when the base layer cannot be made.
    bool init();

    void back_to_main(QvMenu* button);
    void scrollLayerScrollingStarted(QvScrollLayer*) override {}
    // Rebuilt for a new window shape: the page being read stays on screen.
    void take_over_from(QvLayer* previous) override;

    void* getDelegate() const { return delegate_; }
    void setDelegate(void* delegate) { delegate_ = delegate; }
    QvScrollLayer* scroll_layer() const { return scroll_; }

private:
    QvScrollLayer* scroll_ = nullptr;
    void* delegate_ = nullptr;
};
