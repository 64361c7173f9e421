#include "app/game_loop.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <memory>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>

#include <thread>
#endif

#include "app/input_recorder.h"
#include "app/single_instance.h"
#include "platform/engine/audio/sound.h"
#include "platform/engine/core/log.h"
#include "platform/engine/io/image.h"
#include "platform/engine/scene/desktop_window.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/frame_loop.h"
#include "platform/engine/ui/system_box.h"
#include "services/qv_save.h"
#include "services/qv_time.h"

namespace app {

double monotonic_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

// A logout (SIGHUP, or SIGTERM from the session), `kill` or Ctrl-C asks the game to end; the
// loop ends before its next frame, and the program then does only what must outlast it.
volatile std::sig_atomic_t g_stop_signal = 0;
timespec g_stop_time{};  // when the first of them came; written before the flag above
#ifndef __EMSCRIPTEN__
int g_stop_pipe = -1;  // the waker's pipe (write end), or -1
#endif

void on_stop_signal(int signal) {
    if (!g_stop_signal) clock_gettime(CLOCK_MONOTONIC, &g_stop_time);  // safe in a handler
    std::atomic_signal_fence(std::memory_order_release);
    g_stop_signal = signal;
    // A system box the game waits for (the fatal-error message) goes at once.
    engine::end_system_box();
#ifndef __EMSCRIPTEN__
    // The loop may be waiting for its next frame or for window events: it is woken.
    if (g_stop_pipe >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_stop_pipe, &byte, 1);
    }
#endif
}

#ifndef __EMSCRIPTEN__
// A handler may do next to nothing: it writes a byte to a pipe, and this thread, waiting on the
// pipe, wakes the window's wait, so the loop sees the signal now and not at the end of its wait.
class StopWaker {
public:
    StopWaker() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) return;
        ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);  // a handler never blocks on a full pipe
        thread_ = std::thread([fd = fds_[0]] {
            for (char byte = 0; ::read(fd, &byte, 1) == 1 && byte != 0;) engine::wake_window_wait();
        });
        g_stop_pipe = fds_[1];
    }
    ~StopWaker() {
        g_stop_pipe = -1;
        if (thread_.joinable()) {
            const char end = 0;
            ::fcntl(fds_[1], F_SETFL, 0);
            [[maybe_unused]] const ssize_t n = ::write(fds_[1], &end, 1);
            thread_.join();
        }
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    StopWaker(const StopWaker&) = delete;
    StopWaker& operator=(const StopWaker&) = delete;

private:
    int fds_[2] = {-1, -1};
    std::thread thread_;
};
#endif

// Catches the stop signals for as long as a loop runs; the old handlers come back after it.
class StopSignals {
public:
    StopSignals() {
        g_stop_signal = 0;
        engine::clear_system_box_stop();
        struct sigaction action {};
        action.sa_handler = on_stop_signal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &old_[i]);
    }
    ~StopSignals() {
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that came (0: none) and when, on monotonic_seconds().
    static int signal() { return g_stop_signal; }
    static double time() {
        std::atomic_signal_fence(std::memory_order_acquire);
        return static_cast<double>(g_stop_time.tv_sec) +
               static_cast<double>(g_stop_time.tv_nsec) * 1e-9;
    }

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction old_[std::size(kSignals)]{};
#ifndef __EMSCRIPTEN__  // a page has no signals
    StopWaker waker_;   // there before the handlers are set, until after they are put back
#endif
};

constexpr int kScriptTouch = 1;  // the mouse is touch 0; scripts use their own finger
constexpr double kHeadlessFrame = 1.0 / 60;
constexpr double kLongestFrame = 0.25;

// Hands a frame's scripted input to the director; collects its screenshots.
bool feed(const std::vector<ScriptEvent>& events, std::vector<std::string>& shots) {
    engine::Director& d = engine::Director::shared();
    bool go_on = true;
    for (const ScriptEvent& e : events) {
        engine::Vec2f at{e.x, e.y};
        switch (e.action) {
            case ScriptAction::Down:
                d.inject_touch_began(kScriptTouch, at);
                break;
            case ScriptAction::Move:
                d.inject_touch_moved(kScriptTouch, at);
                break;
            case ScriptAction::Up:
                d.inject_touch_ended(kScriptTouch, at);
                break;
            case ScriptAction::Cancel:
                d.inject_touch_cancelled(kScriptTouch);
                break;
            case ScriptAction::KeyDown:
                d.dispatch_key(e.key, true);
                break;
            case ScriptAction::KeyUp:
                d.dispatch_key(e.key, false);
                break;
            case ScriptAction::Size:
                d.set_frame_size(static_cast<int>(e.x), static_cast<int>(e.y));
                break;
            case ScriptAction::Background:
                d.enter_background();
                break;
            case ScriptAction::Foreground:
                d.enter_foreground();
                break;
            case ScriptAction::Shot:
                shots.push_back(e.text);
                break;
            case ScriptAction::Quit:
                go_on = false;
                break;
        }
    }
    return go_on;
}

}  // namespace

