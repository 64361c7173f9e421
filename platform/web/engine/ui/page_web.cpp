// The page's calls into the engine. The page decides the canvas's size (the whole screen on a
// phone, a portrait shape between bars on a wider window), so SDL's own following of the
// browser window is switched off and the page's size is applied instead. It also says which
// edges the phone's notch and home indicator cover, and when the page is hidden and shown.
#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/scene/director.h"
#include "platform/engine/ui/menu.h"

namespace {

engine::Director* started_director() {
    engine::Director& director = engine::Director::shared();
    return director.is_started() && director.sdl_window() ? &director : nullptr;
}

bool shown_on_screen(const engine::Node* node) {
    for (; node; node = node->parent())
        if (!node->is_visible()) return false;
    return true;
}

// Every visible, enabled button of the running scene whose middle is on the canvas, as
// "tag:x,y,w,h" boxes in the canvas's CSS pixels (y down).
void collect_buttons(const engine::Node* node, std::string& out) {
    const engine::Director& d = engine::Director::shared();
    if (auto* item = dynamic_cast<const engine::MenuItem*>(node);
        item && item->is_enabled() && shown_on_screen(item)) {
        const engine::Vec2f size = item->content_size();
        const engine::Vec2f a = d.design_to_pixel(item->convert_to_world_space({0, 0}));
        const engine::Vec2f b = d.design_to_pixel(item->convert_to_world_space(size));
        int points = 0, unused = 0;
        SDL_GetWindowSize(d.sdl_window(), &points, &unused);
        const float css = static_cast<float>(points) / std::max(1.0f, d.drawable_size().x);
        const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        if (mx >= 0 && my >= 0 && mx <= d.frame_size().x && my <= d.frame_size().y) {
            // A button's tag sits on its menu, the item's parent.
            int tag = item->tag();
            if (tag == -1 && item->parent()) tag = item->parent()->tag();
            char box[112];
            std::snprintf(box, sizeof box, "%s%d:%.1f,%.1f,%.1f,%.1f", out.empty() ? "" : ";", tag,
                          x0 * css, y0 * css, (x1 - x0) * css, (y1 - y0) * css);
            out += box;
        }
    }
    for (const auto& child : node->children()) collect_buttons(child.get(), out);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void rainfold_page_resized(int width, int height, double top, double right,
                                                double bottom, double left) {
    engine::Director* director = started_director();
    if (!director || width <= 0 || height <= 0) return;
    SDL_SetWindowResizable(director->sdl_window(), SDL_FALSE);
    director->set_frame_size(width, height);
    director->set_safe_insets(static_cast<float>(top), static_cast<float>(right),
                              static_cast<float>(bottom), static_cast<float>(left));
}

// Hidden (another app, another tab, the screen locked): the browser draws no more frames and
// may discard the page without a word, so the game goes to the background now, as a phone
// app does, and saves at once.
EMSCRIPTEN_KEEPALIVE void rainfold_page_hidden() {
    engine::Director* director = started_director();
    if (!director) return;
    SDL_Event event{};
    event.type = SDL_APP_DIDENTERBACKGROUND;
    director->handle_event(event);
    if (engine::AppHooks* hooks = director->app_hooks()) hooks->save_now();
}

// Shown again: the game comes back at the next frame, from the loop, which then measures time
// afresh (the hidden while counts for nothing).
EMSCRIPTEN_KEEPALIVE void rainfold_page_shown() {
    if (!started_director()) return;
    SDL_Event event{};
    event.type = SDL_APP_WILLENTERFOREGROUND;
    SDL_PushEvent(&event);
}

// The buttons on show, for the page's test: "tag:x,y,w,h;..." in CSS pixels of the canvas.
EMSCRIPTEN_KEEPALIVE const char* rainfold_page_buttons() {
    static std::string out;
    out.clear();
    engine::Director& d = engine::Director::shared();
    if (started_director() && d.running_scene()) collect_buttons(d.running_scene(), out);
    return out.c_str();
}

}  // extern "C"
