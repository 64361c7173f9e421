/*
 * Works out where a frame's trimmed picture stands inside its sprite and which texture coordinates
 * its corners take, then cuts the result and turns it into triangles. A quad starts in
 * sprite_quad, may pass through clip_quad, and ends as vertices from quad_triangles or
 * clip_fan_to_quad. The functions share no state; what ties them together is the corner order 0
 * lower-left, 1 lower-right, 2 upper-left, 3 upper-right. Both cutting functions interpolate
 * coordinates with uv_at, so turned and mirrored frames need no case of their own there.
 */
#include "platform/engine/render/sprite_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

SpriteQuad sprite_quad(const FrameGeometry& f, bool flip_x, bool flip_y) {
    // A texture size of 0 would divide by zero below, so each side counts as at least 1.
    const float tw = static_cast<float>(std::max(1, f.texture_width));
    const float th = static_cast<float>(std::max(1, f.texture_height));
    const float w = f.rect.w, h = f.rect.h;
    // The trimmed picture's lower-left corner inside the untrimmed box.
    float x0 = (f.original_size.x - w) * 0.5f + (flip_x ? -f.offset.x : f.offset.x);
    // An original of 100 x 80 with a 60 x 40 picture and offset (5, -10) gives the corner (25,
    // 10). Flipping x negates the offset and moves it to (15, 10), so the trimmed margins are
    // mirrored too.
    float y0 = (f.original_size.y - h) * 0.5f + (flip_y ? -f.offset.y : f.offset.y);
    SpriteQuad q;
    q.v[0].pos = {x0, y0};
    q.v[1].pos = {x0 + w, y0};
    q.v[2].pos = {x0, y0 + h};
    q.v[3].pos = {x0 + w, y0 + h};
    Vec2f bl, br, tl, tr;
    if (!f.rotated) {
        const float u0 = f.rect.x / tw, u1 = (f.rect.x + w) / tw;
        const float v0 = f.rect.y / th, v1 = (f.rect.y + h) / th;
        bl = {u0, v1}, br = {u1, v1}, tl = {u0, v0}, tr = {u1, v0};
    } else {
        // Stored a quarter turn clockwise: the picture's top edge runs down the region's right
        // side, which is rect.h pixels wide and rect.w pixels high.
        const float u0 = f.rect.x / tw, u1 = (f.rect.x + h) / tw;
        const float v0 = f.rect.y / th, v1 = (f.rect.y + w) / th;
        // A 60 x 40 picture covers 40 x 60 texels here. Its bottom edge, bl to br, runs down the
        // region's left side, so v changes along it; quad_is_turned looks for this.
        tl = {u1, v0}, tr = {u1, v1}, br = {u0, v1}, bl = {u0, v0};
    }
    // Only the texture coordinates change places. Positions keep their corner order, which
    // SpriteQuad::empty and the clipping rely on, and the swap comes after the turn so that it
    // mirrors the upright picture.
    if (flip_x) std::swap(bl, br), std::swap(tl, tr);
    if (flip_y) std::swap(bl, tl), std::swap(br, tr);
    q.v[0].uv = bl, q.v[1].uv = br, q.v[2].uv = tl, q.v[3].uv = tr;
    return q;
}

namespace {
// Texture coordinates at a point of the quad's plane (bilinear, exact for these affine quads).
Vec2f uv_at(const SpriteQuad& q, Vec2f p) {
    // A quad without width or height takes the coordinates of its left or bottom edge instead of
    // dividing by zero.
    const float w = q.v[1].pos.x - q.v[0].pos.x, h = q.v[2].pos.y - q.v[0].pos.y;
    const float s = w != 0 ? (p.x - q.v[0].pos.x) / w : 0;
    const float t = h != 0 ? (p.y - q.v[0].pos.y) / h : 0;
    const Vec2f& a = q.v[0].uv;
    const Vec2f& b = q.v[1].uv;
    const Vec2f& c = q.v[2].uv;
    const Vec2f& d = q.v[3].uv;
    return {(a.x * (1 - s) + b.x * s) * (1 - t) + (c.x * (1 - s) + d.x * s) * t,
            (a.y * (1 - s) + b.y * s) * (1 - t) + (c.y * (1 - s) + d.y * s) * t};
}
}  // namespace

