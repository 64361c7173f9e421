// The browser's frame loop: one frame per animation frame, never blocking; what the page
// holds back while the rest of the game arrives; whether the canvas keeps its picture.
#include <SDL.h>
#include <emscripten.h>
#include <unistd.h>

#include <memory>

#include "platform/engine/scene/frame_loop.h"

namespace engine {
namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};

// clang-format off
// The page notes when its first frame was drawn (the start-up benchmark reads it).
// Then it fetches the rest of the game, the second package (platform/web/split_assets.sh),
// when one is still to come.
EM_JS(void, note_frame_drawn, (int fetch_later), {
    if (!Module.rainfoldFirstFrame) {
        Module.rainfoldFirstFrame = performance.now();
        window.dispatchEvent(new Event("rainfoldfirstframe"));
    }
    ["status", "splash"].forEach(function(id) {
        var element = document.getElementById(id);
        if (element) element.remove();
    });
    if (!fetch_later) return;
    var later = document.createElement("script");
    later.src = "rainfold-later.js";
    later.async = true;
    later.onerror = function() {
        console.warn("Rainfold: the rest of the game could not be fetched");
        Module.rainfoldLaterFailed = true;
    };
    document.body.appendChild(later);
});
EM_JS(int, later_package_failed, (), { return Module.rainfoldLaterFailed ? 1 : 0; });
// A short word while a touch waits for the rest of the game (on a slow link, a second or more).
EM_JS(void, show_waiting, (int shown), {
    var word = document.getElementById("waiting");
    if (!shown) {
        if (word) word.remove();
        return;
    }
    var stage = document.getElementById("stage");
    if (word || !stage) return;
    word = document.createElement("p");
    word.id = "waiting";
    word.setAttribute("role", "status");
    word.textContent = "Loading the rest of the game\u2026";
    stage.appendChild(word);
});
// Whether the canvas's WebGL context keeps its drawing buffer (platform/web/frames.js asks it to).
EM_JS(int, webgl_keeps_pixels, (), {
    var gl = typeof GLctx !== "undefined" ? GLctx : null;
    var attributes = gl && gl.getContextAttributes ? gl.getContextAttributes() : null;
    return attributes && attributes.preserveDrawingBuffer ? 1 : 0;
});
// Whether the canvas has its WebGL context (platform/web/frames.js makes it early); without
// WebGL there is none, and the canvas stays free for the 2-D context of our rasteriser.
EM_JS(int, canvas_has_webgl, (), {
    var canvas = Module.canvas;
    try {
        return canvas && canvas.getContext && canvas.getContext("webgl") ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

void run_one(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    static bool drawn = false;
    if (loop->frame()) {
        if (!drawn)
            note_frame_drawn(::access("/assets/later.expected", F_OK) == 0 &&
                             ::access("/assets/later.arrived", F_OK) != 0);
        drawn = true;
        return;
    }
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> done(loop);
    if (done->finished) done->finished();
}

}  // namespace

void run_frame_loop(const std::function<bool()>& frame, const std::function<void()>& finished) {
    // The loop owns copies of its callbacks until the last frame; fps 0 = the browser's
    // animation frames.
    auto* loop = new Loop{frame, finished};
    emscripten_set_main_loop_arg(run_one, loop, 0, 0);
}

bool host_paces_frames() {
    return true;
}

bool host_keeps_drawn_pixels() {
    return webgl_keeps_pixels() != 0;
}

bool host_has_gl_surface() {
    return canvas_has_webgl() != 0;
}

bool host_holds_input() {
    // The first package says whether a second is coming; the second, once written into the
    // file system, that it is here. A package that cannot be fetched holds nothing back: the
    // game then says which file it misses.
    static bool waiting = ::access("/assets/later.expected", F_OK) == 0;
    static bool told = false;
    if (!waiting) return false;
    if (::access("/assets/later.arrived", F_OK) == 0 || later_package_failed()) {
        waiting = false;
        if (told) show_waiting(0);
        return false;
    }
    // SDL's browser side queues the page's events as they come: a press among them is a player
    // who waits, and is told why.
    if (!told &&
        (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FINGERDOWN, SDL_FINGERDOWN) > 0 ||
         SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) > 0)) {
        told = true;
        show_waiting(1);
    }
    return true;
}

}  // namespace engine
