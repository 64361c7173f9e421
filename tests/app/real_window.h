// The real program in a real window under an X server of the test's own, with a small window
// manager for full screen, driven by xdotool as a player would. The game plays an input script
// of the test's (screenshots at given frames, a quit at the end) while the test moves the
// window, presses keys and clicks in between.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/io/image.h"
#include "tests/app/child_process.h"

namespace testing_app {

class RealWindowRun {
public:
    // `dir` holds the script, the pictures and the saved data.
    // A landscape screen, as most desktops have, so that full screen changes the window's shape.
    static constexpr const char* kScreen = "1280x800x24";
    explicit RealWindowRun(const std::filesystem::path& dir) : dir_(dir), x_(kScreen) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~RealWindowRun() {
        if (game_.pid >= 0) stop_child(game_, 5000);
        if (wm_.pid >= 0) stop_child(wm_, 2000);
    }

    // Starts the X server, the window manager (when asked) and the game with `script`;
    // false (with the reason in failure()) when any of them does not come up.
    // `env` adds to or overrides the game's environment (RAINFOLD_LOG=debug for next_line).
    bool start(const std::string& script, std::vector<std::string> args, bool window_manager,
               const std::map<std::string, std::string>& env = {}) {
        if (!x_.running()) return fail("no X server: " + x_.failure());
        std::map<std::string, std::string> changes = {
            {"DISPLAY", x_.display()},
            {"WAYLAND_DISPLAY", ""},  // the test's X server only, also on a Wayland desktop
            {"SDL_VIDEODRIVER", ""},
            {"SDL_AUDIODRIVER", "dummy"},
            {"RAINFOLD_DATA_DIR", ""},
            {"RAINFOLD_LOG", ""},
            // The X server's GL driver leaks what LeakSanitizer cannot name; our own code's
            // leaks are checked by headless runs.
            {"ASAN_OPTIONS", "detect_leaks=0"}};
        for (const auto& [name, value] : env) changes[name] = value;
        env_ = environment_with(changes);
        if (window_manager) {
            wm_ = start_child({"evilwm"}, env_);
            if (wm_.pid < 0) return fail("cannot start the evilwm window manager");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        std::ofstream(path("script.txt")) << script;
        std::vector<std::string> argv = {RAINFOLD_APP_PATH, "--data", path("data"), "--script",
                                         path("script.txt")};
        argv.insert(argv.end(), args.begin(), args.end());
        game_ = start_child(argv, env_);
        if (game_.pid < 0) return fail("cannot start the game");
        ChildResult found = xdotool({"search", "--sync", "--name", "^Rainfold$"}, 20000);
        if (found.status != 0) return fail("no game window: " + found.output);
        window_ = found.output.substr(0, found.output.find('\n'));
        return true;
    }
    const std::string& failure() const { return failure_; }
    const std::string& window() const { return window_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs a program (xdotool, xprop) on the game's display.
    ChildResult run(const std::vector<std::string>& argv, int timeout_ms = 10000) {
        return run_child(argv, env_, timeout_ms);
    }
    ChildResult xdotool(std::vector<std::string> args, int timeout_ms = 10000) {
        args.insert(args.begin(), "xdotool");
        return run(args, timeout_ms);
    }
    // Waits until the game has written picture `name` (the script's `shot`).
    bool wait_for(const std::string& name, int timeout_ms = 60000) {
        const std::string file = path(name);
        for (int waited = 0; waited < timeout_ms; waited += 20) {
            if (std::filesystem::exists(file)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // fully written
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The game's next line of output (standard output and error), in order, without its
    // newline; false when none comes within `timeout_ms` or the game has ended.
    bool next_line(std::string& line, int timeout_ms = 20000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const size_t end = output_.find('\n', read_to_);
            if (end != std::string::npos) {
                line = output_.substr(read_to_, end - read_to_);
                read_to_ = end + 1;
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (game_.output_fd < 0 || left.count() <= 0) return false;
            pollfd p{game_.output_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(game_.output_fd, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
            if (n > 0) output_.append(buf, static_cast<size_t>(n));
        }
    }
    // A screenshot of the window as the X server shows it (not the game's own copy of its
    // frame), as `name` in the test's folder.
    bool capture(const std::string& name) {
        ChildResult r = run({"import", "-window", window_, path(name)});
        EXPECT_EQ(r.status, 0) << "import: " << r.output;
        return r.status == 0;
    }
    engine::Image picture(const std::string& name) {
        engine::Image image;
        std::string error;
        EXPECT_TRUE(engine::load_image_file(path(name), image, error)) << error;
        return image;
    }
    // Waits for the game to end by itself (its script quits).
    ChildResult finish() { return end_game(60000, /*ask_first=*/false); }
    // Waits up to `grace_ms` for the game to end (after a test's own signal or close).
    ChildResult end_within(int grace_ms) { return end_game(grace_ms, /*ask_first=*/false); }
    int game_pid() const { return game_.pid; }
    const std::string& display() const { return x_.display(); }
    // Asks the game to end (SIGTERM) and waits for it.
    ChildResult stop(int grace_ms = 10000) { return end_game(grace_ms, /*ask_first=*/true); }

private:
    ChildResult end_game(int grace_ms, bool ask_first) {
        ChildResult r = stop_child(game_, grace_ms, ask_first);
        game_.pid = -1;
        r.output = output_ + r.output;  // with what next_line has read already
        output_.clear();
        read_to_ = 0;
        return r;
    }
    bool fail(const std::string& why) {
        failure_ = why;
        return false;
    }
    std::filesystem::path dir_;
    XServer x_;
    std::vector<std::string> env_;
    RunningChild wm_, game_;
    std::string window_, failure_;
    std::string output_;  // the game's output read so far by next_line
    size_t read_to_ = 0;  // where next_line goes on
};

}  // namespace testing_app
