// The framework's exit hooks: run once, in order, at every engine shutdown and on a fatal exit.
#include "framework/qv_atexit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/scene/director.h"

namespace {

// Registers hooks that append an int to the shared g_ran and checks when the framework runs them:
// on a direct qv_atexit_run, on a director shutdown and on qv_fatal_exit. A hook is given only a
// pointer to its int and reads it when run, so the int must outlive the run. The tests that read
// g_ran clear it first.
std::vector<int> g_ran;
void hook(void* argument) {
    g_ran.push_back(*static_cast<int*>(argument));
}
int g_late = 3;
void hook_that_registers(void* argument) {
    hook(argument);
    // Registered while the hooks are running, this one still runs in the same pass, after the
    // others, which gives 1, 2, 3.
    qv_atexit(hook, &g_late);
}

TEST(QvAtexit, HooksRunOnceInTheOrderOfRegistration) {
    g_ran.clear();
    int one = 1, two = 2;
    qv_atexit(hook, &one);
    qv_atexit(hook_that_registers, &two);
    qv_atexit(nullptr, &one);  // ignored
    qv_atexit_run();
    EXPECT_EQ(g_ran, (std::vector<int>{1, 2, 3}));
    qv_atexit_run();
    EXPECT_EQ(g_ran.size(), 3u);
}

TEST(QvAtexit, EveryEngineShutdownRunsTheHooksRegisteredSinceTheLast) {
    engine::Director& director = engine::Director::shared();
    for (int run = 1; run <= 2; ++run) {
        g_ran.clear();
        std::string error;
        ASSERT_TRUE(director.start_headless(90, 160, error)) << error;
        int value = run;
        qv_atexit(hook, &value);
        EXPECT_TRUE(g_ran.empty());
        director.shutdown();
        EXPECT_EQ(g_ran, (std::vector<int>{run}));
    }
}

void say_bye(void*) {
    std::fputs("hook ran\n", stderr);
}

TEST(QvAtexit, FatalExitRunsTheHooksAndFails) {
    // A status of 0 leaves as 1, while the 3 below is kept.
    EXPECT_EXIT(
        {
            qv_atexit(say_bye, nullptr);
            qv_fatal_exit(0);
        },
        ::testing::ExitedWithCode(1), "hook ran");
    EXPECT_EXIT(qv_fatal_exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
