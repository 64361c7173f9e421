// The clock and local date strings.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Microseconds since the Unix epoch (wall clock).
int64_t qv_now();
// qv_now() in seconds.
double qv_now_sec();

// A pinned clock, for recorded runs and their replays: from qv_pin_clock on, qv_now() starts at
// `start_us` and moves only when qv_advance_clock is called (the frame loop adds each frame's
// time), so the times and dates a run saves come out the same when it is replayed.
// The latest moment a pinned clock reaches: the last microsecond of the year 9999, the last
// year a four-digit date can show. Earlier than 1970 is pinned to 1970.
inline constexpr int64_t kQvLatestClock = 253402300799999999;
void qv_pin_clock(int64_t start_us);
void qv_advance_clock(double seconds);
void qv_unpin_clock();
bool qv_clock_pinned();

// A local date and time, broken into fields.
struct Qv_DATETIME {
    int year;    // four digits
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 60 (a leap second)

    // The local time now (by qv_now()).
    Qv_DATETIME();
    // The local time of a given moment.
    explicit Qv_DATETIME(std::time_t when);

    std::string toDateString() const;      // "2026-12-23"
    std::string toDateTimeString() const;  // "2026-12-23 15:04:05"
};
