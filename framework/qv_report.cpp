/*
 * Formats developer messages and shows them in a message box, in GBK or UTF-8. Each public
 * function builds its text and hands it to deliver, which tells the observer first and then opens
 * the box. The fatal form then ends the program, and callers rely on it not returning.
 */
#include "framework/qv_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/qv_atexit.h"
#include "platform/engine/core/log.h"
#include "services/qv_msg.h"

namespace qv {
namespace {
ReportObserver g_observer = nullptr;

void deliver(const char* title, const std::string& text, bool gbk, bool fatal = false) {
    if (g_observer) g_observer(title ? title : "", text.c_str(), gbk);
    if (fatal) {
        // The program ends next: the box must be shown before, so it is the system's.
        const std::string t = title ? (gbk ? qv_gbk_to_utf8(title) : std::string(title)) : "";
        const std::string m = gbk ? qv_gbk_to_utf8(text) : text;
        qv_msg_fatal_utf8(title ? t.c_str() : nullptr, m.c_str());
    } else if (gbk) {
        // The finished text goes through "%s", so a percent sign in it is not read as a format
        // again.
        qv_msg_gbk(title, "%s", text.c_str());
    } else {
        qv_msg_utf8(title, "%s", text.c_str());
    }
}
}  // namespace

// There is one observer at a time: a new one replaces the last, and null turns observing off.
void set_report_observer(ReportObserver observer) {
    g_observer = observer;
}

}  // namespace qv

void qv_report_gbk(const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = engine::vformat(format, args);
    va_end(args);
    qv::deliver(title, text, true);
}

void qv_report_gbk_fatal(const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = engine::vformat(format, args);
    va_end(args);
    qv::deliver(title, text, true, true);
    qv_fatal_exit(1);
    std::exit(1);  // in case the exit hooks return
}

void qv_report_utf8(const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = engine::vformat(format, args);
    va_end(args);
    qv::deliver(title, text, false);
}

// Returns to the caller despite its name, so the caller must leave its own function, as addPlist
// does.
void qv_report_assert(const char* file, const char* function, int line) {
    qv_report_gbk("Assert error", "%s function:%s line:%d", file, function, line);
}
