/*
 * Lets keys and a pad work a screen's buttons: one button per scene has the focus, direction keys
 * move it by position on screen, and a ring is drawn round it. The shared QvFocus holds the state,
 * namely whether the ring shows and which button each scene last had. A key goes through key(),
 * which asks focused() for the current button and then moves on or presses it. QvFocusRing::draw
 * asks the same focused(), so the ring marks the button a key would act on. A touch that reaches
 * the ring hides it again.
 */
#include "framework/qv_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/qv_dialog.h"
#include "framework/qv_menu.h"
#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "framework/qv_scroll_layer.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/scene/director.h"

namespace {

using engine::Key;
using engine::Node;
using engine::Vec2f;

// When a 17th scene is remembered, the entry at the front of the list is dropped.
constexpr int kMemoryRoom = 16;

bool item_tappable(QvMenu* menu) {
    engine::MenuItemSprite* item = menu->getMenuItemSprite();
    return item && item->is_visible() && item->is_enabled() && menu->is_enabled() &&
           menu->is_touch_enabled() && menu->is_running();
}

// A hidden node cuts off its whole subtree, and a QvMenu is a leaf whether or not it can be
// tapped. The buttons come out in child order, parents before children; callers that keep the last
// match rely on that order.
void collect(Node* node, std::vector<QvMenu*>& out) {
    if (!node->is_visible()) return;
    if (auto* menu = dynamic_cast<QvMenu*>(node)) {
        if (item_tappable(menu)) out.push_back(menu);
        return;
    }
    for (Node* child : node->children()) collect(child, out);
}

Node* root_of(Node* node) {
    while (node && node->parent()) node = node->parent();
    return node;
}

// The paged layer holding `button`, and the number of its page; null when there is none.
QvScrollLayer* pager_of(QvMenu* button, int& page) {
    // `below` trails `n` by one step, so at the pager it is the pager's direct child on the way to
    // the button, which is what gets compared with the pages. A button in the pager but on none of
    // its pages gives null, and pagers further out are not tried.
    Node* below = button;
    for (Node* n = button->parent(); n; below = n, n = n->parent()) {
        auto* pager = dynamic_cast<QvScrollLayer*>(n);
        if (!pager) continue;
        const auto& pages = pager->getPages();
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].get() == below) {
                page = static_cast<int>(i);
                return pager;
            }
        return nullptr;
    }
    return nullptr;
}

Vec2f middle_of(Node* node) {
    return node->convert_to_world_space(node->content_size() * 0.5f);
}

// Judges the button's middle alone, at its resting place, so a button half off the edge still
// counts while its middle is inside.
bool on_show(QvMenu* button) {
    const engine::Director& d = engine::Director::shared();
    const Vec2f at = QvFocus::place_of(button);
    const Vec2f o = d.visible_origin(), s = d.visible_size();
    return at.x >= o.x && at.x <= o.x + s.x && at.y >= o.y && at.y <= o.y + s.y;
}

}  // namespace

QvFocus& QvFocus::shared() {
    static QvFocus focus;
    return focus;
}

void QvFocus::forget(const void* scene) {
    std::erase_if(memory_, [scene](const Memory& m) { return m.scene == scene; });
}

void QvFocus::reset() {
    shown_ = false;
    keys_used_ = false;
    memory_.clear();
}

// Builds the list afresh from the tree on each call. A null scene gives an empty list.
std::vector<QvMenu*> QvFocus::reachable(Node* scene) {
    std::vector<QvMenu*> out;
    if (!scene) return out;
    // Buttons of a screen that is no longer the newest do nothing when tapped (a dialog's do).
    QvScene* newest = qv_getNewestSceneForMenu();
    if (newest && dynamic_cast<QvScene*>(scene) && newest != scene) return out;
    collect(scene, out);
    return out;
}

