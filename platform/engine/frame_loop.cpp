/*
 * Calls the frames back to back in a blocking loop that adds no waiting.
 */
#include "platform/engine/frame_loop.h"

namespace engine {

void run_frame_loop(const std::function<bool()>& frame, const std::function<void()>& finished) {
    while (frame()) {
    }
    if (finished) finished();
}

bool host_paces_frames() {
    return false;
}

}  // namespace engine
