#include "services/qv_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>

namespace {

TEST(QvTime, ClockIsMicrosecondsSinceTheEpoch) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr)) * 1000000;
    const int64_t now = qv_now();
    const int64_t after = (static_cast<int64_t>(std::time(nullptr)) + 1) * 1000000;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    const double sec = qv_now_sec();
    EXPECT_NEAR(sec, static_cast<double>(qv_now()) / 1e6, 0.5);
    EXPECT_GE(qv_now(), now);
}

TEST(QvTime, DateStrings) {
    // A fixed moment in a fixed zone, so the fields are known.
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const Qv_DATETIME d(static_cast<std::time_t>(1709251505));  // 2024-03-01 00:05:05 UTC
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.toDateString(), "2024-03-01");
    EXPECT_EQ(d.toDateTimeString(), "2024-03-01 00:05:05");
    const Qv_DATETIME early(static_cast<std::time_t>(0));
    EXPECT_EQ(early.toDateTimeString(), "1970-01-01 00:00:00");
    if (old_tz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    const Qv_DATETIME now;
    EXPECT_TRUE(std::regex_match(now.toDateTimeString(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
    EXPECT_GE(now.year, 2024);
}

}  // namespace
