// Game controllers through SDL's game-controller layer: every controller is opened when it is
// plugged in (and those already there when the layer starts), and its d-pad, left stick and
// buttons become presses and releases of engine keys. The left stick works as the d-pad: past
// half way a direction is pressed, back under a third it is released, so a stick resting near
// the edge of the dead zone does not chatter. A key held from several places (the d-pad and
// the stick, or two controllers) is pressed once and released when the last one lets go.
//
// Controllers SDL does not know come with a line of the community's "gamecontrollerdb.txt"
// format. The layer reads such files when it starts, in the order given (a later line for the
// same controller wins), and then SDL's own variables again (SDL_GAMECONTROLLERCONFIG_FILE,
// SDL_GAMECONTROLLERCONFIG), so that what a player sets for one run wins over every file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/input/keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Gamepads {
public:
    using Emit = std::function<void(Key key, bool down)>;

    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game-controller layer and opens the controllers already plugged in; false
    // when the layer cannot start (the game then plays without controllers).
    bool start();
    // Mapping files read by start(); a missing file is skipped, an unreadable or oversized one
    // is reported and skipped.
    void set_mapping_files(std::vector<std::string> files) { mapping_files_ = std::move(files); }
    // The largest mapping file read (the community's whole database is well under it).
    static constexpr long kMaxMappingBytes = 4L << 20;
    // Reads one mapping file now; the number of mappings it added or changed, -1 when it could
    // not be read (with the reason in `error`), 0 for a missing file.
    static int add_mapping_file(const std::string& path, std::string& error);
    // Closes every controller and stops the layer; held keys are forgotten, not released.
    void stop();
    bool started() const { return started_; }
    size_t open_count() const { return pads_.size(); }

    // Handles a controller event (others are ignored); presses and releases go to `emit`.
    void handle_event(const SDL_Event& event, const Emit& emit);

private:
    enum Stick { StickLeft, StickRight, StickUp, StickDown, kStickDirections };
    struct Pad {
        int32_t instance = -1;
        _SDL_GameController* controller = nullptr;
        std::array<bool, kStickDirections> stick{};  // directions the stick holds now
        std::vector<Key> buttons;                    // buttons held now
    };
    void open(int device_index);
    void close(int32_t instance, const Emit& emit);
    Pad* find(int32_t instance);
    void hold(Key key, bool down, const Emit& emit);
    void stick_axis(Pad& pad, bool horizontal, int value, const Emit& emit);

    void add_mappings();

    bool started_ = false;
    std::vector<std::string> mapping_files_;
    std::vector<Pad> pads_;
    std::vector<std::pair<Key, int>> holds_;  // key, how many places hold it
};

}  // namespace engine
