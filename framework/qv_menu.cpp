/*
 * Builds the game's image and text buttons and carries a touch from first contact to the call on
 * the target. Each create function makes three sprites, wraps them in one QvMenuItemSprite, takes
 * the recorded selector and places the menu. touch_began claims a finger, tracking_ and
 * trackedTouch_ follow it, and engine::Menu does the pressing; an activation must get past
 * QvMenuItemSprite::activate before clicked calls the target. menu_new_selector has to run just
 * before the create that is to take its record.
 */
#include "framework/qv_menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/qv_dialog.h"
#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "framework/qv_plist.h"
#include "framework/qv_report.h"
#include "framework/qv_scene.h"
#include "framework/qv_scroll_view.h"
#include "framework/qv_texts.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/text/system_font.h"
#include "services/qv_msg.h"

namespace qv {
// One slot serves the whole program, and takeSelector prefers it to the selector passed in. A
// record not followed by its own create therefore goes to the next button made.
PendingSelector& pending_selector() {
    static PendingSelector pending;
    return pending;
}
}  // namespace qv

namespace {

bool ends_in_one(const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    return n > 0 && name[n - 1] == '1';
}

// Looks only in the frame cache, so the sheet must be loaded before the call. A missing frame ends
// the program here, because qv_report_gbk_fatal does not return.
engine::Sprite* frame_sprite(const char* frame) {
    engine::SpriteFrame* f = frame ? engine::SpriteFrameCache::shared().frame(frame) : nullptr;
    if (!f) {
        // The framework's own text, and after it the same in English with the real fault.
        const char* name = frame ? frame : "(null)";
        char own[512];
        std::snprintf(own, sizeof own, qv::text::kButtonFrameMissing, name);
        const char* sheet = qv_get_plist_for_png(name);
        const std::string fault =
            sheet ? QvPositionsOfPlist::shareQvPositionsOfPlist()->pictureFault(sheet) : "";
        const std::string english =
            fault.empty()
                ? std::string("the button picture \"") + name + "\" is in no loaded sprite sheet"
                : std::string("the button picture \"") + name + "\" cannot be shown: the sheet " +
                      sheet + " has no usable picture (" + fault + ")";
        qv_report_gbk_fatal("", "%s\n%s.", own, english.c_str());
    }
    return engine::Sprite::create_with_frame(f);
}

}  // namespace

QvMenuItemSprite* QvMenuItemSprite::create(engine::Node* normal, engine::Node* selected,
                                           engine::Node* disabled) {
    QvMenuItemSprite* item = new QvMenuItemSprite();
    item->autorelease();
    item->set_normal_image(normal);
    item->set_selected_image(selected);
    item->set_disabled_image(disabled);
    return item;
}

// Takes the top of the parent chain as the item's scene and drops the press, without a message,
// when another scene is newest.
void QvMenuItemSprite::activate() {
    engine::Node* root = this;
    while (root->parent()) root = root->parent();
    // The dialogs lie over every scene: their buttons answer whichever scene is newest.
    if (qv_in_dialog_layer(this)) {
        engine::MenuItemSprite::activate();
        return;
    }
    QvScene* newest = qv_getNewestSceneForMenu();
    if (newest && root != newest) return;
    // With no newest scene recorded yet, the item's own root is recorded and the press goes
    // through. The cast records null when that root is not a QvScene.
    if (!newest) qv_setNewestSceneForMenu(dynamic_cast<QvScene*>(root));
    engine::MenuItemSprite::activate();
}

QvMenu::QvMenu() {
    qv_init();
    set_touch_priority(priority_);
}

QvMenu* QvMenu::create(const char* plist, const char* normal, engine::Ref* target,
                       SEL_QvMenu selector) {
    QvMenu* menu = create(plist, normal, normal, normal, target, selector);
    // The three images show one frame but are separate sprites, so this moves the pressed one
    // alone: (x, y) becomes (x + 4, y - 4).
    if (engine::Sprite* pressed = menu->getSelectedSprite()) {
        engine::Vec2f p = pressed->position();
        pressed->set_position(p.x + kPressedDx, p.y + kPressedDy);
    }
    return menu;
}

