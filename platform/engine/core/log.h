// The game's log: one line a message on the standard error, in one format,
//   rainfold: <text>            (info)
//   rainfold: warning: <text>   (and likewise debug and error),
// written whole so lines from two threads never interleave. Messages below the log level are
// dropped. The level comes from RAINFOLD_LOG (debug, info, warning, error or off) when the log
// is first used, warning when it is unset (--verbose asks for info); test programs keep it
// off unless asked.
#pragma once

#include <cstdarg>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Off };

LogLevel log_level();
// Sets the level; returns the one it replaces.
LogLevel set_log_level(LogLevel level);

void log_message(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf into a string. A null format reads "NULL" (as the message box writes a missing text);
// a format vsnprintf refuses is returned as it stands.
std::string vformat(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
