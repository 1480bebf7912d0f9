#pragma once
// Everything units reach outside room play, behind one interface: sound-effect slot marks, the
// event reader, the "flgU" flags, the current room's name and bits, the player's life integers,
// the relay point, the debug switches, the screen log and the two random sources. The HUD's
// meters are room play's own, reached through the context (field_context.h). The real program
// routes each call to its service (outside_game.*); tests and tools use the recording double of
// field/units/sandbox.

#include <cstdint>

#include "engine/data/utility.h"

struct vqFieldUnit;

// The part of a named integer that the player's life setters read and write directly: value,
// minimum, maximum and the integer whose value is the effective maximum.
struct vqUnitInteger {
    int32_t value;
    int32_t minimum;
    int32_t maximum;
    vqUnitInteger* linked;
};

// The linked integer's value when one is linked, else the maximum.
int32_t unitIntegerMaximum(const vqUnitInteger& integer);
// v, raised to the minimum, then lowered to the effective maximum (the maximum wins).
void unitIntegerSet(vqUnitInteger& integer, int32_t v);

enum vqDebugSwitch : int32_t {
    debugBgm,
    debugInvulnerable, // "invlnrble"
    debugShowLogs,
    debugShowInfo,
    debugShowTch,
    debugGod,
};

class vqUnitOutside {
public:
    virtual ~vqUnitOutside() = default;

    // Sound-effect bank: marks a slot to play once this update; slots at or above the count
    // do not exist.
    virtual void markSound(int32_t slot) = 0;
    virtual int32_t soundSlotCount() = 0;

    // Event reader: starts the section by name with a priority for a unit (false when refused);
    // forgets a unit that is removed wherever the reader or the talk window still points at it.
    virtual bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) = 0;
    virtual void forgetUnit(const vqFieldUnit* unit) = 0;

    // The game flag set "flgU": false beyond its count.
    virtual bool userFlag(int32_t id) = 0;
    virtual void setUserFlag(int32_t id) = 0;

    // The current room: null name when there is none; its bit word, bits 0..31.
    virtual const char* roomName() = 0;
    virtual bool roomBit(int32_t bit) = 0;
    virtual bool setRoomBit(int32_t bit) = 0;

    // Named integers ("mpc_life", "mpc_lifm"); null when missing.
    virtual vqUnitInteger* findInteger(const char* name) = 0;

    // The relay point touched: restart point at (x, y, direction), the resume save and the
    // pop-up word 38.
    virtual void relayPoint(float x, float y, int32_t direction) = 0;

    virtual bool debugSwitch(vqDebugSwitch which) = 0;
    virtual void screenLog(const char* line) = 0;

    // The game random generator (every result that changes play) and its shuffle bags.
    virtual znRand16& gameRand() = 0;
    // For types 1..4 the next slot of that bag into `hit` (other types leave it); a hit then takes
    // the value bag's next slot into `value`.
    virtual void gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) = 0;
    // The runtime's general generator, 0..32767: only where the picture alone changes.
    virtual int32_t runtimeRand() = 0;
    // Every shuffle bag marked anew (the random refill unit); nothing where there are none.
    virtual void refillGameRand() {}
    // The current room's flags byte (bit 0x02: expanded); 0 without a room.
    virtual uint32_t roomFlags() { return 0; }
};

// The runtime's general generator as a seedable value (the C library's rule), so that tests and
// tools give the same pictures on every run.
class vqRuntimeRand {
public:
    void seed(uint32_t value) { state_ = value; }
    int32_t next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int32_t>((state_ >> 16) & 0x7fff);
    }

private:
    uint32_t state_ = 1;
};