QvMenu* QvMenu::create(const char* plist, const char* normal, const char* selected,
                       const char* disabled, engine::Ref* target, SEL_QvMenu selector) {
    std::string sheet = plist ? plist : "";
    // A given plist wins; otherwise the registry names the sheet. If neither gives one, the frame
    // must already be in the cache or frame_sprite ends the program.
    if (sheet.empty() && normal) {
        if (const char* found = qv_get_plist_for_png(normal)) sheet = found;
    }
    if (!sheet.empty()) qv_add_plist(sheet.c_str(), -1, -1);
    QvMenu* menu = new QvMenu();
    menu->autorelease();
    engine::Sprite* n = frame_sprite(normal);
    engine::Sprite* s = frame_sprite(selected ? selected : normal);
    engine::Sprite* d = frame_sprite(disabled ? disabled : normal);
    QvMenuItemSprite* item = QvMenuItemSprite::create(n, s, d);
    menu->takeSelector(target, selector);
    menu->initWithItem(item);
    if (ends_in_one(normal)) {
        engine::Vec2f at = qv_point_of(normal);
        menu->set_position(qv_pos(at.x, at.y));
    } else {
        menu->set_position(qv_pos_mm(0, 0));
    }
    return menu;
}

QvMenu* QvMenu::create(const char* text, const char* font, float size, engine::Ref* target,
                       SEL_QvMenu selector, engine::Color3b colour) {
    engine::Image image;
    std::string error;
    const std::string utf8 = qv_gbk_to_utf8(text ? text : "");
    // A rendering failure is reported but does not stop the program: the button is still built,
    // with blank sprites when there is no texture.
    if (!engine::render_system_text(utf8, font ? font : "", size, image, error)) {
        qv_report_utf8("", "QvMenu: %s", error.c_str());
    }
    engine::RefPtr<engine::Texture> texture = engine::Texture::make(std::move(image));
    QvMenu* menu = new QvMenu();
    menu->autorelease();
    engine::Sprite* images[3] = {};
    for (engine::Sprite*& sprite : images) {
        sprite = texture ? engine::Sprite::create_with_texture(texture) : engine::Sprite::create();
        sprite->set_color(colour);
    }
    images[1]->set_position(kPressedDx, kPressedDy);
    menu->takeSelector(target, selector);
    menu->initWithItem(QvMenuItemSprite::create(images[0], images[1], images[2]));
    menu->set_position(qv_pos_mm(0, 0));
    return menu;
}

// Clearing the method alone is enough, because name, file and line are read only while it is set.
// The target is kept as a plain pointer, so it must still exist when the button is pressed.
void QvMenu::takeSelector(engine::Ref* target, SEL_QvMenu passed) {
    qv::PendingSelector& pending = qv::pending_selector();
    selector_ = pending.method ? pending.method : passed;
    selectorName_ = pending.method ? pending.name : nullptr;
    selectorFile_ = pending.method ? pending.file : nullptr;
    selectorLine_ = pending.method ? pending.line : 0;
    target_ = target;
    pending.method = nullptr;
}

// Puts the anchor in the middle, so that a position given to the button is that of its centre. An
// item of 100 by 40 stands at (50, 20) inside the menu.
void QvMenu::initWithItem(QvMenuItemSprite* item) {
    item->set_callback([this](engine::MenuItem* i) { clicked(i); });
    add_item(item);
    const engine::Vec2f size = item->content_size();
    set_content_size(size);
    set_ignore_anchor_point_for_position(false);
    set_anchor_point(engine::Vec2f{0.5f, 0.5f});
    item->set_position(size.x * 0.5f, size.y * 0.5f);
    scrollViewTested_ = false;
    inScrollView_ = false;
    scrollView_ = nullptr;
}

void QvMenu::clicked(engine::MenuItem*) {
    if (target_ && selector_) (target_->*selector_)(this);
}

