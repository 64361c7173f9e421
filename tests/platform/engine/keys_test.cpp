// Keys and game controllers as layers receive them: presses once, releases always, the window's
// own keys kept out of the game, and controllers through SDL's real game-controller layer with a
// virtual joystick plugged in while the game runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input/gamepad.h"
#include "platform/engine/input/keys.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transition.h"
#include "tests/support/headless_run.h"
#include "tests/support/virtual_pad.h"

using namespace engine;

namespace {

// Writes what it hears as "+left", "-left".
struct Listener : Layer {
    // Presses and releases share one list, so the tests compare their order as well as their
    // number.
    std::vector<std::string> heard;
    void key_pressed(Key k) override { heard.push_back("+" + std::string(key_name(k))); }
    void key_released(Key k) override { heard.push_back("-" + std::string(key_name(k))); }
};

// Shows a new scene with one listening layer in it. The caller gets a plain pointer without a
// reference of its own: the layer lives as long as its scene holds it, and a test that takes it
// out must retain it first.
Listener* listening_scene(test_support::HeadlessRun& run) {
    Scene* scene = Scene::create();
    auto* layer = make_autoreleased<Listener>();
    layer->set_keys_enabled(true);
    scene->add_child(layer);
    run.show(scene);
    return layer;
}

// Hands the event straight to the Director without going through SDL's queue, so its effect can be
// checked as soon as this returns, with no frame in between. mod is the state of the modifier keys
// at this one event.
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
    // A second name for a key whose own name is different. It is read but never given back, so it
    // cannot be part of the round trip above.
    EXPECT_EQ(key_from_name("escape"), Key::Back);
    // Names must match whole and in lower case: "A" and the bare "pad" are refused, though "a" and
    // names starting with "pad-" exist.
    for (const char* bad : {"", "A", "ab", "pad", "f11", "-"})
        EXPECT_EQ(key_from_name(bad), Key::None) << bad;
    EXPECT_EQ(key_name(Key::None), "");
}

TEST(Keys, APressArrivesOnceAndItsReleaseFollows) {
    test_support::HeadlessRun run;
    Listener* l = listening_scene(run);
    // Three key-downs must give one "+left". The second carries the repeat flag, but the third
    // does not, so only remembering that the key is held can drop it. The same memory drops the
    // second release.
    push_key(SDL_KEYDOWN, SDLK_LEFT);
    push_key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1);  // the system's own repeat
    push_key(SDL_KEYDOWN, SDLK_LEFT);                // a doubled notice
    EXPECT_TRUE(run.director().is_key_down(Key::Left));
    push_key(SDL_KEYUP, SDLK_LEFT);
    push_key(SDL_KEYUP, SDLK_LEFT);  // a stray release
    push_key(SDL_KEYDOWN, SDLK_c);
    push_key(SDL_KEYUP, SDLK_c);
    // The keypad's Enter is heard under the plain name "enter".
    push_key(SDL_KEYDOWN, SDLK_KP_ENTER);
    push_key(SDL_KEYUP, SDLK_KP_ENTER);
    push_key(SDL_KEYDOWN, SDLK_F5);  // not a game key
    EXPECT_EQ(l->heard, (Heard{"+left", "-left", "+c", "-c", "+enter", "-enter"}));
}

TEST(Keys, WindowKeysAndTheBackKeyStayOutOfTheGame) {
    test_support::HeadlessRun run;
    Listener* l = listening_scene(run);
    struct BackCounter : Layer {
        int backs = 0;
        void back_key_clicked() override { ++backs; }
    };
    auto* back = make_autoreleased<BackCounter>();
    // This layer joins a scene that is already running, and must hear the back key all the same.
    back->set_back_key_enabled(true);
    run.director().running_scene()->add_child(back);
    push_key(SDL_KEYDOWN, SDLK_F11);  // full screen: nothing to switch headless
    push_key(SDL_KEYUP, SDLK_F11);
    // The press belongs to the window because Alt is down. Its release comes without Alt and looks
    // like a plain Enter, so it must be dropped for want of a recorded press; otherwise a layer
    // would hear "-enter" with no "+enter" before it.
    push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDLK_RETURN);  // Alt already let go: the Enter was never pressed
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    // The message is built only when the check fails, and then heard has an entry, so front() is
    // valid.
    EXPECT_TRUE(l->heard.empty()) << l->heard.front();
    // The Escape press and release together make one back click, and the listening layer hears
    // neither of them.
    EXPECT_EQ(back->backs, 1);
}

