/*
 * Starts programs with their output on a pipe, waits for them against a deadline, and builds
 * throwaway displays out of them. start_child hands back a pid and the pipe's read end; stop_child
 * reads that pipe while it waits, reaps the process and clears the handle. XServer and
 * WaylandDisplay hold such handles for Xvfb and weston: their constructors return early with a
 * reason in failure_, and their destructors stop what still runs. Weston is a client of the X
 * server, so the server has to come up first and go down last.
 */
#include "tests/app/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "game/record/page_data.h"
#include "platform/engine/io/kv_store.h"

extern char** environ;

namespace testing_app {
namespace {

// The pointers refer to the strings' own buffers, so `strings` must stay alive and unchanged while
// they are in use. The null marks the end of the array for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Expects a non-blocking descriptor: read gives -1 once the pipe is empty for now and 0 once its
// writers are gone, and either ends the loop.
void drain(int fd, std::string& out) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
}

bool wait_for(int pid, int timeout_ms, int& status, int output_fd, std::string& output) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Read on every turn, since a pipe holds a limited amount: a child that prints more than
        // fits would block in its write and not reach its exit.
        if (output_fd >= 0) drain(output_fd, output);
        // Gives 0 while the child runs and its pid once it has ended, which also reaps it. The
        // check comes before the deadline's, so a timeout of 0 still looks once.
        int r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int count_from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    // "250" gives 250 and "12abc" gives 12, while "abc", "0" and "-5" fall back as an unset
    // variable does.
    return n > 0 ? n : fallback;
}

std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // A changed name is left out here and added below, so it does not appear twice: with
        // DISPLAY set to ":7", an inherited DISPLAY=:0 goes and DISPLAY=:7 is appended.
        if (!changes.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) env.push_back(name + "=" + value);
    return env;
}

// `argv_in` must hold at least the program's name. On failure the pid stays -1 and no descriptor
// is left open; on success the caller owns both the process and output_fd until stop_child takes
// them back.
RunningChild start_child(const std::vector<std::string>& argv_in,
                         const std::vector<std::string>& env_in) {
    RunningChild child;
    int fds[2];
    if (pipe(fds) != 0) return child;
    // Only our read end stops blocking; the child's writes still wait for room as usual.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> argv = argv_in, env = env_in;
    std::vector<char*> a = pointers(argv), e = pointers(env);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    // While we held a write end ourselves, the pipe would not report its end after the child had
    // gone.
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return child;
    }
    child.pid = pid;
    child.output_fd = fds[0];
    return child;
}

// A child that exits with 3 gives exited true and status 3; one ended by a signal, ours included,
// gives exited false and status -1.
ChildResult stop_child(RunningChild& child, int grace_ms, bool ask_first) {
    ChildResult r;
    if (child.pid < 0) return r;
    r.started = true;
    if (ask_first) kill(child.pid, SIGTERM);
    int status = 0;
    if (wait_for(child.pid, grace_ms, status, child.output_fd, r.output)) {
        r.exited = WIFEXITED(status);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        kill(child.pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait may block; without it the dead child would stay a
        // zombie.
        waitpid(child.pid, &status, 0);
    }
    // Picks up what the child wrote between the last read in wait_for and its end.
    drain(child.output_fd, r.output);
    close(child.output_fd);
    // With the pid back at -1, a second call returns at once and the destructors skip this child.
    child = RunningChild{};
    return r;
}

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      int timeout_ms) {
    // Waiting out a run is stopping it without asking first, after its whole time.
    RunningChild child = start_child(argv, env);
    return stop_child(child, timeout_ms, false);
}

