// Actions: timed changes of a node, run by the action manager each frame (the scheduler runs it
// first, before the per-frame updates and timers, with the same dt). Every create() returns an
// autoreleased action; running one on a node (Node::run_action) retains it until it is done or
// stopped. An action runs on one node at a time.
//
// Timing: an interval action of duration d reaches its end on the first frame whose summed dt
// reaches d (a few millionths of a second of float rounding are forgiven, so 30 frames of 1/60 s
// finish a 0.5 s action). A sequence hands the time left over by one part to the next, so
// instant parts (calls) fire in the frame in which the time before them runs out.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/geometry.h"
#include "platform/engine/core/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    ~Action() override;

    virtual void start_with_target(Node* target);
    virtual void stop();
    virtual bool is_done() const = 0;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Progress 0..1 (interval and instant actions).
    virtual void update(float) {}
    // Seconds from start to end; for ever-running actions, a negative number.
    virtual float duration() const { return 0; }

    Node* target() const { return target_; }
    void set_tag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

protected:
    Node* target_ = nullptr;  // not retained: the node outlives its running actions
    int tag_ = -1;
};

// An action with a duration, driven through update(t).
class IntervalAction : public Action {
public:
    void start_with_target(Node* target) override;
    bool is_done() const override;
    void step(float dt) override;
    float duration() const override { return duration_; }
    double elapsed() const { return elapsed_; }

protected:
    explicit IntervalAction(float duration);
    // Called by step() with the time since the start; the default hands on update(t).
    // Containers override it to keep their parts' timing in double precision.
    virtual void advance(double elapsed);
    float duration_;
    double elapsed_ = 0;
    bool first_step_ = true;
};

// Done at once; update(1) does its work.
class InstantAction : public IntervalAction {
protected:
    InstantAction() : IntervalAction(0) {}
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float duration, Vec2f position);
    void start_with_target(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float duration, Vec2f end) : IntervalAction(duration), end_(end) {}
    Vec2f start_, end_, delta_;
};

class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, Vec2f delta);
    void start_with_target(Node* target) override;
    // The way back: a new move by the opposite amount (autoreleased).
    MoveBy* reverse() const { return create(duration_, by_ * -1.0f); }

private:
    MoveBy(float duration, Vec2f delta) : MoveTo(duration, {}), by_(delta) {}
    Vec2f by_;
};

// Moves by `delta` while hopping `jumps` times to `height` points above the straight path.
class JumpBy : public IntervalAction {
public:
    static JumpBy* create(float duration, Vec2f delta, float height, int jumps);
    void start_with_target(Node* target) override;
    void update(float t) override;

private:
    JumpBy(float duration, Vec2f delta, float height, int jumps)
        : IntervalAction(duration), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2f start_, delta_;
    float height_;
    int jumps_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    void start_with_target(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), end_{sx, sy} {}
    Vec2f start_, end_;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float sx, float sy);
    void start_with_target(Node* target) override;
    // Scales back by the inverse factors (autoreleased); a factor of 0 stays 0.
    ScaleBy* reverse() const {
        return create(duration_, by_.x != 0 ? 1 / by_.x : 0, by_.y != 0 ? 1 / by_.y : 0);
    }

private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), by_{sx, sy} {}
    Vec2f by_;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void start_with_target(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), end_(opacity) {}
    uint8_t start_ = 255, end_;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    using FadeTo::FadeTo;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    using FadeTo::FadeTo;
};

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);

private:
    using IntervalAction::IntervalAction;
};

// Calls a function: plain, with the node the action runs on, or with an object (retained by
// the action until it is destroyed).
class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> function);
    static CallFunc* create_with_node(std::function<void(Node*)> function);
    static CallFunc* create_with_object(std::function<void(Ref*)> function, Ref* object);
    // A member function of `target` (not retained), the common form.
    template <class T>
    static CallFunc* create(T* target, void (T::*method)()) {
        return create([target, method] { (target->*method)(); });
    }
    template <class T>
    static CallFunc* create_with_node(T* target, void (T::*method)(Node*)) {
        return create_with_node([target, method](Node* n) { (target->*method)(n); });
    }
    ~CallFunc() override;
    void update(float t) override;

private:
    CallFunc() = default;
    std::function<void()> plain_;
    std::function<void(Node*)> with_node_;
    std::function<void(Ref*)> with_object_;
    RefPtr<Ref> object_;
};

class Sequence : public IntervalAction {
public:
    // Null entries are skipped. A sequence of nothing finishes at once.
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void start_with_target(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Sequence() : IntervalAction(0) {}
    void advance(double now) override;
    std::vector<RefPtr<Action>> parts_;  // interval or instant actions
    std::vector<float> starts_;
    size_t current_ = 0;
    bool current_started_ = false;
};

class Repeat : public IntervalAction {
public:
    static Repeat* create(Action* action, unsigned times);
    ~Repeat() override;
    void start_with_target(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool is_done() const override;

private:
    Repeat(Action* action, unsigned times);
    void advance(double now) override;
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned done_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;
    void start_with_target(Node* target) override;
    void stop() override;
    bool is_done() const override { return false; }
    void step(float dt) override;
    float duration() const override { return -1; }

private:
    explicit RepeatForever(Action* action);
    RefPtr<Action> inner_;
};

// Tweens a named property: the target must implement TweenTarget. Each frame the target gets
// the property's new value under the tween's key.
class TweenTarget {
public:
    virtual ~TweenTarget() = default;
    virtual void update_tween_value(float value, const std::string& key) = 0;
};

class ActionTween : public IntervalAction {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    void start_with_target(Node* target) override;
    void update(float t) override;
    const std::string& key() const { return key_; }

private:
    ActionTween(float duration, std::string key, float from, float to)
        : IntervalAction(duration), key_(std::move(key)), from_(from), to_(to) {}
    std::string key_;
    float from_, to_;
    TweenTarget* tween_ = nullptr;
};

// Runs the actions of every node. Actions of a paused node wait. Adding and removing actions,
// and destroying their nodes, from inside an action's callback is safe.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void add_action(Action* action, Node* target, bool paused);
    void remove_action(Action* action);
    void remove_action_by_tag(int tag, Node* target);
    void remove_all_actions_from_target(Node* target);
    void remove_all_actions();
    Action* action_by_tag(int tag, const Node* target) const;
    size_t running_action_count(const Node* target) const;
    void pause_target(Node* target);
    void resume_target(Node* target);

    void update(float dt);

private:
    struct Entry {
        std::vector<RefPtr<Action>> actions;  // null marks a removed action
        bool paused = false;
    };
    std::unordered_map<const Node*, Entry> targets_;
    std::vector<Node*> order_;  // targets in order of first action, for a stable update order
    bool updating_ = false;
    Entry* entry_of(const Node* target);
    void drop(RefPtr<Action>& slot);
    void collect();
};

}  // namespace engine
