// Modal dialogs with buttons and the system clipboard, for the desktop's platform
// side (share, rate, promotion). Headless runs show nothing: there is nobody to ask.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Shows a modal box with the buttons in order (the first is the default, the last
// answers Escape). Returns the index of the pressed button, or -1 when no box could
// be shown (headless, no display) or it was closed without an answer.
int show_choice_box(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons);

// Puts text on the system clipboard; false when there is no clipboard (headless).
bool set_clipboard_text(const std::string& text);

// Hands text to the system's share sheet; false where there is none (a desktop, or a browser
// without one), and the caller falls back to the clipboard.
bool share_text(const std::string& text);

// True while a real display is open (not the dummy or offscreen video driver).
bool has_display();

}  // namespace engine
