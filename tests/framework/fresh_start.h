// The framework starts once a process; a later test in the same process that starts the game
// again gets what that start gives a fresh program: the clamping scheduler and an empty stack.
#pragma once

#include "framework/qv_focus.h"
#include "framework/qv_init.h"
#include "framework/qv_scene.h"
#include "framework/qv_scheduler.h"
#include "platform/engine/scene/director.h"

namespace fw {

inline void fresh_framework_start(engine::Director& d) {
    if (qv_is_initialised())
        d.set_scheduler(engine::RefPtr<QvScheduler>::adopt(new QvScheduler(d.scheduler())));
    qv::reset_scene_stack();
    QvFocus::shared().reset();
}

}  // namespace fw
