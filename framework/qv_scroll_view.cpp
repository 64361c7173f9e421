/*
 * The window stays put while the finger moves container_ inside it. The touch handlers follow one
 * touch, kept by id in touch_, from a start inside the window until it ends or is cancelled, and
 * visit() clips the content to the window as it draws.
 */
#include "framework/qv_scroll_view.h"

#include "framework/qv_scissor.h"
#include "platform/engine/scene/director.h"

namespace {
// Ahead of the buttons inside it, sharing the touch with them.
constexpr int kScrollViewPriority = -129;
}  // namespace

QvScrollView* QvScrollView::create(engine::Vec2f view_size, engine::Node* container) {
    QvScrollView* view = new QvScrollView();
    view->autorelease();
    view->viewSize_ = view_size;
    view->container_ = container ? container : engine::Node::create();
    view->add_child(view->container_);
    view->set_content_size(view_size);
    view->set_touch_priority(kScrollViewPriority);
    view->set_touch_swallows(false);
    view->set_touch_enabled(true);
    return view;
}

QvScrollView::~QvScrollView() = default;

engine::Rectf QvScrollView::viewRectInWorld() const {
    // position() is in the parent's coordinates, while touches are compared in world ones; without
    // a parent no conversion is needed.
    engine::Vec2f at = parent() ? parent()->convert_to_world_space(position()) : position();
    return engine::Rectf{at.x, at.y, viewSize_.x, viewSize_.y};
}

bool QvScrollView::touch_began(engine::Touch* touch) {
    if (touch_ != -1 || !is_visible() || !viewRectInWorld().contains(touch->location())) {
        return false;
    }
    touch_ = touch->id();
    return true;
}

void QvScrollView::touch_moved(engine::Touch* touch) {
    if (touch->id() != touch_) return;
    // The content moves by the same amount as the finger, with no limit at its edges.
    container_->set_position(container_->position() + touch->delta());
}

void QvScrollView::touch_ended(engine::Touch* touch) {
    if (touch->id() == touch_) touch_ = -1;
}

void QvScrollView::touch_cancelled(engine::Touch* touch) {
    if (touch->id() == touch_) touch_ = -1;
}

void QvScrollView::visit(engine::DrawList& list, const engine::Affine& parent_world) {
    // Leaving before the push keeps the shared clip stack balanced, as each push here needs its
    // pop.
    if (!is_visible()) return;
    QvScissorStack* clips = QvScissorStack::shareQvScissorStack();
    clips->push(this, 0, 0, viewSize_.x, viewSize_.y);
    engine::Layer::visit(list, parent_world);
    clips->pop();
}
