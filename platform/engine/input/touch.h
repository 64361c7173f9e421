// Touches and their dispatch. A touch is one finger (or the mouse) from press to release, in
// design points. Handlers are single-touch delegates with a priority (lower numbers first, ties
// in order of registration) and a swallowing flag:
// - a press goes to the handlers in order until one claims it (touch_began returns true) and
//   swallows; a claiming handler joins the touch's claimed set even when it does not swallow;
// - moves, ends and cancels go only to handlers that claimed the touch, in the same order,
//   stopping after a claiming handler that swallows;
// - cancel_touch() ends a touch for every handler (each claimed one gets touch_cancelled), and
//   claim() adds a touch to one handler's claimed set, so that handler keeps receiving it;
// - handlers added during dispatch take part from the next event, removed ones at once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/core/geometry.h"
#include "platform/engine/core/ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, Vec2f location)
        : id_(id), location_(location), previous_(location), start_(location) {}
    int id() const { return id_; }
    Vec2f location() const { return location_; }  // design points
    Vec2f previous_location() const { return previous_; }
    Vec2f start_location() const { return start_; }
    Vec2f delta() const { return location_ - previous_; }
    void move_to(Vec2f location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2f location_, previous_, start_;
};

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // Return true to claim the touch.
    virtual bool touch_began(Touch*) { return false; }
    virtual void touch_moved(Touch*) {}
    virtual void touch_ended(Touch*) {}
    virtual void touch_cancelled(Touch*) {}
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    void add_delegate(TouchDelegate* delegate, int priority, bool swallows);
    void remove_delegate(TouchDelegate* delegate);
    void remove_all_delegates();
    void set_priority(TouchDelegate* delegate, int priority);
    bool has_delegate(const TouchDelegate* delegate) const;
    int delegate_count() const;

    // The touch phases, as the director feeds them.
    void touch_began(Touch* touch);
    void touch_moved(Touch* touch);
    void touch_ended(Touch* touch);
    void touch_cancelled(Touch* touch);

    // Cancels `touch` for every handler that claimed it.
    void cancel_touch(Touch* touch);
    // Cancels every touch in progress (used when input is switched off, e.g. by a transition).
    void cancel_all_touches();
    // Adds `touch` to the claimed set of `delegate`.
    void claim(TouchDelegate* delegate, Touch* touch);
    bool has_claimed(const TouchDelegate* delegate, const Touch* touch) const;
    // The touches `delegate` holds now (empty when it is not registered).
    const std::vector<RefPtr<Touch>>& claimed_touches(const TouchDelegate* delegate) const;

    // While disabled (during transitions) touches reach nobody.
    void set_enabled(bool enabled);
    bool is_enabled() const { return enabled_; }

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        bool dead;
        uint64_t order;
        std::vector<RefPtr<Touch>> claimed;
    };
    enum class Phase { Moved, Ended, Cancelled };

    Handler* find(const TouchDelegate* delegate);
    const Handler* find(const TouchDelegate* delegate) const;
    void deliver(Phase phase, Touch* touch);
    void insert_sorted(Handler handler);
    void end_dispatch();
    static bool drop_claim(Handler& handler, Touch* touch);

    std::vector<Handler> handlers_;
    std::vector<Handler> pending_;
    int depth_ = 0;  // dispatch in progress (may nest: a handler can cancel a touch)
    bool has_dead_ = false;
    bool enabled_ = true;
    uint64_t next_order_ = 0;
};

}  // namespace engine
