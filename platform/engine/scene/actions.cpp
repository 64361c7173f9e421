#include "platform/engine/scene/actions.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene/node.h"

namespace engine {

namespace {
// Float frame times do not sum exactly (30 x 1/60 s falls a hair short of 0.5 s).
constexpr double kTimeSlack = 1e-5;

// Hands a new action's first reference to the pool (constructors are private to the classes).
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

uint8_t lerp_byte(uint8_t a, uint8_t b, float t) {
    const float v = a + (b - a) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

// --- base ------------------------------------------------------------------------------------

Action::~Action() = default;
void Action::start_with_target(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}

IntervalAction::IntervalAction(float duration) : duration_(std::max(0.0f, duration)) {}

void IntervalAction::start_with_target(Node* target) {
    Action::start_with_target(target);
    elapsed_ = 0;
    first_step_ = true;
}

bool IntervalAction::is_done() const {
    return elapsed_ + kTimeSlack >= duration_;
}

void IntervalAction::step(float dt) {
    if (first_step_) {
        first_step_ = false;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    advance(elapsed_);
}

void IntervalAction::advance(double elapsed) {
    float t = 1;
    if (duration_ > 0 && elapsed + kTimeSlack < duration_)
        t = static_cast<float>(std::clamp(elapsed / duration_, 0.0, 1.0));
    update(t);
}

// --- moves and scales ------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2f position) {
    return autoreleased(new MoveTo(duration, position));
}

void MoveTo::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    start_ = target->position();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (target_) target_->set_position(start_ + delta_ * t);
}

MoveBy* MoveBy::create(float duration, Vec2f delta) {
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::start_with_target(Node* target) {
    // Not MoveTo's start: a move by keeps its delta and takes no destination.
    IntervalAction::start_with_target(target);  // NOLINT(bugprone-parent-virtual-call)
    start_ = target->position();
    delta_ = by_;
}

JumpBy* JumpBy::create(float duration, Vec2f delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, std::max(1, jumps)));
}

void JumpBy::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    start_ = target->position();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola: 0 at its ends, `height` at its middle.
    const float f = std::fmod(t * jumps_, 1.0f);
    const float hop = (t >= 1) ? 0 : height_ * 4 * f * (1 - f);
    target_->set_position({start_.x + delta_.x * t, start_.y + delta_.y * t + hop});
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}

void ScaleTo::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    start_ = {target->scale_x(), target->scale_y()};
}

void ScaleTo::update(float t) {
    if (target_)
        target_->set_scale(start_.x + (end_.x - start_.x) * t, start_.y + (end_.y - start_.y) * t);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleBy(duration, sx, sy));
}

void ScaleBy::start_with_target(Node* target) {
    ScaleTo::start_with_target(target);
    end_ = {start_.x * by_.x, start_.y * by_.y};
}

// --- fades and delays ------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    start_ = target->opacity();
}

void FadeTo::update(float t) {
    if (target_) target_->set_opacity(lerp_byte(start_, end_, t));
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration, 0));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration, 255));
}

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

// --- calls -----------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* a = new CallFunc();
    a->plain_ = std::move(function);
    a->autorelease();
    return a;
}

CallFunc* CallFunc::create_with_node(std::function<void(Node*)> function) {
    auto* a = new CallFunc();
    a->with_node_ = std::move(function);
    a->autorelease();
    return a;
}

CallFunc* CallFunc::create_with_object(std::function<void(Ref*)> function, Ref* object) {
    auto* a = new CallFunc();
    a->with_object_ = std::move(function);
    a->object_ = object;
    a->autorelease();
    return a;
}

CallFunc::~CallFunc() = default;

void CallFunc::update(float) {
    Node* target = target_;
    if (plain_)
        plain_();
    else if (with_node_)
        with_node_(target);
    else if (with_object_)
        with_object_(object_);
}

// --- sequence and repeats --------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = new Sequence();
    float total = 0;
    for (Action* a : actions) {
        // Ever-running parts would never hand over; they are left out.
        if (!a || a->duration() < 0) continue;
        s->parts_.push_back(a);
        s->starts_.push_back(total);
        total += a->duration();
    }
    s->duration_ = total;
    s->autorelease();
    return s;
}

