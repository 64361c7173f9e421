// A scrolling container: a window of `view size` onto a content node that the finger drags
// around, clipped to the window. Buttons inside it give their touch up to the drag (see QvMenu).
#pragma once

#include "platform/engine/scene/scene.h"

class QvScrollView : public engine::Layer {
public:
    // The view's lower-left corner is its position; `container` (may be null: an empty node)
    // becomes its content.
    static QvScrollView* create(engine::Vec2f view_size, engine::Node* container = nullptr);
    ~QvScrollView() override;

    engine::Vec2f getViewSize() const { return viewSize_; }
    void setViewSize(engine::Vec2f size) { viewSize_ = size; }
    engine::Node* getContainer() const { return container_; }
    // The view's window in world points.
    engine::Rectf viewRectInWorld() const;

    bool touch_began(engine::Touch* touch) override;
    void touch_moved(engine::Touch* touch) override;
    void touch_ended(engine::Touch* touch) override;
    void touch_cancelled(engine::Touch* touch) override;
    void visit(engine::DrawList& list, const engine::Affine& parent_world) override;

private:
    QvScrollView() = default;
    engine::Vec2f viewSize_;
    engine::RefPtr<engine::Node> container_;
    int touch_ = -1;
};
