/*
 * Gives the time from the system clock or, while pinned, from a value kept in this file's globals.
 * qv_pin_clock sets that value and qv_advance_clock moves it. qv_now_sec and the default
 * Qv_DATETIME both read through qv_now, so pinning switches them as well.
 */
#include "services/qv_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
bool g_pinned = false;
int64_t g_pinned_us = 0;
double g_pinned_rest = 0;  // microseconds below one, carried to the next advance
}  // namespace

int64_t qv_now() {
    if (g_pinned) return g_pinned_us;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void qv_pin_clock(int64_t start_us) {
    g_pinned = true;
    g_pinned_us = std::clamp<int64_t>(start_us, 0, kQvLatestClock);
    g_pinned_rest = 0;
}

void qv_advance_clock(double seconds) {
    // Written as !(seconds > 0) so that NaN is turned away along with zero and negative steps.
    if (!g_pinned || !(seconds > 0)) return;
    // A pinned clock stops at the last moment the date strings can show; it never wraps.
    const double room = static_cast<double>(kQvLatestClock - g_pinned_us);
    const double us = seconds * 1e6 + g_pinned_rest;
    // Compared as doubles before the cast, so a huge or infinite step ends at the limit instead of
    // overflowing int64_t.
    if (!(us < room)) {
        g_pinned_us = kQvLatestClock;
        g_pinned_rest = 0;
        return;
    }
    const int64_t whole = static_cast<int64_t>(us);
    // Keeps what the cast cut off: two steps of 0.6 microseconds move the clock by 0, then by 1
    // with 0.2 carried.
    g_pinned_rest = us - static_cast<double>(whole);
    g_pinned_us += whole;
}

void qv_unpin_clock() {
    g_pinned = false;
}

bool qv_clock_pinned() {
    return g_pinned;
}

double qv_now_sec() {
    return static_cast<double>(qv_now()) / 1000000.0;
}

Qv_DATETIME::Qv_DATETIME() : Qv_DATETIME(static_cast<std::time_t>(qv_now() / 1000000)) {}

Qv_DATETIME::Qv_DATETIME(std::time_t when) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

std::string Qv_DATETIME::toDateString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string Qv_DATETIME::toDateTimeString() const {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}
