/*
 * Holds the layout helpers that touch the director or scene nodes. It gathers the director's sizes
 * into the facts used when no scope or source is set, and it anchors, places and scales nodes with
 * the results of the other layout functions.
 */
#include "framework/qv_layout.h"

#include "framework/qv_report.h"
#include "framework/qv_texts.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/node.h"

using engine::Vec2f;

namespace qv {
ViewFacts director_view_facts() {
    engine::Director& d = engine::Director::shared();
    ViewFacts f;
    f.frame = d.frame_size();
    f.design = d.win_size();
    f.view = d.visible_size();
    f.origin = d.visible_origin();
    f.safe_size = d.safe_size();
    f.safe_origin = d.safe_origin();
    return f;
}
}  // namespace qv

#define QV_DEFINE_ANCHOR(code, fx, fy)                                                 \
    void qv_anchor_##code(engine::Node* node) {                                        \
        node->set_anchor_point(Vec2f{static_cast<float>(fx), static_cast<float>(fy)}); \
        node->set_ignore_anchor_point_for_position(false);                             \
    }
QV_LAYOUT_CODES(QV_DEFINE_ANCHOR)
#undef QV_DEFINE_ANCHOR

Vec2f qv_a_to_b(const std::string& a, engine::Node* node_a, const std::string& b,
                engine::Node* node_b) {
    Vec2f pa = qv_point_of(a), pb = qv_point_of(b);
    Vec2f at = node_a->position();
    // With a at (100, 200) and b at (130, 180) in the sheet, a node at (50, 50) gives (80, 30).
    // The result is in the space of node_a's parent, so node_b should share that parent.
    Vec2f p{at.x + (pb.x - pa.x), at.y + (pb.y - pa.y)};
    if (node_b) node_b->set_position(p);
    return p;
}

void qv_set_node_auto_scale(engine::Node* node, bool by_height) {
    Vec2f d = qv_design_size();
    if (d.x != 1280 && d.y != 1280) {
        qv_report_gbk_fatal("", "%s", qv::text::kAutoScaleDesign);
    }
    Vec2f anchor = node->anchor_point();
    if (anchor.x != 0.5f || anchor.y != 0.5f) {
        qv_report_gbk_fatal("", "%s", qv::text::kAutoScaleAnchor);
    }
    // The view size comes first because its qv_init may fill in the content rect read next. A view
    // 1280 high over content 1024 high gives a scale of 1.25.
    Vec2f v = qv_view_size();
    engine::Rectf c = qv_get_content_rect();
    node->set_scale(by_height ? v.y / c.h : v.x / c.w);
}
