/*
 * Turns raw controller readings into direction and button words per pad, with pressed and released
 * edges. The lower layer starts the host, keeps the opened handles in a packed array and maps raw
 * states to bits. The upper layer owns that layer and the array of states; its poll runs the host
 * update, then a read per pad, then the edge calculation. Button-down events arrive between polls
 * and wait in the device slot until a read succeeds.
 */
#include "engine/input/pad_input.h"

#include "engine/data/log.h"
#include "engine/data/memory.h"

#include <new>

// ---- znwPadDevices

bool znwPadDevices::open() {
    if (open_) return false;
    if (!padHost().start()) {
        close();
        return false;
    }
    // Set before enumerate, which refuses to run without it; close also uses it to stop the host
    // only after a successful start.
    started_ = true;
    maximum_ = padMaximum;
    enumerate(); // no pads yet is not a failure
    open_ = true;
    return true;
}

void znwPadDevices::close() {
    // Handles go first, while the host still runs and active_ still tells releaseDevices whether
    // to unacquire them.
    releaseDevices();
    if (started_) padHost().stop();
    started_ = false;
    open_ = false;
    active_ = false;
}

void znwPadDevices::releaseDevices() {
    for (int32_t i = 0; i < count_; ++i) {
        if (active_) padHost().unacquire(devices_[i].handle);
        padHost().closeDevice(devices_[i].handle);
        devices_[i] = Device{};
    }
    count_ = 0;
}

bool znwPadDevices::addDevice(int32_t index) {
    if (count_ >= maximum_) return false;
    znPadHandle handle = nullptr;
    if (!padHost().openDevice(index, handle)) return false;
    devices_[count_] = Device{};
    devices_[count_].handle = handle;
    ++count_;
    return true;
}

bool znwPadDevices::configureDevice(Device& device) {
    znPadRawState first;
    padHost().readDevice(device.handle, first); // only primes the device
    return true;
}

// Rebuilds the list from nothing, so old handles, log flags and unread presses are dropped; pads
// opened while active are acquired at once.
bool znwPadDevices::enumerate() {
    if (!started_) return false;
    releaseDevices();
    const int32_t attached = padHost().attachedCount();
    // Stopping at the first failure keeps slot number and host index equal.
    for (int32_t i = 0; i < attached; ++i)
        if (!addDevice(i)) break; // a fifth controller, or one that cannot be opened
    for (int32_t i = 0; i < count_; ++i) {
        if (!configureDevice(devices_[i])) return false;
        if (active_)
            padHost().acquire(devices_[i].handle);
        else
            logPrintf("resdev:x");
    }
    return true;
}

void znwPadDevices::acquireAll() {
    active_ = true;
    for (int32_t i = 0; i < count_; ++i) {
        const bool ok = padHost().acquire(devices_[i].handle) == znPadAcquire::ok;
        logPrintf("dxi:[%d:%c]", i, ok ? 'o' : 'x');
    }
}

void znwPadDevices::unacquireAll() {
    active_ = false;
    for (int32_t i = 0; i < count_; ++i) padHost().unacquire(devices_[i].handle);
}

void znwPadDevices::update() {
    if (open_ && count_ > 0) padHost().update();
}

// A failed read tries to acquire the device again but still returns false, so fresh data comes
// with a later read at the earliest. The flags limit logging to changes: denied, denied, ok gives
// one dxi:denied and one dxi:allowed, while unknownLogged lasts until the slot is rebuilt.
bool znwPadDevices::readState(Device& device, znPadRawState& out) {
    if (padHost().readDevice(device.handle, out)) return true;
    switch (padHost().acquire(device.handle)) {
    case znPadAcquire::denied:
        if (!device.denied) logPrintf("dxi:denied");
        device.denied = true;
        break;
    case znPadAcquire::failed:
        if (!device.unknownLogged) logPrintf("dxi:unknown");
        device.unknownLogged = true;
        break;
    case znPadAcquire::ok:
        if (device.denied) logPrintf("dxi:allowed");
        device.denied = false;
        break;
    }
    return false;
}

