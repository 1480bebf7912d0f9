/*
 * Deals out random hits from bags that are filled in advance: refill marks slots at random, take
 * hands them out in order and refills after the last. The bags of createGameRand share one
 * generator, so the order in which they are filled and used up decides what each later refill
 * draws. gGameRand must be set before they are made, because a bag keeps the pointer it was given.
 */
#include "game/state/game_rand.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"

znRand16* gGameRand = nullptr;
vqRandBag* gRandBags[randBagCount] = {};

bool vqRandBag::create(int32_t slotCount, int32_t hitCount, znRand16* generator) {
    release();
    if (!generator || slotCount <= 0 || !zeroAlloc(slots, static_cast<size_t>(slotCount))) {
        slots = nullptr;
        errorSet("game rand");
        return false;
    }
    size = slotCount;
    hits = hitCount;
    rand = generator;
    position = 0;
    // The slots are still all zero here, so the bag holds no hits until refill is called.
    return true;
}

void vqRandBag::release() {
    freeAndNull(slots);
    size = 0;
    position = 0;
}

void vqRandBag::refill() {
    position = 0;
    if (!slots || !rand || size <= 0) return;
    for (int32_t i = 0; i < size; ++i) slots[i] = 0;
    int32_t p = 0, remaining = hits, collisions = 0;
    while (remaining > 0) {
        const int32_t r = rand->next(size);
        // Each step starts from the slot reached last: in a bag of 5, p = 3 and r = 4 lead to slot
        // 2.
        p = (p + r) % size;
        if (slots[p] == 0) {
            slots[p] = 1;
            --remaining;
            collisions = 0;
        } else if (++collisions >= 10) {
            // Giving up with slots still free leaves fewer hits for this pass and is no error.
            // Only a completely full bag, as when hits exceeds size, records one.
            bool anyFree = false;
            for (int32_t i = 0; i < size && !anyFree; ++i) anyFree = slots[i] == 0;
            if (!anyFree) errorSet("game rand over");
            break;
        }
    }
}

uint8_t vqRandBag::take() {
    if (!slots || size <= 0) return 0;
    // Read before the refill below, which overwrites the slots.
    const uint8_t v = slots[position];
    if (++position >= size) refill();
    return v;
}

static_assert(randBagCount == 6);
vqGameRandBags::vqGameRandBags()
    : bags{znOwned<vqRandBag>(gRandBags[0]), znOwned<vqRandBag>(gRandBags[1]),
           znOwned<vqRandBag>(gRandBags[2]), znOwned<vqRandBag>(gRandBags[3]),
           znOwned<vqRandBag>(gRandBags[4]), znOwned<vqRandBag>(gRandBags[5])} {}

bool createGameRand(vqGameRandBags& owner) {
    static constexpr int32_t shape[randBagCount][2] = {{100, 3}, {5, 1}, {2, 1}, {10, 8}, {5, 1}, {10, 1}};
    for (int32_t i = 0; i < randBagCount; ++i) {
        vqRandBag* bag = owner.bags[i] ? owner.bags[i].get() : owner.bags[i].make();
        if (bag && bag->create(shape[i][0], shape[i][1], gGameRand)) bag->refill();
    }
    return true;
}

void gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) {
    if (type >= 1 && type <= 4) hit = gRandBags[type - 1] ? gRandBags[type - 1]->take() : 0;
    if (hit != 0) value = gRandBags[randBagValue] ? gRandBags[randBagValue]->take() : 0;
}

void refillGameRand() {
    for (vqRandBag* bag : gRandBags)
        if (bag) bag->refill();
}

void freeGameRand(vqGameRandBags& owner) {
    for (znOwned<vqRandBag>& bag : owner.bags) bag.reset();
}
