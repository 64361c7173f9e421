// Keys and game-controller buttons as the game sees them: one small set of names, whatever
// keyboard layout or controller brand they come from. The director turns SDL's keyboard and
// game-controller events into presses and releases of these and hands them to the layers that
// listen (see Layer::set_keys_enabled). Key repeat is the listener's business: the director
// reports the first press only.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class Key {
    None,
    Left,
    Right,
    Up,
    Down,
    Space,
    Enter,
    Tab,
    Back,  // Escape on a desktop, the phone's back key
    // The letters the game uses, and the ones a script may name: a to z.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    // A game controller: the d-pad (and the left stick, which works as the d-pad) and the
    // face buttons by their position on a standard pad (A below, B right, X left, Y above).
    PadLeft,
    PadRight,
    PadUp,
    PadDown,
    PadA,
    PadB,
    PadX,
    PadY,
    PadStart,
};

// The script name of a key ("left", "space", "c", "pad-a", ...); "" for Key::None.
std::string_view key_name(Key key);
// The key with that script name ("escape" is the back key too); Key::None when unknown.
Key key_from_name(std::string_view name);

// Translations from SDL's numbers (the director's event pump uses them): a keycode
// (SDL_Keycode) and a game-controller button (SDL_GameControllerButton); Key::None for the rest.
Key key_from_sdl_keycode(int keycode);
Key key_from_pad_button(int button);

}  // namespace engine
