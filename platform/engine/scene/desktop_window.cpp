#include "platform/engine/scene/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/engine/io/image.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/director.h"

namespace engine {

bool set_window_fullscreen(bool on) {
    SDL_Window* window = Director::shared().sdl_window();
    if (!window) return false;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool is_window_fullscreen() {
    SDL_Window* window = Director::shared().sdl_window();
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool toggle_window_fullscreen() {
    return set_window_fullscreen(!is_window_fullscreen());
}

bool set_window_icon(const std::string& png_path, std::string& error) {
    SDL_Window* window = Director::shared().sdl_window();
    if (!window) return false;
    Image icon;
    // Through the resource names, as the build may ship the picture in a format of its own.
    if (!load_image_file(resolve_resource_path(png_path), icon, error)) return false;
    // The pixels are r, g, b, a bytes in memory whatever the machine's byte order.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = png_path + ": " + SDL_GetError();
        return false;
    }
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    return true;
}

void bring_window_forward() {
    SDL_Window* window = Director::shared().sdl_window();
    if (!window) return;
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
}

void wait_for_window_events(int timeout_ms) {
    Director& director = Director::shared();
    if (!director.sdl_window()) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) == 0) return;
    do {
        director.handle_event(event);
    } while (SDL_PollEvent(&event));
}

namespace {
double (*g_steady_clock)() = nullptr;

// The event wake_window_wait pushes; SDL hands out its number once.
Uint32 wake_event() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}
}  // namespace

void wake_window_wait() {
    const Uint32 type = wake_event();
    if (type == static_cast<Uint32>(-1)) return;
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);  // fails harmlessly when no window runs; ends a wait as any event
                            // but motion does
}

double steady_seconds() {
    if (g_steady_clock) return g_steady_clock();
    static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

void set_steady_clock(double (*clock)()) {
    g_steady_clock = clock;
}

namespace {
bool answer_at_once(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_JOYAXISMOTION:
            return false;
        default:
            return true;
    }
}
}  // namespace

void wait_until(double deadline) {
    Director& director = Director::shared();
    // A steady clock that jumps (a virtual machine resumed, a clock set by hand) must not hold
    // the game for the size of the jump: no wait is longer than kLongestWait, and one that sees
    // the clock run back ends at once.
    const double start = steady_seconds();
    deadline = std::min(deadline, start + kLongestWait);
    while (director.is_started()) {
        const double now = steady_seconds();
        if (now < start) return;
        const double left = deadline - now;
        if (left <= 0) return;
        // Events wake the wait at once; its timeout counts whole milliseconds, so the last
        // part of the wait is a plain sleep, which the system ends to within tens of
        // microseconds.
        const int whole_ms = static_cast<int>(left * 1000.0) - 1;
        if (whole_ms >= 1 && director.sdl_window()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, whole_ms) == 0) continue;
            director.handle_event(event);
            if (answer_at_once(event)) return;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

void sleep_seconds(double seconds) {
    if (seconds >= 0.001) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

}  // namespace engine
