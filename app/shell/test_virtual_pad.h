#pragma once
// The first pad as a virtual device on SDL's joystick layer (2 axes, 24 buttons, a hat), for the
// shell's tests of the pad paths: attached and opened while it lives, then closed and detached.
// `ready` is false, with SDL's error in `failure`, when it could not be made the only pad.

#include <SDL.h>

#include <string>

class znVirtualPad {
public:
    znVirtualPad() {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            failure = SDL_GetError();
            return;
        }
        initialised = true;
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 24, 1);
        stick = index == 0 ? SDL_JoystickOpen(index) : nullptr;
        ready = stick != nullptr;
        if (!ready) failure = std::string("not the only pad: ") + SDL_GetError();
    }
    ~znVirtualPad() {
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    znVirtualPad(const znVirtualPad&) = delete;
    znVirtualPad& operator=(const znVirtualPad&) = delete;

    bool ready = false;
    std::string failure;
    int index = -1;
    SDL_Joystick* stick = nullptr;

private:
    bool initialised = false;
};
