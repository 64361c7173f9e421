// The modal message box for errors meant for the developer. Matches the presenter signature
// the framework's message module takes (qv_set_msg_presenter). With a window it shows an SDL
// message box over it; headless (or when no box can be shown) it writes to the log only.
#pragma once

namespace engine {

void show_message_box(const char* title, const char* text);

}  // namespace engine
