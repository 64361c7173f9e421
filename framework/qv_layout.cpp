/*
 * Computes where things go on screen from one set of view facts and one layout record. view_facts
 * picks the source of the facts, and the size and origin functions read through it. The pos area
 * is the uncovered part of the view, cut to the record's maximum size and centred in what is left.
 * Points are then an origin plus a fraction of a size plus an offset, which is either scaled to
 * the pos area or added as it is. The view functions run qv_init first, which fills in the record.
 */
#include "framework/qv_layout.h"

#include "framework/qv_init.h"
#include "framework/qv_plist.h"
#include "framework/qv_report.h"
#include "framework/qv_texts.h"

namespace qv {
namespace {

ViewSource g_source = nullptr;
const ViewFacts* g_scoped = nullptr;  // the innermost ScopedView's facts

// A content rect of four -1 values means none has been chosen yet; qv_content_size_pos_init tests
// for exactly that.
struct LayoutRecord {
    engine::Rectf content{-1, -1, -1, -1};
    bool auto_max = true;
    float max_w = -1, max_h = -1;
    bool old_pos_rect = false;
};
LayoutRecord g_layout;

}  // namespace

void set_view_source(ViewSource source) {
    g_source = source;
}
ViewFacts view_facts() {
    // A living ScopedView wins over an installed source, which wins over the director.
    if (g_scoped) return *g_scoped;
    return g_source ? g_source() : director_view_facts();
}

// The facts are copied into the object and g_scoped points at that copy, so the caller's own may
// go away. Scopes must end in the reverse order of their creation, because each one restores the
// pointer it found.
ScopedView::ScopedView(const ViewFacts& facts) : facts_(facts), outer_(g_scoped) {
    g_scoped = &facts_;
    // The automatic maximum is a stored copy of the view size, so it is taken again once the facts
    // have changed, here and when the scope ends.
    qv_set_auto_max_pos_size();
}

ScopedView::~ScopedView() {
    g_scoped = outer_;
    qv_set_auto_max_pos_size();
}

namespace {
constexpr float kDesignCentreX = 384, kDesignCentreY = 640;
// Screen points kept clear beside the built area, so that what the reference phone shows a few
// points from its edges stays clear of the narrowest phones' edges too.
constexpr float kSideClear = 4;
}  // namespace

// Screen points are built points times `scale` plus `offset`. For a safe part 656 x 1440 at (56,
// -80) and a width of 720, the scale is 648 / 720 = 0.9, the built height 1600, the built origin
// (24, -160) and the offset (38.4, 64). The built left edge 24 then lands on 60 and the right edge
// 744 on 708, each 4 points inside the safe part.
NarrowFit narrow_fit(const ViewFacts& shown, float width) {
    NarrowFit fit;
    fit.view = shown;
    engine::Vec2f safe = shown.safe_size, safe_origin = shown.safe_origin;
    if (safe.x <= 0 || safe.y <= 0) {
        safe = shown.view;
        safe_origin = shown.origin;
    }
    // Besides views that are wide enough, this returns sizes that would make the scale zero or
    // negative, or divide by zero; they come back unscaled.
    if (safe.x >= width || safe.x <= 2 * kSideClear || safe.y <= 0 || width <= 0) return fit;
    const float s = (safe.x - 2 * kSideClear) / width;
    // The safe part, less its sides, becomes `width` points wide, centred on the design area's
    // middle like every view.
    const float tall = safe.y / s;
    const engine::Vec2f built_origin{kDesignCentreX - width / 2, kDesignCentreY - tall / 2};
    fit.scale = s;
    fit.offset = safe_origin + engine::Vec2f{kSideClear, 0} - built_origin * s;
    fit.view.safe_size = engine::Vec2f{width, tall};
    fit.view.safe_origin = built_origin;
    // The whole view goes through the inverse mapping, (screen - offset) / scale, so backgrounds
    // laid out by it still reach the real screen edges.
    fit.view.view = shown.view * (1 / s);
    fit.view.origin = (shown.origin - fit.offset) * (1 / s);
    return fit;
}
void reset_layout_record() {
    g_layout = LayoutRecord{};
}

}  // namespace qv

using engine::Vec2f;

