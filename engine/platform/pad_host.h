#pragma once
// The game-controller seam under the pad input: the real one is the SDL2 joystick API, tests put a
// fake in its place. States come out already in the pad layer's units: axes -1000..1000, the hat in
// hundredths of a degree clockwise from up (0xFFFF centred), button bytes with the high bit set
// while held.

#include <cstdint>

constexpr int32_t padHostButtons = 24;
constexpr uint32_t padHatCentred = 0xFFFF;

struct znPadRawState {
    int32_t x = 0, y = 0;
    uint32_t hat = padHatCentred;
    uint8_t buttons[padHostButtons] = {};
};

// What trying to take a device back gave.
enum class znPadAcquire { ok, denied, failed };

using znPadHandle = void*;

class zniPadHost {
public:
    virtual ~zniPadHost() = default;
    virtual bool start() = 0; // the controller subsystem is up
    virtual void stop() = 0;
    virtual void update() = 0;           // fetch fresh states, once per poll
    virtual int32_t attachedCount() = 0; // controllers present now
    virtual bool openDevice(int32_t index, znPadHandle& out) = 0;
    virtual void closeDevice(znPadHandle device) = 0;
    virtual bool readDevice(znPadHandle device, znPadRawState& out) = 0; // false once detached
    virtual znPadAcquire acquire(znPadHandle device) = 0;
    virtual void unacquire(znPadHandle device) = 0;
    // The id the device's events carry (the window's padButtonDown); -1 when it has none.
    virtual int32_t deviceId(znPadHandle device) = 0;
};

// The host in force; padSetHost(nullptr) restores the SDL one.
zniPadHost& padHost();
void padSetHost(zniPadHost* host);

// SDL's axis range -32768..32767 to -1000..1000.
int32_t padScaleAxis(int32_t sdlValue);
// SDL hat bits (SDL_HAT_UP 1, RIGHT 2, DOWN 4, LEFT 8) to hundredths of a degree; impossible
// combinations count as centred.
uint32_t padHatHundredths(uint8_t sdlHat);
// True for the SDL event types of a controller arriving or leaving; the window then refreshes the
// pad input.
bool padIsDeviceChange(uint32_t sdlEventType);
