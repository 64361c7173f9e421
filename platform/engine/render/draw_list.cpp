/*
 * Collects geometry into shared vertex and index arrays and cuts the index array into batches of
 * equal drawing state. Each add call goes through begin(), which extends the last batch or opens a
 * new one and returns the base for the new indices. The vertices must be appended right after
 * that, before anything else is added, or the base would point at the wrong ones.
 */
#include "platform/engine/render/draw_list.h"

namespace engine {

void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    // A clip left set at the end of one frame does not carry into the next.
    clipped_ = false;
}

void DrawList::set_clip(const Rectf& world_rect) {
    clipped_ = true;
    clip_ = world_rect;
}

void DrawList::clear_clip() {
    clipped_ = false;
}

static bool same_clip(const DrawBatch& batch, bool clipped, const Rectf& clip) {
    if (batch.clipped != clipped) return false;
    // clear_clip() leaves the old rectangle in place, so it must not be compared when neither side
    // is clipped.
    if (!clipped) return true;
    return batch.clip.x == clip.x && batch.clip.y == clip.y && batch.clip.w == clip.w &&
           batch.clip.h == clip.h;
}

uint32_t DrawList::begin(Texture* texture, BlendMode blend, size_t index_count) {
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().blend != blend ||
        !same_clip(batches_.back(), clipped_, clip_)) {
        DrawBatch batch;
        batch.texture = texture;
        batch.blend = blend;
        batch.clipped = clipped_;
        batch.clip = clip_;
        // Taken before the caller appends its indices, so it marks where this batch starts.
        batch.first_index = static_cast<uint32_t>(indices_.size());
        batches_.push_back(batch);
    }
    batches_.back().index_count += static_cast<uint32_t>(index_count);
    // No reserve here: growing by exact amounts would defeat the vector's doubling.
    return static_cast<uint32_t>(vertices_.size());
}

void DrawList::add_quad(Texture* texture, BlendMode blend, const Vertex corners[4]) {
    const uint32_t base = begin(texture, blend, 6);
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Two triangles share the diagonal from lower-right to upper-left; with base 8 the indices are
    // 8, 9, 10 and 9, 11, 10.
    const uint32_t quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
    indices_.insert(indices_.end(), quad, quad + 6);
}

void DrawList::add_triangles(Texture* texture, BlendMode blend, const Vertex* vertices,
                             size_t count) {
    // Leftover vertices that form no whole triangle are dropped: 7 becomes 6. Returning on zero
    // avoids opening an empty batch.
    count -= count % 3;
    if (count == 0) return;
    const uint32_t base = begin(texture, blend, count);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    for (uint32_t i = 0; i < count; ++i) indices_.push_back(base + i);
}

void DrawList::add_indexed(Texture* texture, BlendMode blend, const Vertex* vertices,
                           size_t vertex_count, const uint32_t* indices, size_t index_count) {
    index_count -= index_count % 3;
    if (index_count == 0 || vertex_count == 0) return;
    // An index beyond the given vertices would read another node's geometry: drop the call.
    for (size_t i = 0; i < index_count; ++i)
        if (indices[i] >= vertex_count) return;
    const uint32_t base = begin(texture, blend, index_count);
    vertices_.insert(vertices_.end(), vertices, vertices + vertex_count);
    for (size_t i = 0; i < index_count; ++i) indices_.push_back(base + indices[i]);
}

void DrawList::add_color_rect(const Affine& world, Vec2f size, Color4b color, BlendMode blend) {
    // The corners follow the order add_quad() expects, and transforming each one keeps rotation
    // and skew.
    const Vec2f p[4] = {world.apply({0, 0}), world.apply({size.x, 0}), world.apply({0, size.y}),
                        world.apply({size.x, size.y})};
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex{p[i].x, p[i].y, color.r, color.g, color.b, color.a, 0, 0};
    add_quad(nullptr, blend, v);
}

}  // namespace engine
