// A standard game controller that exists only in SDL (a virtual joystick), for tests of pad
// input: plugged in, pressed and released, unplugged.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace test_support {

struct VirtualPad {
    int device = -1;
    SDL_Joystick* stick = nullptr;

    // Attaches and opens it; failures are reported to the running test.
    void plug_in() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Rainfold test pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
    }
    void unplug() {
        if (stick) SDL_JoystickClose(stick);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        stick = nullptr;
        device = -1;
    }
};

}  // namespace test_support
