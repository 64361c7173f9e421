/*
 * Turns input callbacks into lines of input-script text, with each event stamped by the frame last
 * given to set_frame(). The text goes through line(), which writes nothing without an open file or
 * after a failed write, so a failure sticks until finish() reports it. The order is open(),
 * write_setup(), events, finish(), because the script parser refuses a setting after an event.
 */
#include "app/input_recorder.h"

#include <cerrno>
#include <cstring>

#include "platform/engine/core/log.h"

namespace app {
namespace {

// Nine significant digits bring every float back exactly.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string point(engine::Vec2f p) {
    return number(p.x) + " " + number(p.y);
}

}  // namespace

InputRecorder::~InputRecorder() {
    if (file_) std::fclose(file_);
}

bool InputRecorder::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = path + ": cannot write the recording: " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

void InputRecorder::write_setup(const ScriptSetup& setup) {
    if (setup.seed) line("seed " + std::to_string(*setup.seed));
    if (setup.clock_us) line("clock " + std::to_string(*setup.clock_us));
    if (setup.frame_time > 0) {
        // Seventeen significant digits bring a double back exactly, so a replay steps by the very
        // same time.
        char text[48];
        std::snprintf(text, sizeof text, "frame-time %.17g", setup.frame_time);
        line(text);
    }
    if (setup.window_width > 0 && setup.window_height > 0)
        line("window " + std::to_string(setup.window_width) + " " +
             std::to_string(setup.window_height));
}

std::string InputRecorder::at() const {
    return std::to_string(frame_) + " ";
}

void InputRecorder::line(const std::string& text) {
    if (!file_ || failed_) return;
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0)
        failed_ = true;
    last_frame_ = std::max(last_frame_, frame_);
}

void InputRecorder::touch(Phase phase, int, engine::Vec2f design) {
    switch (phase) {
        case Phase::Began:
            line(at() + "down " + point(design));
            break;
        case Phase::Moved:
            line(at() + "move " + point(design));
            break;
        case Phase::Ended:
            line(at() + "up " + point(design));
            break;
        case Phase::Cancelled:
            line(at() + "cancel");
            break;
    }
}

void InputRecorder::key(engine::Key key, bool down) {
    const std::string_view name = engine::key_name(key);
    // The parser looks keys up by name and rejects the whole script over an unknown one, so a
    // nameless key is left out.
    if (name.empty()) return;
    line(at() + (down ? "keydown " : "keyup ") + std::string(name));
}

// One line is enough: written on frame 7, the parser makes it a key-down on 7 and a key-up on 8.
void InputRecorder::back_key() {
    line(at() + "key back");
}

void InputRecorder::frame_resized(int width, int height) {
    line(at() + "size " + std::to_string(width) + " " + std::to_string(height));
}

void InputRecorder::background(bool entering) {
    line(at() + (entering ? "background" : "foreground"));
}

bool InputRecorder::finish(int frames_drawn) {
    if (!file_) return true;
    // Frames count from 0, so 100 drawn frames end on 99. An event that came after the last frame
    // may already stand on 100; the quit then goes there too, as a script's frame numbers must not
    // go down.
    frame_ = std::max(last_frame_, frames_drawn - 1);
    line(at() + "quit");
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    if (failed_ || !closed) {
        engine::log_error("the recording %s is incomplete: it could not be written", path_.c_str());
        return false;
    }
    return true;
}

}  // namespace app
