#pragma once
// What the real program gives units until each service is wired to them: every call answers
// "nothing" (no sound slots, no event, no flags, no room, no integers, switches off) and logs its
// name the first time. The game random generator is the one `gameGenerator` points at (the
// game's, once wired), else a generator of its own; the runtime generator is seedable.

#include "field/units/outside.h"

class vqUnitOutsideStandIn : public vqUnitOutside {
public:
    void markSound(int32_t slot) override;
    int32_t soundSlotCount() override;
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) override;
    void forgetUnit(const vqFieldUnit* unit) override;
    bool userFlag(int32_t id) override;
    void setUserFlag(int32_t id) override;
    const char* roomName() override;
    bool roomBit(int32_t bit) override;
    bool setRoomBit(int32_t bit) override;
    vqUnitInteger* findInteger(const char* name) override;
    void bindPlayerMeter(const int16_t* value, const int16_t* maximum) override;
    void bindPlayerMeterIntegers(vqUnitInteger* value, vqUnitInteger* maximum) override;
    bool unbindGaugeMeter(const int16_t* value) override;
    void relayPoint(float x, float y, int32_t direction) override;
    bool debugSwitch(vqDebugSwitch which) override;
    void screenLog(const char* line) override;
    znRand16& gameRand() override;
    void gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) override;
    int32_t runtimeRand() override;

    znRand16* gameGenerator = nullptr;
    vqRuntimeRand runtime;

private:
    enum Call {
        callSound,
        callEvent,
        callFlags,
        callRoom,
        callIntegers,
        callMeters,
        callRelay,
        callDebug,
        callLog,
        callBags,
        callCount
    };
    void once(Call call, const char* what);
    bool logged_[callCount] = {};
    znRand16 ownGenerator_;
};
