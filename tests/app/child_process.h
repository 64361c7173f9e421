// Test helpers: start programs (the game, Xvfb, xdotool) without a shell, with a
// chosen environment, and wait for them with a time limit.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_app {

struct ChildResult {
    bool started = false;
    bool exited = false;  // ended by itself within the time limit
    int status = -1;      // exit status when exited
    std::string output;   // standard output and error together
};

// The current environment with `changes` applied (an empty value removes the variable).
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes);

// A whole number above 0 from the environment variable `name`, or `fallback` (the long runs
// take their length from the environment).
int count_from_environment(const char* name, int fallback);

// Runs `argv` to the end (killing it after `timeout_ms`) and collects its output.
ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      int timeout_ms);

// A running child: started by start_child, ended by stop_child (SIGTERM, then SIGKILL).
struct RunningChild {
    int pid = -1;
    int output_fd = -1;
};
RunningChild start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env);
// Waits up to `grace_ms` for the child to end, after asking it to (SIGTERM) unless
// `ask_first` is false; kills it when it does not.
ChildResult stop_child(RunningChild& child, int grace_ms, bool ask_first = true);

// The sound switch of the record a running game saved in `store`, read again every 10 ms until
// it is off or `timeout_ms` has passed: the game saves a touch on the sound button at once.
int saved_sound_on_within(const std::string& store, int timeout_ms);

// An X server of its own (Xvfb) for tests of the real window; display() is ":N". `screen` is
// Xvfb's WIDTHxHEIGHTxDEPTH.
class XServer {
public:
    explicit XServer(const std::string& screen = "1024x1024x24");
    ~XServer();
    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    const std::string& failure() const { return failure_; }

private:
    RunningChild server_;
    std::string display_;
    std::string failure_;
};

// A Wayland compositor of its own (weston) at `scale` pixels a point, with one output of
// `width` x `height` points shown as a window of an X server of its own; its kiosk shell gives
// the one program window the whole output. What X11 cannot show (SDL's X11 windows have as
// many pixels as points whatever the DPI), this can: a high-density display.
class WaylandDisplay {
public:
    WaylandDisplay(int width, int height, int scale);
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;
    bool running() const { return !output_window_.empty(); }
    const std::string& failure() const { return failure_; }
    // The current environment with `changes`, for a program that opens its window here: the
    // compositor's, and the X server's too, as on a Wayland desktop that runs X programs.
    std::vector<std::string> environment(std::map<std::string, std::string> changes) const;
    // Runs a program on the X server (xdotool, import) with `output_window()`, the output's
    // window there, in pixels.
    ChildResult run_x(const std::vector<std::string>& argv, int timeout_ms = 10000) const;
    const std::string& output_window() const { return output_window_; }

private:
    XServer x_;
    RunningChild weston_;
    std::string runtime_dir_;
    std::string output_window_;
    std::string failure_;
};

}  // namespace testing_app
