// Every message the framework shows to the developer goes through here. The texts are kept in
// GBK (the framework's own code page) or UTF-8, formatted by printf rules, handed to the message
// box, and also passed to an observer when one is installed, so tests can see exactly what was
// reported without depending on the box's rate limit or on a display.
#pragma once

namespace qv {

// Observer of reported messages: the title and the formatted text, byte for byte as stored
// (GBK for the *_gbk forms). Null uninstalls.
using ReportObserver = void (*)(const char* title, const char* text, bool gbk);
void set_report_observer(ReportObserver observer);

}  // namespace qv

// A message for the developer in GBK, shown through qv_msg_gbk.
void qv_report_gbk(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The same, then the program ends with a non-zero status once the box is closed.
[[noreturn]] void qv_report_gbk_fatal(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A message already in UTF-8, shown through qv_msg_utf8.
void qv_report_utf8(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The assertion box the framework shows for a broken assumption: titled "Assert error", naming
// the source file, the function and the line. The program goes on.
void qv_report_assert(const char* file, const char* function, int line);
