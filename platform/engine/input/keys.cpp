/*
 * Translates between three views of a key: the engine's Key value, the name a script uses for it,
 * and the number SDL reports. Named keys and pad buttons go through one table read in both
 * directions, while letters and digits are computed from their offset in a run of consecutive enum
 * values. The functions keep no state, and input they do not recognise gives Key::None or an empty
 * name instead of an error.
 */
#include "platform/engine/input/keys.h"

#include <SDL.h>

#include <array>

namespace engine {
namespace {

struct Named {
    Key key;
    std::string_view name;
};

constexpr std::array<Named, 17> kNamed = {{
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::Space, "space"},
    {Key::Enter, "enter"},
    {Key::Tab, "tab"},
    {Key::Back, "back"},
    {Key::PadLeft, "pad-left"},
    {Key::PadRight, "pad-right"},
    {Key::PadUp, "pad-up"},
    {Key::PadDown, "pad-down"},
    {Key::PadA, "pad-a"},
    {Key::PadB, "pad-b"},
    {Key::PadX, "pad-x"},
    {Key::PadY, "pad-y"},
    {Key::PadStart, "pad-start"},
}};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

// Counts on A to Z standing next to each other in alphabetical order in Key: letter(2) is Key::C.
// A value inserted between them would shift every letter after it. The caller keeps i within 0 to
// 25.
Key letter(int i) {
    return static_cast<Key>(static_cast<int>(Key::A) + i);
}
Key digit(int i) {
    return static_cast<Key>(static_cast<int>(Key::Digit0) + i);
}

}  // namespace

// The returned view points at constant text, so it stays valid for the whole run. A letter's name
// is a one-character slice of kLetters: Key::C is 2 past Key::A and gives "c".
std::string_view key_name(Key key) {
    for (const Named& n : kNamed)
        if (n.key == key) return n.name;
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
        return kLetters.substr(k - static_cast<int>(Key::A), 1);
    if (k >= static_cast<int>(Key::Digit0) && k <= static_cast<int>(Key::Digit9))
        return kDigits.substr(k - static_cast<int>(Key::Digit0), 1);
    return "";
}

Key key_from_name(std::string_view name) {
    // An alias in this direction only: key_name(Key::Back) answers "back", so a name read as
    // "escape" does not come back as "escape".
    if (name == "escape") return Key::Back;
    for (const Named& n : kNamed)
        if (n.name == name) return n.key;
    // The length test keeps an empty name away from name[0] and stops "ab" from passing as "a".
    // Matching is case-sensitive: "c" is found at index 2, "C" gives Key::None.
    if (name.size() == 1) {
        if (size_t i = kLetters.find(name[0]); i != std::string_view::npos)
            return letter(static_cast<int>(i));
        if (size_t i = kDigits.find(name[0]); i != std::string_view::npos)
            return digit(static_cast<int>(i));
    }
    return Key::None;
}

Key key_from_sdl_keycode(int keycode) {
    switch (keycode) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        default:
            break;
    }
    // Letters and digits by the character they type, so C is C on every layout.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return letter(keycode - SDLK_a);
    // Digits of the main row only; SDL gives the keypad digits codes outside this range, so they
    // end as Key::None.
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return digit(keycode - SDLK_0);
    return Key::None;
}

Key key_from_pad_button(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::PadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::PadDown;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::PadB;
        case SDL_CONTROLLER_BUTTON_X:
            return Key::PadX;
        case SDL_CONTROLLER_BUTTON_Y:
            return Key::PadY;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::PadStart;
        default:
            return Key::None;
    }
}

}  // namespace engine
