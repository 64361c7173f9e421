/*
 * Judges from environment variables alone whether a window is worth trying, and words the message
 * for when it is not.
 */
#include "app/display_check.h"

#include <cstdlib>

#include "app/command_line.h"

namespace app {
namespace {
[[maybe_unused]] bool set(const char* name) {
    // A variable set to an empty text counts as unset. Outside Linux nothing calls this function.
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

std::string missing_display_reason() {
#if defined(__linux__)
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return "";
    return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#else
    return "";
#endif
}

std::string no_display_message(const std::string& program, const std::string& reason) {
    return program + ": " + reason +
           ", so there is no window to open.\n"
           "To run the game without a window, for a picture of the title screen:\n" +
           headless_hint(program) + "\n";
}

}  // namespace app