Sequence::~Sequence() = default;

void Sequence::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    current_ = 0;
    current_started_ = false;
}

void Sequence::stop() {
    if (current_started_ && current_ < parts_.size()) parts_[current_]->stop();
    current_started_ = false;
    IntervalAction::stop();
}

void Sequence::update(float t) {
    advance(t >= 1 ? duration_ + kTimeSlack : static_cast<double>(t) * duration_);
}

void Sequence::advance(double now) {
    Node* target = target_;
    if (!target) return;
    // Finish every part whose time has run out, then advance the one in progress.
    while (current_ < parts_.size()) {
        Action* part = parts_[current_].get();
        const double start = starts_[current_];
        const double end = start + part->duration();
        if (!current_started_) {
            if (now + kTimeSlack < start) return;
            part->start_with_target(target);
            current_started_ = true;
        }
        if (now + kTimeSlack >= end) {
            part->update(1);
            // The call may have stopped this sequence (stop_all_actions from a callback).
            if (target_ != target) return;
            part->stop();
            current_started_ = false;
            ++current_;
            continue;
        }
        const float d = part->duration();
        part->update(d > 0 ? static_cast<float>((now - start) / d) : 1);
        return;
    }
}

Repeat* Repeat::create(Action* action, unsigned times) {
    if (!action || action->duration() < 0) return nullptr;
    return autoreleased(new Repeat(action, std::max(1u, times)));
}

Repeat::Repeat(Action* action, unsigned times)
    : IntervalAction(action->duration() * times), inner_(action), times_(times) {}

Repeat::~Repeat() = default;

void Repeat::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    done_ = 0;
    inner_->start_with_target(target);
}

void Repeat::stop() {
    inner_->stop();
    IntervalAction::stop();
}

bool Repeat::is_done() const {
    return done_ >= times_;
}

void Repeat::update(float t) {
    advance(t >= 1 ? duration_ + kTimeSlack : static_cast<double>(t) * duration_);
}

void Repeat::advance(double now) {
    Node* target = target_;
    if (!target) return;
    const float d = inner_->duration();
    // Complete every round that has ended, restarting the inner action for the next.
    while (done_ < times_) {
        const double round_end = static_cast<double>(done_ + 1) * d;
        if (now + kTimeSlack < round_end) break;
        inner_->update(1);
        if (target_ != target) return;
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->start_with_target(target);
    }
    if (done_ < times_ && d > 0)
        inner_->update(
            static_cast<float>(std::clamp((now - done_ * static_cast<double>(d)) / d, 0.0, 1.0)));
}

RepeatForever* RepeatForever::create(Action* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(Action* action) : inner_(action) {}
RepeatForever::~RepeatForever() = default;

void RepeatForever::start_with_target(Node* target) {
    Action::start_with_target(target);
    inner_->start_with_target(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target) return;
    inner_->step(dt);
    if (target_ != target || !inner_->is_done()) return;
    // Carry the time past the end into the next round; a round of zero length restarts once.
    auto* interval = dynamic_cast<IntervalAction*>(inner_.get());
    double over = interval ? interval->elapsed() - interval->duration() : 0;
    inner_->stop();
    inner_->start_with_target(target);
    if (over > kTimeSlack && inner_->duration() > 0) inner_->step(static_cast<float>(over));
}

// --- tween -----------------------------------------------------------------------------------

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    return autoreleased(new ActionTween(duration, key, from, to));
}

void ActionTween::start_with_target(Node* target) {
    IntervalAction::start_with_target(target);
    tween_ = dynamic_cast<TweenTarget*>(target);
}

void ActionTween::update(float t) {
    if (tween_ && target_) tween_->update_tween_value(from_ + (to_ - from_) * t, key_);
}

// --- the manager -----------------------------------------------------------------------------

ActionManager::ActionManager() {
    order_.reserve(64);
}

ActionManager::~ActionManager() {
    remove_all_actions();
}

