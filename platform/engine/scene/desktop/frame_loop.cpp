#include "platform/engine/scene/frame_loop.h"

namespace engine {

void run_frame_loop(const std::function<bool()>& frame, const std::function<void()>& finished) {
    while (frame()) {
    }
    if (finished) finished();
}

bool host_paces_frames() {
    return false;
}

// A window's back buffer holds nothing useful after a swap.
bool host_keeps_drawn_pixels() {
    return false;
}

// A desktop's GL renderers find out for themselves whether they can draw.
bool host_has_gl_surface() {
    return false;
}

// A desktop has every file from the start.
bool host_holds_input() {
    return false;
}

}  // namespace engine
