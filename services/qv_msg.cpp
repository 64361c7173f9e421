#include "services/qv_msg.h"

#include <iconv.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/engine/core/log.h"

namespace {

constexpr int64_t kQuietMicros = 500000;  // a box at most every half second

QvMsgPresenter g_presenter = nullptr;
QvMsgPresenter g_fatal_presenter = nullptr;
int64_t (*g_clock)() = nullptr;
// A flag rather than a zero time, because a clock may start near 0: a first message at 100000
// would otherwise look too early.
bool g_shown_before = false;
int64_t g_last_shown = 0;

int64_t now_us() {
    if (g_clock) return g_clock();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void present(const char* title, const std::string& text) {
    const char* shown_title = title ? title : "NULL";
    // A box is an error for the developer: it is said even where a normal start says nothing
    // (and it is all there is of the box without a display).
    engine::log_warning("msgbox title=%s, text=%s", shown_title, text.c_str());
    if (!g_presenter) return;
    int64_t now = now_us();
    if (g_shown_before && now - g_last_shown < kQuietMicros) return;
    g_shown_before = true;
    g_last_shown = now;
    g_presenter(shown_title, text.c_str());
}

}  // namespace

std::string qv_gbk_to_utf8(const std::string& gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // (iconv_t)-1 is how iconv_open says it has no converter: pass the text through.
    if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;  // NOLINT(performance-no-int-to-ptr)
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(gbk.data());
    size_t in_left = gbk.size();
    while (in_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Not GBK (or cut in the middle of a character): mark it and go on.
            out += "\xEF\xBF\xBD";
            ++in;
            --in_left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

void qv_msg_gbk(const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = engine::vformat(format, args);
    va_end(args);
    std::string title_utf8 = title ? qv_gbk_to_utf8(title) : std::string();
    // Conversion follows formatting, so strings passed for %s must be GBK as well.
    present(title ? title_utf8.c_str() : nullptr, qv_gbk_to_utf8(text));
}

void qv_msg_utf8(const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = engine::vformat(format, args);
    va_end(args);
    present(title, text);
}

void qv_set_msg_presenter(QvMsgPresenter presenter) {
    g_presenter = presenter;
}

void qv_msg_fatal_utf8(const char* title, const char* text) {
    const char* shown_title = title ? title : "NULL";
    const char* shown_text = text ? text : "NULL";
    engine::log_warning("msgbox title=%s, text=%s", shown_title, shown_text);
    if (g_fatal_presenter) g_fatal_presenter(shown_title, shown_text);
}

void qv_set_fatal_msg_presenter(QvMsgPresenter presenter) {
    g_fatal_presenter = presenter;
}

void qv_set_msg_clock(int64_t (*clock)()) {
    g_clock = clock;
    g_shown_before = false;  // times of the old clock mean nothing on the new one
}
