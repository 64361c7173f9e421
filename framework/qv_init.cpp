#include "framework/qv_init.h"

#include <cstdio>

#include "framework/qv_atexit.h"
#include "framework/qv_layout.h"
#include "framework/qv_report.h"
#include "framework/qv_scheduler.h"
#include "framework/qv_texts.h"
#include "platform/engine/audio/sound.h"
#include "platform/engine/core/log.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/director.h"
#include "services/qv_ads.h"
#include "services/qv_bridge.h"
#include "services/qv_iap.h"

namespace {
bool g_initialised = false;
bool g_version_shown = false;
}  // namespace

QvScheduler::QvScheduler(engine::Scheduler* previous) : previous_(previous) {}

QvScheduler::~QvScheduler() = default;

void QvScheduler::update(float dt) {
    const float step = clamp(dt);
    if (previous_) previous_->update(step);
    engine::Scheduler::update(step);
}

bool qv_is_initialised() {
    return g_initialised;
}

void qv_init() {
    if (g_initialised) return;
    // Wakes the audio system up before the first real effect.
    if (!qv_isApkUsingExtention()) engine::SoundEngine::shared().play_effect("nothing2play.wav");
    g_initialised = true;
    qv_iap_set_ready(true);

    engine::Director& director = engine::Director::shared();
    if (!dynamic_cast<QvScheduler*>(director.scheduler())) {
        director.set_scheduler(
            engine::RefPtr<QvScheduler>::adopt(new QvScheduler(director.scheduler())));
    }
    qv_callback();
    director.set_display_stats(false);
    engine::Texture::set_default_format(engine::PixelFormat::RGBA4444);
    qv_content_size_pos_init();
    qv_manager_send();
}

void qv_show_version(int major, int minor) {
    if (g_version_shown) return;
    g_version_shown = true;
    engine::log_info("\n\nV%d.%03d\n\n", major, minor);
    if (major != kQvVersionMajor || minor != kQvVersionMinor) {
        // A framework built against other headers cannot be trusted to run the game: after the
        // box the director ends and the program leaves with a failing status.
        qv_report_gbk("", "%s", qv::text::kVersionMismatch);
        engine::Director::shared().end();
        qv_fatal_exit(1);
    }
}
