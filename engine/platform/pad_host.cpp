/*
 * Reads joysticks through SDL and turns their values into the pad layer's units. Callers reach it
 * through a replaceable pointer that starts at the static SDL host. A device travels as an opaque
 * handle, which here is the SDL_Joystick pointer from openDevice. readDevice refreshes nothing
 * itself, so a poll calls update first.
 */
#include "engine/platform/pad_host.h"

#include <SDL.h>

int32_t padScaleAxis(int32_t sdlValue) {
    // Multiplying first keeps the precision. -32768 gives exactly -1000, while 32767 gives 999,
    // since the division truncates toward zero.
    int32_t v = sdlValue * 1000 / 32768;
    if (v < -1000) v = -1000;
    if (v > 1000) v = 1000;
    return v;
}

uint32_t padHatHundredths(uint8_t sdlHat) {
    switch (sdlHat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return padHatCentred;
    }
}

bool padIsDeviceChange(uint32_t sdlEventType) {
    return sdlEventType == SDL_JOYDEVICEADDED || sdlEventType == SDL_JOYDEVICEREMOVED;
}

namespace {

class SdlPadHost : public zniPadHost {
public:
    // SDL counts the starts of a subsystem, so each successful start needs its own stop.
    bool start() override { return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0; }
    void stop() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    void update() override { SDL_JoystickUpdate(); }
    int32_t attachedCount() override {
        const int n = SDL_NumJoysticks();
        // SDL reports an error as a negative count, which becomes no controllers.
        return n > 0 ? n : 0;
    }
    bool openDevice(int32_t index, znPadHandle& out) override {
        SDL_Joystick* j = SDL_JoystickOpen(index);
        if (!j) return false;
        out = j;
        return true;
    }
    void closeDevice(znPadHandle device) override {
        if (device) SDL_JoystickClose(static_cast<SDL_Joystick*>(device));
    }
    bool readDevice(znPadHandle device, znPadRawState& out) override {
        SDL_Joystick* j = static_cast<SDL_Joystick*>(device);
        if (!j || !SDL_JoystickGetAttached(j)) return false;
        // Filled apart and copied at the end, so a failed read leaves out untouched. Axes and
        // buttons the device lacks stay 0, and a missing hat stays centred.
        znPadRawState s;
        const int axes = SDL_JoystickNumAxes(j);
        if (axes > 0) s.x = padScaleAxis(SDL_JoystickGetAxis(j, 0));
        if (axes > 1) s.y = padScaleAxis(SDL_JoystickGetAxis(j, 1));
        if (SDL_JoystickNumHats(j) > 0) s.hat = padHatHundredths(SDL_JoystickGetHat(j, 0));
        const int buttons = SDL_JoystickNumButtons(j);
        for (int i = 0; i < padHostButtons && i < buttons; ++i)
            s.buttons[i] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
        out = s;
        return true;
    }
    // SDL needs no taking of devices; a pad that left cannot be taken back.
    znPadAcquire acquire(znPadHandle device) override {
        SDL_Joystick* j = static_cast<SDL_Joystick*>(device);
        return j && SDL_JoystickGetAttached(j) ? znPadAcquire::ok : znPadAcquire::failed;
    }
    void unacquire(znPadHandle) override {}
    int32_t deviceId(znPadHandle device) override {
        SDL_Joystick* j = static_cast<SDL_Joystick*>(device);
        // The instance id stays with the opened device, unlike the index given to openDevice,
        // which can shift as controllers come and go.
        return j ? SDL_JoystickInstanceID(j) : -1;
    }
};

SdlPadHost sdlHost;
zniPadHost* currentHost = &sdlHost;

} // namespace

zniPadHost& padHost() {
    return *currentHost;
}
void padSetHost(zniPadHost* host) {
    // Only the pointer is kept, so a host put here must outlive its use.
    currentHost = host ? host : &sdlHost;
}