Vec2f QvFocus::place_of(QvMenu* button) {
    const Vec2f middle = middle_of(button);
    int page = 0;
    QvScrollLayer* pager = pager_of(button, page);
    if (!pager || !pager->parent()) return middle;
    // Where the button stands once the page on show has come to rest (it may be sliding).
    const Vec2f inside = pager->convert_to_node_space(middle);
    // Example: if the current page rests at x = -640 and the button's middle is at x = 900 inside
    // the pager, the place is 260 in the pager's parent, however far the slide has come.
    const Vec2f rest{pager->positionForPageWithNumber(pager->getCurrentScreen()).x,
                     pager->position().y};
    return pager->parent()->convert_to_world_space(rest + inside);
}

// Tries three choices in turn: the last button in tree order with the FIRST role, then the first
// one inside the visible area, then simply the first, even off screen.
QvMenu* QvFocus::first_of(Node* scene) {
    const std::vector<QvMenu*> live = reachable(scene);
    QvMenu* first = nullptr;
    for (QvMenu* b : live)
        if (b->focusRoles() & QV_FOCUS_FIRST) first = b;
    if (first) return first;
    for (QvMenu* b : live)
        if (on_show(b)) return b;
    return live.empty() ? nullptr : live.front();
}

// A remembered pointer is only compared with the live buttons, and the one returned comes from
// `live`, so a button that has gone or been disabled is not handed out.
QvMenu* QvFocus::remembered(Node* scene, const std::vector<QvMenu*>& live) const {
    for (const Memory& m : memory_)
        if (m.scene == scene)
            for (QvMenu* b : live)
                if (b == m.button) return b;
    return nullptr;
}

void QvFocus::remember(Node* scene, QvMenu* button) {
    // Removing the old entry before appending keeps one entry per scene and puts the latest focus
    // at the end, so the one dropped for room is the scene focused longest ago.
    std::erase_if(memory_, [scene](const Memory& m) { return m.scene == scene; });
    memory_.push_back({scene, button});
    if (memory_.size() > kMemoryRoom) memory_.erase(memory_.begin());
}

// Not a plain getter: without a usable remembered button it stores a new choice through focus(),
// which may also turn a pager's page. Drawing the ring can trigger this too.
QvMenu* QvFocus::focused(Node* scene) {
    const std::vector<QvMenu*> live = reachable(scene);
    if (live.empty()) return nullptr;
    if (QvMenu* b = remembered(scene, live)) return b;
    // A new screen, or its button went (a panel closed, a page rebuilt): its first one.
    QvMenu* first = first_of(scene);
    if (first) focus(scene, first);
    return first;
}

void QvFocus::focus(Node* scene, QvMenu* button) {
    remember(scene, button);
    int page = 0;
    if (QvScrollLayer* pager = pager_of(button, page); pager && page != pager->getCurrentScreen())
        pager->moveToPage(page);
}

bool QvFocus::move(Node* scene, Move direction) {
    QvMenu* from = focused(scene);
    if (!from) return false;
    // Indexed by the value of Move, so the rows must stay in the enumerators' order; up is
    // positive y.
    static constexpr Vec2f kWays[4] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const Vec2f way = kWays[static_cast<int>(direction)];
    const Vec2f here = place_of(from);
    // The nearest button that way: ahead along the direction, and preferably within 45 degrees
    // of it; sideways distance counts double, so a button straight ahead beats a nearer one
    // off to the side.
    QvMenu* best = nullptr;
    bool best_in_cone = false;
    float best_score = std::numeric_limits<float>::max();
    for (QvMenu* b : reachable(scene)) {
        if (b == from) continue;
        const Vec2f d = place_of(b) - here;
        // The dot product gives the distance along the direction, the cross product the distance
        // off it. Moving right, a button at (100, 40) from here scores 100 + 2 * 40 = 180 and
        // loses to one at (150, 0), which scores 150. One at (30, 50) scores 130 but lies outside
        // the cone, so both beat it.
        const float ahead = d.x * way.x + d.y * way.y;
        const float aside = std::fabs(d.x * way.y - d.y * way.x);
        // Drops buttons behind or level with this one, such as one straight above when moving
        // right.
        if (ahead < 1) continue;
        const bool in_cone = aside <= ahead;
        const float score = ahead + 2 * aside;
        // Being in the cone outranks any score. On equal scores the earlier button in tree order
        // stays.
        if ((in_cone && !best_in_cone) || (in_cone == best_in_cone && score < best_score)) {
            best = b;
            best_in_cone = in_cone;
            best_score = score;
        }
    }
    if (best) {
        focus(scene, best);
        return true;
    }
    // No button that way: sideways, a paged layer with nothing to focus turns its page (the
    // help pages).
    if (direction == Move::Left || direction == Move::Right)
        return turn_page(scene, direction == Move::Left ? -1 : 1);
    return false;
}

