// Keys and game controllers as layers receive them: presses once, releases always, the window's
// own keys kept out of the game, and controllers through SDL's real game-controller layer with a
// virtual joystick plugged in while the game runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/keys.h"
#include "platform/engine/scene.h"
#include "platform/engine/transition.h"
#include "tests/support/headless_run.h"
#include "tests/support/virtual_pad.h"

using namespace engine;

namespace {

// Writes what it hears as "+left", "-left".
struct Listener : Layer {
    std::vector<std::string> heard;
    void key_pressed(Key k) override { heard.push_back("+" + std::string(key_name(k))); }
    void key_released(Key k) override { heard.push_back("-" + std::string(key_name(k))); }
};

// Shows a new scene with one layer that hears keys. The layer lives in the scene, so a test that
// takes it out and still wants to read it has to retain it first.
Listener* listening_scene(test_support::HeadlessRun& run) {
    Scene* scene = Scene::create();
    auto* layer = make_autoreleased<Listener>();
    layer->set_keys_enabled(true);
    scene->add_child(layer);
    run.show(scene);
    return layer;
}

// Hands a made-up event straight to the director, past SDL's queue, so its effect is there when
// the call returns and no frame has to run.
void push_key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    Director::shared().handle_event(e);
}

using Heard = std::vector<std::string>;

}  // namespace

TEST(Keys, NamesGoBothWaysAndUnknownNamesAreNone) {
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down, Key::Space, Key::Enter, Key::Tab,
                  Key::Back, Key::A, Key::C, Key::Z, Key::Digit0, Key::Digit9, Key::PadLeft,
                  Key::PadA, Key::PadB, Key::PadX, Key::PadY, Key::PadStart})
        EXPECT_EQ(key_from_name(key_name(k)), k) << key_name(k);
    EXPECT_EQ(key_from_name("escape"), Key::Back);
    // Names have to match in full and in case: "A" is refused although there is a Key::A, and a
    // mere beginning such as "pad" is not enough.
    for (const char* bad : {"", "A", "ab", "pad", "f11", "-"})
        EXPECT_EQ(key_from_name(bad), Key::None) << bad;
    EXPECT_EQ(key_name(Key::None), "");
}

// The layer hears changes only: the repeat and the doubled press come while Left is already down,
// the stray release when it is already up.
TEST(Keys, APressArrivesOnceAndItsReleaseFollows) {
    test_support::HeadlessRun run;
    Listener* l = listening_scene(run);
    push_key(SDL_KEYDOWN, SDLK_LEFT);
    push_key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1);  // the system's own repeat
    push_key(SDL_KEYDOWN, SDLK_LEFT);                // a doubled notice
    EXPECT_TRUE(run.director().is_key_down(Key::Left));
    push_key(SDL_KEYUP, SDLK_LEFT);
    push_key(SDL_KEYUP, SDLK_LEFT);  // a stray release
    push_key(SDL_KEYDOWN, SDLK_c);
    push_key(SDL_KEYUP, SDLK_c);
    push_key(SDL_KEYDOWN, SDLK_KP_ENTER);
    push_key(SDL_KEYUP, SDLK_KP_ENTER);
    push_key(SDL_KEYDOWN, SDLK_F5);  // not a game key
    EXPECT_EQ(l->heard, (Heard{"+left", "-left", "+c", "-c", "+enter", "-enter"}));
}

TEST(Keys, WindowKeysAndTheBackKeyStayOutOfTheGame) {
    test_support::HeadlessRun run;
    Listener* l = listening_scene(run);
    // Escape reaches this layer through back_key_clicked() and not the listener as a key; one
    // press with its release makes one click.
    struct BackCounter : Layer {
        int backs = 0;
        void back_key_clicked() override { ++backs; }
    };
    auto* back = make_autoreleased<BackCounter>();
    back->set_back_key_enabled(true);
    run.director().running_scene()->add_child(back);
    push_key(SDL_KEYDOWN, SDLK_F11);  // full screen: nothing to switch headless
    push_key(SDL_KEYUP, SDLK_F11);
    push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDLK_RETURN);  // Alt already let go: the Enter was never pressed
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    // front() is reached only when the check fails, that is when the list has an entry.
    EXPECT_TRUE(l->heard.empty()) << l->heard.front();
    EXPECT_EQ(back->backs, 1);
}

TEST(Keys, LosingTheFocusReleasesHeldKeysAndReleasesArriveDuringTransitions) {
    test_support::HeadlessRun run;
    Director& d = run.director();
    Listener* l = listening_scene(run);
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    push_key(SDL_KEYDOWN, SDLK_SPACE);
    // Once the window has lost the focus, key releases go elsewhere, so the director itself has to
    // let go of what is held.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    d.handle_event(focus);
    EXPECT_EQ(l->heard, (Heard{"+right", "+space", "-right", "-space"}));
    EXPECT_FALSE(d.is_key_down(Key::Right));

    // Held into a transition: the release still arrives, a new press does not.
    l->heard.clear();
    push_key(SDL_KEYDOWN, SDLK_DOWN);
    // This holds back new presses only. Were the release held back as well, the layer would
    // believe after the transition that Down is still held.
    d.touch_dispatcher().set_enabled(false);  // as a transition does
    push_key(SDL_KEYUP, SDLK_DOWN);
    push_key(SDL_KEYDOWN, SDLK_UP);
    d.touch_dispatcher().set_enabled(true);
    EXPECT_EQ(l->heard, (Heard{"+down", "-down"}));
}

