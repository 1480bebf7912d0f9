#pragma once
// A unit's hit points from the first hit to the removal of its body: damage classes with their
// sounds and death particles, damage (also through chains of parts), the dying act and the three
// ways a behaviour finishes a death, the drop roll, the player's life setters, its per-step upkeep
// and its default reaction to touching another unit.

#include <cstdint>

#include "field/units/unit.h"

struct vqDamageClassRow {
    uint8_t damageClass;
    uint8_t hurtSound;  // sound-effect slot, 0 none
    uint8_t deathSound; // sound-effect slot, 0 none
    uint8_t zero;
    int32_t deathParticle; // particle type, 0 none
};
extern const vqDamageClassRow damageClassTable[8];
// The row of a class, or null.
const vqDamageClassRow* damageClassRow(int32_t damageClass);

void unitPlayHurtSound(vqFieldContext* context, int32_t damageClass);
void unitSpawnDeathParticle(vqFieldUnit* unit, vqFieldContext* context);
void unitStartDying(vqFieldUnit* unit, vqFieldContext* context, float xPush);
void unitTakeDamage(vqFieldUnit* unit, vqFieldContext* context, float xSpeed, int32_t amount);
// Damage to the unit's owner (and to a part with a life of its own); false for amount 0 or an
// owner that cannot be damaged.
bool unitTakeDamageChain(vqFieldUnit* unit, vqFieldContext* context, float xSpeed, int32_t amount);
bool unitDieNow(vqFieldUnit* unit, vqFieldContext* context, bool remove);
bool unitDieOnce(vqFieldUnit* unit, vqFieldContext* context);
bool unitDieAfterDelay(vqFieldUnit* unit, vqFieldContext* context, int32_t spriteRow);
bool unitDropPickup(vqFieldUnit* unit, vqFieldContext* context);

// The player's life, in its own fields or in the integers bound by playerUnitInit; other kinds are
// left alone.
void unitSetLife(vqFieldUnit* unit, int32_t n);
void unitSetMaxLife(vqFieldUnit* unit, int32_t n);
void unitAddLife(vqFieldUnit* unit, int32_t n);
void unitApplyInvulnerable(vqFieldUnit* unit);
int32_t unitLifeValue(const vqFieldUnit* unit);
int32_t unitMaxLifeValue(const vqFieldUnit* unit);

void playerRunCommonStep(vqFieldUnit* player, vqFieldContext* context);
bool isUnitInWall(vqFieldUnit* unit, vqFieldContext* context);
bool unitCheckHazardBelow(vqFieldUnit* unit, vqFieldContext* context);
bool unitClampToBounds(vqFieldUnit* unit, vqFieldContext* context, float bounceFactor);
void playerResolveContact(vqFieldUnit* player, vqFieldUnit* other, vqFieldContext* context);
