/*
 * Passes each touch to registered delegates in sorted order and remembers, per handler, which
 * touches it claimed. Delegates may call back into the dispatcher from any callback, so while
 * depth_ is above zero handlers_ is neither resized nor reordered: additions wait in pending_ and
 * removals only set the dead flag. When the outermost dispatch finishes, end_dispatch() drops the
 * dead entries and merges the waiting ones. Delegates are held as plain pointers and must be
 * removed before they are destroyed, whereas claimed touches are held by reference count.
 */
#include "platform/engine/input/touch.h"

#include <algorithm>

namespace engine {

TouchDispatcher::TouchDispatcher() {
    handlers_.reserve(32);
    pending_.reserve(8);
}

TouchDispatcher::~TouchDispatcher() {
    remove_all_delegates();
}

// Dead entries are skipped, so a delegate removed during a dispatch counts as unregistered and can
// be added again before the old entry is erased. The pointer is good only until either vector
// changes.
TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* delegate) {
    for (Handler& h : handlers_)
        if (h.delegate == delegate && !h.dead) return &h;
    for (Handler& h : pending_)
        if (h.delegate == delegate && !h.dead) return &h;
    return nullptr;
}

const TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* delegate) const {
    return const_cast<TouchDispatcher*>(this)->find(delegate);
}

// Orders by priority, then by registration number. With entries (priority 0, order 0) and (0, 3),
// inserting (0, 2) lands between them; this matters when set_priority() brings back a handler that
// keeps its old number.
void TouchDispatcher::insert_sorted(Handler handler) {
    auto at = std::upper_bound(
        handlers_.begin(), handlers_.end(), handler, [](const Handler& a, const Handler& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
    handlers_.insert(at, std::move(handler));
}

void TouchDispatcher::add_delegate(TouchDelegate* delegate, int priority, bool swallows) {
    // A second add of a live delegate is ignored and leaves its priority and swallowing flag as
    // they were.
    if (!delegate || find(delegate)) return;
    Handler h{delegate, priority, swallows, false, next_order_++, {}};
    if (depth_ > 0)
        pending_.push_back(std::move(h));
    else
        insert_sorted(std::move(h));
}

// Drops the claims without calling touch_cancelled. The entry is only marked here, because a loop
// further up the stack may be standing on it; outside a dispatch end_dispatch() erases it at once.
void TouchDispatcher::remove_delegate(TouchDelegate* delegate) {
    Handler* h = find(delegate);
    if (!h) return;
    h->claimed.clear();
    h->dead = true;
    has_dead_ = true;
    if (depth_ == 0) end_dispatch();
}

void TouchDispatcher::remove_all_delegates() {
    for (Handler& h : handlers_) {
        h.claimed.clear();
        h.dead = true;
    }
    for (Handler& h : pending_) h.dead = true;
    has_dead_ = true;
    if (depth_ == 0) end_dispatch();
}

// Claims and registration number travel with the handler, so it keeps receiving its touches and
// keeps its place among equals at the new priority.
void TouchDispatcher::set_priority(TouchDelegate* delegate, int priority) {
    Handler* h = find(delegate);
    if (!h || h->priority == priority) return;
    if (depth_ > 0) {
        // Re-sorting now would move entries under the running loop: re-add after it.
        Handler moved{h->delegate, priority, h->swallows, false, h->order, std::move(h->claimed)};
        h->claimed.clear();
        h->dead = true;
        has_dead_ = true;
        pending_.push_back(std::move(moved));
        return;
    }
    Handler moved = std::move(*h);
    moved.priority = priority;
    // With no dispatch running pending_ is empty, so h must point into handlers_ and the
    // subtraction gives its index. The entry was moved out first because erase() invalidates h.
    handlers_.erase(handlers_.begin() + (h - handlers_.data()));
    insert_sorted(std::move(moved));
}

bool TouchDispatcher::has_delegate(const TouchDelegate* delegate) const {
    return find(delegate) != nullptr;
}

int TouchDispatcher::delegate_count() const {
    int n = 0;
    for (const Handler& h : handlers_) n += !h.dead;
    for (const Handler& h : pending_) n += !h.dead;
    return n;
}

// Must run only at depth zero, since it moves entries. Dead entries go first, so a handler added
// and removed within one dispatch never reaches handlers_.
void TouchDispatcher::end_dispatch() {
    if (has_dead_) {
        std::erase_if(handlers_, [](const Handler& h) { return h.dead; });
        std::erase_if(pending_, [](const Handler& h) { return h.dead; });
        has_dead_ = false;
    }
    for (Handler& h : pending_) insert_sorted(std::move(h));
    pending_.clear();
}

bool TouchDispatcher::drop_claim(Handler& handler, Touch* touch) {
    auto it = std::find(handler.claimed.begin(), handler.claimed.end(), touch);
    if (it == handler.claimed.end()) return false;
    handler.claimed.erase(it);
    return true;
}

void TouchDispatcher::touch_began(Touch* touch) {
    if (!enabled_ || !touch) return;
    RefPtr<Touch> keep(touch);  // handlers may let go of it during the calls
    ++depth_;
    // Walks by index: nothing is inserted or erased while depth_ is above zero, so i names the
    // same entry before and after the delegate's call.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].dead) continue;
        TouchDelegate* d = handlers_[i].delegate;
        if (!d->touch_began(touch)) continue;
        // The handler list may have changed during the call (not its order: changes wait).
        Handler& h = handlers_[i];
        // A handler marked dead during its own call records no claim in this entry.
        if (h.dead) continue;
        // The delegate may already have called claim() for this touch from inside touch_began, and
        // a touch must appear only once in a claimed set.
        if (std::find(h.claimed.begin(), h.claimed.end(), touch) == h.claimed.end())
            h.claimed.emplace_back(touch);
        if (h.swallows) break;
    }
    if (--depth_ == 0) end_dispatch();
}

void TouchDispatcher::deliver(Phase phase, Touch* touch) {
    RefPtr<Touch> keep(touch);
    ++depth_;
    for (size_t i = 0; i < handlers_.size(); ++i) {
        Handler& h = handlers_[i];
        if (h.dead) continue;
        // Handlers without a claim are passed over before their swallowing flag is read, so only a
        // claiming handler can stop the walk.
        if (std::find(h.claimed.begin(), h.claimed.end(), touch) == h.claimed.end()) continue;
        const bool swallows = h.swallows;
        TouchDelegate* d = h.delegate;
        // An end or cancel leaves the claimed set before the call, so a handler that cancels
        // the same touch from inside does not get it twice.
        if (phase != Phase::Moved) drop_claim(h, touch);
        switch (phase) {
            case Phase::Moved:
                d->touch_moved(touch);
                break;
            case Phase::Ended:
                d->touch_ended(touch);
                break;
            case Phase::Cancelled:
                d->touch_cancelled(touch);
                break;
        }
        if (swallows) break;
    }
    if (--depth_ == 0) end_dispatch();
}

void TouchDispatcher::touch_moved(Touch* touch) {
    if (enabled_ && touch) deliver(Phase::Moved, touch);
}

void TouchDispatcher::touch_ended(Touch* touch) {
    if (enabled_ && touch) deliver(Phase::Ended, touch);
}

void TouchDispatcher::touch_cancelled(Touch* touch) {
    if (enabled_ && touch) deliver(Phase::Cancelled, touch);
}

// Works without looking at enabled_. Each claim is dropped before its delegate is told, so a
// nested cancel of the same touch finds nothing left to do for that handler.
void TouchDispatcher::cancel_touch(Touch* touch) {
    if (!touch) return;
    RefPtr<Touch> keep(touch);
    ++depth_;
    // Every claiming handler, swallowing or not.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        Handler& h = handlers_[i];
        if (h.dead || !drop_claim(h, touch)) continue;
        h.delegate->touch_cancelled(touch);
    }
    if (--depth_ == 0) end_dispatch();
}

