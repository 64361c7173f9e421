/*
 * Keeps a stack of clip rectangles in world points and sets the top one on the director's draw
 * list after each change. push() converts and intersects, pop() brings back the rectangle below,
 * and each push needs its own pop. s_set_clip_rect_full and s_close_clip_rect are such a pair for
 * whole scenes, working on the shared stack.
 */
#include "framework/qv_scissor.h"

#include <algorithm>

#include "framework/qv_atexit.h"
#include "framework/qv_layout.h"
#include "framework/qv_report.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/node.h"

namespace {
QvScissorStack* g_stack = nullptr;

void destroy_stack(void*) {
    delete g_stack;
    g_stack = nullptr;
}
}  // namespace

// Made on first use and deleted at shutdown through qv_atexit.
QvScissorStack* QvScissorStack::shareQvScissorStack() {
    if (!g_stack) {
        g_stack = new QvScissorStack();
        qv_atexit(destroy_stack, nullptr);
    }
    return g_stack;
}

void QvScissorStack::push(engine::Node* node, float x, float y, float w, float h) {
    engine::Vec2f a{x, y}, b{x + w, y + h};
    if (node) {
        a = node->convert_to_world_space(a);
        b = node->convert_to_world_space(b);
    }
    // A new clip is at least 1 point in each direction before it is intersected.
    engine::Rectf r{a.x, a.y, std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)};
    if (!rects_.empty()) {
        const engine::Rectf& top = rects_.back();
        // Inside {0, 0, 100, 100}, a clip {80, 50, 60, 100} becomes {80, 50, 20, 50}. Clips that
        // do not meet give a size of 0, not a negative one.
        float left = std::max(r.x, top.x), bottom = std::max(r.y, top.y);
        float right = std::min(r.x + r.w, top.x + top.w);
        float upper = std::min(r.y + r.h, top.y + top.h);
        r = engine::Rectf{left, bottom, std::max(right - left, 0.0f),
                          std::max(upper - bottom, 0.0f)};
    }
    rects_.push_back(r);
    apply();
}

void QvScissorStack::pop() {
    if (rects_.empty()) {
        qv_report_utf8("GL_SCISSOR_TEST pop twice.", "GL_SCISSOR_TEST pop twice.");
        return;
    }
    rects_.pop_back();
    apply();
}

void QvScissorStack::AssertIsNull() {
    if (!rects_.empty()) {
        qv_report_utf8("GL_SCISSOR_TEST AssertIsNull.", "GL_SCISSOR_TEST AssertIsNull.");
    }
}

// Everything drawn from now on is cut to the top rectangle, or not cut at all.
void QvScissorStack::apply() {
    engine::DrawList& list = engine::Director::shared().draw_list();
    if (rects_.empty()) {
        list.clear_clip();
    } else {
        // The top rectangle alone is enough, since it was already cut to those below it.
        list.set_clip(rects_.back());
    }
}

void s_set_clip_rect_full(engine::Node* scene, bool horizontal, float left, float right,
                          float bottom, float top) {
    engine::Vec2f o = qv_view_origin();
    engine::Vec2f v = qv_view_size();
    engine::Vec2f win = engine::Director::shared().win_size();
    engine::Rectf r{o.x, o.y, v.x, v.y};
    if (horizontal) {
        // With a window 1000 wide and a view 800 wide at x 100, the clip starts at 0 and is 1000
        // wide.
        r.x -= (win.x - v.x) / 2;
        r.w = win.x;
    } else {
        r.y -= (win.y - v.y) / 2;
        r.h = win.y;
    }
    // Moving x also moves the far edge: in that example left 10 and right 10 give 10 to 1000, and
    // right 20 is needed to end at 990.
    r.x += left;
    r.w -= right;
    r.y += bottom;
    r.h -= top;
    QvScissorStack::shareQvScissorStack()->push(scene, r.x, r.y, r.w, r.h);
}

void s_close_clip_rect() {
    QvScissorStack::shareQvScissorStack()->pop();
}
