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

// True where a GPU-drawn picture stays as it was drawn from one frame to the next (a browser's
// canvas that keeps its drawing buffer): a frame then draws only where it changed, and a frame
// the same as the last draws and presents nothing.
bool host_keeps_drawn_pixels();

// True where the host has a GL surface ready for the window (a browser's canvas with its WebGL
// context already made): the window is made for GL from the start, where a GL renderer would
// otherwise make it again, which costs a browser a new drawing buffer twice.
bool host_has_gl_surface();

// True while the host holds the player's input back: a browser page whose first download held
// only what the title needs, until the rest of the game has arrived. The events wait, in order.
bool host_holds_input();

}  // namespace engine
