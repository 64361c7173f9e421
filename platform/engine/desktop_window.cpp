/*
 * Window control and timing for a desktop run. The window functions ask the Director for its
 * window and report failure, or return at once, when it has none, as in a headless run. Events
 * waited for here go through Director::handle_event, the same path its own pump uses.
 */
#include "platform/engine/desktop_window.h"

#include <SDL.h>

#include "platform/engine/director.h"
#include "platform/engine/image.h"

namespace engine {

bool set_window_fullscreen(bool on) {
    SDL_Window* window = Director::shared().sdl_window();
    if (!window) return false;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool is_window_fullscreen() {
    SDL_Window* window = Director::shared().sdl_window();
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the mode set above is recognised.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool toggle_window_fullscreen() {
    return set_window_fullscreen(!is_window_fullscreen());
}

bool set_window_icon(const std::string& png_path, std::string& error) {
    SDL_Window* window = Director::shared().sdl_window();
    if (!window) return false;
    Image icon;
    if (!load_image_file(png_path, icon, error)) return false;
    // The pixels are r, g, b, a bytes in memory whatever the machine's byte order.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = png_path + ": " + SDL_GetError();
        return false;
    }
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    // The surface borrowed icon.pixels, so it goes before icon does.
    SDL_FreeSurface(surface);
    return true;
}

void wait_for_window_events(int timeout_ms) {
    Director& director = Director::shared();
    if (!director.sdl_window()) return;
    SDL_Event event;
    // Sleeps until the first event or the timeout; the loop below then empties the queue without
    // waiting.
    if (SDL_WaitEventTimeout(&event, timeout_ms) == 0) return;
    do {
        director.handle_event(event);
    } while (SDL_PollEvent(&event));
}

double steady_seconds() {
    static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

void sleep_seconds(double seconds) {
    // SDL_Delay takes whole milliseconds: 0.0167 s sleeps 16 ms.
    if (seconds >= 0.001) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

}  // namespace engine
