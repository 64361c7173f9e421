#include "platform/engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {
LogLevel level_from_environment() {
    // A normal start says nothing but what the player should know about.
    const char* v = std::getenv("RAINFOLD_LOG");
    if (!v || !*v) return LogLevel::Warning;
    struct Name {
        const char* name;
        LogLevel level;
    };
    static const Name kNames[] = {{"debug", LogLevel::Debug},
                                  {"info", LogLevel::Info},
                                  {"warning", LogLevel::Warning},
                                  {"error", LogLevel::Error},
                                  {"off", LogLevel::Off}};
    for (const Name& n : kNames)
        if (std::strcmp(v, n.name) == 0) return n.level;
    return LogLevel::Info;  // an unknown word: more than the default, so nothing goes missing
}

// Atomic: the HTTP worker may log while the main thread changes the level.
std::atomic<LogLevel>& level_slot() {
    static std::atomic<LogLevel> level{level_from_environment()};
    return level;
}
LogLevel current_level() {
    return level_slot().load(std::memory_order_relaxed);
}

std::mutex& write_lock() {
    static std::mutex m;
    return m;
}

// Off is a level to set, not one to write at: a message given it is never written.
bool dropped(LogLevel level) {
    return level == LogLevel::Off || level < current_level();
}

void write_line(LogLevel level, const std::string& text) {
    if (dropped(level)) return;
    static const char* const kWords[] = {"debug: ", "", "warning: ", "error: ", ""};
    // Blank lines a text starts with (the version banner's) stand before the prefix.
    const size_t lead = std::min(text.find_first_not_of('\n'), text.size());
    std::string line(lead, '\n');
    line += "rainfold: ";
    line += kWords[static_cast<int>(level)];
    line.append(text, lead, std::string::npos);
    if (line.back() != '\n') line += '\n';
    std::lock_guard<std::mutex> hold(write_lock());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void vlog(LogLevel level, const char* format, va_list args) {
    if (dropped(level)) return;  // no formatting for a dropped message
    write_line(level, vformat(format, args));
}
}  // namespace

LogLevel log_level() {
    return current_level();
}

LogLevel set_log_level(LogLevel level) {
    return level_slot().exchange(level, std::memory_order_relaxed);
}

std::string vformat(const char* format, va_list args) {
    if (!format) return "NULL";
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return format;
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

#define RF_LOG_AT(level)       \
    va_list args;              \
    va_start(args, format);    \
    vlog(level, format, args); \
    va_end(args)

void log_message(LogLevel level, const char* format, ...) {
    RF_LOG_AT(level);
}
void log_debug(const char* format, ...) {
    RF_LOG_AT(LogLevel::Debug);
}
void log_info(const char* format, ...) {
    RF_LOG_AT(LogLevel::Info);
}
void log_warning(const char* format, ...) {
    RF_LOG_AT(LogLevel::Warning);
}
void log_error(const char* format, ...) {
    RF_LOG_AT(LogLevel::Error);
}
#undef RF_LOG_AT

}  // namespace engine
