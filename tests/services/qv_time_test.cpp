#include "services/qv_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>

namespace {

TEST(QvTime, ClockIsMicrosecondsSinceTheEpoch) {
    // time() reads the kernel's coarse clock, which may trail the precise one by a tick, so
    // the bracket is widened by a second on each side; a wrong unit is still off by far more.
    const int64_t before = (static_cast<int64_t>(std::time(nullptr)) - 1) * 1000000;
    const int64_t now = qv_now();
    const int64_t after = (static_cast<int64_t>(std::time(nullptr)) + 2) * 1000000;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // The seconds form is the same clock: it lies between two readings taken around it.
    const int64_t first = qv_now();
    const double sec = qv_now_sec();
    const int64_t last = qv_now();
    EXPECT_GE(sec, static_cast<double>(first) / 1e6 - 1e-6);
    EXPECT_LE(sec, static_cast<double>(last) / 1e6 + 1e-6);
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

TEST(QvTime, APinnedClockMovesOnlyByWhatTheFramesAdd) {
    const int64_t start = 1709251505000000;  // 2024-03-01 00:05:05 UTC
    qv_pin_clock(start);
    EXPECT_TRUE(qv_clock_pinned());
    EXPECT_EQ(qv_now(), start);
    // Sixty frames of 1/60 s make one second exactly: the parts of a microsecond carry over.
    for (int i = 0; i < 60; ++i) qv_advance_clock(1.0 / 60);
    EXPECT_EQ(qv_now(), start + 1000000);
    qv_advance_clock(-5);  // time never runs back
    qv_advance_clock(std::nan(""));
    EXPECT_EQ(qv_now(), start + 1000000);
    // Dates follow the pinned clock.
    EXPECT_EQ(Qv_DATETIME().toDateString(),
              Qv_DATETIME(static_cast<std::time_t>(1709251506)).toDateString());
    qv_unpin_clock();
    EXPECT_FALSE(qv_clock_pinned());
    EXPECT_GT(qv_now(), start + 86400LL * 365 * 1000000);  // the real clock again, years later
}

// A pinned clock neither wraps nor runs past the year 9999, however far it is set or moved
// (the largest script clock once overflowed on its first frame).
TEST(QvTime, APinnedClockStopsAtTheLastFourDigitYear) {
    qv_pin_clock(INT64_MAX);
    EXPECT_EQ(qv_now(), kQvLatestClock);
    qv_advance_clock(1.0 / 60);
    EXPECT_EQ(qv_now(), kQvLatestClock);
    qv_pin_clock(kQvLatestClock - 10);
    qv_advance_clock(1e300);
    EXPECT_EQ(qv_now(), kQvLatestClock);
    EXPECT_GE(Qv_DATETIME().year, 9999);  // the last moment, in any time zone
    qv_pin_clock(-5);
    EXPECT_EQ(qv_now(), 0);
    qv_unpin_clock();
}

}  // namespace
