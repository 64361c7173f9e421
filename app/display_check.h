// Telling a player without a display what to do, before any window is tried.
#pragma once

#include <string>

namespace app {

// Empty when a display may be there; otherwise why there is none. A chosen SDL video
// driver is trusted as it is (it may be a framebuffer or a test driver).
std::string missing_display_reason();

// The whole message: the reason, and the headless form of the command.
std::string no_display_message(const std::string& program, const std::string& reason);

}  // namespace app