TEST(Keys, LosingTheFocusReleasesHeldKeysAndReleasesArriveDuringTransitions) {
    test_support::HeadlessRun run;
    Director& d = run.director();
    Listener* l = listening_scene(run);
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    push_key(SDL_KEYDOWN, SDLK_SPACE);
    // No key-up is pushed for either key: the focus notice alone must bring both releases and
    // clear the held state.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    d.handle_event(focus);
    EXPECT_EQ(l->heard, (Heard{"+right", "+space", "-right", "-space"}));
    EXPECT_FALSE(d.is_key_down(Key::Right));

    // Held into a transition: the release still arrives, a new press does not.
    l->heard.clear();
    push_key(SDL_KEYDOWN, SDLK_DOWN);
    d.touch_dispatcher().set_enabled(false);  // as a transition does
    push_key(SDL_KEYUP, SDLK_DOWN);
    push_key(SDL_KEYDOWN, SDLK_UP);
    // Up was pressed while the dispatcher was off. Switching it on again must not deliver that
    // press late.
    d.touch_dispatcher().set_enabled(true);
    EXPECT_EQ(l->heard, (Heard{"+down", "-down"}));
}

TEST(Keys, OnlyRunningLayersWithKeysOnHearThem) {
    test_support::HeadlessRun run;
    Listener* on = listening_scene(run);
    // Keys are never switched on for this layer, so it must stay silent although it is in the
    // running scene.
    auto* off = make_autoreleased<Listener>();
    run.director().running_scene()->add_child(off);
    // Only this press may be heard. The release and the second press come while the layer's keys
    // are off, and the last release comes after it has left the scene, even though its keys are on
    // again by then.
    push_key(SDL_KEYDOWN, SDLK_p);
    on->set_keys_enabled(false);
    push_key(SDL_KEYUP, SDLK_p);
    push_key(SDL_KEYDOWN, SDLK_p);
    on->set_keys_enabled(true);
    // Removal gives up the parent's hold on the layer, so without this reference it could be gone
    // before heard is read below.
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
    // Starts with no pad attached. Controllers are started first and the pad comes later through
    // plug_in(), so these tests cover a pad that arrives while the game runs.
    void SetUp() override {
        run_ = std::make_unique<test_support::HeadlessRun>();
        ASSERT_TRUE(run_->director().start_game_controllers()) << SDL_GetError();
        listener_ = listening_scene(*run_);
    }
    void TearDown() override {
        // The pad is let go while the run that started SDL's controllers still exists.
        pad_.unplug();
        run_.reset();
    }
    // Plugs in a standard pad while the game runs.
    void plug_in() {
        // An ASSERT that fails inside the helper only leaves the helper; this wrapper makes it
        // stop here too. The frame after it lets the director notice the new device and open it.
        ASSERT_NO_FATAL_FAILURE(pad_.plug_in());
        frame();
        ASSERT_EQ(run_->director().gamepads().open_count(), 1u);
    }
    // Setting a virtual button only stores its state, and SDL reports the change at its next
    // update. Each change therefore gets a frame of its own: a press and a release set within one
    // frame would look like no change at all.
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(pad_.stick, b, down ? SDL_PRESSED : SDL_RELEASED);
        frame();
    }
    // SDL axes run from -32768 to 32767, so value must lie in that range to survive the cast.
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
    // Owned by the scene, so it is not valid once run_ is reset.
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
        // Emptied for each row, so the comparison sees just this button's press and release.
        heard().clear();
        button(b, true);
        button(b, false);
        EXPECT_EQ(heard(), (Heard{std::string("+") + name, std::string("-") + name}));
    }
    heard().clear();
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);  // not one the game uses
    EXPECT_TRUE(heard().empty());
}

