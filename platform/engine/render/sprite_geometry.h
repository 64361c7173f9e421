// Where a sprite frame's picture lies inside the sprite, and which texture coordinates it takes.
// Positions are in the sprite's own space (y up, origin at the lower-left of its content box,
// which is the frame's untrimmed size); the trimmed picture stands at its offset from the centre.
#pragma once

#include <vector>

#include "platform/engine/io/plist.h"

namespace engine {

struct TexVertex {
    Vec2f pos;
    Vec2f uv;  // 0..1 over the texture, v down
};

// An axis-aligned quad in sprite space: corners in the order lower-left, lower-right,
// upper-left, upper-right. Texture coordinates vary linearly over it (rotated frames included).
struct SpriteQuad {
    TexVertex v[4];
    bool empty() const { return v[1].pos.x <= v[0].pos.x || v[2].pos.y <= v[0].pos.y; }
};

struct FrameGeometry {
    Rectf rect;  // trimmed picture in the texture, pixels, upright size
    bool rotated = false;
    Vec2f offset;
    Vec2f original_size;
    int texture_width = 1, texture_height = 1;
};

SpriteQuad sprite_quad(const FrameGeometry& frame, bool flip_x, bool flip_y);

// Triangles (three vertices each) that draw a quad. A quad whose texture runs turned (a rotated
// frame) is drawn as four triangles around its centre: SDL's software renderer takes two-triangle
// quads for plain copies and would draw a turned one mirrored.
void quad_triangles(const SpriteQuad& quad, std::vector<TexVertex>& out);
bool quad_is_turned(const SpriteQuad& quad);

// The part of a quad inside `area` (sprite space), with its texture coordinates.
SpriteQuad clip_quad(const SpriteQuad& quad, const Rectf& area);

// Triangles (three vertices each) covering the part of a fan (first point the centre, given in
// sprite space) that lies on the quad's picture.
void clip_fan_to_quad(const SpriteQuad& quad, const std::vector<Vec2f>& fan,
                      std::vector<TexVertex>& triangles);

}  // namespace engine