void ActionManager::add_action(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // An action runs on one node: running it on another one moves it.
    if (action->target() && action->target() != target) {
        RefPtr<Action> keep(action);
        remove_action(action);
        add_action(action, target, paused);
        return;
    }
    auto [it, fresh] = targets_.try_emplace(target);
    Entry& e = it->second;
    if (fresh) order_.push_back(target);
    // A target without live actions takes the new pause state (its node may be a new one at
    // the address of a destroyed node whose entry awaits collection).
    if (std::none_of(e.actions.begin(), e.actions.end(), [](Action* a) { return a != nullptr; }))
        e.paused = paused;
    if (std::find(e.actions.begin(), e.actions.end(), action) != e.actions.end()) return;
    e.actions.emplace_back(action);
    action->start_with_target(target);
}

ActionManager::Entry* ActionManager::entry_of(const Node* target) {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

// Empties a slot: the action stops and the manager lets go of it. The slot is cleared first, so
// whatever stop() sets off sees the action gone.
void ActionManager::drop(RefPtr<Action>& slot) {
    RefPtr<Action> action = std::move(slot);
    action->stop();
}

void ActionManager::remove_action(Action* action) {
    if (!action || !action->target()) return;
    Entry* e = entry_of(action->target());
    if (!e) return;
    for (RefPtr<Action>& a : e->actions)
        if (a == action) {
            drop(a);
            break;
        }
    if (!updating_) collect();
}

void ActionManager::remove_action_by_tag(int tag, Node* target) {
    Entry* e = entry_of(target);
    if (!e) return;
    for (RefPtr<Action>& a : e->actions)
        if (a && a->tag() == tag) {
            drop(a);
            break;
        }
    if (!updating_) collect();
}

void ActionManager::remove_all_actions_from_target(Node* target) {
    Entry* e = entry_of(target);
    if (!e) return;
    // By index: stopping an action may run code that adds actions to this target.
    for (size_t k = 0; k < e->actions.size(); ++k)
        if (e->actions[k]) drop(e->actions[k]);
    if (!updating_) collect();
}

void ActionManager::remove_all_actions() {
    const bool was_updating = updating_;
    updating_ = true;  // keeps order_ in place while we walk it
    for (size_t i = 0; i < order_.size(); ++i) remove_all_actions_from_target(order_[i]);
    updating_ = was_updating;
    if (!updating_) collect();
}

Action* ActionManager::action_by_tag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Action* a : it->second.actions)
        if (a && a->tag() == tag) return a;
    return nullptr;
}

size_t ActionManager::running_action_count(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.actions.begin(), it->second.actions.end(),
                                             [](Action* a) { return a != nullptr; }));
}

void ActionManager::pause_target(Node* target) {
    if (Entry* e = entry_of(target)) e->paused = true;
}

void ActionManager::resume_target(Node* target) {
    if (Entry* e = entry_of(target)) e->paused = false;
}

void ActionManager::collect() {
    std::erase_if(order_, [this](Node* target) {
        auto it = targets_.find(target);
        if (it == targets_.end()) return true;
        auto& list = it->second.actions;
        std::erase(list, nullptr);
        if (!list.empty()) return false;
        targets_.erase(it);
        return true;
    });
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Callbacks may add and remove actions and whole targets, and destroy nodes: the loop holds
    // no iterator or reference into the map across a step, only indices, and looks the target's
    // entry up again after each one. Entries are only erased by collect(), after the loop.
    // Targets added during the loop wait for the next frame.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* target = order_[i];
        const Entry* e = entry_of(target);
        // A target whose actions are all gone may be a node destroyed earlier in this loop:
        // it is not touched.
        if (!e || e->paused ||
            std::none_of(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }))
            continue;
        RefPtr<Node> keep(target);
        for (size_t k = 0;; ++k) {
            Entry* entry = entry_of(target);
            if (!entry || entry->paused || k >= entry->actions.size()) break;
            RefPtr<Action> action = entry->actions[k];
            if (!action) continue;
            action->step(dt);
            entry = entry_of(target);
            if (entry && k < entry->actions.size() && entry->actions[k] == action &&
                action->is_done())
                drop(entry->actions[k]);
        }
    }
    updating_ = false;
    collect();
}

}  // namespace engine
