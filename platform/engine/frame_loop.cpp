/*
 * Drives frames in a blocking loop, so any waiting happens inside frame itself.
 */
#include "platform/engine/frame_loop.h"

namespace engine {

void run_frame_loop(std::function<bool()> frame, std::function<void()> finished) {
    while (frame()) {
    }
    if (finished) finished();
}

bool host_paces_frames() {
    return false;
}

}  // namespace engine
