#pragma once
// Depends on: engine_core.
// Up to four game pads read once per update: four direction bits and 24 button bits per pad, with
// their pressed and released edges.

#include "engine/platform/pad_host.h"

#include <cstdint>

enum znPadDirection : uint32_t { padLeft = 1, padUp = 2, padRight = 4, padDown = 8 };

constexpr int32_t padMaximum = 4;
constexpr int32_t padButtonCount = 24;

// The bit of a pad button number in the button word; 0 for a number that names no button, so a
// binding read from a file can never shift out of range.
inline uint32_t padButtonBit(int32_t number) {
    return number >= 0 && number < padButtonCount ? 1u << number : 0u;
}

struct znPadState {
    uint32_t directions = 0, previousDirections = 0, directionsPressed = 0, directionsReleased = 0;
    uint32_t buttons = 0, previousButtons = 0, buttonsPressed = 0, buttonsReleased = 0;
};

// The raw pad layer over the controller host.
class znwPadDevices {
public:
    znwPadDevices() = default;
    ~znwPadDevices() { close(); }
    znwPadDevices(const znwPadDevices&) = delete;
    znwPadDevices& operator=(const znwPadDevices&) = delete;

    bool open();
    void close();
    bool enumerate();
    void acquireAll();
    void unacquireAll();
    // The state of pad `index`; its buttons include those pressed since the last read.
    bool read(int32_t index, uint32_t& directions, uint32_t& buttons);
    // A button-down event of the device with that id: the button counts as held at the next read,
    // even when it is up again by then.
    void noteButtonDown(int32_t deviceId, int32_t button);

    bool isOpen() const { return open_; }
    bool isActive() const { return active_; }
    int32_t deviceCount() const { return count_; }
    void update();

    // Direction bits of one raw state: axes with a dead zone of 500, then the first hat.
    static uint32_t directionsOf(const znPadRawState& state);
    static uint32_t buttonsOf(const znPadRawState& state);

private:
    struct Device {
        znPadHandle handle = nullptr;
        bool denied = false;
        bool unknownLogged = false;
        uint32_t pressedSinceRead = 0;
    };
    bool addDevice(int32_t index);
    bool configureDevice(Device& device);
    bool readState(Device& device, znPadRawState& out);
    void releaseDevices();

    bool open_ = false;
    bool active_ = false;
    bool started_ = false;
    Device devices_[padMaximum];
    int32_t count_ = 0;
    int32_t maximum_ = padMaximum;
};

class znPadInput {
public:
    znPadInput() = default;
    ~znPadInput() { close(); }
    znPadInput(const znPadInput&) = delete;
    znPadInput& operator=(const znPadInput&) = delete;

    bool open();
    void close();
    bool refreshDevices();
    bool poll();
    // A pad's button-down event (znwPadDevices::noteButtonDown).
    void noteButtonDown(int32_t deviceId, int32_t button);

    bool isOpen() const { return open_; }
    int32_t padCount() const { return count_; }
    // The state of pad `index`, or null outside 0..3 or when closed.
    const znPadState* pad(int32_t index) const;
    // The layer, for the window's acquire and unacquire on activation changes; null when closed.
    znwPadDevices* devices() { return devices_; }

private:
    bool createDevices();

    bool open_ = false;
    znwPadDevices* devices_ = nullptr;
    znPadState* states_ = nullptr;
    int32_t count_ = 0;
    int32_t maximum_ = 0;
};