void TouchDispatcher::cancel_all_touches() {
    // Collected before cancelling, because cancel_touch() edits the claimed sets being read here.
    // The references keep each touch alive after its last claim is gone, and a touch claimed by
    // two handlers is listed once.
    std::vector<RefPtr<Touch>> touches;
    for (Handler& h : handlers_)
        for (Touch* t : h.claimed)
            if (std::find(touches.begin(), touches.end(), t) == touches.end())
                touches.emplace_back(t);
    for (Touch* t : touches) cancel_touch(t);
}

void TouchDispatcher::claim(TouchDelegate* delegate, Touch* touch) {
    Handler* h = find(delegate);
    if (!h || !touch) return;
    if (std::find(h->claimed.begin(), h->claimed.end(), touch) != h->claimed.end()) return;
    h->claimed.emplace_back(touch);
}

bool TouchDispatcher::has_claimed(const TouchDelegate* delegate, const Touch* touch) const {
    const Handler* h = find(delegate);
    return h && std::find(h->claimed.begin(), h->claimed.end(), touch) != h->claimed.end();
}

// Returns the handler's own vector, not a copy: cancelling a touch or changing the handlers can
// alter or invalidate it, so copy it before doing either in a loop.
const std::vector<RefPtr<Touch>>& TouchDispatcher::claimed_touches(
    const TouchDelegate* delegate) const {
    static const std::vector<RefPtr<Touch>> kNone;
    const Handler* h = find(delegate);
    return h ? h->claimed : kNone;
}

void TouchDispatcher::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Delegates called here still see is_enabled() as true, since the flag changes only after the
    // cancels are delivered.
    if (!enabled) cancel_all_touches();
    enabled_ = enabled;
}

}  // namespace engine