TEST_F(Gamepad, TheLeftStickIsTheDpadWithoutChatterAtTheEdge) {
    plug_in();
    // The stick has two limits. It must press somewhere between 16000 and 17000, with half of full
    // travel at 16384, and let go only between 15000 and 10000, with a third at about 10923.
    // Between the limits the last state stays, so the wobble from 17000 to 15000 and back gives
    // one press and no release.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 16000);  // not yet half way
    EXPECT_TRUE(heard().empty());
    axis(SDL_CONTROLLER_AXIS_LEFTX, 17000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 15000);  // wobbling near the edge holds
    axis(SDL_CONTROLLER_AXIS_LEFTX, 17000);
    EXPECT_EQ(heard(), Heard{"+pad-right"});
    axis(SDL_CONTROLLER_AXIS_LEFTX, 10000);   // under a third: let go
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);  // straight across to the other side
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);  // SDL's y grows downwards
    // The stick jumps from one side to the other in one step, with no stop in the middle. The old
    // direction must be released before the new one is pressed, so that both are never held at
    // once.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    EXPECT_EQ(heard(), (Heard{"+pad-right", "-pad-right", "+pad-left", "-pad-left", "+pad-down",
                              "-pad-down", "+pad-up"}));
}

TEST_F(Gamepad, TheDpadAndTheStickTogetherHoldOneKeyAndUnpluggingLetsGo) {
    plug_in();
    // Two sources hold the same key. It is pressed when the first begins and must be released only
    // when the last one ends, so letting go of the D-pad alone is not heard.
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);  // the stick still holds it
    EXPECT_EQ(heard(), Heard{"+pad-left"});
    button(SDL_CONTROLLER_BUTTON_A, true);
    // The pad is pulled out by hand, with the button and the stick still held. Clearing stick and
    // device marks it as gone, since TearDown calls unplug() as well.
    SDL_JoystickClose(pad_.stick);
    pad_.stick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(pad_.device), 0) << SDL_GetError();
    pad_.device = -1;
    frame();
    EXPECT_EQ(run_->director().gamepads().open_count(), 0u);
    // Nothing was let go on the pad, so both releases come from its removal.
    EXPECT_EQ(heard(), (Heard{"+pad-left", "+pad-a", "-pad-left", "-pad-a"}));
}

// ---- controller mappings ----------------------------------------------------------------

// A plain joystick SDL knows no mapping for (four buttons, two axes), which lines of the
// community's mapping format make a controller.
class GamepadMappings : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<test_support::HeadlessRun>();
        // Needed before the virtual stick can be attached, since controllers are not started yet.
        // SDL counts these calls, and TearDown gives this one back. The stick is thus present
        // before start_game_controllers(), unlike in the fixture above.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // The stick is not declared a game controller, so that only the lines a test supplies can
        // make it one.
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.vendor_id = 0x1234;
        desc.product_id = 0x5678;
        desc.name = "Rainfold plain stick";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
        char guid[64];
        // The GUID as text is 32 hex digits and a closing zero, so it fits. SDL uses it to match a
        // mapping line to a device, which is why each line must begin with it.
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device_), guid, sizeof guid);
        guid_ = guid;
        // Each test has a folder named after it, emptied here, so no file from an earlier run or
        // case is picked up.
        dir_ = std::filesystem::path(RAINFOLD_TEST_OUTPUT_DIR) / "mappings" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The environment belongs to the whole process; left set, the variable would decide the
        // next case too.
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        // SetUp may have stopped at a failed ASSERT before the stick was opened or attached, so
        // both are checked first.
        if (stick_) SDL_JoystickClose(stick_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        run_.reset();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // A mapping line giving pad A to `button`.
    std::string line(int a_button) const {
        // For a_button 2 this gives the GUID, the name and "a:b2,b:b0,...". Button 0 is taken by
        // pad B, so a_button should be 1 to 3. SDL skips lines whose platform is not the one it
        // runs on.
        return guid_ + ",Rainfold plain stick,a:b" + std::to_string(a_button) +
               ",b:b0,leftx:a0,lefty:a1,platform:Linux,";
    }
    std::string file(const std::string& name, const std::string& text) const {
        const std::string path = (dir_ / name).string();
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is handed on.
        std::ofstream(path) << text;
        return path;
    }
    // The key the stick's `button` is now, started with `files`.
    std::string key_of_button(int button) {
        // Call it after start_game_controllers(), or there is no open pad to report the button. A
        // new scene starts with an empty list, so presses from earlier calls are not seen.
        Listener* listener = listening_scene(*run_);
        SDL_JoystickSetVirtualButton(stick_, button, SDL_PRESSED);
        run_->director().pump_events();
        run_->step();
        // Lets the button go again so that no key stays held after the call. The result is the
        // first thing heard, normally the press, or an empty string if the button has no key.
        SDL_JoystickSetVirtualButton(stick_, button, SDL_RELEASED);
        run_->director().pump_events();
        run_->step();
        return listener->heard.empty() ? "" : listener->heard.front();
    }

    std::unique_ptr<test_support::HeadlessRun> run_;
    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
    std::string guid_;
    std::filesystem::path dir_;
};