uint32_t znwPadDevices::directionsOf(const znPadRawState& s) {
    uint32_t d = 0;
    if (s.x < -500) d |= padLeft;
    if (s.x > 500) d |= padRight;
    if (s.y < -500) d |= padUp;
    if (s.y > 500) d |= padDown;
    // Hat angles are hundredths of a degree clockwise from up, so 9000 is right and 31500 falls in
    // 29750 to 33249, up and left. The final else closes the circle back to up. Hat bits join the
    // axis bits, so opposite directions can be set together.
    if ((s.hat & 0xFFFF) != 0xFFFF) {
        const uint32_t h = s.hat;
        if (h < 2750)
            d |= padUp;
        else if (h < 7250)
            d |= padUp | padRight;
        else if (h < 11750)
            d |= padRight;
        else if (h < 15250)
            d |= padDown | padRight;
        else if (h < 20750)
            d |= padDown;
        else if (h < 24250)
            d |= padDown | padLeft;
        else if (h < 29750)
            d |= padLeft;
        else if (h < 33250)
            d |= padUp | padLeft;
        else
            d |= padUp;
    }
    return d;
}

uint32_t znwPadDevices::buttonsOf(const znPadRawState& s) {
    uint32_t b = 0;
    for (int32_t i = 0; i < padHostButtons; ++i)
        if (s.buttons[i] & 0x80) b |= 1u << i;
    return b;
}

bool znwPadDevices::read(int32_t index, uint32_t& directions, uint32_t& buttons) {
    if (!open_ || index < 0 || index >= count_) return false;
    znPadRawState s;
    // On failure the outputs and the stored presses stay untouched, so a tap survives until the
    // next read that succeeds.
    if (!readState(devices_[index], s)) return false;
    directions = directionsOf(s);
    buttons = buttonsOf(s) | devices_[index].pressedSinceRead;
    devices_[index].pressedSinceRead = 0;
    return true;
}

void znwPadDevices::noteButtonDown(int32_t deviceId, int32_t button) {
    if (!open_ || deviceId < 0) return;
    for (int32_t i = 0; i < count_; ++i)
        if (padHost().deviceId(devices_[i].handle) == deviceId)
            devices_[i].pressedSinceRead |= padButtonBit(button);
}

// ---- znPadInput

bool znPadInput::open() {
    if (open_) return false;
    // If either step fails, close frees whatever the other one has set up.
    if (!zeroAlloc(states_, sizeof(znPadState) * padMaximum) || !createDevices()) {
        close();
        return false;
    }
    maximum_ = padMaximum;
    open_ = true;
    return true;
}

bool znPadInput::createDevices() {
    devices_ = new (std::nothrow) znwPadDevices;
    if (!devices_ || !devices_->open()) return false;
    count_ = devices_->deviceCount();
    return true;
}

void znPadInput::close() {
    delete devices_;
    devices_ = nullptr;
    freeAndNull(states_);
    count_ = 0;
    open_ = false;
}

bool znPadInput::refreshDevices() {
    if (!open_) return false;
    const bool ok = devices_->enumerate();
    // Taken even when enumerate fails, because the old handles are gone by then.
    count_ = devices_->deviceCount();
    return ok;
}

bool znPadInput::poll() {
    if (!open_) return false;
    devices_->update();
    for (int32_t i = 0; i < count_ && i < maximum_; ++i) {
        uint32_t n = 0, nb = 0;
        if (!devices_->read(i, n, nb)) continue; // keeps the last state and edges
        znPadState& s = states_[i];
        // Edges compare with the previous good read: from 5 (left, right) to 6 (up, right),
        // pressed is 6 & ~5 = 2 and released is 5 & ~6 = 1.
        const uint32_t p = s.previousDirections, pb = s.previousButtons;
        s.directions = n;
        s.directionsPressed = n & ~p;
        s.directionsReleased = p & ~n;
        s.previousDirections = n;
        s.buttons = nb;
        s.buttonsPressed = nb & ~pb;
        s.buttonsReleased = pb & ~nb;
        s.previousButtons = nb;
    }
    return true;
}

void znPadInput::noteButtonDown(int32_t deviceId, int32_t button) {
    if (open_) devices_->noteButtonDown(deviceId, button);
}

const znPadState* znPadInput::pad(int32_t index) const {
    // Bounded by padMaximum, not the pad count, so a pointer taken early stays good across
    // refreshes until close.
    if (!open_ || index < 0 || index >= padMaximum) return nullptr;
    return &states_[index];
}
