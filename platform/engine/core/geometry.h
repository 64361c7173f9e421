// Plain geometry and colour values shared by the whole engine: points and sizes in design
// points (y up), rectangles, 2-D affine transforms and 8-bit colours.
#pragma once

#include <cstdint>

namespace engine {

// A point, a vector or a size (x = width, y = height).
struct Vec2f {
    float x = 0, y = 0;
};

inline Vec2f operator+(Vec2f a, Vec2f b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2f operator-(Vec2f a, Vec2f b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2f operator*(Vec2f a, float s) {
    return {a.x * s, a.y * s};
}
inline bool operator==(Vec2f a, Vec2f b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(Vec2f a, Vec2f b) {
    return !(a == b);
}

// Lower-left corner and size.
struct Rectf {
    float x = 0, y = 0, w = 0, h = 0;

    bool contains(Vec2f p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    float right() const { return x + w; }
    float top() const { return y + h; }
};

// The overlap of two rectangles; an empty overlap has zero width or height.
Rectf intersect(const Rectf& a, const Rectf& b);

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2f apply(Vec2f p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `inner` first, then this one.
    Affine then_after(const Affine& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    Affine inverse() const;
};

// The axis-aligned bounds of `rect` after `transform`.
Rectf transform_rect(const Affine& transform, const Rectf& rect);

struct Color3b {
    uint8_t r = 255, g = 255, b = 255;
};
inline bool operator==(Color3b a, Color3b b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

struct Color4b {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
inline bool operator==(Color4b x, Color4b y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

}  // namespace engine
