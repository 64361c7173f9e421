#include "platform/engine/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/engine/director.h"

namespace engine {

void show_message_box(const char* title, const char* text) {
    const char* t = title ? title : "";
    const char* m = text ? text : "";
    Director& director = Director::shared();
    if (!director.is_started() || director.is_headless() || !director.sdl_window()) {
        std::fprintf(stderr, "message box (not shown, no display): %s: %s\n", t, m);
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t, m, director.sdl_window()) != 0)
        std::fprintf(stderr, "message box could not be shown (%s): %s: %s\n", SDL_GetError(), t, m);
}

}  // namespace engine
