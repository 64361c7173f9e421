/*
 * Turns SDL controller events into key presses and releases through two layers of state. Each open
 * controller has a `Pad` that remembers which buttons and stick directions it holds, so repeated
 * notices are dropped there; real changes go on to hold(), which counts holders per key across all
 * pads and emits only the first press and the last release. start() must succeed before
 * handle_event() does anything, and it loads the mappings before it opens controllers.
 */
#include "platform/engine/input/gamepad.h"

#include <SDL.h>

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/engine/core/log.h"

namespace engine {
namespace {

// The gap between the two is the hysteresis: on an axis that reaches 32767, a value of 12000 keeps
// a held direction but does not press a new one.
constexpr int kStickPress = 16384;    // half way
constexpr int kStickRelease = 10923;  // a third of the way

// Indexed by the `Stick` enum, so the order must stay left, right, up, down.
constexpr Key kStickKeys[4] = {Key::PadLeft, Key::PadRight, Key::PadUp, Key::PadDown};

}  // namespace

Gamepads::~Gamepads() {
    stop();
}

bool Gamepads::start() {
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started_ = true;
    // Mappings go in before the loop below, since SDL_IsGameController() accepts only devices that
    // have one.
    add_mappings();
    // Controllers already plugged in also arrive as "added" events; opening them here makes
    // them work from the first frame, and open() ignores the second notice.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) open(i);
    return true;
}

int Gamepads::add_mapping_file(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a part of the path is not a folder, so the file is just as missing as
        // with ENOENT.
        if (errno == ENOENT || errno == ENOTDIR) return 0;
        error = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a file";
        return -1;
    }
    if (info.st_size > kMaxMappingBytes) {
        // Shifting by 20 turns bytes into megabytes: 4L << 20 gives "4 MB".
        error = "larger than " + std::to_string(kMaxMappingBytes >> 20) + " MB";
        return -1;
    }
    // SDL reads it line by line, keeps the lines for this system and skips the ones it cannot
    // read.
    const int added = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (added < 0) {
        error = SDL_GetError();
        return -1;
    }
    return added;
}

void Gamepads::add_mappings() {
    std::vector<std::string> files = mapping_files_;
    // SDL read its own variables when it started; read again after ours, they win over them.
    if (const char* own = SDL_getenv("SDL_GAMECONTROLLERCONFIG_FILE"); own && *own)
        files.emplace_back(own);
    for (const std::string& path : files) {
        std::string error;
        const int added = add_mapping_file(path, error);
        if (added < 0)
            log_warning("controller mappings not read from %s: %s", path.c_str(), error.c_str());
        else if (added > 0)
            log_info("%d controller mappings from %s", added, path.c_str());
    }
    // Taken after the files because a later mapping for the same controller replaces the earlier
    // one. The variable may hold several lines, which are added one by one, so a bad line costs a
    // warning and not the rest.
    if (const char* own = SDL_getenv("SDL_GAMECONTROLLERCONFIG"); own && *own) {
        std::string lines(own);
        size_t at = 0;
        while (at < lines.size()) {
            size_t end = lines.find('\n', at);
            if (end == std::string::npos) end = lines.size();
            const std::string line = lines.substr(at, end - at);
            if (!line.empty() && line[0] != '#' && SDL_GameControllerAddMapping(line.c_str()) < 0)
                log_warning("controller mapping not taken from SDL_GAMECONTROLLERCONFIG: %s",
                            SDL_GetError());
            at = end + 1;
        }
    }
}

