/*
 * Shows part of a sprite according to a percentage and animates that percentage over time. The
 * percentage is only stored when set; draw() turns it into geometry on each call, clipping the
 * sprite's quad to a rectangle for a bar or to a triangle fan for a radial sweep. The actions
 * drive it through set_percentage() from their update().
 */
#include "platform/engine/sprites/progress_timer.h"

#include <algorithm>

#include "platform/engine/render/progress_geometry.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* t = new ProgressTimer();
    t->autorelease();
    t->set_sprite(sprite);
    return t;
}

ProgressTimer::ProgressTimer() {
    set_anchor_point({0.5f, 0.5f});
}

ProgressTimer::~ProgressTimer() = default;

// Null is ignored, so the previous sprite stays in place.
void ProgressTimer::set_sprite(Sprite* sprite) {
    if (!sprite) return;
    sprite_ = sprite;
    set_content_size(sprite->content_size());
}

// The clamp also absorbs a `t` beyond 1 from an action: going from 0 to 100, t = 1.1 gives 110,
// stored as 100.
void ProgressTimer::set_percentage(float percent) {
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::set_color(Color3b color) {
    if (sprite_) sprite_->set_color(color);
}
Color3b ProgressTimer::color() const {
    return sprite_ ? sprite_->color() : Color3b{};
}
void ProgressTimer::set_opacity(uint8_t opacity) {
    if (sprite_) sprite_->set_opacity(opacity);
}
uint8_t ProgressTimer::opacity() const {
    return sprite_ ? sprite_->opacity() : 255;
}

void ProgressTimer::draw(DrawList& list, const Affine& world) {
    if (!sprite_ || !sprite_->texture() || percent_ <= 0) return;
    const SpriteQuad& quad = sprite_->quad();
    // The sprite's box is what the percentage measures; it follows a sprite that changed frame.
    const Vec2f size = sprite_->content_size();
    if (size != content_size()) set_content_size(size);
    // The timer's own displayed opacity carries what its parents cascade into it.
    const Color3b c = sprite_->color();
    const Color3b dc = displayed_color();
    // Integer modulation where 255 leaves a channel unchanged: 200 * 128 / 255 = 100. The product
    // is computed as int, so it can't wrap at 8 bits.
    const Color3b color{static_cast<uint8_t>(c.r * dc.r / 255),
                        static_cast<uint8_t>(c.g * dc.g / 255),
                        static_cast<uint8_t>(c.b * dc.b / 255)};
    const uint8_t opacity = static_cast<uint8_t>(sprite_->opacity() * displayed_opacity() / 255);
    if (type_ == Type::Bar) {
        const Rectf f = progress_bar_fraction(percent_, midpoint_, rate_);
        const SpriteQuad part =
            clip_quad(quad, Rectf{f.x * size.x, f.y * size.y, f.w * size.x, f.h * size.y});
        Sprite::emit_quad(list, sprite_->texture(), sprite_->blend_mode(), part, world, color,
                          opacity);
        return;
    }
    std::vector<Vec2f> fan = progress_radial_fan(percent_, midpoint_, reverse_);
    // The fan comes as fractions of the box and must be scaled to the sprite's size before
    // clipping.
    for (Vec2f& p : fan) p = {p.x * size.x, p.y * size.y};
    clip_fan_to_quad(quad, fan, scratch_);
    vertices_.clear();
    for (const TexVertex& t : scratch_)
        vertices_.push_back(make_vertex(world.apply(t.pos), color, opacity, t.uv.x, t.uv.y));
    if (!vertices_.empty())
        list.add_triangles(sprite_->texture(), sprite_->blend_mode(), vertices_.data(),
                           vertices_.size());
}

ProgressTo* ProgressTo::create(float duration, float to) {
    auto* a = new ProgressTo(duration, to);
    a->autorelease();
    return a;
}

// The start value is read here, not at creation, so the run continues from whatever the timer
// shows by then.
void ProgressTo::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->percentage();
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
        timer->set_percentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* a = new ProgressFromTo(duration, from, to);
    a->autorelease();
    return a;
}

void ProgressFromTo::start_with_target(Node* target) {
    ProgressTo::start_with_target(target);
    // Must follow the base call, which overwrites from_ with the timer's current percentage.
    from_ = start_;
}

}  // namespace engine
