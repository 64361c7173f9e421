// Screen geometry and the layout helpers every screen places its nodes with. They turn
// anchor-relative offsets, fractions of the screen and positions recorded in sprite sheets into
// engine points, hiding the difference between the 768 x 1280 design area and the device.
// Everything is read afresh on every call: nothing is cached, so a resized window is followed.
#pragma once

#include <string>

#include "platform/engine/io/plist.h"  // engine::Vec2f, engine::Rectf

namespace engine {
class Node;
}

namespace qv {

// What the layout reads from the engine's view. The default source asks the director; tests
// install their own to describe a device.
struct ViewFacts {
    engine::Vec2f frame;   // the device surface in pixels
    engine::Vec2f design;  // the design resolution
    engine::Vec2f view;    // the visible part of the design area
    engine::Vec2f origin;  // where that visible part starts
    // The part of it no system bar or notch covers; a zero size means the whole view.
    engine::Vec2f safe_size;
    engine::Vec2f safe_origin;
};
using ViewSource = ViewFacts (*)();
void set_view_source(ViewSource source);  // null restores the director
ViewFacts view_facts();
ViewFacts director_view_facts();

// A screen built for a view other than the one on show (a screen on a phone narrower than it is
// drawn for is built for a wider view and shown scaled down whole): while a scope is alive every
// layout function reads its facts, and the pos area follows them. Scopes nest.
class ScopedView {
public:
    explicit ScopedView(const ViewFacts& facts);
    ~ScopedView();
    ScopedView(const ScopedView&) = delete;
    ScopedView& operator=(const ScopedView&) = delete;

private:
    ViewFacts facts_;
    const ViewFacts* outer_;
};

// The width of the reference phone's view (9:16), in design points: the screens that put their
// parts side by side are drawn for it.
constexpr float kReferenceWidth = 720;

// How a screen fits a view narrower than it is drawn for (a phone taller than 9:16, which shows
// less of the design's width): built for a view `width` points wide, centred as every view is
// (720 is where the reference phone's view is), and as tall as the phone's shape makes it, then
// shown scaled down whole, a few points clear of the sides, so nothing is cut off and every part
// keeps its size against the others.
struct NarrowFit {
    float scale = 1;       // built points to screen points
    engine::Vec2f offset;  // where the built origin lands on the screen
    ViewFacts view;        // the view the screen is built for, in built points
    bool scaled() const { return scale != 1; }
};
// For the view on show (its safe part): the view itself, unscaled, where it is wide enough.
NarrowFit narrow_fit(const ViewFacts& shown, float width = kReferenceWidth);

// Forgets the layout record (content rect, max pos size, old pos rect) for a fresh start in tests.
void reset_layout_record();

}  // namespace qv

// Settings.
void qv_content_size_pos_init();
void qv_set_content_rect(float x, float y, float w, float h);
engine::Rectf qv_get_content_rect();
void qv_set_max_pos_size(float w, float h);
void qv_set_auto_max_pos_size();
void qv_use_old_pos_rect();
void qv_set_landscape(bool flag);
void qv_set_portrait(bool flag);
bool qv_is_landscape();
bool qv_is_portrait();

// Sizes and points.
engine::Vec2f qv_frame_size();
engine::Vec2f qv_design_size();
engine::Vec2f qv_design_mm();
engine::Vec2f qv_view_size();
engine::Vec2f qv_view_origin();
float qv_view_width();
float qv_view_height();
engine::Vec2f qv_pos_size();
float qv_pos_width();
float qv_pos_height();
engine::Vec2f qv_pos_origin();
engine::Vec2f qv_screen_winsize();

// Positions.
engine::Vec2f qv_layer_at(engine::Vec2f size, double fx, double fy, engine::Vec2f origin);
engine::Vec2f qv_view_at(double fx, double fy);
engine::Vec2f qv_pos_at(double fx, double fy);
engine::Vec2f qv_pos(double x, double y);

// The nine anchor codes: horizontal l/m/r, then vertical t/m/b, with their fractions.
// clang-format off
#define QV_LAYOUT_CODES(X) \
    X(lt, 0, 1)            \
    X(lm, 0, 0.5)          \
    X(lb, 0, 0)            \
    X(mt, 0.5, 1)          \
    X(mm, 0.5, 0.5)        \
    X(mb, 0.5, 0)          \
    X(rt, 1, 1)            \
    X(rm, 1, 0.5)          \
    X(rb, 1, 0)
// clang-format on

#define QV_DECLARE_CODE(code, fx, fy)                                                              \
    engine::Vec2f qv_layer_##code(engine::Vec2f size, double dx, double dy, engine::Vec2f origin); \
    engine::Vec2f qv_view_##code##_relate(double dx, double dy);                                   \
    engine::Vec2f qv_pos_##code(double dx, double dy);                                             \
    engine::Vec2f qv_pos_##code##_relate(double dx, double dy);                                    \
    void qv_anchor_##code(engine::Node* node);
QV_LAYOUT_CODES(QV_DECLARE_CODE)
#undef QV_DECLARE_CODE

// Positions and sizes recorded for a frame by the sprite-sheet registry; (0, 0) when none is.
engine::Vec2f qv_point_of(const std::string& name);
engine::Vec2f qv_size_of(const std::string& name);
// Node a's position moved by the sheet distance from frame a to frame b; node b, when given, is
// moved there. Sheet units, unscaled: parts of a panel keep their places around it.
engine::Vec2f qv_a_to_b(const std::string& a, engine::Node* node_a, const std::string& b,
                        engine::Node* node_b = nullptr);

// Scaling between 4:3 (narrow) and about 16:9 (wide) screens.
float qv_get_node_auto_scale(float wide, float narrow);
void qv_set_node_auto_scale(engine::Node* node, bool by_height);
