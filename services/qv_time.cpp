#include "services/qv_time.h"

#include <chrono>
#include <cstdio>

int64_t qv_now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

double qv_now_sec() {
    return static_cast<double>(qv_now()) / 1000000.0;
}

Qv_DATETIME::Qv_DATETIME() : Qv_DATETIME(std::time(nullptr)) {}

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
