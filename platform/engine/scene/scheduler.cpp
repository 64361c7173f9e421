/*
 * Runs callbacks once a frame: first the per-target updates, then the timers, skipping dead and
 * paused entries. A callback may change the schedule while the lists are being walked, so during a
 * frame additions go to the pending lists and removals only set a dead flag. merge_pending()
 * settles both once the walk is over. Outside a frame additions go straight in, while single
 * removals still wait as dead entries for the next merge.
 */
#include "platform/engine/scene/scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Keeps a target alive while its callback runs.
struct Hold {
    // Entries keep plain pointers and retain nothing between calls, so a target must be
    // unscheduled before it is destroyed.
    explicit Hold(Ref* r) : ref(r) { ref->retain(); }
    ~Hold() { ref->release(); }
    Ref* ref;
};
}  // namespace

Scheduler::Scheduler() {
    updates_.reserve(64);
    timers_.reserve(64);
}

Scheduler::~Scheduler() = default;

// Both lists are searched, as an update added during this frame is still pending. Dead entries do
// not count, which leaves at most one live update per target.
Scheduler::Update* Scheduler::find_update(const Ref* target) {
    for (Update& u : updates_)
        if (u.target == target && !u.dead) return &u;
    for (Update& u : pending_updates_)
        if (u.target == target && !u.dead) return &u;
    return nullptr;
}

const Scheduler::Timer* Scheduler::find_timer(const Ref* target, const std::string& key) const {
    for (const Timer& t : timers_)
        if (t.target == target && !t.dead && t.key == key) return &t;
    for (const Timer& t : pending_timers_)
        if (t.target == target && !t.dead && t.key == key) return &t;
    return nullptr;
}

Scheduler::Timer* Scheduler::find_timer(const Ref* target, const std::string& key) {
    return const_cast<Timer*>(static_cast<const Scheduler*>(this)->find_timer(target, key));
}

void Scheduler::schedule_update(Ref* target, int priority, bool paused, ScheduleCallback callback) {
    if (!target || !callback) return;
    if (Update* u = find_update(target)) {
        // The same target keeps its callback (it may be the one running now).
        if (u->priority == priority) return;
        // A new priority means a new entry with the callback passed now. The old one is only
        // marked, because it may be the one running.
        u->dead = true;
        has_dead_ = true;
    }
    Update entry{target, priority, paused, false, std::move(callback)};
    if (running_) {
        pending_updates_.push_back(std::move(entry));
        return;
    }
    // upper_bound places the entry behind those of equal priority: a new 0 in {0, 0, 5} lands at
    // index 2, so ties run in scheduling order.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const Update& u) { return p < u.priority; });
    updates_.insert(at, std::move(entry));
}

void Scheduler::unschedule_update(Ref* target) {
    if (Update* u = find_update(target)) {
        u->dead = true;
        has_dead_ = true;
    }
}

void Scheduler::schedule(Ref* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused, ScheduleCallback callback) {
    if (!target || !callback) return;
    // Elapsed time, delay, paused state and callback stay as they were. A timer that has already
    // fired and gets repeat 2 here fires twice more.
    if (Timer* t = find_timer(target, key)) {
        // Already scheduled: only the timing changes (the callback may be running now).
        t->interval = std::max(0.0f, interval);
        t->repeat = repeat;
        return;
    }
    Timer entry{target, key,   std::max(0.0f, interval), 0, std::max(0.0f, delay), repeat, false,
                paused, false, std::move(callback)};
    (running_ ? pending_timers_ : timers_).push_back(std::move(entry));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* t = find_timer(target, key)) {
        t->dead = true;
        has_dead_ = true;
    }
}

bool Scheduler::is_scheduled(const Ref* target, const std::string& key) const {
    return find_timer(target, key) != nullptr;
}

void Scheduler::unschedule_all(Ref* target) {
    auto kill = [&](auto& list) {
        for (auto& e : list)
            if (e.target == target && !e.dead) {
                e.dead = true;
                has_dead_ = true;
            }
    };
    kill(updates_);
    kill(pending_updates_);
    kill(timers_);
    kill(pending_timers_);
}