bool QvMenu::press() {
    if (tracking_) return false;
    return engine::Menu::press(getMenuItemSprite());
}

// The value is kept in priority_ too, because register_with_touch_dispatcher sets it again from
// there.
void QvMenu::setQvMenuPriority(int priority) {
    priority_ = priority;
    set_touch_priority(priority);
}

void QvMenu::register_with_touch_dispatcher() {
    // Its own priority, swallowing what it claims.
    set_touch_priority(priority_);
    set_touch_swallows(true);
    engine::Menu::register_with_touch_dispatcher();
}

engine::MenuItemSprite* QvMenu::getMenuItemSprite() const {
    for (engine::Node* child : children()) {
        if (auto* item = dynamic_cast<engine::MenuItemSprite*>(child)) return item;
    }
    return nullptr;
}

engine::Sprite* QvMenu::getNormalSprite() const {
    engine::MenuItemSprite* item = getMenuItemSprite();
    return item ? dynamic_cast<engine::Sprite*>(item->normal_image()) : nullptr;
}
engine::Sprite* QvMenu::getSelectedSprite() const {
    engine::MenuItemSprite* item = getMenuItemSprite();
    return item ? dynamic_cast<engine::Sprite*>(item->selected_image()) : nullptr;
}
engine::Sprite* QvMenu::getDisabledSprite() const {
    engine::MenuItemSprite* item = getMenuItemSprite();
    return item ? dynamic_cast<engine::Sprite*>(item->disabled_image()) : nullptr;
}

// The first call fixes the answer, so asking before the button hangs in its final parent would
// keep a wrong one. A true result also means scrollView_ is set, which touch_began relies on.
bool QvMenu::isInScrollView() {
    if (!scrollViewTested_) {
        scrollViewTested_ = true;
        for (engine::Node* n = parent(); n; n = n->parent()) {
            if (auto* view = dynamic_cast<QvScrollView*>(n)) {
                scrollView_ = view;
                inScrollView_ = true;
                break;
            }
        }
    }
    return inScrollView_;
}

// Turns down a touch outside the visible part of the scroll view, then a second finger while one
// is tracked, then whatever the engine menu does not claim.
bool QvMenu::touch_began(engine::Touch* touch) {
    if (isInScrollView() && !scrollView_->viewRectInWorld().contains(touch->location())) {
        return false;
    }
    if (tracking_) return false;
    if (engine::Menu::touch_began(touch)) {
        tracking_ = true;
        trackedTouch_ = touch->id();
        touchStart_ = touch->location();
        return true;
    }
    tracking_ = false;
    return false;
}

// From here on the moves and the end of the old finger are ignored, until touch_began claims a new
// one.
void QvMenu::stopTracking() {
    tracking_ = false;
    trackedTouch_ = -1;
}

void QvMenu::touch_moved(engine::Touch* touch) {
    if (!tracking_ || touch->id() != trackedTouch_) return;
    if (isInScrollView()) {
        const engine::Vec2f d = touch->location() - touchStart_;
        // One axis is enough, and exactly 30 is still within the slop: a drag of (30, 12) goes on
        // as a press, (31, 0) gives it up.
        if (std::fabs(d.x) > kScrollViewSlop || std::fabs(d.y) > kScrollViewSlop) {
            // The view takes the drag: the press is given up without a call.
            stopTracking();
            engine::Menu::touch_cancelled(touch);
            return;
        }
    }
    engine::Menu::touch_moved(touch);
}

void QvMenu::touch_ended(engine::Touch* touch) {
    if (!tracking_) return;
    // The press may take this button away (a panel closing itself): keep it until we are done.
    const engine::RefPtr<QvMenu> keep(this);
    // Tracking is still on during this call, so press() is refused while it runs.
    engine::Menu::touch_ended(touch);
    if (touch->id() == trackedTouch_) stopTracking();
}

void QvMenu::touch_cancelled(engine::Touch* touch) {
    if (!tracking_) return;
    engine::Menu::touch_cancelled(touch);
    if (touch->id() == trackedTouch_) stopTracking();
}
