#pragma once
// The units' outside seam in the real program: each call goes to the service that holds it.
// Sound-effect slots are marked through the interface hook (uiMarkSound); events go to the field's
// event seam; the "flgU" flags, the named integers, the world's current room, the debug switches,
// the screen log and the game random source are the field's services (field_services.h; without
// one, flags read off, integers are missing, no room has a name or bits, switches are off, lines go
// to the day log); the relay point is the field's; the random bags game/state's.
//
// Units write the player's life integers directly. They get mirrors of the game's integers, which
// pullIntegers reads anew before each field step (so what an event changed is seen) and
// syncIntegers writes back after it and reads anew. A mirror changed between two steps (the life
// commands, a continue) is written back before it is read anew.

#include "field/play/field_services.h"
#include "field/units/outside.h"
#include "ui/screen/sound_slots.h"

#include <cstdint>

class vqField;
class vqFieldEvents;
struct vqInteger;
struct vqRoom;

class vqFieldOutside : public vqUnitOutside {
public:
    // The bank's slots: the names of the sound-effect list.
    static constexpr int32_t soundSlots = seBuiltinCount;
    static constexpr int32_t mirrorCapacity = 8;

    void markSound(int32_t slot) override;
    int32_t soundSlotCount() override { return soundSlots; }
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) override;
    void forgetUnit(const vqFieldUnit* unit) override;
    bool userFlag(int32_t id) override;
    void setUserFlag(int32_t id) override;
    const char* roomName() override;
    bool roomBit(int32_t bit) override;
    bool setRoomBit(int32_t bit) override;
    vqUnitInteger* findInteger(const char* name) override;
    void relayPoint(float x, float y, int32_t direction) override;
    bool debugSwitch(vqDebugSwitch which) override;
    void screenLog(const char* line) override;
    znRand16& gameRand() override;
    void gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) override;
    int32_t runtimeRand() override;
    void refillGameRand() override;
    uint32_t roomFlags() override;

    // The game's integers into the mirrors (before a field step).
    void pullIntegers();
    // Mirrors back into the game's integers, then read anew (after a field step).
    void syncIntegers();

    vqField* field = nullptr;
    vqFieldEvents* events = nullptr;
    vqFieldServices services;

private:
    vqFlags* flags() const;
    vqRoom* currentRoom() const;
    struct Mirror {
        vqInteger* source = nullptr;
        vqUnitInteger unit{};
        int32_t seen = 0; // the value as last read
    };
    static void readMirror(Mirror& m);
    Mirror mirrors_[mirrorCapacity];
    int32_t mirrorCount_ = 0;
    znRand16 spareRand_; // before game init makes the game's generator
};
