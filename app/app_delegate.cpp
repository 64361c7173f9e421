#include "app/app_delegate.h"

#include "framework/qv_atexit.h"
#include "framework/qv_init.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/screens/block_main.h"
#include "game/screens/play_routes_setup.h"
#include "platform/engine/audio/sound.h"
#include "platform/engine/core/log.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/text/bmfont_cache.h"
#include "services/qv_ads.h"

namespace app {

const char* const kGameSheets[17] = {
    "image/Block_main.plist",     "image/kid.plist",
    "image/speed.plist",          "image/unblock.plist",
    "image/type_choice_ly.plist", "image/block_level.plist",
    "image/play.plist",           "image/pause.plist",
    "image/result.plist",         "image/top_score.plist",
    "image/help.plist",           "image/finger.plist",
    "image/game_block.plist",     "image/small_block_logo.plist",
    "image/block_frame.plist",    "image/block_process.plist",
    "image/store.plist",
};

namespace {
// The framework's hooks around the background. Going there pauses a game in progress (the
// browser page sends the same notice when it is hidden); coming back is where the ad service
// takes its turn: an ad, a promotion, or renewing the ad configuration.
void __doMyBGEvent() {
    Block_play::pause_in_progress();
}
void __doMyFGEvent() {
    __qv_show_my_multi_ad(true);
}
}  // namespace

bool AppDelegate::application_did_finish_launching() {
    engine::Director& director = engine::Director::shared();
    director.set_app_hooks(this);
    director.set_display_stats(false);
    director.set_animation_interval(1.0 / 60);
    // The portrait game in a landscape window (or full screen on a landscape display) stands
    // in a 3:4 column, the widest shape its screens are made for, with black beside it.
    director.set_widest_shape(3.0f / 4.0f);
    director.set_design_resolution(768, 1280);
    for (const char* sheet : kGameSheets) qv_reg_plist(sheet, -1, -1);
    qv_init();
    register_play_routes();
    qv_show_version(2, 168);
    if (!director.is_started()) return false;  // a wrong framework version ends the director
    director.run_with_scene(qv_get_launch_scene(Block_Main::qv_clone));
    return true;
}

void AppDelegate::did_enter_background() {
    engine::log_debug("the game went to the background");
    animating_ = false;
    engine::SoundEngine& sound = engine::SoundEngine::shared();
    sound.stop_all_effects();
    if (sound.is_music_playing()) sound.pause_music();
    __doMyBGEvent();
}

void AppDelegate::will_enter_foreground() {
    engine::log_debug("the game came back to the foreground");
    animating_ = true;
    engine::SoundEngine::shared().resume_music();
    __doMyFGEvent();
}

void AppDelegate::controller_removed() {
    Block_play::pause_in_progress();
}

void AppDelegate::view_did_change() {
    qv_relayout_screens();
}

void AppDelegate::save_now() {
    PageData::save();
}

void release_picture_caches() {
    qv_release_caches();
}

}  // namespace app
