// Menus: a layer holding menu items and following one touch at a time. A press on an enabled,
// visible item selects it (the item shows its selected image), moving off and back follows the
// finger, and releasing over it activates it, which calls its callback. Menus register with
// priority -128 and swallow the touches they claim.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/scene/scene.h"
#include "platform/engine/sprites/sprite.h"

namespace engine {

inline constexpr int kMenuTouchPriority = -128;

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    // A member function of `target` called with the item (the target is not retained).
    template <class T, class Item = MenuItem>
    void set_target(T* target, void (T::*method)(Item*)) {
        callback_ = [target, method](MenuItem* item) {
            (target->*method)(static_cast<Item*>(item));
        };
    }
    void set_callback(Callback callback) { callback_ = std::move(callback); }

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool is_selected() const { return selected_; }
    virtual void set_enabled(bool enabled);
    bool is_enabled() const { return enabled_; }
    // The item's box in its parent's (the menu's) space.
    Rectf rect() const { return bounding_box(); }

protected:
    MenuItem();
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item of three images: normal, selected (null: the normal one) and disabled (null: the
// normal one). The images become children, each at the item's origin with anchor (0, 0).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  Callback callback = nullptr);

    void set_normal_image(Node* image);
    void set_selected_image(Node* image);
    void set_disabled_image(Node* image);
    Node* normal_image() const { return normal_; }
    Node* selected_image() const { return selected_image_; }
    Node* disabled_image() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void set_enabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    void replace_image(Node*& slot, Node* image, int tag);
    void show_images();

    Node* normal_ = nullptr;
    Node* selected_image_ = nullptr;
    Node* disabled_ = nullptr;
};

class Menu : public Layer {
public:
    // An empty menu at the centre of the design area.
    static Menu* create();
    static Menu* create_with_item(MenuItem* item);
    Menu();

    void add_item(MenuItem* item, int z = 0, int tag = kNodeTagInvalid);
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool is_enabled() const { return enabled_; }

    enum class State { Waiting, TrackingTouch };
    State state() const { return state_; }
    MenuItem* selected_item() const { return selected_; }

    bool touch_began(Touch* touch) override;
    void touch_moved(Touch* touch) override;
    void touch_ended(Touch* touch) override;
    void touch_cancelled(Touch* touch) override;
    void on_exit() override;

    // Presses `item` as a tap on it would, for a key that stands for a button: false, and
    // nothing happens, when a tap could not reach it (the menu or the item hidden or switched
    // off, not on screen, input off during a transition, or a touch already on it).
    bool press(MenuItem* item);

protected:
    // The enabled, visible item under a touch, or null.
    MenuItem* item_for_touch(Touch* touch) const;

    State state_ = State::Waiting;
    MenuItem* selected_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
