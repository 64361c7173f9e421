// Message boxes for errors meant for the developer (a missing frame, a misused framework
// call). Every message writes the log line "msgbox title=..., text=..."; a box is shown
// only through the presenter the engine installs when it has a display, and never twice
// within half a second (a burst of errors gives one box and the rest in the log).
#pragma once

#include <cstdint>
#include <string>

using QvMsgPresenter = void (*)(const char* title, const char* text);

// Title and format in the GBK code page; both are converted to UTF-8.
void qv_msg_gbk(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Title and format already in UTF-8.
void qv_msg_utf8(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The box itself; null (the default, and headless runs) means the log line only.
void qv_set_msg_presenter(QvMsgPresenter presenter);

// A message after which the program ends (title and text in UTF-8): the log line, then the
// fatal presenter, which must show its box before it returns (the game's own dialogs cannot,
// the loop stops). Not held back by the half-second rule: it is the last one.
void qv_msg_fatal_utf8(const char* title, const char* text);
void qv_set_fatal_msg_presenter(QvMsgPresenter presenter);

// The clock the half-second rule reads, in microseconds; tests replace it. Null restores
// the steady clock. Either way the next message may show its box.
void qv_set_msg_clock(int64_t (*now_us)());

// GBK text to UTF-8; a byte sequence that is not GBK becomes U+FFFD.
std::string qv_gbk_to_utf8(const std::string& gbk);
