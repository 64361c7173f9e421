// Buttons. Every button of the game is a QvMenu: an engine menu holding one sprite item built
// from sprite-sheet frames, placed by default where the sheet records its frame, pressed with a
// visible offset, and calling a method of its target with the button itself. A button fires only
// when it belongs to the scene the last navigation brought up, and a button inside a scroll view
// lets go of its touch once the finger drags more than 30 points, so the view can scroll.
#pragma once

#include "platform/engine/ui/menu.h"

class QvMenu;
class QvScrollView;
using SEL_QvMenu = void (engine::Ref::*)(QvMenu*);

namespace qv {
// The pending selector that the next QvMenu::create takes (see menu_new_selector).
struct PendingSelector {
    SEL_QvMenu method = nullptr;
    const char* name = nullptr;
    const char* file = nullptr;
    int line = 0;
};
PendingSelector& pending_selector();
}  // namespace qv

// Records `method` (with its call site, which the game leaves null) as the callback of the next
// button created, and returns it: QvMenu::create(nullptr, "p1-04.png1", this,
// menu_new_selector(nullptr, 0, nullptr, &Block_Main::do_play)).
template <class T>
SEL_QvMenu menu_new_selector(const char* file, int line, const char* name,
                             void (T::*method)(QvMenu*)) {
    SEL_QvMenu selector = static_cast<SEL_QvMenu>(method);
    qv::pending_selector() = qv::PendingSelector{selector, name, file, line};
    return selector;
}

class QvMenuItemSprite : public engine::MenuItemSprite {
public:
    static QvMenuItemSprite* create(engine::Node* normal, engine::Node* selected,
                                    engine::Node* disabled);
    // Dropped unless the item's scene is the one the last navigation brought up.
    void activate() override;
};

class QvMenu : public engine::Menu {
public:
    static constexpr int kDefaultPriority = -128;
    // Drags beyond this many points inside a scroll view give the touch up.
    static constexpr float kScrollViewSlop = 30;
    // How far the pressed image stands from the normal one.
    static constexpr float kPressedDx = 4, kPressedDy = -4;

    // The form the game uses: `normal` for all three images, the pressed one moved right and
    // down. A null or empty `plist` means the sheet registered for the frame.
    static QvMenu* create(const char* plist, const char* normal, engine::Ref* target,
                          SEL_QvMenu selector);
    // Null `selected` or `disabled` mean `normal`.
    static QvMenu* create(const char* plist, const char* normal, const char* selected,
                          const char* disabled, engine::Ref* target, SEL_QvMenu selector);
    // A text button in a system font; the text is in GBK.
    static QvMenu* create(const char* text, const char* font, float size, engine::Ref* target,
                          SEL_QvMenu selector, engine::Color3b colour);

    QvMenu();

    void setQvMenuPriority(int priority);
    int getQvMenuPriority() const { return priority_; }
    engine::MenuItemSprite* getMenuItemSprite() const;
    engine::Sprite* getNormalSprite() const;
    engine::Sprite* getSelectedSprite() const;
    engine::Sprite* getDisabledSprite() const;
    // Whether an ancestor is a QvScrollView (worked out once).
    bool isInScrollView();
    bool isTracking() const { return tracking_; }
    // What a tap on the button does, for a key that stands for it; false when a tap would not
    // reach it (greyed, hidden, not the newest screen's: then nothing happens either).
    bool press();
    // What the keyboard and controller focus makes of this button (QvFocusRole flags).
    void setFocusRoles(int roles) { focusRoles_ = roles; }
    int focusRoles() const { return focusRoles_; }

    bool touch_began(engine::Touch* touch) override;
    void touch_moved(engine::Touch* touch) override;
    void touch_ended(engine::Touch* touch) override;
    void touch_cancelled(engine::Touch* touch) override;
    void register_with_touch_dispatcher() override;

private:
    // The callback recorded by menu_new_selector, with `target`; the record is then cleared.
    // Without a record the selector passed to create is used, so no button is silently dead.
    void takeSelector(engine::Ref* target, SEL_QvMenu passed);
    void initWithItem(QvMenuItemSprite* item);
    void clicked(engine::MenuItem* item);
    void stopTracking();

    bool inScrollView_ = false;
    QvScrollView* scrollView_ = nullptr;
    bool scrollViewTested_ = false;
    bool tracking_ = false;
    int trackedTouch_ = -1;
    engine::Vec2f touchStart_;
    engine::Ref* target_ = nullptr;
    SEL_QvMenu selector_ = nullptr;
    const char* selectorName_ = nullptr;
    const char* selectorFile_ = nullptr;
    int selectorLine_ = 0;
    int priority_ = kDefaultPriority;
    int focusRoles_ = 0;
};