// Fills the content rect only while it is unset, so a rect given earlier through
// qv_set_content_rect is kept, and qv_use_old_pos_rect has an effect only before this runs. Both
// standard rects are centred across the design: 24 + 720 + 24 = 768 and 128 + 1024 + 128 = 1280.
void qv_content_size_pos_init() {
    engine::Rectf& c = qv::g_layout.content;
    if (c.x == -1 && c.y == -1 && c.w == -1 && c.h == -1) {
        Vec2f d = qv_design_size();
        bool old = qv::g_layout.old_pos_rect;
        if (d.x == 768 && d.y == 1280) {
            c = {24, 0, 720, old ? 934.0f : 1024.0f};
        } else if (d.x == 1280 && d.y == 768) {
            c = {128, 0, 1024, old ? 620.0f : 720.0f};
        } else {
            c = {0, 0, d.x, d.y};
        }
    }
    // This comes back into qv_init through qv_view_size; qv_init sets its flag before calling
    // here, so the nested call returns at once.
    qv_set_auto_max_pos_size();
}

void qv_set_content_rect(float x, float y, float w, float h) {
    qv::g_layout.content = {x, y, w, h};
}
engine::Rectf qv_get_content_rect() {
    return qv::g_layout.content;
}

// Fixing a maximum turns the automatic one off, and it stays off until reset_layout_record.
void qv_set_max_pos_size(float w, float h) {
    qv::g_layout.max_w = w;
    qv::g_layout.max_h = h;
    qv::g_layout.auto_max = false;
}

void qv_set_auto_max_pos_size() {
    if (!qv::g_layout.auto_max) return;
    Vec2f v = qv_view_size();
    qv::g_layout.max_w = v.x;
    qv::g_layout.max_h = v.y;
}

void qv_use_old_pos_rect() {
    qv::g_layout.old_pos_rect = true;
}
void qv_set_landscape(bool) {}
void qv_set_portrait(bool) {}

bool qv_is_landscape() {
    Vec2f f = qv_frame_size();
    // A square frame counts as landscape.
    return !(f.y > f.x);
}
bool qv_is_portrait() {
    return !qv_is_landscape();
}

Vec2f qv_frame_size() {
    Vec2f f = qv::view_facts().frame;
    if (f.x == 0 || f.y == 0) {
        qv_report_gbk("", "%s", qv::text::kNotCalledYet);
        qv_report_gbk_fatal("", "engine::Director::set_frame_size(width, height)\n%s",
                            qv::text::kNorLandscape);
    }
    return f;
}

Vec2f qv_design_size() {
    Vec2f d = qv::view_facts().design;
    if (d.x == 0 || d.y == 0) {
        qv_report_gbk("", "%s", qv::text::kNotCalledYet);
        qv_report_gbk_fatal("", "engine::Director::set_design_resolution(width, height)");
    }
    return d;
}

Vec2f qv_design_mm() {
    Vec2f d = qv_design_size();
    return Vec2f{d.x * 0.5f, d.y * 0.5f};
}

Vec2f qv_view_size() {
    qv_init();
    return qv::view_facts().view;
}
Vec2f qv_view_origin() {
    qv_init();
    return qv::view_facts().origin;
}
float qv_view_width() {
    return qv_view_size().x;
}
float qv_view_height() {
    return qv_view_size().y;
}

namespace {
// The pos area starts from the part of the view that nothing covers (a phone's notch and home
// indicator), so every button placed by the sheets stays where a finger can reach it.
void safe_view(Vec2f& size, Vec2f& origin) {
    size = qv_view_size();
    origin = qv_view_origin();
    const qv::ViewFacts f = qv::view_facts();
    // Both sides must be positive; otherwise the whole view is used.
    if (f.safe_size.x > 0 && f.safe_size.y > 0) {
        size = f.safe_size;
        origin = f.safe_origin;
    }
}
}  // namespace

Vec2f qv_pos_size() {
    Vec2f v, o;
    safe_view(v, o);
    const qv::LayoutRecord& l = qv::g_layout;
    return Vec2f{v.x > l.max_w ? l.max_w : v.x, v.y > l.max_h ? l.max_h : v.y};
}
float qv_pos_width() {
    return qv_pos_size().x;
}
float qv_pos_height() {
    return qv_pos_size().y;
}

// Half of whatever the maximum cuts off goes to each side: a safe part 768 wide with a maximum of
// 720 moves the origin 24 to the right.
Vec2f qv_pos_origin() {
    Vec2f v, o;
    safe_view(v, o);
    const qv::LayoutRecord& l = qv::g_layout;
    if (v.x > l.max_w) o.x += (v.x - l.max_w) * 0.5f;
    if (v.y > l.max_h) o.y += (v.y - l.max_h) * 0.5f;
    return o;
}

