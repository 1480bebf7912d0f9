#pragma once
// The outside seam's double: every call that changes something is kept as a line of text
// ("sound 87", "section IN 2", "relay 40 60 1", ...), every question is answered from the fields
// below. Recording can be switched off where a test counts allocations.

#include "field/units/outside.h"

#include <bitset>
#include <map>
#include <string>
#include <vector>

// The line a sound mark of that slot leaves: "sound N".
std::string soundLine(int32_t slot);

class vqUnitOutsideRecorder : public vqUnitOutside {
public:
    void markSound(int32_t slot) override;
    int32_t soundSlotCount() override { return soundSlots; }
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) override;
    void forgetUnit(const vqFieldUnit* unit) override;
    bool userFlag(int32_t id) override;
    void setUserFlag(int32_t id) override;
    const char* roomName() override { return hasRoom ? room.c_str() : nullptr; }
    bool roomBit(int32_t bit) override;
    bool setRoomBit(int32_t bit) override;
    vqUnitInteger* findInteger(const char* name) override;
    void relayPoint(float x, float y, int32_t direction) override;
    bool debugSwitch(vqDebugSwitch which) override { return which >= 0 && which < 6 && debug[which]; }
    void screenLog(const char* line) override;
    znRand16& gameRand() override { return game; }
    void gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) override;
    int32_t runtimeRand() override { return runtime.next(); }
    void refillGameRand() override;
    uint32_t roomFlags() override { return hasRoom ? roomFlagsByte : 0; }

    // The player's life integers as the demo's integer.ini makes them: "mpc_life" 5 (0..99) and
    // "mpc_lifm" 5 (1..99), for fields loaded over the demo's section "field".
    void addDemoLifeIntegers();

    // The calls since the last take, in order.
    std::vector<std::string> take();
    // Whether a call with this exact text was made (and not yet taken).
    bool called(const std::string& line) const;

    bool recording = true;
    std::vector<std::string> calls;

    int32_t soundSlots = 128;
    bool sectionsStart = true;
    std::bitset<32768> flags;
    int32_t flagCount = 32768;
    bool hasRoom = false;
    std::string room;
    uint32_t roomBits = 0;
    uint32_t roomFlagsByte = 0;
    std::map<std::string, vqUnitInteger> integers;
    bool debug[6] = {};
    znRand16 game;
    vqRuntimeRand runtime;
    // Answers of gameRandByte in turn ({hit, value}); past the end the bags give nothing.
    std::vector<std::pair<uint8_t, uint8_t>> bagAnswers;
    size_t nextBagAnswer = 0;

private:
    void record(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
