/*
 * Plays a change between two scenes as a scene of its own, which holds references to both. init()
 * must come first, while the outgoing scene is still the running one. on_enter() then starts the
 * incoming scene and a tick for every frame, which moves both scenes until the duration is used up
 * and finish() hands the incoming one to the director. on_exit() and cleanup() look at finished_
 * to tell a completed change from one cut short.
 */
#include "platform/engine/scene/transition.h"

#include <algorithm>

#include "platform/engine/scene/director.h"

namespace engine {

namespace {
const std::string kTickKey = "transition.tick";
}

TransitionScene::~TransitionScene() = default;

bool TransitionScene::init(float duration, Scene* in) {
    if (!in) return false;
    duration_ = std::max(0.0f, duration);
    in_ = in;
    Scene* running = Director::shared().running_scene();
    // A transition to the scene already shown has nothing to slide away.
    if (running != in) out_ = running;
    return true;
}

float TransitionScene::progress() const {
    if (finished_ || duration_ <= 0) return 1;
    return std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
}

void TransitionScene::on_enter() {
    Scene::on_enter();
    Director& director = Director::shared();
    // No scene takes touches while the two are on the move.
    director.touch_dispatcher().set_enabled(false);
    // Kept for cleanup(): a pushed transition leaves the outgoing scene to be shown again, so that
    // scene must not be cleaned up.
    send_cleanup_to_out_ = director.sends_cleanup_to_scene();
    if (out_) out_->on_exit_transition_did_start();
    if (!in_->is_running()) in_->on_enter();
    // Puts both scenes at their starting places before the first tick.
    apply_progress(0);
    schedule(
        kTickKey, [this](float dt) { tick(dt); }, 0);
}

void TransitionScene::tick(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // progress() is clamped, so a last frame that overshoots still lands on exactly 1.
    apply_progress(progress());
    if (elapsed_ >= duration_) finish();
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    unschedule(kTickKey);
    // The slide moved only the positions: put them back.
    in_->set_visible(true);
    in_->set_position(0, 0);
    if (out_) {
        // Both scenes now sit at (0, 0). Hidden, the outgoing one cannot cover the incoming one
        // when that is drawn below; on_exit() makes it visible again.
        out_->set_visible(false);
        out_->set_position(0, 0);
    }
    Director::shared().replace_scene(in_);
}

void TransitionScene::on_exit() {
    Scene::on_exit();
    if (out_ && out_->is_running()) out_->on_exit();
    // After a full run the incoming scene stays running, as the director has taken it over, and
    // only learns that the transition is done. For the same reason cleanup() leaves it alone.
    if (finished_) {
        in_->on_enter_transition_did_finish();
    } else if (in_->is_running()) {
        // Replaced before the end: the incoming scene never arrived.
        in_->on_exit();
    }
    if (out_) out_->set_visible(true);
    Director::shared().touch_dispatcher().set_enabled(true);
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (out_ && send_cleanup_to_out_) out_->cleanup();
    if (!finished_) in_->cleanup();
}

void TransitionScene::visit(DrawList& list, const Affine& parent_world) {
    if (!is_visible()) return;
    // The two scenes are not added as children, so they are drawn by hand, with the parent's
    // transform and not this node's own.
    draw_scenes(list, parent_world);
}

void TransitionScene::draw_scenes(DrawList& list, const Affine& parent_world) {
    Scene* below = is_in_scene_on_top() ? out_ : in_;
    Scene* above = is_in_scene_on_top() ? in_ : out_;
    if (below) draw_scene(list, parent_world, below);
    if (above) draw_scene(list, parent_world, above);
}

void TransitionScene::draw_scene(DrawList& list, const Affine& parent_world, Scene* scene) {
    if (scene) scene->visit(list, parent_world);
}

void TransitionScene::apply_progress(float) {}

TransitionSlideIn* TransitionSlideIn::create(float duration, Scene* in, SlideFrom from) {
    auto* t = new TransitionSlideIn();
    if (!t->init(duration, in, from)) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionSlideIn::init(float duration, Scene* in, SlideFrom from) {
    from_ = from;
    return TransitionScene::init(duration, in);
}

void TransitionSlideIn::apply_progress(float t) {
    // Ease out: quick to start, soft to land.
    const float u = 1 - t;
    // Halfway, t = 0.5 gives 1 - 0.125 = 0.875. From the right on a 480 wide screen the incoming
    // scene is then at x = 60 and the outgoing one at 60 - 480 = -420, so its right edge meets the
    // other at 60.
    const float eased = 1 - u * u * u;
    const Vec2f size = Director::shared().win_size();
    Vec2f start;  // where the incoming scene starts
    switch (from_) {
        case SlideFrom::Left:
            start = {-size.x, 0};
            break;
        case SlideFrom::Right:
            start = {size.x, 0};
            break;
        case SlideFrom::Top:
            start = {0, size.y};
            break;
        case SlideFrom::Bottom:
            start = {0, -size.y};
            break;
    }
    const Vec2f in_pos = start * (1 - eased);
    in_scene()->set_position(in_pos);
    // The outgoing scene is pushed out of the opposite side, touching the incoming one.
    if (out_scene()) out_scene()->set_position(in_pos - start);
}

}  // namespace engine
