// The per-frame draw list: every node that draws appends coloured, optionally textured
// triangles in world design points (y up). Consecutive triangles that share texture, blend
// mode and clip rectangle form one batch, which the renderer draws with one geometry call.
// The list keeps its storage between frames, so a steady frame allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/core/geometry.h"

namespace engine {

class Texture;

// Straight-alpha blending, as the pictures are stored (see image.h).
enum class BlendMode : uint8_t {
    Alpha,     // src * a + dst * (1 - a): the normal case
    Additive,  // src * a + dst: glows and most particles
    Modulate,  // src * dst
    Opaque,    // src replaces dst
};

// One vertex: position in world design points, colour (tint and opacity, multiplied into the
// texture), texture coordinates 0..1 with v growing downwards. Ignored without a texture.
struct Vertex {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

struct DrawBatch {
    Texture* texture = nullptr;  // null: plain colour
    BlendMode blend = BlendMode::Alpha;
    bool clipped = false;
    Rectf clip;                // world design points, when clipped
    uint32_t first_index = 0;  // into indices()
    uint32_t index_count = 0;
};

class DrawList {
public:
    // Forgets the last frame's contents, keeping the storage.
    void clear();

    // The clip rectangle (world design points) that the following triangles are cut to.
    // Nesting is the caller's business: set the intersection you want.
    void set_clip(const Rectf& world_rect);
    void clear_clip();
    bool has_clip() const { return clipped_; }
    const Rectf& clip() const { return clip_; }

    // A quad with corners in the order lower-left, lower-right, upper-left, upper-right.
    void add_quad(Texture* texture, BlendMode blend, const Vertex corners[4]);
    // `count` vertices, three per triangle.
    void add_triangles(Texture* texture, BlendMode blend, const Vertex* vertices, size_t count);
    // Vertices shared by indexed triangles (indices relative to `vertices`).
    void add_indexed(Texture* texture, BlendMode blend, const Vertex* vertices, size_t vertex_count,
                     const uint32_t* indices, size_t index_count);

    // A plain rectangle of `size` at the origin of `world` (a node's transform), in `color`.
    void add_color_rect(const Affine& world, Vec2f size, Color4b color,
                        BlendMode blend = BlendMode::Alpha);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    size_t triangle_count() const { return indices_.size() / 3; }

private:
    // Starts a new batch unless the last one has the same state; returns the first vertex index.
    uint32_t begin(Texture* texture, BlendMode blend, size_t index_count);

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
    bool clipped_ = false;
    Rectf clip_;
};

// Vertex colour for a tint and an opacity.
inline Vertex make_vertex(Vec2f p, Color3b color, uint8_t opacity, float u = 0, float v = 0) {
    return Vertex{p.x, p.y, color.r, color.g, color.b, opacity, u, v};
}

}  // namespace engine
