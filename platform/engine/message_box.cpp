/*
 * Shows an error in an SDL box over the director's window, or logs a warning when that window is
 * missing or the box fails.
 */
#include "platform/engine/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/engine/director.h"
#include "platform/engine/log.h"

namespace engine {

void show_message_box(const char* title, const char* text) {
    // A null passed to %s in the log would be undefined behaviour.
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    Director& director = Director::shared();
    if (!director.is_started() || director.is_headless() || !director.sdl_window()) {
        log_warning("message box (not shown, no display): %s: %s", t, m);
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t, m, director.sdl_window()) != 0)
        log_warning("message box could not be shown (%s): %s: %s", SDL_GetError(), t, m);
}

}  // namespace engine