Vec2f qv_screen_winsize() {
    return qv_frame_size();
}

Vec2f qv_layer_at(Vec2f size, double fx, double fy, Vec2f origin) {
    return Vec2f{static_cast<float>(origin.x + fx * size.x),
                 static_cast<float>(origin.y + fy * size.y)};
}

Vec2f qv_view_at(double fx, double fy) {
    return qv_layer_at(qv_view_size(), fx, fy, qv_view_origin());
}

Vec2f qv_pos_at(double fx, double fy) {
    return qv_layer_at(qv_pos_size(), fx, fy, qv_pos_origin());
}

// Maps a point of the content rect onto the pos area, stretching each axis on its own. With
// content (24, 0, 720, 1024) and a pos area of 720 x 1280 at (24, 0), the point (384, 512) becomes
// (384, 640).
Vec2f qv_pos(double x, double y) {
    Vec2f s = qv_pos_size();
    Vec2f o = qv_pos_origin();
    // Read after qv_pos_size, whose qv_init may be what fills the content rect in.
    engine::Rectf c = qv::g_layout.content;
    return Vec2f{static_cast<float>(o.x + (x - c.x) * s.x / c.w),
                 static_cast<float>(o.y + (y - c.y) * s.y / c.h)};
}

namespace {
// pos origin + fractions of the pos area + an offset in design units scaled onto it.
Vec2f pos_code(double fx, double fy, double dx, double dy) {
    Vec2f s = qv_pos_size();
    Vec2f p = qv_layer_at(s, fx, fy, qv_pos_origin());
    if (dx != 0 || dy != 0) {
        Vec2f d = qv_design_size();
        // With a pos area 720 wide on a 768 design, an offset of 32 becomes 30.
        p.x = static_cast<float>(p.x + dx * s.x / d.x);
        p.y = static_cast<float>(p.y + dy * s.y / d.y);
    }
    return p;
}

Vec2f plus(Vec2f p, double dx, double dy) {
    return Vec2f{static_cast<float>(p.x + dx), static_cast<float>(p.y + dy)};
}
}  // namespace

// The plain pos form scales its offset with the pos area, while the _relate forms add theirs
// unscaled: 720 wide on a 768 design, qv_pos_rt(-32, 0) ends 30 points from the right edge and
// qv_pos_rt_relate(-32, 0) ends 32.
#define QV_DEFINE_CODE(code, fx, fy)                                        \
    Vec2f qv_layer_##code(Vec2f size, double dx, double dy, Vec2f origin) { \
        return plus(qv_layer_at(size, fx, fy, origin), dx, dy);             \
    }                                                                       \
    Vec2f qv_view_##code##_relate(double dx, double dy) {                   \
        return plus(qv_view_at(fx, fy), dx, dy);                            \
    }                                                                       \
    Vec2f qv_pos_##code(double dx, double dy) {                             \
        return pos_code(fx, fy, dx, dy);                                    \
    }                                                                       \
    Vec2f qv_pos_##code##_relate(double dx, double dy) {                    \
        return plus(pos_code(fx, fy, 0, 0), dx, dy);                        \
    }
QV_LAYOUT_CODES(QV_DEFINE_CODE)
#undef QV_DEFINE_CODE

Vec2f qv_point_of(const std::string& name) {
    return QvPositionsOfPlist::shareQvPositionsOfPlist()->point_of(name);
}

Vec2f qv_size_of(const std::string& name) {
    return QvPositionsOfPlist::shareQvPositionsOfPlist()->size_of(name);
}

// Interpolates on the long side over the short side, so orientation does not matter. A ratio of
// 4:3 gives `narrow` and 1.775 gives `wide`. Nothing is clamped: with wide 1 and narrow 0.8, a
// ratio of 2 gives about 1.1.
float qv_get_node_auto_scale(float wide, float narrow) {
    Vec2f f = qv_frame_size();
    float lo = f.x < f.y ? f.x : f.y;
    float hi = f.x < f.y ? f.y : f.x;
    float r = hi / lo;
    float t = (r - 1.3333333f) / 0.44166672f;
    return narrow - t * (narrow - wide);
}
