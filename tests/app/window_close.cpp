/*
 * Builds one WM_PROTOCOLS client message by hand and sends it over a short-lived display
 * connection of its own.
 */
#include "tests/app/window_close.h"

#include <X11/Xlib.h>

namespace testing_app {

bool ask_window_to_close(const std::string& display, const std::string& window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    // Closing the display also flushes the queued event, so no XFlush is needed.
    XCloseDisplay(d);
    return true;
}

}  // namespace testing_app
