// The modal message box for errors meant for the developer. Matches the presenter signature
// the framework's message module takes (qv_set_msg_presenter). With a window it shows an SDL
// message box over it; headless (or when no box can be shown) it writes to the log only.
#pragma once

#include <string>

namespace engine {

void show_message_box(const char* title, const char* text);

// Breaks `text` into lines of at most `columns` characters (counting UTF-8 characters), at
// blanks where it can and inside a word (a long path) where it must. The system's box does not
// wrap: one long line would run off the screen.
std::string wrap_lines(const std::string& text, int columns);

}  // namespace engine
