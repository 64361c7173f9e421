// The framework's scheduler: it keeps a stalled frame (a resume, a long load) from moving the
// game's timers by more than one normal frame.
#pragma once

#include "platform/engine/scene/scheduler.h"

// A scheduler that passes frame times up to 0.2 s unchanged and 1/60 s in place of longer ones.
// It drives the scheduler it replaced first in every frame, so everything registered there keeps
// running.
class QvScheduler : public engine::Scheduler {
public:
    static constexpr float kLongestFrame = 0.2f;
    static constexpr float kStandInFrame = 1.0f / 60.0f;

    explicit QvScheduler(engine::Scheduler* previous);
    ~QvScheduler() override;
    void update(float dt) override;
    static float clamp(float dt) { return dt > kLongestFrame ? kStandInFrame : dt; }

private:
    engine::RefPtr<engine::Scheduler> previous_;
};
