// Framework start-up: the scheduler that clamps long frames, and the version check.
#include "framework/qv_init.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/qv_scheduler.h"
#include "platform/engine/core/log.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Checks what start-up puts between the engine and the game's timers: a QvScheduler that wraps the
// previous scheduler and shortens long frames before passing them on. The first test drives such a
// pair by hand, the next two go through qv_init and the shared director, and the last covers the
// version check. Target is just an object to register callbacks against.
class Target : public engine::Ref {};

TEST(QvScheduler, LongFramesCountAsOneNormalFrameForOldAndNewRegistrations) {
    engine::Scheduler* old = new engine::Scheduler();
    Target target;
    std::vector<float> old_dts, new_dts;
    old->schedule_update(&target, 0, false, [&](float dt) { old_dts.push_back(dt); });
    // Only the wrapper is updated below; the old scheduler gets its time through it, so both lists
    // fill from one update.
    QvScheduler* clamping = new QvScheduler(old);
    clamping->schedule_update(&target, 0, false, [&](float dt) { new_dts.push_back(dt); });

    const float frames[] = {0.016f, 0.2f, 0.5f, 3.0f};
    // 0.2 s passes unchanged, while 0.5 s and 3 s each count as 1/60 s.
    const float passed[] = {0.016f, 0.2f, 1.0f / 60, 1.0f / 60};
    for (float dt : frames) clamping->update(dt);
    ASSERT_EQ(old_dts.size(), 4u) << "what the old scheduler held keeps running";
    ASSERT_EQ(new_dts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(old_dts[i], passed[i]) << frames[i];
        EXPECT_FLOAT_EQ(new_dts[i], passed[i]) << frames[i];
    }
    // The target and the vectors the callbacks write to are locals, so both registrations are
    // removed before the schedulers are released.
    clamping->unschedule_all(&target);
    old->unschedule_all(&target);
    clamping->release();
    old->release();
}

TEST(QvInit, InstallsTheClampingSchedulerOnce) {
    qv_init();
    engine::Scheduler* installed = engine::Director::shared().scheduler();
    EXPECT_NE(dynamic_cast<QvScheduler*>(installed), nullptr);
    EXPECT_TRUE(qv_is_initialised());
    qv_init();
    EXPECT_EQ(engine::Director::shared().scheduler(), installed);
}

TEST(QvInit, AHalfSecondFrameMovesTheGamesTimersByOneNormalFrame) {
    qv_init();
    std::string error;
    ASSERT_TRUE(engine::Director::shared().start_headless(720, 1280, error)) << error;
    engine::Scene* scene = engine::Scene::create();
    float seen = 0;
    scene->schedule("probe", [&](float dt) { seen += dt; });
    engine::Director::shared().run_with_scene(scene);
    engine::Director::shared().step_frame(1.0f / 60);
    // Drops the time of the opening frame, so the sums below hold just the 0.5 s and 0.1 s steps.
    seen = 0;
    engine::Director::shared().step_frame(0.5f);
    EXPECT_FLOAT_EQ(seen, 1.0f / 60);
    engine::Director::shared().step_frame(0.1f);
    EXPECT_FLOAT_EQ(seen, 1.0f / 60 + 0.1f);
    engine::Director::shared().shutdown();
}

TEST(QvInit, VersionIsCheckedOnTheFirstCallOnly) {
    // In a child process of its own: the first call with other numbers reports and ends the
    // program with a failing status, never going on as if all were well.
    EXPECT_EXIT(
        {
            engine::set_log_level(engine::LogLevel::Info);  // the banner is an info line
            qv_show_version(1, 7);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "V1\\.007(.|\n)*text=●●  头文件与库文件不对应。  ●●");
    fw::ReportCapture capture;
    // The child's call does not count here: this is the first in this process, so the 1, 7 below
    // goes unchecked.
    qv_show_version(2, 168);
    qv_show_version(1, 7);
    EXPECT_TRUE(capture.all().empty()) << "a second call does nothing";
    EXPECT_FALSE(engine::Director::shared().is_ending());
}

}  // namespace
