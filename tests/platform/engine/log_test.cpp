// The log: one line a message in one format, levels that drop what is below them, and the
// printf formatting every report of the game goes through.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/core/log.h"
#include "tests/support/log_capture.h"

namespace {

TEST(Log, EveryLevelWritesOneLineInTheSameFormat) {
    test_support::LogCapture capture;
    engine::log_debug("d %d", 1);
    engine::log_info("i %s", "two");
    engine::log_warning("w");
    engine::log_error("e\n");  // a text that ends its own line gets no second newline
    engine::log_info("\n\nV%d.%03d\n\n", 2, 168);  // leading blank lines stay in front
    EXPECT_EQ(capture.take(),
              "rainfold: debug: d 1\n"
              "rainfold: i two\n"
              "rainfold: warning: w\n"
              "rainfold: error: e\n"
              "\n\nrainfold: V2.168\n\n");
}

TEST(Log, MessagesBelowTheLevelAreDropped) {
    test_support::LogCapture capture;
    engine::set_log_level(engine::LogLevel::Warning);
    engine::log_info("not shown");
    engine::log_warning("shown");
    engine::log_message(engine::LogLevel::Off, "Off is no level to write at");
    engine::set_log_level(engine::LogLevel::Off);
    engine::log_error("not shown either");
    engine::log_message(engine::LogLevel::Off, "nor here");
    EXPECT_EQ(capture.take(), "rainfold: warning: shown\n");
}

TEST(Log, FormatReadsANullFormatAsNull) {
    EXPECT_EQ(engine::format("%s=%03d", "v", 7), "v=007");
    EXPECT_EQ(engine::format(nullptr), "NULL");
    const std::string wide(5000, 'x');
    EXPECT_EQ(engine::format("[%s]", wide.c_str()), "[" + wide + "]");
}

}  // namespace