TEST_F(GamepadMappings, FilesInOrderThenSdlsVariableTheLastOneWinning) {
    // If SDL already had a mapping for the stick, the cases could pass without any file being
    // read.
    ASSERT_FALSE(SDL_IsGameController(device_));
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // one file each, in order
        int env_button;                  // -1: no SDL_GAMECONTROLLERCONFIG
        int pad_a_button;                // the stick's button that is pad A
    };
    const Case cases[] = {
        {"one file", {"# a comment\n" + line(1) + "\n"}, -1, 1},
        {"a later file wins", {line(1) + "\n", line(2) + "\n"}, -1, 2},
        {"a damaged line is skipped", {line(1) + "\n", "not,a,mapping\n,,,\n\n"}, -1, 1},
        {"SDL's variable wins over every file", {line(1) + "\n", line(2) + "\n"}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each list begins with a file that does not exist, so every case also shows that a
        // missing file does not stop the ones after it.
        std::vector<std::string> files = {(dir_ / "missing.txt").string()};
        for (size_t i = 0; i < c.lines.size(); ++i)
            files.push_back(file("db" + std::to_string(i) + ".txt", c.lines[i]));
        // Set before controllers start, since SDL reads the variable when its controller layer
        // comes up. The 1 replaces any value already there.
        if (c.env_button >= 0) setenv("SDL_GAMECONTROLLERCONFIG", line(c.env_button).c_str(), 1);
        run_->director().set_controller_mapping_files(files);
        ASSERT_TRUE(run_->director().start_game_controllers());
        EXPECT_EQ(run_->director().gamepads().open_count(), 1u);
        // In the case of two files, the first gives pad A to button 1 and the second to button 2,
        // so pressing 2 must give "+pad-a".
        EXPECT_EQ(key_of_button(c.pad_a_button), "+pad-a");
        // SDL keeps added mappings until its controller layer shuts down, so a case would inherit
        // those of the one before. The whole fixture is rebuilt instead, and ending with SetUp
        // leaves one for the framework's own TearDown to undo.
        TearDown();
        SetUp();
    }
}

TEST_F(GamepadMappings, AFileThatCannotBeReadIsNamedAndSkipped) {
    std::string error;
    // The result is the number of mappings added, or -1 for a refusal with a reason. A missing
    // file counts as 0 and not as a refusal, while a folder is refused.
    EXPECT_EQ(Gamepads::add_mapping_file((dir_ / "missing.txt").string(), error), 0);
    EXPECT_EQ(Gamepads::add_mapping_file(dir_.string(), error), -1);
    EXPECT_EQ(error, "not a file");
    const std::string big = file("big.txt", "");
    // The file is grown to one byte over the limit without any content being written by the test.
    std::filesystem::resize_file(big, Gamepads::kMaxMappingBytes + 1);
    EXPECT_EQ(Gamepads::add_mapping_file(big, error), -1);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_EQ(Gamepads::add_mapping_file(file("db.txt", line(1) + "\n"), error), 1);
}
