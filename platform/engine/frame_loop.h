// Who drives the frames. A desktop program loops for itself; a browser page must hand each
// frame back to the browser, which calls it again at its next animation frame.
#pragma once

#include <functional>

namespace engine {

// Calls `frame` once per display frame until it returns false, then `finished` once. On a
// desktop this returns after `finished`; in a browser it returns at once and the browser runs
// the frames, so whatever the two use must outlive the caller.
void run_frame_loop(const std::function<bool()>& frame, const std::function<void()>& finished);

// True where the host paces the frames itself (a browser's animation frames): a frame must
// then never sleep or wait for events.
bool host_paces_frames();

}  // namespace engine
