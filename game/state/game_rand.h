#pragma once
// The game random source: one 16-bit generator for every decision that changes play, and shuffle
// bags on it that hold a fixed number of hits among their slots, so hits come at an exact rate
// over each pass of a bag.

#include "engine/data/owned.h"
#include "engine/data/utility.h"

#include <cstdint>

class vqRandBag {
public:
    vqRandBag() = default;
    ~vqRandBag() { release(); }
    vqRandBag(const vqRandBag&) = delete;
    vqRandBag& operator=(const vqRandBag&) = delete;

    // Room for `slotCount` slots on `generator`; "game rand" and an empty bag on failure.
    bool create(int32_t slotCount, int32_t hitCount, znRand16* generator);
    void release();
    // Marks the hits anew from slot 0 by random steps; gives up after ten collisions in a row.
    void refill();
    // The next slot (0 from an empty bag); a bag read to its end refills at once.
    uint8_t take();

    int32_t size = 0;
    int32_t hits = 0;
    uint8_t* slots = nullptr;
    int32_t position = 0;
    znRand16* rand = nullptr;
};

// The generator, made by game initialisation and never reset.
extern znRand16* gGameRand;

enum vqRandBagIndex : int32_t {
    randBagType1,
    randBagType2,
    randBagType3,
    randBagType4,
    randBagValue,
    randBagSpare
};
constexpr int32_t randBagCount = 6;
extern vqRandBag* gRandBags[randBagCount];

// The owner's slots of the six bags, bound to gRandBags.
struct vqGameRandBags {
    vqGameRandBags();
    znOwned<vqRandBag> bags[randBagCount];
};

// Makes the six bags in order into `owner` (those it holds already are made anew in place) and
// fills each. Always true.
bool createGameRand(vqGameRandBags& owner);
// For types 1 to 4 the next slot of that bag goes into `hit`; any other type leaves `hit` as set.
// A hit then takes the next slot of the value bag into `value`.
void gameRandByte(int32_t type, uint8_t& hit, uint8_t& value);
void refillGameRand();
void freeGameRand(vqGameRandBags& owner);
