#pragma once
// A controller host the test drives: pads are plain records, reads can be made to fail. Put it in
// with padSetHost(&fake) and take it out with padSetHost(nullptr).

#include "engine/platform/pad_host.h"

#include <vector>

class znFakePadHost : public zniPadHost {
public:
    struct Pad {
        znPadRawState state;
        bool readFails = false;
        znPadAcquire acquireResult = znPadAcquire::ok;
        bool openFails = false;
    };
    std::vector<Pad> pads;
    bool startOk = true;
    int opened = 0;

    bool start() override { return startOk; }
    void stop() override {}
    void update() override {}
    int32_t attachedCount() override { return static_cast<int32_t>(pads.size()); }
    bool openDevice(int32_t index, znPadHandle& out) override {
        if (pads[index].openFails) return false;
        out = &pads[index];
        ++opened;
        return true;
    }
    void closeDevice(znPadHandle) override {}
    bool readDevice(znPadHandle device, znPadRawState& out) override {
        Pad* p = static_cast<Pad*>(device);
        if (p->readFails) return false;
        out = p->state;
        return true;
    }
    znPadAcquire acquire(znPadHandle device) override { return static_cast<Pad*>(device)->acquireResult; }
    void unacquire(znPadHandle) override {}
    // A pad's id is its place in `pads`.
    int32_t deviceId(znPadHandle device) override {
        for (size_t i = 0; i < pads.size(); ++i)
            if (&pads[i] == device) return static_cast<int32_t>(i);
        return -1;
    }
};
