// Sprites: a node that shows a sprite frame (or a rectangle of a texture), tinted by its colour
// and opacity, optionally mirrored. Its content size is the frame's untrimmed size, and a trimmed
// frame's picture stands at its place inside that box.
#pragma once

#include <string>

#include "platform/engine/render/draw_list.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/sprite_geometry.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/node.h"

namespace engine {

class Sprite : public Node {
public:
    // All autoreleased. The frame-name form returns null (and logs once per name) when the frame
    // cache does not hold the name; the texture forms return null for a null texture.
    static Sprite* create();
    static Sprite* create_with_frame_name(const std::string& frame_name);
    static Sprite* create_with_frame(SpriteFrame* frame);
    static Sprite* create_with_texture(Texture* texture);  // the whole texture
    static Sprite* create_with_texture(Texture* texture, const Rectf& rect, bool rotated = false);
    // A picture file through the texture cache.
    static Sprite* create_with_file(const std::string& name);

    Sprite();
    ~Sprite() override;

    // Shows `frame` (retained); the content size becomes its untrimmed size.
    void set_sprite_frame(SpriteFrame* frame);
    SpriteFrame* sprite_frame() const { return frame_; }
    bool is_frame_displayed(const SpriteFrame* frame) const { return frame == frame_; }
    // Shows a rectangle (texture pixels, y down) of `texture`, untrimmed.
    void set_texture(Texture* texture, const Rectf& rect, bool rotated = false);
    Texture* texture() const { return texture_; }
    // The shown rectangle of the texture (pixels) and whether it is stored turned.
    Rectf texture_rect() const { return geometry_.rect; }
    bool texture_rect_rotated() const { return geometry_.rotated; }
    // The trimmed picture's offset from the centre of the untrimmed box.
    Vec2f offset_position() const { return geometry_.offset; }

    void set_flip_x(bool flip);
    void set_flip_y(bool flip);
    bool is_flip_x() const { return flip_x_; }
    bool is_flip_y() const { return flip_y_; }

    void set_blend_mode(BlendMode mode) { blend_ = mode; }
    BlendMode blend_mode() const { return blend_; }

    // The picture's quad in the sprite's own space.
    const SpriteQuad& quad() const;

    void draw(DrawList& list, const Affine& world) override;

    // Adds a quad (sprite space) of this sprite's texture, transformed by `world`, in `color` /
    // `opacity`; the shared path of sprites, progress timers and labels.
    static void emit_quad(DrawList& list, Texture* texture, BlendMode blend, const SpriteQuad& quad,
                          const Affine& world, Color3b color, uint8_t opacity);

private:
    void set_geometry(Texture* texture, const FrameGeometry& geometry);

    RefPtr<SpriteFrame> frame_;
    RefPtr<Texture> texture_;
    FrameGeometry geometry_;
    mutable SpriteQuad quad_;
    mutable bool quad_dirty_ = true;
    bool flip_x_ = false;
    bool flip_y_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

// A node whose children are sprites of one texture; the draw list then draws them in one batch.
// A child on another texture is still drawn (in its own batch), and logged once.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(Texture* texture, size_t capacity = 29);
    static SpriteBatchNode* create_with_file(const std::string& name, size_t capacity = 29);
    ~SpriteBatchNode() override;
    Texture* texture() const { return texture_; }
    void add_sprite(Sprite* sprite, int z = 0, int tag = kNodeTagInvalid);

private:
    SpriteBatchNode() = default;
    RefPtr<Texture> texture_;
    bool warned_ = false;
};

}  // namespace engine
