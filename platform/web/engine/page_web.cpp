// The page's calls into the engine. The page decides the canvas's size (the whole screen on a
// phone, a portrait shape between bars on a wider window), so SDL's own following of the
// browser window is switched off and the page's size is applied instead.
#include <SDL.h>
#include <emscripten.h>

#include "platform/engine/director.h"

extern "C" EMSCRIPTEN_KEEPALIVE void rainfold_page_resized(int width, int height) {
    engine::Director& director = engine::Director::shared();
    SDL_Window* window = director.sdl_window();
    if (!window || width <= 0 || height <= 0) return;
    SDL_SetWindowResizable(window, SDL_FALSE);
    director.set_frame_size(width, height);
}