void Scheduler::unschedule_everything() {
    auto kill = [&](auto& list) {
        for (auto& e : list) e.dead = true;
    };
    kill(updates_);
    kill(pending_updates_);
    kill(timers_);
    kill(pending_timers_);
    has_dead_ = true;
    // Inside a frame the erasing waits for the end of update(), since the running callback lives
    // in one of these lists.
    if (!running_) merge_pending();
}

void Scheduler::set_target_paused(Ref* target, bool paused) {
    auto set = [&](auto& list) {
        for (auto& e : list)
            if (e.target == target) e.paused = paused;
    };
    set(updates_);
    set(pending_updates_);
    set(timers_);
    set(pending_timers_);
}

// The first live entry found answers for the target, its update before its timers; a target
// without entries counts as not paused.
bool Scheduler::is_target_paused(const Ref* target) const {
    for (const Update& u : updates_)
        if (u.target == target && !u.dead) return u.paused;
    for (const Timer& t : timers_)
        if (t.target == target && !t.dead) return t.paused;
    return false;
}

// Moves and destroys entries, so it must not run while a callback does. Dead pending entries go
// first: one added and removed within the same frame never reaches the main lists.
void Scheduler::merge_pending() {
    if (has_dead_) {
        std::erase_if(updates_, [](const Update& u) { return u.dead; });
        std::erase_if(timers_, [](const Timer& t) { return t.dead; });
        std::erase_if(pending_updates_, [](const Update& u) { return u.dead; });
        std::erase_if(pending_timers_, [](const Timer& t) { return t.dead; });
        has_dead_ = false;
    }
    for (Update& u : pending_updates_) {
        auto at = std::upper_bound(updates_.begin(), updates_.end(), u.priority,
                                   [](int p, const Update& e) { return p < e.priority; });
        updates_.insert(at, std::move(u));
    }
    pending_updates_.clear();
    for (Timer& t : pending_timers_) timers_.push_back(std::move(t));
    pending_timers_.clear();
}

void Scheduler::run_timer(Timer& timer, float dt) {
    timer.elapsed += dt;
    // With delay 1 and interval 0.5 the first firing is due at 1.5 s, the following ones 0.5 s
    // after the last.
    const float due = timer.fired_once ? timer.interval : timer.delay + timer.interval;
    // An interval of 0 fires every frame, but never more than once a frame.
    if (timer.elapsed < due) return;
    const float elapsed = timer.elapsed;
    // Time beyond the due point is not carried over: interval 0.5 with frames of 0.2 fires at 0.6,
    // passes 0.6 and counts from 0 again.
    timer.elapsed = 0;
    bool last = false;
    if (timer.fired_once) {
        // Repeat 2 gives three firings: the first leaves it at 2, the next makes it 1, the third
        // makes it 0 and is the last. A repeat of 0 occurs here when a fired timer was rescheduled
        // with 0; testing it first keeps the decrement from wrapping round to kRepeatForever.
        if (timer.repeat != kRepeatForever && (timer.repeat == 0 || --timer.repeat == 0))
            last = true;
    } else {
        timer.fired_once = true;
        last = timer.repeat == 0;
    }
    // The callback may unschedule this timer or add others (to the pending list), so the entry
    // stays in place; it is marked before the call so that a reschedule from inside wins.
    if (last) {
        timer.dead = true;
        has_dead_ = true;
    }
    Hold hold(timer.target);
    ScheduleCallback& callback = timer.callback;
    callback(elapsed);
}

void Scheduler::update(float dt) {
    dt *= time_scale_;
    running_ = true;
    // The flags are read as each entry's turn comes, so a callback that unschedules or pauses a
    // later entry stops it in this same frame.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Update& u = updates_[i];
        if (u.dead || u.paused) continue;
        Hold hold(u.target);
        u.callback(dt);
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.dead || t.paused) continue;
        run_timer(t, dt);
    }
    running_ = false;
    merge_pending();
}

}  // namespace engine