XServer::XServer(const std::string& screen) {
    // Xvfb picks a free display itself and writes its number to the descriptor we give.
    int fds[2];
    if (pipe(fds) != 0) {
        failure_ = "pipe failed";
        return;
    }
    // Xvfb inherits the write end under the same number, because pipe() does not mark its
    // descriptors close-on-exec.
    std::vector<std::string> argv = {
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"};
    server_ = start_child(argv, environment_with({}));
    // With our copy closed, read returns 0 if Xvfb dies early, and the loop below ends without
    // using up its ten seconds.
    close(fds[1]);
    if (server_.pid < 0) {
        close(fds[0]);
        failure_ = "cannot start Xvfb";
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The number may arrive in pieces, so the newline tells that it is complete: "12" then "3\n"
    // makes display ":123".
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        failure_ = "Xvfb did not report a display";
        stop_child(server_, 2000);
        return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
    if (server_.pid >= 0) stop_child(server_, 2000);
}

namespace {
// The same name goes to weston's --socket, to the path waited for and to the clients'
// WAYLAND_DISPLAY; they must agree.
constexpr const char* kWaylandSocket = "rainfold-test";
}

// The X screen is the output in pixels with 64 to spare each way: 400 x 300 points at scale 2 ask
// for 864x664x24.
WaylandDisplay::WaylandDisplay(int width, int height, int scale)
    : x_(std::to_string(width * scale + 64) + "x" + std::to_string(height * scale + 64) + "x24") {
    if (!x_.running()) {
        failure_ = "no X server: " + x_.failure();
        return;
    }
    // The compositor's socket lives in a runtime folder of its own, private as Wayland wants,
    // under a short path (a socket's path has room for about a hundred bytes).
    char folder[] = "/tmp/rainfold-wayland-XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence the writable array, and makes the folder
    // for this user alone.
    if (!mkdtemp(folder)) {
        failure_ = "cannot make a runtime folder";
        return;
    }
    runtime_dir_ = folder;
    std::vector<std::string> argv = {"weston",
                                     "--backend=x11-backend.so",
                                     "--width=" + std::to_string(width),
                                     "--height=" + std::to_string(height),
                                     "--scale=" + std::to_string(scale),
                                     "--use-pixman",
                                     "--shell=kiosk-shell.so",
                                     "--no-config",
                                     "--idle-time=0",
                                     std::string("--socket=") + kWaylandSocket};
    weston_ = start_child(argv, environment_with({{"DISPLAY", x_.display()},
                                                  {"XDG_RUNTIME_DIR", runtime_dir_},
                                                  {"WAYLAND_DISPLAY", ""}}));
    if (weston_.pid < 0) {
        failure_ = "cannot start weston";
        return;
    }
    const std::filesystem::path socket = std::filesystem::path(runtime_dir_) / kWaylandSocket;
    for (int waited = 0; waited < 20000 && !std::filesystem::exists(socket); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The socket alone is not enough, as run_x callers need the window's id. A search that runs
    // out of time is killed and has status -1, so it counts as a failure below.
    ChildResult found = run_x({"xdotool", "search", "--sync", "--class", "^Weston Compositor$"});
    if (!std::filesystem::exists(socket) || found.status != 0) {
        ChildResult ended = stop_child(weston_, 2000);
        failure_ = "weston did not come up: " + found.output + ended.output;
        return;
    }
    // The search prints one id a line and the first is taken. Set last, it is what makes running()
    // true.
    output_window_ = found.output.substr(0, found.output.find('\n'));
}

WaylandDisplay::~WaylandDisplay() {
    // Weston goes before its runtime folder is removed, and x_, a member, is destroyed after this
    // body, so weston still has its X server while it shuts down.
    if (weston_.pid >= 0) stop_child(weston_, 5000);
    if (!runtime_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(runtime_dir_, ec);
    }
}

std::vector<std::string> WaylandDisplay::environment(
    std::map<std::string, std::string> changes) const {
    changes["XDG_RUNTIME_DIR"] = runtime_dir_;
    changes["WAYLAND_DISPLAY"] = kWaylandSocket;
    // As on a Wayland desktop, an X server is there too (there, Xwayland): the program
    // chooses.
    changes["DISPLAY"] = x_.display();
    // The empty value removes an inherited driver choice, so only a caller's own setting counts.
    if (!changes.count("SDL_VIDEODRIVER")) changes["SDL_VIDEODRIVER"] = "";
    return environment_with(changes);
}

ChildResult WaylandDisplay::run_x(const std::vector<std::string>& argv, int timeout_ms) const {
    return run_child(argv, environment_with({{"DISPLAY", x_.display()}}), timeout_ms);
}

int saved_sound_on_within(const std::string& store, int timeout_ms) {
    // Each look reopens the store, because another process is writing the file, and loads it into
    // this process's shared PageData, replacing what was there.
    auto saved = [&] {
        engine::KeyValueStore::shared().reopen(store);
        PageData::load();
        return static_cast<int>(PageData::shareData()->sound_on);
    };
    for (int waited = 0; waited < timeout_ms && saved() != 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return saved();
}

}  // namespace testing_app
