// The tests run with the log quiet (tests/quiet_log.cpp); a test that reads what is logged
// turns it on for its own span and captures the standard error meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/log.h"

namespace test_support {

class LogCapture {
public:
    LogCapture() : previous_(engine::set_log_level(engine::LogLevel::Debug)) {
        ::testing::internal::CaptureStderr();
    }
    ~LogCapture() {
        if (capturing_) ::testing::internal::GetCapturedStderr();
        engine::set_log_level(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What was written since the capture began; the capture ends.
    std::string take() {
        capturing_ = false;
        return ::testing::internal::GetCapturedStderr();
    }

private:
    engine::LogLevel previous_;
    bool capturing_ = true;
};

}  // namespace test_support
