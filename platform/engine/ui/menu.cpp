/*
 * Implements menus whose items react to touch. The menu claims a touch that begins on a usable
 * item, then moves the highlight as the finger moves and runs the item's callback if the release
 * lands on the highlighted item. Its state is either waiting or tracking one touch, and
 * `selected_` is the item highlighted meanwhile, or null when the finger is off them all. Sprite
 * items show one of up to three child pictures, chosen again after each change of state or
 * picture.
 */
#include "platform/engine/ui/menu.h"

#include "platform/engine/scene/director.h"

namespace engine {

namespace {
constexpr int kNormalTag = 0x4d01, kSelectedTag = 0x4d02, kDisabledTag = 0x4d03;
}

MenuItem::MenuItem() {
    set_anchor_point({0.5f, 0.5f});
    set_cascade_color(true);
    set_cascade_opacity(true);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (and the menu) from the tree; keep it alive meanwhile.
    retain();
    // A copy is called, so a callback that sets another callback on this item does not destroy the
    // function while it is running.
    Callback call = callback_;
    call(this);
    release();
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::set_enabled(bool enabled) {
    enabled_ = enabled;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       Callback callback) {
    auto* item = new MenuItemSprite();
    item->autorelease();
    item->set_normal_image(normal);
    item->set_selected_image(selected);
    item->set_disabled_image(disabled);
    item->set_callback(std::move(callback));
    return item;
}

void MenuItemSprite::replace_image(Node*& slot, Node* image, int tag) {
    // Setting the same image again must stop here: removing it first could free the node before it
    // is added back.
    if (image == slot) return;
    if (slot) remove_child(slot, true);
    slot = image;
    if (image) {
        add_child(image, 0, tag);
        image->set_anchor_point({0, 0});
    }
}

void MenuItemSprite::set_normal_image(Node* image) {
    replace_image(normal_, image, kNormalTag);
    // Only the normal picture sets the item's size, so the size does not jump when another picture
    // is shown. A null normal picture keeps the previous size.
    if (normal_) set_content_size(normal_->content_size());
    show_images();
}
void MenuItemSprite::set_selected_image(Node* image) {
    replace_image(selected_image_, image, kSelectedTag);
    show_images();
}
void MenuItemSprite::set_disabled_image(Node* image) {
    replace_image(disabled_, image, kDisabledTag);
    show_images();
}

void MenuItemSprite::show_images() {
    // The normal picture is the fallback: a disabled item without a disabled picture still shows
    // it, as does a pressed one without a selected picture.
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selected_image_)
        shown = selected_image_;
    for (Node* n : {normal_, selected_image_, disabled_})
        if (n) n->set_visible(n == shown);
}

void MenuItemSprite::selected() {
    // The base call comes first because show_images reads the flag it sets.
    MenuItem::selected();
    show_images();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    show_images();
}
void MenuItemSprite::set_enabled(bool enabled) {
    MenuItem::set_enabled(enabled);
    show_images();
}

Menu* Menu::create() {
    auto* m = new Menu();
    m->autorelease();
    return m;
}

Menu* Menu::create_with_item(MenuItem* item) {
    Menu* m = create();
    m->add_item(item);
    return m;
}

Menu::Menu() {
    set_touch_priority(kMenuTouchPriority);
    set_touch_swallows(true);
    set_touch_enabled(true);
    set_cascade_color(true);
    set_cascade_opacity(true);
    // Items are placed relative to the centre of the design area.
    set_anchor_point({0.5f, 0.5f});
    set_position(content_size().x * 0.5f, content_size().y * 0.5f);
}

void Menu::add_item(MenuItem* item, int z, int tag) {
    // Without an explicit tag the item keeps its own, rather than having it overwritten by the
    // invalid one.
    if (item) add_child(item, z, tag == kNodeTagInvalid ? item->tag() : tag);
}

MenuItem* Menu::item_for_touch(Touch* touch) const {
    const Vec2f local = convert_to_node_space(touch->location());
    // Goes through the children backwards, so where items overlap the later child gets the touch.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->is_visible() || !item->is_enabled()) continue;
        if (item->rect().contains(local)) return item;
    }
    return nullptr;
}

bool Menu::touch_began(Touch* touch) {
    // A second finger is refused while one is tracked, since the state is no longer Waiting.
    if (state_ != State::Waiting || !is_visible() || !enabled_) return false;
    // A hidden ancestor hides this menu too, though its own flag still says visible, so the touch
    // is left to others.
    for (const Node* n = parent(); n; n = n->parent())
        if (!n->is_visible()) return false;
    selected_ = item_for_touch(touch);
    if (!selected_) return false;
    selected_->selected();
    state_ = State::TrackingTouch;
    return true;
}

// Activates an item without a touch, under the conditions a real one would need: the item is a
// direct child, no press is in progress, and touch is enabled here and in the dispatcher. True
// means it was activated, even if it has no callback.
bool Menu::press(MenuItem* item) {
    if (!item || item->parent() != this || !item->is_visible() || !item->is_enabled()) return false;
    if (state_ != State::Waiting || !is_visible() || !enabled_ || !is_running()) return false;
    if (!is_touch_enabled() || !Director::shared().touch_dispatcher().is_enabled()) return false;
    for (const Node* n = parent(); n; n = n->parent())
        if (!n->is_visible()) return false;
    item->activate();
    return true;
}

void Menu::touch_moved(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* now = item_for_touch(touch);
    if (now == selected_) return;
    if (selected_) selected_->unselected();
    // May become null when the finger leaves the items. Tracking goes on, so sliding back onto an
    // item highlights it again.
    selected_ = now;
    if (selected_) selected_->selected();
}

void Menu::touch_ended(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    // The press is cleared before the callback runs, because the callback may remove this menu and
    // so reach on_exit, which then finds nothing to undo. Activation stays the last step, as the
    // menu may be gone after it.
    state_ = State::Waiting;
    MenuItem* item = selected_;
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    // A release that lands off the item (with no move reported first) does not press it.
    if (item_for_touch(touch) == item) item->activate();
}

void Menu::touch_cancelled(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    (void)touch;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
    state_ = State::Waiting;
}

void Menu::on_exit() {
    // A menu that leaves the screen mid-press forgets the press.
    if (state_ == State::TrackingTouch) {
        if (selected_) selected_->unselected();
        selected_ = nullptr;
        // touch_began accepts only the Waiting state, so without this reset the menu would ignore
        // touches when shown again.
        state_ = State::Waiting;
    }
    Layer::on_exit();
}

}  // namespace engine
