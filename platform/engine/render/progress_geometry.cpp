/*
 * Works out which part of a unit box is visible at a given percentage, either as a sub-rectangle
 * or as a fan of points around a midpoint. Percent, midpoint and rate are clamped first, so
 * out-of-range input acts like the nearest limit. The fan joins two box-edge points with the box
 * corners that lie between their angles.
 */
#include "platform/engine/render/progress_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rectf progress_bar_fraction(float percent, Vec2f midpoint, Vec2f rate) {
    const float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    auto axis = [p](float mid, float r, float& start, float& extent) {
        r = std::clamp(r, 0.0f, 1.0f);
        extent = (1 - r) + r * p;
        // At 25 percent with rate 1 the extent is 0.25: midpoint 0.5 starts at 0.375, while
        // midpoint 0 gives -0.125 and is moved to 0.
        start = std::clamp(mid, 0.0f, 1.0f) - extent * 0.5f;
        if (start < 0) start = 0;
        if (start + extent > 1) start = 1 - extent;
    };
    Rectf out;
    axis(midpoint.x, rate.x, out.x, out.w);
    axis(midpoint.y, rate.y, out.y, out.h);
    return out;
}

namespace {
constexpr float kTau = 6.28318530717958647692f;

// Where the ray from `mid` at clockwise angle `a` from straight up leaves the unit box.
Vec2f box_exit(Vec2f mid, float a) {
    const float dx = std::sin(a), dy = std::cos(a);
    float t = 1e9f;
    // Each test gives the distance to a wall the ray is heading for, and the smallest is where it
    // leaves. Near-zero components are skipped to avoid dividing by them.
    if (dx > 1e-6f) t = std::min(t, (1 - mid.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -mid.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - mid.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -mid.y / dy);
    if (t > 1e8f) t = 0;
    return {std::clamp(mid.x + dx * t, 0.0f, 1.0f), std::clamp(mid.y + dy * t, 0.0f, 1.0f)};
}

float clockwise_angle(Vec2f mid, Vec2f p) {
    // Passing x before y measures the angle clockwise from straight up; negative results move into
    // the range from 0 to a full turn.
    float a = std::atan2(p.x - mid.x, p.y - mid.y);
    if (a < 0) a += kTau;
    return a;
}
}  // namespace

std::vector<Vec2f> progress_radial_fan(float percent, Vec2f midpoint, bool reverse) {
    std::vector<Vec2f> fan;
    const float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    if (p <= 0) return fan;
    const Vec2f mid{std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
    // Sweep from a0 to a1 clockwise; reversed timers sweep the same amount ending at twelve.
    const float a0 = reverse ? kTau * (1 - p) : 0;
    const float a1 = reverse ? kTau : kTau * p;
    fan.push_back(mid);
    fan.push_back(box_exit(mid, a0));
    struct Corner {
        float angle;
        Vec2f at;
    } corners[4];
    const Vec2f at[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) corners[i] = {clockwise_angle(mid, at[i]), at[i]};
    std::sort(std::begin(corners), std::end(corners),
              [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    // Strict comparisons leave out corners at the sweep's ends, which box_exit() already supplies.
    // At 50 percent from the centre, the fan is the midpoint, (0.5, 1), (1, 1), (1, 0) and (0.5,
    // 0).
    for (const Corner& c : corners)
        if (c.angle > a0 && c.angle < a1) fan.push_back(c.at);
    fan.push_back(box_exit(mid, a1));
    return fan;
}

}  // namespace engine
