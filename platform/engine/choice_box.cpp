#include "platform/engine/choice_box.h"

#include <SDL.h>

#include <cstring>

#include "platform/engine/log.h"
#include "platform/engine/system_box.h"

namespace engine {

bool has_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

int show_choice_box(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) {
    if (!has_display() || buttons.empty()) return -1;
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    // SDL lays buttons out in array order on some back ends and reversed on others;
    // the ids carry the meaning, so either way the answer is right.
    for (size_t i = 0; i < buttons.size(); ++i) {
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
        data[i].flags = 0;
        if (i == 0) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GL_GetCurrentWindow();
    if (!box.window) box.window = SDL_GetKeyboardFocus();
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    return show_system_box(title, text, buttons, [&box] {
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            engine::log_warning("message box failed: %s", SDL_GetError());
            return -1;
        }
        return pressed;
    });
}

bool share_text(const std::string& /*text*/) {
    return false;  // a desktop has no share sheet
}

bool set_clipboard_text(const std::string& text) {
    if (!has_display()) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace engine
