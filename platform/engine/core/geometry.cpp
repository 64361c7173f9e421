/*
 * Computes rectangle overlaps, inverse transforms and transformed bounds; each function leaves its
 * arguments alone and returns a new value.
 */
#include "platform/engine/core/geometry.h"

#include <algorithm>

namespace engine {

Rectf intersect(const Rectf& a, const Rectf& b) {
    const float left = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
    const float right = std::min(a.right(), b.right()), top = std::min(a.top(), b.top());
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; the identity is returned instead.
    if (det == 0) return {};
    const float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Undoes the translation in the inverse's own scale: scale 2 with tx 10 inverts to scale 0.5
    // with tx -5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rectf transform_rect(const Affine& t, const Rectf& rect) {
    // A rotation can put a different corner at each extreme, so all four are measured.
    const Vec2f p[4] = {t.apply({rect.x, rect.y}), t.apply({rect.right(), rect.y}),
                        t.apply({rect.x, rect.top()}), t.apply({rect.right(), rect.top()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2f& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