// Without overlap the far side is pulled up to the near one: a quad over x 0..10 and an area over
// 20..30 give x0 = x1 = 20, which empty() reports as true.
SpriteQuad clip_quad(const SpriteQuad& q, const Rectf& area) {
    const float x0 = std::max(q.v[0].pos.x, area.x), x1 = std::min(q.v[1].pos.x, area.x + area.w);
    const float y0 = std::max(q.v[0].pos.y, area.y), y1 = std::min(q.v[2].pos.y, area.y + area.h);
    SpriteQuad out;
    const Vec2f corners[4] = {{x0, y0},
                              {std::max(x0, x1), y0},
                              {x0, std::max(y0, y1)},
                              {std::max(x0, x1), std::max(y0, y1)}};
    for (int i = 0; i < 4; ++i) out.v[i] = {corners[i], uv_at(q, corners[i])};
    return out;
}

bool quad_is_turned(const SpriteQuad& q) {
    // Upright quads keep v constant along their bottom edge.
    return std::fabs(q.v[1].uv.y - q.v[0].uv.y) > 1e-7f;
}

void quad_triangles(const SpriteQuad& q, std::vector<TexVertex>& out) {
    if (q.empty()) return;
    if (!quad_is_turned(q)) {
        // The triangles 0-1-2 and 2-1-3 share the diagonal from lower-right to upper-left.
        // Vertices are appended, so several quads can gather in one list.
        for (int i : {0, 1, 2, 2, 1, 3}) out.push_back(q.v[i]);
        return;
    }
    // The mean of two opposite corners is exact for the coordinates as well, since they vary
    // linearly over the quad.
    const TexVertex c{{(q.v[0].pos.x + q.v[3].pos.x) * 0.5f, (q.v[0].pos.y + q.v[3].pos.y) * 0.5f},
                      {(q.v[0].uv.x + q.v[3].uv.x) * 0.5f, (q.v[0].uv.y + q.v[3].uv.y) * 0.5f}};
    // Walks the outline, so corner 3 comes before corner 2; plain index order would cut across the
    // picture.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{3, 2}, std::pair{2, 0}}) {
        out.push_back(c);
        out.push_back(q.v[a]);
        out.push_back(q.v[b]);
    }
}

// Replaces the contents of `triangles`. The fan is not closed here: a full turn has to repeat its
// first rim point at the end, and fewer than three points give nothing.
void clip_fan_to_quad(const SpriteQuad& q, const std::vector<Vec2f>& fan,
                      std::vector<TexVertex>& triangles) {
    triangles.clear();
    const float x0 = q.v[0].pos.x, x1 = q.v[1].pos.x, y0 = q.v[0].pos.y, y1 = q.v[2].pos.y;
    std::vector<Vec2f> poly, next;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        poly = {fan[0], fan[i], fan[i + 1]};
        // Clip the triangle against the four sides of the picture (Sutherland-Hodgman).
        for (int side = 0; side < 4 && !poly.empty(); ++side) {
            auto inside = [&](Vec2f p) {
                switch (side) {
                    case 0:
                        return p.x >= x0;
                    case 1:
                        return p.x <= x1;
                    case 2:
                        return p.y >= y0;
                    default:
                        return p.y <= y1;
                }
            };
            // Called only for ends on opposite sides of the line, so the divisor is not zero.
            auto cross = [&](Vec2f a, Vec2f b) {
                float t;
                switch (side) {
                    case 0:
                        t = (x0 - a.x) / (b.x - a.x);
                        break;
                    case 1:
                        t = (x1 - a.x) / (b.x - a.x);
                        break;
                    case 2:
                        t = (y0 - a.y) / (b.y - a.y);
                        break;
                    default:
                        t = (y1 - a.y) / (b.y - a.y);
                        break;
                }
                return Vec2f{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            };
            next.clear();
            for (size_t k = 0; k < poly.size(); ++k) {
                const Vec2f a = poly[k], b = poly[(k + 1) % poly.size()];
                const bool ia = inside(a), ib = inside(b);
                // Points on the border count as inside. Each side can add one corner to the convex
                // shape, so a triangle grows to seven points at the most.
                if (ia) next.push_back(a);
                if (ia != ib) next.push_back(cross(a, b));
            }
            poly.swap(next);
        }
        // The clipped shape is still convex, so a fan from its first point covers it. Fewer than
        // three points left produce no triangle.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            for (const Vec2f& p : {poly[0], poly[k], poly[k + 1]})
                triangles.push_back({p, uv_at(q, p)});
        }
    }
}

}  // namespace engine
