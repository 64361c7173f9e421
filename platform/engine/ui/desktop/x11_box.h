// The desktop's system message box on X11, drawn by a child process of the game with plain
// Xlib on a display connection of its own. The game keeps its main loop's events while the box
// shows, so it still answers a stop signal or a close of its window at once; the child dies
// with the game. (SDL's own box makes the game wait in a blocking call while it shows.)
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

// The X11 id of an SDL window, 0 when it is none or not an X11 window.
unsigned long x11_window_of(SDL_Window* window);

struct BoxChild {
    pid_t pid = -1;      // -1: no box could be started here (no X display)
    int answer_fd = -1;  // the child writes the pressed button's index here, or -1
};

// Starts the box over the X window `parent` (0: none). The first button answers Return, the
// last Escape and the window's close.
BoxChild start_x11_box(const std::string& title, const std::string& text,
                       const std::vector<std::string>& buttons, unsigned long parent);

}  // namespace engine
