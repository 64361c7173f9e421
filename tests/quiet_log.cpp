// Built into every test program: the log stays quiet while the tests run, unless RAINFOLD_LOG
// asks for it (RAINFOLD_LOG=debug ctest ...) or a test reads it (tests/support/log_capture.h).
// The child process of a death test does log, so that its parent can match what was said
// before the end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/core/log.h"

namespace {

class QuietLog : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::set_log_level(::testing::internal::InDeathTestChild() ? engine::LogLevel::Debug
                                                                      : engine::LogLevel::Off);
    }
};

const bool installed = [] {
    if (!std::getenv("RAINFOLD_LOG"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new QuietLog);
    return true;
}();

}  // namespace
