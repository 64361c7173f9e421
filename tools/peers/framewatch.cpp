// rainfold-framewatch: starts a program on the current X display and prints how many
// milliseconds passed until its first frame showed, that is until a new top-level window is
// mapped and holds more than one colour. The program keeps running; its process id is printed
// so the caller can measure and end it.
//
//   rainfold-framewatch [--timeout SECONDS] -- PROGRAM [ARGS...]
//   prints "first_frame_ms <ms> pid <pid>", or "first_frame_ms none pid <pid>" on time-out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::set<Window> top_level_windows(Display* display) {
    std::set<Window> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) out.insert(children[i]);
        if (children) XFree(children);
    }
    return out;
}

// True when the window is mapped and shows at least two different pixel values. Reads a
// sparse grid of the window's own pixels, so a large window costs little to poll.
bool shows_a_frame(Display* display, Window window) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, window, &attrs)) return false;
    if (attrs.map_state != IsViewable || attrs.width < 8 || attrs.height < 8) return false;
    XImage* image = XGetImage(display, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool varied = false;
    for (int y = 0; y < attrs.height && !varied; y += 7)
        for (int x = 0; x < attrs.width; x += 7)
            if (XGetPixel(image, x, y) != first) {
                varied = true;
                break;
            }
    XDestroyImage(image);
    return varied;
}

int quiet_errors(Display*, XErrorEvent*) {
    return 0;  // a window may vanish between the query and the read
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 10;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--timeout SECONDS] -- PROGRAM [ARGS...]\n", argv[0]);
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: %s [--timeout SECONDS] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(quiet_errors);
    const std::set<Window> before = top_level_windows(display);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        setsid();  // its own group, so the caller can end it and everything it started
        // Its output goes to our error stream: the caller reads our answer from a pipe that
        // must close when we end, not when the program does.
        dup2(2, 1);
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[i], std::strerror(errno));
        _exit(127);
    }
    while (true) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::printf("first_frame_ms none pid %d (the program ended)\n", static_cast<int>(pid));
            return 1;
        }
        for (Window w : top_level_windows(display)) {
            if (before.count(w) || !shows_a_frame(display, w)) continue;
            std::printf("first_frame_ms %.1f pid %d\n", ms, static_cast<int>(pid));
            return 0;
        }
        if (ms > timeout * 1000) {
            std::printf("first_frame_ms none pid %d\n", static_cast<int>(pid));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