// The first visible, touch-enabled pager the walk meets decides alone: at its first or last page
// the answer is false, with no wrapping round and no search for another pager.
bool QvFocus::turn_page(Node* scene, int step) {
    std::vector<Node*> todo{scene};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (!n->is_visible()) continue;
        if (auto* pager = dynamic_cast<QvScrollLayer*>(n); pager && pager->is_touch_enabled()) {
            const int to = pager->getCurrentScreen() + step;
            if (to < 0 || to >= pager->getTotalScreens()) return false;
            pager->moveToPage(to);
            return true;
        }
        for (Node* child : n->children()) todo.push_back(child);
    }
    return false;
}

void QvFocus::back(engine::Layer* layer) {
    if (!layer) return;
    keys_used_ = true;
    Node* scene = root_of(layer);
    // The screen's own back button, when it has one; a greyed one does nothing, as a tap.
    bool has_back = false;
    std::vector<QvMenu*> all;
    std::vector<QvMenu*> backs;
    std::vector<Node*> todo{scene};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (auto* menu = dynamic_cast<QvMenu*>(n)) {
            // This walk counts hidden and disabled back buttons as well. If the screen has one
            // that cannot be pressed now, nothing happens, rather than the scene being popped.
            if (menu->focusRoles() & QV_FOCUS_BACK) has_back = true;
            continue;
        }
        for (Node* child : n->children()) todo.push_back(child);
    }
    if (!has_back) {
        qv_try_pop_scene(layer);
        return;
    }
    QvMenu* back = nullptr;
    for (QvMenu* b : reachable(scene))
        if (b->focusRoles() & QV_FOCUS_BACK) back = b;  // the topmost: a panel's close button
    if (back) back->press();
}

// Returns whether the key was used. False means the layer is not running, the key has no meaning
// here, or there is no button to focus.
bool QvFocus::key(engine::Layer* layer, Key key, Node* scope) {
    if (!layer || !layer->is_running()) return false;
    keys_used_ = true;
    // QvDialog passes itself as scope, which keeps the focus among its own buttons instead of
    // searching from the root above it.
    Node* scene = scope ? scope : root_of(layer);
    switch (key) {
        case Key::PadB:
            keys_used_ = true;
            layer->back_key_clicked();  // as Escape: the screen may have its own idea of back
            return true;
        // A START button is pressed at once, even while the ring is hidden; the last one in tree
        // order wins.
        case Key::PadStart: {
            QvMenu* start = nullptr;
            for (QvMenu* b : reachable(scene))
                if (b->focusRoles() & QV_FOCUS_START) start = b;
            if (start) {
                start->press();
                return true;
            }
            break;  // as pad A
        }
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
        case Key::PadLeft:
        case Key::PadRight:
        case Key::PadUp:
        case Key::PadDown:
        case Key::Enter:
        case Key::Space:
        case Key::PadA:
            break;
        default:
            return false;
    }
    QvMenu* at = focused(scene);
    if (!at) return false;
    if (!shown_) {
        // The first key shows where the focus is; the next one acts.
        shown_ = true;
        return true;
    }
    switch (key) {
        case Key::Left:
        case Key::PadLeft:
            // The result of move() is ignored: a direction key counts as used even when nothing
            // lies that way.
            move(scene, Move::Left);
            break;
        case Key::Right:
        case Key::PadRight:
            move(scene, Move::Right);
            break;
        case Key::Up:
        case Key::PadUp:
            move(scene, Move::Up);
            break;
        case Key::Down:
        case Key::PadDown:
            move(scene, Move::Down);
            break;
        default:
            at->press();
            break;
    }
    return true;
}

