// Closing a window as a window manager asks it to (WM_DELETE_WINDOW), for tests of the real
// program. Kept apart: Xlib's macros clash with the test framework's names.
#pragma once

#include <string>

namespace testing_app {

// Sends the close request to X window `window` (a decimal id) on `display`; false when the
// display cannot be opened.
bool ask_window_to_close(const std::string& display, const std::string& window);

}  // namespace testing_app