TEST(Keys, OnlyRunningLayersWithKeysOnHearThem) {
    test_support::HeadlessRun run;
    Listener* on = listening_scene(run);
    auto* off = make_autoreleased<Listener>();
    run.director().running_scene()->add_child(off);
    push_key(SDL_KEYDOWN, SDLK_p);
    // From here the layer hears nothing: the release and the second press come while its keys are
    // off, the last release after it has left the scene.
    on->set_keys_enabled(false);
    push_key(SDL_KEYUP, SDLK_p);
    push_key(SDL_KEYDOWN, SDLK_p);
    on->set_keys_enabled(true);
    // Keeps the layer alive once its parent lets go, so heard can still be read; the release() at
    // the end matches it.
    on->retain();
    on->remove_from_parent();  // leaving the screen ends the listening too
    push_key(SDL_KEYUP, SDLK_p);
    EXPECT_EQ(on->heard, Heard{"+p"});
    EXPECT_TRUE(off->heard.empty());
    on->release();
}

// ---- game controllers -------------------------------------------------------------------

class Gamepad : public ::testing::Test {
protected:
    // The controllers are started before a pad exists, so the pad of each test arrives as a newly
    // plugged-in device.
    void SetUp() override {
        run_ = std::make_unique<test_support::HeadlessRun>();
        ASSERT_TRUE(run_->director().start_game_controllers()) << SDL_GetError();
        listener_ = listening_scene(*run_);
    }
    void TearDown() override {
        pad_.unplug();
        run_.reset();
    }
    // Plugs in a standard pad while the game runs.
    void plug_in() {
        // A fatal failure inside the helper only leaves the helper; the macro makes this function
        // stop too. The frame that follows lets the director notice the new device and open it.
        ASSERT_NO_FATAL_FAILURE(pad_.plug_in());
        frame();
        ASSERT_EQ(run_->director().gamepads().open_count(), 1u);
    }
    void button(SDL_GameControllerButton b, bool down) {
        // SDL takes up the new state at its next joystick update, so a frame follows each change;
        // a press and release without one between could pass unseen.
        SDL_JoystickSetVirtualButton(pad_.stick, b, down ? SDL_PRESSED : SDL_RELEASED);
        frame();
    }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(pad_.stick, a, static_cast<Sint16>(value));
        frame();
    }
    // What a window's frame does with the queued events.
    void frame() {
        run_->director().pump_events();
        run_->step();
    }
    Heard& heard() { return listener_->heard; }

    std::unique_ptr<test_support::HeadlessRun> run_;
    Listener* listener_ = nullptr;
    test_support::VirtualPad pad_;
};

TEST_F(Gamepad, ButtonsAndTheDpadBecomeTheirKeys) {
    plug_in();
    const std::pair<SDL_GameControllerButton, const char*> table[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "pad-left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "pad-right"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "pad-up"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "pad-down"},
        {SDL_CONTROLLER_BUTTON_A, "pad-a"},
        {SDL_CONTROLLER_BUTTON_B, "pad-b"},
        {SDL_CONTROLLER_BUTTON_X, "pad-x"},
        {SDL_CONTROLLER_BUTTON_Y, "pad-y"},
        {SDL_CONTROLLER_BUTTON_START, "pad-start"},
    };
    for (const auto& [b, name] : table) {
        heard().clear();
        button(b, true);
        button(b, false);
        EXPECT_EQ(heard(), (Heard{std::string("+") + name, std::string("-") + name}));
    }
    heard().clear();
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);  // not one the game uses
    EXPECT_TRUE(heard().empty());
}

// A key goes down past about half of the range and comes up only below about a third. With these
// two limits 17000, 15000, 17000 is a single press, where one limit at half would give press,
// release, press.
TEST_F(Gamepad, TheLeftStickIsTheDpadWithoutChatterAtTheEdge) {
    plug_in();
    axis(SDL_CONTROLLER_AXIS_LEFTX, 16000);  // not yet half way
    EXPECT_TRUE(heard().empty());
    axis(SDL_CONTROLLER_AXIS_LEFTX, 17000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 15000);  // wobbling near the edge holds
    axis(SDL_CONTROLLER_AXIS_LEFTX, 17000);
    EXPECT_EQ(heard(), Heard{"+pad-right"});
    axis(SDL_CONTROLLER_AXIS_LEFTX, 10000);   // under a third: let go
    // This is the lowest value of the axis; its opposite, 32768, does not fit in 16 bits.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);  // straight across to the other side
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);  // SDL's y grows downwards
    // Crossing to the other side in a single step has to release the old key before it presses the
    // new one. Up is still held when the list is compared.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    EXPECT_EQ(heard(), (Heard{"+pad-right", "-pad-right", "+pad-left", "-pad-left", "+pad-down",
                              "-pad-down", "+pad-up"}));
}

TEST_F(Gamepad, TheDpadAndTheStickTogetherHoldOneKeyAndUnpluggingLetsGo) {
    plug_in();
    // Two sources hold pad-left: the key goes down with the first and comes up only when neither
    // holds it, so letting go of the d-pad adds nothing to the list.
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);  // the stick still holds it
    EXPECT_EQ(heard(), Heard{"+pad-left"});
    button(SDL_CONTROLLER_BUTTON_A, true);
    // Unplugged by hand: the handle is closed, then the device detached, and both fields are
    // cleared so that TearDown does not meet stale values.
    SDL_JoystickClose(pad_.stick);
    pad_.stick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(pad_.device), 0) << SDL_GetError();
    pad_.device = -1;
    // This frame brings the removal to the director, which has to release both held keys; no
    // further event from the pad could do it.
    frame();
    EXPECT_EQ(run_->director().gamepads().open_count(), 0u);
    EXPECT_EQ(heard(), (Heard{"+pad-left", "+pad-a", "-pad-left", "-pad-a"}));
}
