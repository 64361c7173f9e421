// Nested clipping. Each new clip is intersected with the one below it and closing a clip
// restores the previous one; the top rectangle is the clip in force. The slide transitions draw
// each scene inside such a clip.
#pragma once

#include <vector>

#include "platform/engine/core/geometry.h"

namespace engine {
class Node;
}

class QvScissorStack {
public:
    static QvScissorStack* shareQvScissorStack();

    // Opens a clip given in the node's own coordinates (null: world coordinates).
    void push(engine::Node* node, float x, float y, float w, float h);
    // Closes the innermost clip; on an empty stack it reports and does nothing else.
    void pop();
    // Reports when a clip is still open.
    void AssertIsNull();

    // The open clips in world points, bottom first.
    const std::vector<engine::Rectf>& rects() const { return rects_; }

private:
    void apply();
    std::vector<engine::Rectf> rects_;
};

// Opens a clip over a whole scene that moves along one axis: the visible area, widened along
// that axis to the window's full extent and centred on the view, then trimmed by the four
// amounts (x grows by left, the width shrinks by right, y grows by bottom, the height by top).
void s_set_clip_rect_full(engine::Node* scene, bool horizontal, float left, float right,
                          float bottom, float top);
void s_close_clip_rect();
