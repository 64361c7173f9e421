/*
 * Turns sprite frames, texture rectangles and picture files into nodes that put textured quads on
 * the draw list. Both picture setters end in set_geometry, which stores the texture and rectangle
 * and marks the cached quad stale; a changed flip marks it too. The quad is rebuilt only when
 * quad() is next called, as draw does before passing it to emit_quad for transform, tint and
 * output. The batch node does no drawing of its own here: it holds a texture and warns once when
 * an added sprite uses another.
 */
#include "platform/engine/sprites/sprite.h"

#include <SDL.h>

#include <set>

#include "platform/engine/core/log.h"

namespace engine {

Sprite* Sprite::create() {
    return make_autoreleased<Sprite>();
}

Sprite* Sprite::create_with_frame_name(const std::string& frame_name) {
    SpriteFrame* frame = SpriteFrameCache::shared().frame(frame_name);
    if (!frame) {
        // Keeps the names already reported for the life of the program. insert().second is true
        // only for a new name, so a lookup that fails every frame logs one line.
        static std::set<std::string> reported;
        if (reported.insert(frame_name).second)
            engine::log_warning("sprite: no frame named \"%s\" in the frame cache",
                                frame_name.c_str());
        return nullptr;
    }
    return create_with_frame(frame);
}

Sprite* Sprite::create_with_frame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->set_sprite_frame(frame);
    return s;
}

Sprite* Sprite::create_with_texture(Texture* texture) {
    if (!texture) return nullptr;
    return create_with_texture(texture, Rectf{0, 0, static_cast<float>(texture->width()),
                                              static_cast<float>(texture->height())});
}

Sprite* Sprite::create_with_texture(Texture* texture, const Rectf& rect, bool rotated) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->set_texture(texture, rect, rotated);
    return s;
}

Sprite* Sprite::create_with_file(const std::string& name) {
    Texture* t = TextureCache::shared().add_image(name);
    if (!t) {
        engine::log_warning("sprite: %s", TextureCache::shared().last_error().c_str());
        return nullptr;
    }
    return create_with_texture(t);
}

Sprite::Sprite() {
    set_anchor_point({0.5f, 0.5f});
}

Sprite::~Sprite() = default;

void Sprite::set_geometry(Texture* texture, const FrameGeometry& geometry) {
    texture_ = texture;
    geometry_ = geometry;
    // The quad waits until it is asked for, but the content size changes at once, so layout code
    // can read it before the first draw.
    quad_dirty_ = true;
    set_content_size(geometry.original_size);
}

void Sprite::set_sprite_frame(SpriteFrame* frame) {
    // A null frame is ignored and the present picture stays.
    if (!frame) return;
    frame_ = frame;
    Texture* t = frame->texture();
    set_geometry(t, FrameGeometry{frame->rect(), frame->rotated(), frame->offset(),
                                  frame->original_size(), t->width(), t->height()});
}

void Sprite::set_texture(Texture* texture, const Rectf& rect, bool rotated) {
    if (!texture) return;
    // Without this, is_frame_displayed would still match the old frame after a plain rectangle has
    // replaced it.
    frame_ = nullptr;
    set_geometry(texture,
                 FrameGeometry{
                     rect, rotated, {0, 0}, {rect.w, rect.h}, texture->width(), texture->height()});
}

void Sprite::set_flip_x(bool flip) {
    // Only a real change costs a rebuild; setting the same value again keeps the cached quad.
    if (flip != flip_x_) quad_dirty_ = true;
    flip_x_ = flip;
}

void Sprite::set_flip_y(bool flip) {
    if (flip != flip_y_) quad_dirty_ = true;
    flip_y_ = flip;
}

// Const, yet it may refill the mutable cache. The reference is to the member itself, so its
// contents change when quad() runs again after a setter.
const SpriteQuad& Sprite::quad() const {
    if (quad_dirty_) {
        quad_ = sprite_quad(geometry_, flip_x_, flip_y_);
        quad_dirty_ = false;
    }
    return quad_;
}

void Sprite::emit_quad(DrawList& list, Texture* texture, BlendMode blend, const SpriteQuad& q,
                       const Affine& world, Color3b color, uint8_t opacity) {
    if (q.empty() || opacity == 0) return;
    if (!quad_is_turned(q)) {
        Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = make_vertex(world.apply(q.v[i].pos), color, opacity, q.v[i].uv.x, q.v[i].uv.y);
        list.add_quad(texture, blend, v);
        return;
    }
    // Turned texture: four triangles around the centre (see quad_triangles).
    Vertex corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = make_vertex(world.apply(q.v[i].pos), color, opacity, q.v[i].uv.x, q.v[i].uv.y);
    // Corners 0 and 3 are diagonal opposites, so their average is the centre: (0,0) and (10,6)
    // give (5,3). Averaging before the transform is fine because an affine map keeps midpoints.
    const Vec2f mid{(q.v[0].pos.x + q.v[3].pos.x) * 0.5f, (q.v[0].pos.y + q.v[3].pos.y) * 0.5f};
    const Vertex centre =
        make_vertex(world.apply(mid), color, opacity, (q.v[0].uv.x + q.v[3].uv.x) * 0.5f,
                    (q.v[0].uv.y + q.v[3].uv.y) * 0.5f);
    // The fan walks the outline as 0, 1, 3, 2, since the corners are not stored in outline order;
    // going 0, 1, 2, 3 would cross the quad.
    const Vertex v[12] = {centre, corner[0], corner[1], centre, corner[1], corner[3],
                          centre, corner[3], corner[2], centre, corner[2], corner[0]};
    list.add_triangles(texture, blend, v, 12);
}

void Sprite::draw(DrawList& list, const Affine& world) {
    if (!texture_) return;
    emit_quad(list, texture_, blend_, quad(), world, displayed_color(), displayed_opacity());
}

SpriteBatchNode* SpriteBatchNode::create(Texture* texture, size_t capacity) {
    if (!texture) return nullptr;
    auto* b = new SpriteBatchNode();
    b->autorelease();
    b->texture_ = texture;
    (void)capacity;  // the draw list keeps its storage between frames
    return b;
}

SpriteBatchNode* SpriteBatchNode::create_with_file(const std::string& name, size_t capacity) {
    Texture* t = TextureCache::shared().add_image(name);
    if (!t) {
        engine::log_warning("sprite batch: %s", TextureCache::shared().last_error().c_str());
        return nullptr;
    }
    return create(t, capacity);
}

SpriteBatchNode::~SpriteBatchNode() = default;

void SpriteBatchNode::add_sprite(Sprite* sprite, int z, int tag) {
    if (!sprite) return;
    // warned_ limits this to one message per batch node, and the sprite is added either way.
    if (sprite->texture() != texture_ && !warned_) {
        warned_ = true;
        engine::log_warning("sprite batch: a child on another texture draws in a batch of its own");
    }
    add_child(sprite, z, tag);
}

}  // namespace engine
