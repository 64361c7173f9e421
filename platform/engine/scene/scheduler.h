// The scheduler: per-frame updates, selectors that fire at an interval, and one-shot delays,
// each owned by a target object. Callbacks may schedule and unschedule (themselves included)
// while the scheduler runs; new entries start counting on the next frame. A target is retained
// while its callback runs, so a callback may remove its own node.
//
// Timing: an interval selector adds each frame's dt to its elapsed time and fires when that
// reaches the interval, receiving the elapsed time, then restarts from 0. A delay postpones the
// first firing. An interval of 0 fires every frame.
//
// The director owns one scheduler and may be given a replacement (a subclass that, for example,
// clamps long frames by overriding update()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/ref.h"

namespace engine {

using ScheduleCallback = std::function<void(float dt)>;

inline constexpr unsigned kRepeatForever = 0xffffffffu;

class Scheduler : public Ref {
public:
    Scheduler();
    ~Scheduler() override;

    // Runs one frame: per-frame updates in priority order (lower first), then timers.
    virtual void update(float dt);

    // Scales every dt handed to callbacks (1 = real time).
    void set_time_scale(float scale) { time_scale_ = scale; }
    float time_scale() const { return time_scale_; }

    // Per-frame update of `target`; one per target (a second call changes the priority).
    void schedule_update(Ref* target, int priority, bool paused, ScheduleCallback callback);
    void unschedule_update(Ref* target);

    // A selector under `key`, fired every `interval` seconds, `repeat` more times after the first
    // firing (kRepeatForever for ever; 0 fires once), the first after `delay`. Scheduling an
    // existing key again changes only its interval and repeat count.
    void schedule(Ref* target, const std::string& key, float interval, unsigned repeat, float delay,
                  bool paused, ScheduleCallback callback);
    // Fires once after `delay`.
    void schedule_once(Ref* target, const std::string& key, float delay, bool paused,
                       ScheduleCallback callback) {
        schedule(target, key, 0, 0, delay, paused, std::move(callback));
    }
    void unschedule(Ref* target, const std::string& key);
    bool is_scheduled(const Ref* target, const std::string& key) const;
    // Removes the update and every selector of `target`.
    void unschedule_all(Ref* target);
    void unschedule_everything();

    void pause_target(Ref* target) { set_target_paused(target, true); }
    void resume_target(Ref* target) { set_target_paused(target, false); }
    bool is_target_paused(const Ref* target) const;

private:
    struct Update {
        Ref* target;
        int priority;
        bool paused;
        bool dead;
        ScheduleCallback callback;
    };
    struct Timer {
        Ref* target;
        std::string key;
        float interval;
        float elapsed;
        float delay;
        unsigned repeat;  // firings left after the first one, or kRepeatForever
        bool fired_once;
        bool paused;
        bool dead;
        ScheduleCallback callback;
    };

    Update* find_update(const Ref* target);
    Timer* find_timer(const Ref* target, const std::string& key);
    const Timer* find_timer(const Ref* target, const std::string& key) const;
    void merge_pending();
    void set_target_paused(Ref* target, bool paused);
    void run_timer(Timer& timer, float dt);

    std::vector<Update> updates_;  // sorted by priority, ties by order of scheduling
    std::vector<Timer> timers_;
    std::vector<Update> pending_updates_;
    std::vector<Timer> pending_timers_;
    bool running_ = false;
    bool has_dead_ = false;
    float time_scale_ = 1;
};

}  // namespace engine
