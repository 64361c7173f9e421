// Opens the play scene headless as the program's start-up would leave the engine: the sheets
// the game registers, the framework started, the play scene's routes to the other screens.
// The record is whatever the caller has set.
#pragma once

#include <cstdlib>

#include "app/app_delegate.h"
#include "framework/qv_init.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "framework/qv_scheduler.h"
#include "game/play/block_play.h"
#include "game/screens/play_routes_setup.h"
#include "platform/desktop/desktop_platform.h"
#include "tests/framework/fresh_start.h"
#include "tests/support/headless_run.h"

namespace test_support {

inline Block_play* open_play_scene(HeadlessRun& run) {
    fw::fresh_framework_start(run.director());
    desktop::install_platform();
    engine::Director::shared().set_design_resolution(768, 1280);
    for (const char* sheet : app::kGameSheets) qv_reg_plist(sheet, -1, -1);
    qv_init();
    register_play_routes();
    run.show(qv_get_launch_scene(&Block_play::qv_clone));
    auto* scene = dynamic_cast<QvScene*>(run.director().running_scene());
    return scene ? dynamic_cast<Block_play*>(scene->getSceneLayer()) : nullptr;
}

}  // namespace test_support