void Gamepads::stop() {
    if (!started_) return;
    // Controllers are closed while the subsystem is still up. Clearing `started_` at the end lets
    // the destructor call stop() again harmlessly and start() begin afresh.
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    holds_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

// The pointer goes into `pads_`, so it is good only until a pad is added or erased.
Gamepads::Pad* Gamepads::find(int32_t instance) {
    for (Pad& pad : pads_)
        if (pad.instance == instance) return &pad;
    return nullptr;
}

void Gamepads::open(int device_index) {
    // A device index shifts as controllers come and go, so pads are known by the instance id,
    // which stays the same while the device is connected. The find() check keeps one `Pad` per
    // controller.
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(device_index);
    if (instance < 0 || find(instance)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return;
    Pad pad;
    pad.instance = instance;
    pad.controller = controller;
    pads_.push_back(pad);
}

void Gamepads::close(int32_t instance, const Emit& emit) {
    Pad* pad = find(instance);
    // Also reached for a device that was never opened, which has nothing to release.
    if (!pad) return;
    // Whatever it held is let go: a controller pulled out mid-move must not leave a key down.
    for (int d = 0; d < kStickDirections; ++d)
        if (pad->stick[d]) hold(kStickKeys[d], false, emit);
    // hold() changes only `holds_`, so the pad's own list can be walked here; the pad is erased
    // last, after its final use.
    for (Key key : pad->buttons) hold(key, false, emit);
    SDL_GameControllerClose(pad->controller);
    std::erase_if(pads_, [&](const Pad& p) { return p.instance == instance; });
}

// Callers must pass only real changes, one press and one release per holder. With d-pad left and
// stick left both down the count is 2: letting go of one makes it 1 and emits nothing, letting go
// of the other erases the entry and emits the release.
void Gamepads::hold(Key key, bool down, const Emit& emit) {
    auto it = std::find_if(holds_.begin(), holds_.end(),
                           [&](const std::pair<Key, int>& h) { return h.first == key; });
    if (down) {
        if (it == holds_.end()) {
            holds_.emplace_back(key, 1);
            if (emit) emit(key, true);
        } else {
            ++it->second;
        }
        return;
    }
    // A release with no matching press is ignored, so the count never goes below one while an
    // entry exists.
    if (it == holds_.end()) return;
    if (--it->second > 0) return;
    holds_.erase(it);
    if (emit) emit(key, false);
}

// Handles one axis at a time, so a diagonal holds one direction from each axis.
void Gamepads::stick_axis(Pad& pad, bool horizontal, int value, const Emit& emit) {
    const int negative = horizontal ? StickLeft : StickUp;  // SDL's y axis grows downwards
    const int positive = horizontal ? StickRight : StickDown;
    // Passes on changes only; otherwise every motion event past the threshold would raise the
    // count in hold() again.
    auto set = [&](int direction, bool on) {
        if (pad.stick[direction] == on) return;
        pad.stick[direction] = on;
        hold(kStickKeys[direction], on, emit);
    };
    // The threshold depends on the present state: left is pressed at -16384 or below, and once
    // held it stays until the value rises above -10923.
    const bool neg = value <= -(pad.stick[negative] ? kStickRelease : kStickPress);
    const bool pos = value >= (pad.stick[positive] ? kStickRelease : kStickPress);
    // Straight across: the old direction is let go before the new one is pressed.
    if (!neg) set(negative, false);
    // For a jump from -20000 to 20000, left is released above, this line does nothing, and right
    // is pressed last.
    if (!pos) set(positive, false);
    set(negative, neg);
    set(positive, pos);
}

void Gamepads::handle_event(const SDL_Event& event, const Emit& emit) {
    if (!started_) return;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(event.cdevice.which);  // a device index here
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which, emit);  // an instance id here
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = find(event.cbutton.which);
            const Key key = key_from_pad_button(event.cbutton.button);
            if (!pad || key == Key::None) break;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            // The pad's own list tells a real change from a repeat, so hold() counts each key at
            // most once for a pad's buttons.
            const bool held =
                std::find(pad->buttons.begin(), pad->buttons.end(), key) != pad->buttons.end();
            if (down == held) break;  // a repeated notice
            if (down)
                pad->buttons.push_back(key);
            else
                std::erase(pad->buttons, key);
            hold(key, down, emit);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = find(event.caxis.which);
            if (!pad) break;
            // Only the left stick's two axes are used; motion on other axes, such as the triggers,
            // is dropped.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stick_axis(*pad, true, event.caxis.value, emit);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stick_axis(*pad, false, event.caxis.value, emit);
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