bool write_screenshot(const std::string& file) {
    engine::Image image;
    std::string error;
    if (!engine::Director::shared().capture_frame(image, error) ||
        !engine::save_png(file, image, error)) {
        engine::log_error("cannot write the screenshot %s: %s", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

namespace {

// One run of the loop: its settings, its script and what it has done so far.
class GameLoop {
public:
    GameLoop(const LoopSettings& s, std::function<bool()> animating)
        : s_(s),
          animating_(std::move(animating)),
          script_(s.script),
          fixed_(s.frame_time > 0 ? s.frame_time : (s.headless ? kHeadlessFrame : 0)),
          last_(engine::steady_seconds()) {}

    // One pass: a frame drawn, or a wait for its time or for the game to come back from the
    // background. False once the run is over.
    bool pass() {
        engine::Director& d = engine::Director::shared();
        if (!(d.is_started() && !quit_ && (s_.frames < 0 || out_.frames < s_.frames))) return false;
        // A browser paces the frames itself: a pass there never sleeps or waits.
        const bool paced = engine::host_paces_frames();
        if (stopped()) return false;
        if (s_.recorder) s_.recorder->set_frame(out_.frames);
        if (take_come_forward_request()) engine::bring_window_forward();  // a second copy knocked
        if (!s_.headless && !animating_() && script_.finished()) {
            // In the background: no frames, but the window still closes and still shows
            // the last frame when it is uncovered.
            engine::wait_for_window_events(paced ? 0 : 100);
            if (stopped()) return false;
            if (d.is_ending()) {  // closed: the program ends it, window and all
                note_close();
                return false;
            }
            if (d.take_exposed()) d.redraw();
            last_ = engine::steady_seconds();
            return true;
        }
        if (!s_.headless && !paced) {
            // Pace windowed frames at the frame interval, whatever dt they advance by: sleep
            // until it is due, unless a touch or a key comes first, which the next frame answers
            // at once.
            // A clock seen running back starts the frame's time afresh from now.
            last_ = std::min(last_, engine::steady_seconds());
            engine::wait_until(last_ + d.animation_interval());
            if (!d.is_started() || stopped()) return false;
            // A close seen while waiting ends the run before another frame; the program then
            // ends with the window as it is (it is the system's to take away).
            if (d.is_ending()) {
                note_close();
                return false;
            }
        }
        const double now = engine::steady_seconds();
        // A steady clock that ran back, or leapt ahead, moves the game by nothing or by one
        // long frame, never by the jump.
        double dt = fixed_ > 0 ? fixed_ : std::clamp(now - last_, 0.0, kLongestFrame);
        last_ = now;
        if (s_.before_frame) s_.before_frame(out_.frames, dt);
        std::vector<std::string> shots;
        quit_ = !feed(script_.take(out_.frames), shots);
        engine::SoundEngine::shared().update();
        qv_save_tick(now);  // a save that failed is tried again every few seconds
        d.step_frame(static_cast<float>(dt));
        qv_advance_clock(dt);
        if (!d.is_started()) {  // the window was closed: the director has shut down
            note_close();
            return false;
        }
        ++out_.frames;
        if (out_.frames == 1 && s_.verbose)
            engine::log_info("first frame %.1f ms after start",
                             (engine::steady_seconds() - s_.started) * 1000.0);
        // What arrives between frames (waiting in the background) belongs to the next one.
        if (s_.recorder) s_.recorder->set_frame(out_.frames);
        for (const std::string& shot : shots) out_.pictures_ok &= write_screenshot(shot);
        return true;
    }

    // The final screenshot, after the last frame.
    const LoopOutcome& finish() {
        engine::Director& d = engine::Director::shared();
        if (!s_.screenshot.empty()) {
            if (d.is_started() && !d.is_ending())
                out_.pictures_ok &= write_screenshot(s_.screenshot);
            else {
                engine::log_warning("no screenshot %s: the window was closed first",
                                    s_.screenshot.c_str());
                out_.pictures_ok = false;
            }
        }
        return out_;
    }

private:
    // True once a stop signal came; the outcome then says which and when.
    bool stopped() {
        if (!StopSignals::signal()) return false;
        out_.stop_signal = StopSignals::signal();
        out_.stop_asked = StopSignals::time();
        out_.stop_seen = monotonic_seconds();
        return true;
    }
    void note_close() {
        if (out_.stop_asked == 0) out_.stop_asked = out_.stop_seen = monotonic_seconds();
    }

    StopSignals stop_signals_;  // caught for as long as the run lasts
    LoopSettings s_;
    std::function<bool()> animating_;
    ScriptPlayer script_;
    LoopOutcome out_;
    double fixed_;
    double last_;
    bool quit_ = false;
};

}  // namespace

LoopOutcome run_game_loop(const LoopSettings& s, const std::function<bool()>& animating) {
    GameLoop loop(s, animating);
    while (loop.pass()) {
    }
    return loop.finish();
}

void start_game_loop(const LoopSettings& s, std::function<bool()> animating,
                     std::function<void(const LoopOutcome&)> done) {
    auto loop = std::make_shared<GameLoop>(s, std::move(animating));
    engine::run_frame_loop([loop] { return loop->pass(); },
                           [loop, done = std::move(done)] { done(loop->finish()); });
}

}  // namespace app
