/*
 * Wraps a capture of the screen in a sprite, with the scale worked out from the texture's own
 * width, so a 2048-wide capture in a 1024-wide view gets 0.5.
 */
#include "framework/qv_screen_sprite.h"

#include <string>

#include "framework/qv_layout.h"
#include "platform/engine/scene/render_texture.h"
#include "platform/engine/sprites/sprite.h"

engine::Sprite* qv_screen_sprite() {
    std::string error;
    engine::RefPtr<engine::Texture> picture = engine::capture_screen(error);
    // A texture without width would make the scale below divide by zero.
    if (!picture || picture->width() <= 0) return engine::Sprite::create();
    engine::Sprite* sprite = engine::Sprite::create_with_texture(picture);
    sprite->set_position(qv_pos_mm(0, 0));
    sprite->set_scale(qv_view_width() / static_cast<float>(picture->width()));
    return sprite;
}
