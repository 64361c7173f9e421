// The browser's frame loop: one frame per animation frame, never blocking.
#include <emscripten.h>

#include <memory>

#include "platform/engine/frame_loop.h"

namespace engine {
namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};

// clang-format off
// The page notes when its first frame was drawn (the start-up benchmark reads it).
EM_JS(void, note_frame_drawn, (), {
    if (!Module.rainfoldFirstFrame) Module.rainfoldFirstFrame = performance.now();
    var status = document.getElementById("status");
    if (status) status.remove();
});
// Whether the canvas's WebGL context keeps its drawing buffer (platform/web/frames.js asks it to).
EM_JS(int, webgl_keeps_pixels, (), {
    var gl = typeof GLctx !== "undefined" ? GLctx : null;
    var attributes = gl && gl.getContextAttributes ? gl.getContextAttributes() : null;
    return attributes && attributes.preserveDrawingBuffer ? 1 : 0;
});
// clang-format on

void run_one(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    static bool drawn = false;
    if (loop->frame()) {
        if (!drawn) note_frame_drawn();
        drawn = true;
        return;
    }
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> done(loop);
    if (done->finished) done->finished();
}

}  // namespace

void run_frame_loop(std::function<bool()> frame, std::function<void()> finished) {
    // The loop owns its callbacks until the last frame; fps 0 = the browser's animation frames.
    auto* loop = new Loop{std::move(frame), std::move(finished)};
    emscripten_set_main_loop_arg(run_one, loop, 0, 0);
}

bool host_paces_frames() {
    return true;
}

bool host_keeps_drawn_pixels() {
    return webgl_keeps_pixels() != 0;
}

}  // namespace engine