// --- the ring ----------------------------------------------------------------------------

QvFocusRing* QvFocusRing::create() {
    auto* ring = new QvFocusRing();
    ring->autorelease();
    ring->set_tag(kTag);
    // The ring listens to touches only to hide itself. Its priority, -1073741824, is lower than
    // the dialog's -1000000, so it also hears touches that a dialog would swallow.
    ring->set_touch_enabled(true);
    // First of every touch handler, taking none.
    ring->set_touch_priority(std::numeric_limits<int>::min() / 2);
    ring->set_touch_swallows(false);
    return ring;
}

void QvFocusRing::add_to(Node* scene) {
    // The tag keeps this to one ring per parent, so repeated calls are harmless. QvDialog::layout
    // removes all children and must therefore call this again.
    if (!scene || scene->child_by_tag(kTag)) return;
    scene->add_child(create(), kZ, kTag);
}

bool QvFocusRing::touch_began(engine::Touch*) {
    QvFocus::shared().hide();
    return false;
}

void QvFocusRing::draw(engine::DrawList& list, const engine::Affine& world) {
    QvFocus& focus = QvFocus::shared();
    if (!focus.shown()) return;
    Node* scope = parent();
    if (!scope) return;
    // A ring whose parent is a dialog skips these checks, so it still draws while the ring of the
    // scene below is held back.
    if (auto* scene = dynamic_cast<QvScene*>(scope)) {
        if (qv_dialog_pending()) return;  // the dialog over it has the focus
        auto* screen = dynamic_cast<QvLayer*>(scene->getSceneLayer());
        if (screen && !screen->shows_focus()) return;
    }
    QvMenu* button = focus.focused(scope);
    if (!button) return;
    // The button's box in the ring's own points (both move with the scene in a slide).
    const engine::Affine to_ring =
        world_to_node_transform().then_after(button->node_to_world_transform());
    const engine::Rectf box =
        engine::transform_rect(to_ring, {0, 0, button->content_size().x, button->content_size().y});
    // Kept inside the visible area, so that the ring of a button in a corner shows whole.
    const engine::Director& d = engine::Director::shared();
    const engine::Rectf view = engine::transform_rect(
        world_to_node_transform(),
        {d.visible_origin().x, d.visible_origin().y, d.visible_size().x, d.visible_size().y});
    const float out = kMargin + kBand + kEdge;
    const float left = std::max(box.x - out, view.x), bottom = std::max(box.y - out, view.y);
    const float right = std::min(box.right() + out, view.right());
    const float top = std::min(box.top() + out, view.top());
    // Draws a hollow frame `inset` inside the outer box as four rectangles. The sides stop short
    // of the top and bottom strips, so no corner is painted twice, which would show in the
    // translucent dark colour. With h = 100 and thick = 4 the sides are 92 tall; a box too small
    // for two strips is skipped.
    auto band = [&](float inset, float thick, engine::Color4b colour) {
        const float x0 = left + inset, y0 = bottom + inset;
        const float w = right - left - 2 * inset, h = top - bottom - 2 * inset;
        if (w < 2 * thick || h < 2 * thick) return;
        auto rect = [&](float x, float y, float rw, float rh) {
            list.add_color_rect(world.then_after(engine::Affine{1, 0, 0, 1, x, y}), {rw, rh},
                                colour);
        };
        rect(x0, y0, w, thick);                                  // bottom
        rect(x0, y0 + h - thick, w, thick);                      // top
        rect(x0, y0 + thick, thick, h - 2 * thick);              // left
        rect(x0 + w - thick, y0 + thick, thick, h - 2 * thick);  // right
    };
    const engine::Color4b dark{20, 16, 40, 220};
    const engine::Color4b bright{255, 214, 0, 255};
    // From the outside in: dark edge, bright band, dark edge. Together they take kEdge + kBand +
    // kEdge of `out`, leaving kMargin clear round the button unless the view's edge cut the box.
    band(0, kEdge, dark);
    band(kEdge, kBand, bright);
    band(kEdge + kBand, kEdge, dark);
}
