// Scene transitions: a scene that shows the outgoing and the incoming scene while it runs and
// then hands over to the incoming one (director.replace_scene(in_scene) at its end). Touches
// reach no scene while a transition runs.
//
// Drawing: draw_scenes() draws both scenes, the one that is on top last; a subclass may
// override it (the framework clips each scene) and use draw_scene() for each.
#pragma once

#include "platform/engine/scene/scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    Scene* in_scene() const { return in_; }
    Scene* out_scene() const { return out_; }
    float duration() const { return duration_; }
    // Whether the incoming scene is drawn over the outgoing one.
    virtual bool is_in_scene_on_top() const { return true; }
    // 0 at the start, 1 at the end.
    float progress() const;

    void on_enter() override;
    void on_exit() override;
    void cleanup() override;
    void visit(DrawList& list, const Affine& parent_world) override;
    virtual void draw_scenes(DrawList& list, const Affine& parent_world);
    void draw_scene(DrawList& list, const Affine& parent_world, Scene* scene);

    // Moves the scenes for progress t (0..1); the base class does nothing.
    virtual void apply_progress(float t);

protected:
    TransitionScene() = default;
    // Takes the running scene as the outgoing one. False when `in` is null.
    bool init(float duration, Scene* in);
    void finish();

private:
    void tick(float dt);
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    float duration_ = 0;
    float elapsed_ = 0;
    bool finished_ = false;
    bool send_cleanup_to_out_ = true;  // false when the transition was pushed
};

enum class SlideFrom { Left, Right, Top, Bottom };

// The incoming scene slides in from one side, pushing the outgoing scene out of the other.
// The motion eases out (fast start, soft landing) over the duration.
class TransitionSlideIn : public TransitionScene {
public:
    static TransitionSlideIn* create(float duration, Scene* in, SlideFrom from);  // autoreleased
    SlideFrom from() const { return from_; }
    void apply_progress(float t) override;

protected:
    TransitionSlideIn() = default;
    bool init(float duration, Scene* in, SlideFrom from);

private:
    SlideFrom from_ = SlideFrom::Right;
};

}  // namespace engine
