// Progress timers: a node that shows part of a sprite by a percentage, as a bar (see
// progress_geometry.h for the rule) or a radial sweep. The sprite is kept (retained), not added
// as a child; the timer draws it at its own origin, with the sprite's colour and opacity.
#pragma once

#include "platform/engine/scene/actions.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/sprites/sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);  // autoreleased; null without a sprite
    ~ProgressTimer() override;

    void set_sprite(Sprite* sprite);
    Sprite* sprite() const { return sprite_; }
    void set_type(Type type) { type_ = type; }
    Type type() const { return type_; }
    // 0..100, clamped.
    void set_percentage(float percent);
    float percentage() const { return percent_; }
    void set_midpoint(Vec2f midpoint) { midpoint_ = midpoint; }
    Vec2f midpoint() const { return midpoint_; }
    void set_bar_change_rate(Vec2f rate) { rate_ = rate; }
    Vec2f bar_change_rate() const { return rate_; }
    void set_reverse_direction(bool reverse) { reverse_ = reverse; }
    bool reverse_direction() const { return reverse_; }

    // Colour and opacity are the sprite's.
    void set_color(Color3b color) override;
    Color3b color() const override;
    void set_opacity(uint8_t opacity) override;
    uint8_t opacity() const override;

    void draw(DrawList& list, const Affine& world) override;

private:
    ProgressTimer();
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percent_ = 0;
    Vec2f midpoint_{0.5f, 0.5f};
    Vec2f rate_{1, 1};
    bool reverse_ = false;
    std::vector<TexVertex> scratch_;
    std::vector<Vertex> vertices_;
};

// Runs a progress timer's percentage from where it stands (or from `from`) to `to`.
class ProgressTo : public IntervalAction {
public:
    static ProgressTo* create(float duration, float to);
    void start_with_target(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float duration, float to) : IntervalAction(duration), to_(to) {}
    float from_ = 0, to_;
};

class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    void start_with_target(Node* target) override;

private:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, to), start_(from) {}
    float start_;
};

}  // namespace engine
