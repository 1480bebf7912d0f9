/*
 * Turns hits into lost life, a blink, sounds and death, and decides what a contact between the
 * player and another unit does. Damage goes through unitTakeDamage, which starts the dying act
 * when no life is left; one of the unitDie functions then plays the death effects and drops a
 * pickup or removes the unit. A player's life may be kept in named integers instead of the unit,
 * so it is changed through the setters and read through unitLifeValue. The player's common step
 * adds the wall, edge and hazard checks.
 */
#include "field/units/damage.h"

#include "engine/data/utility.h"
#include "field/hud/meter.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/toolkit.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "field/units/view_seam.h"
#include "ui/screen/sound_slots.h"

#include <cstring>

// Rows are found by their class number, not by their index: the numbers skip 8. A sound or
// particle of 0 means none, because the code that uses it leaves out zero.
const vqDamageClassRow damageClassTable[8] = {
    {1, seEneDmgBos, seEneDeadS, 0, 29},
    {2, seEneDmgS, seEneDeadS, 0, 29},
    {3, seEneDmgM, seEneDeadM, 0, 28},
    {4, seEneDmgL, seEneDeadL, 0, 27},
    {5, seBlkDmg, seBlkDead, 0, 28},
    {6, sePlntDmg, sePlntDead, 0, 28},
    {7, 0, seBblDead, 0, 0},
    // The player's (its companions take no damage): hurt "mpc_dmg"; a death has no sound, since
    // the field stops every sound when the player dies.
    {9, seMpcDmg, 0, 0, 0},
};

// Returns null for a class without a row, such as 8 or 14, so callers have to test the result.
const vqDamageClassRow* damageClassRow(int32_t damageClass) {
    for (const vqDamageClassRow& row : damageClassTable)
        if (row.damageClass == damageClass) return &row;
    return nullptr;
}

namespace {

// Slot 0 stands for no sound, and a slot past the end of the bank is skipped, so a table row may
// name a sound that is not loaded.
void markIfBanked(vqFieldContext* context, int32_t slot) {
    vqUnitOutside* outside = context ? context->outside : nullptr;
    if (slot > 0 && outside && slot < outside->soundSlotCount()) outside->markSound(slot);
}

// Life is a 16-bit value. Without the limits, -32000 - 1000 = -33000 would wrap to 32536 and bring
// a dead unit back to life.
int16_t clampLife(int32_t v) {
    if (v < -32768) return -32768;
    if (v > 32767) return 32767;
    return static_cast<int16_t>(v);
}

// Has to run before the unit is removed, as it still reads the unit's name, position and damage
// class. The gauge is bound to the address of the life field, so it is let go before another unit
// can take the slot.
void deathEffects(vqFieldUnit* unit, vqFieldContext* context) {
    if (context && context->gaugeMeter) context->gaugeMeter->unbindShort(&unit->life);
    if ((unit->interaction & unitInteractDeathEvent) && context) {
        context->pendingEventUnit = unit;
        // The slot is freed by the removal below and may be reused before the event starts.
        copyUnitName(context->pendingEventName, unit->name);
        unit->unitFlags &= ~unitFlagActive;
        unit->hurtTimer = 0;
    }
    // A hidden unit dies without a particle, but the rest of its death goes on as usual.
    if (!(unit->drawFlags & unitDrawHidden)) unitSpawnDeathParticle(unit, context);
    unit->lifeState |= unitLifeDeathDone;
    unit->hurtTimer = 0;
}

// Shows the first column of row 1 and sets the animation counters to zero. A unit without parts is
// left alone.
void showDeadPicture(vqFieldUnit* unit) {
    if (!unit->parts || unit->partCapacity == 0) return;
    vqFieldUnitPart& part = unit->parts[0];
    part.frame = part.frameWait = part.cycle = 0;
    part.column = 0;
    part.row = 1;
}

} // namespace

void unitPlayHurtSound(vqFieldContext* context, int32_t damageClass) {
    if (const vqDamageClassRow* row = damageClassRow(damageClass)) markIfBanked(context, row->hurtSound);
}

// Classes without a row, and rows whose particle is 0, spawn nothing.
void unitSpawnDeathParticle(vqFieldUnit* unit, vqFieldContext* context) {
    const vqDamageClassRow* row = damageClassRow(unit->damageClass);
    if (row && row->deathParticle && context && context->spawnQueue)
        context->spawnQueue->pushParticle(unit->x, unit->y, row->deathParticle);
}

// Only begins the death: the unit keeps its slot and enters the dying act. It can no longer start
// an event, block, push or hurt from here on, and actTimer starts at 0 for unitDieAfterDelay to
// count up.
void unitStartDying(vqFieldUnit* unit, vqFieldContext* context, float xPush) {
    unit->life = 0;
    if (const vqDamageClassRow* row = damageClassRow(unit->damageClass))
        markIfBanked(context, row->deathSound);
    unit->interaction &= ~(unitInteractTouchEvent | unitInteractTalk);
    unit->actTimer = 0;
    unit->hurtTimer = 0;
    unit->unitFlags &= ~(unitFlagActive | unitFlagSolidBlock | unitFlagPushApart);
    unit->stateFlags &= ~(unitStateHalfSpeedHurt | unitStateStompable);
    unit->act = unitActDying;
    unit->contactDamage = 0;
    unit->auxSpeed = xPush;
}

void unitTakeDamage(vqFieldUnit* unit, vqFieldContext* context, float xSpeed, int32_t amount) {
    // 30, 31 or 32: the blink keeps its phase.
    if (amount != 0) unit->hurtTimer = static_cast<uint8_t>(unit->hurtTimer % 3 + 30);
    // The player's life may live in the named integers: its setters keep it there.
    if (unit->kind == unitKindMpc)
        unitAddLife(unit, -amount);
    else
        unit->life = clampLife(int32_t(unit->life) - amount);
    unit->hitPush = xSpeed;
    // The hit message goes out only once life has run out, and life is read again afterwards
    // because its handler may have given some back. If it did, the unit lives on and plays the
    // hurt sound; otherwise only the death sound is played.
    if (unitLifeValue(unit) <= 0) {
        sendUnitHit(unit, context);
        if (unitLifeValue(unit) <= 0) {
            // A unit that is already dying is not started again, which would reset its timer and
            // repeat the sound.
            if (unit->act < unitActDying) unitStartDying(unit, context, xSpeed);
            return;
        }
    }
    unitPlayHurtSound(context, unit->damageClass);
}

// A hit on a linked unit counts against the owner of its chain. An owner with a maximum life of 0
// can't be damaged, and the result is then false, as it is for an amount of 0.
bool unitTakeDamageChain(vqFieldUnit* unit, vqFieldContext* context, float xSpeed, int32_t amount) {
    vqFieldUnit* owner = unitChainOwner(unit);
    if (amount == 0 || owner->maxLife == 0) return false;
    if (unit != owner) {
        unitTakeDamage(owner, context, xSpeed, amount);
        // The part that was hit loses life of its own only if it has a maximum life.
        if (unit->maxLife) unitTakeDamage(unit, context, xSpeed, amount);
    } else {
        unitTakeDamage(unit, context, xSpeed, amount);
    }
    return true;
}

// The effects come first because the unit's slot may be free after the removal. The result is that
// of the removal or of the drop.
bool unitDieNow(vqFieldUnit* unit, vqFieldContext* context, bool remove) {
    deathEffects(unit, context);
    return remove ? unitRemove(unit, context) : unitDropPickup(unit, context);
}

// True only in the call that carries out the death. Later calls find actStep at 1 and just set the
// dead picture again, so the effects and the pickup happen once.
bool unitDieOnce(vqFieldUnit* unit, vqFieldContext* context) {
    if (unit->actStep == 0) {
        deathEffects(unit, context);
        unitDropPickup(unit, context);
        unit->actStep = 1;
        unit->hurtTimer = 0;
        unit->actTimer = 0;
        showDeadPicture(unit);
        return true;
    }
    if (unit->actStep == 1) {
        showDeadPicture(unit);
        return false;
    }
    return false;
}

// With a sprite row above 0 the unit shows that row for 40 calls and dies in the 41st, counting
// from a timer of 0. With 0 or less it dies in the first call.
bool unitDieAfterDelay(vqFieldUnit* unit, vqFieldContext* context, int32_t spriteRow) {
    ++unit->actTimer;
    unit->contactDamage = 0;
    // Cleared in every call, so speed or damage set in between does not last through the wait.
    unit->vx = unit->vy = 0;
    if (spriteRow > 0 && unit->actTimer <= 40) {
        if (unit->parts && unit->partCapacity > 0) {
            vqFieldUnitPart& part = unit->parts[0];
            part.frame = part.frameWait = part.cycle = 0;
            part.column = 0;
            part.row = static_cast<uint8_t>(spriteRow);
        }
        return false;
    }
    deathEffects(unit, context);
    unitRemove(unit, context);
    return true;
}

// Does nothing for units other than the player's kind. With a named integer the new value goes
// there and the unit's own field stays as it is. Otherwise the upper limit is applied before the
// lower one: 5 with a maximum of 3 becomes 3, and -2 becomes 0.
void unitSetLife(vqFieldUnit* unit, int32_t n) {
    if (unit->kind != unitKindMpc) return;
    if (unit->lifeInteger) return unitIntegerSet(*unit->lifeInteger, n);
    unit->life = clampLife(n);
    if (unit->life > unit->maxLife) unit->life = unit->maxLife;
    if (unit->life < 0) unit->life = 0;
}

// Lowering the maximum also lowers the life: a life of 4 under a new maximum of 3 becomes 3.
// Raising it leaves the life alone.
void unitSetMaxLife(vqFieldUnit* unit, int32_t n) {
    if (unit->kind != unitKindMpc) return;
    if (unit->lifeInteger) {
        if (unit->maxLifeInteger) unitIntegerSet(*unit->maxLifeInteger, n);
        // Held below a lowered maximum, as the unit's own life is.
        unitIntegerSet(*unit->lifeInteger, unit->lifeInteger->value);
        return;
    }
    unit->maxLife = clampLife(n);
    if (unit->life > unit->maxLife) unit->life = unit->maxLife;
    if (unit->life < 0) unit->life = 0;
}

// A negative n takes life away, which is how unitTakeDamage uses it. The sum is made in 32 bits
// and limited afterwards, so it can't wrap at 16 bits.
void unitAddLife(vqFieldUnit* unit, int32_t n) {
    if (unit->kind != unitKindMpc) return;
    if (unit->lifeInteger) return unitIntegerSet(*unit->lifeInteger, unit->lifeInteger->value + n);
    unitSetLife(unit, int32_t(unit->life) + n);
}

// Refills the life to its maximum instead of refusing damage, so it has to be applied again in
// every step.
void unitApplyInvulnerable(vqFieldUnit* unit) {
    if (unit->kind != unitKindMpc) return;
    if (unit->lifeInteger) return unitIntegerSet(*unit->lifeInteger, unitIntegerMaximum(*unit->lifeInteger));
    unitSetLife(unit, unit->maxLife);
}

// Reads the store the setters write to; the life field alone would be out of date for a unit with
// a named integer.
int32_t unitLifeValue(const vqFieldUnit* unit) {
    return unit->lifeInteger ? unit->lifeInteger->value : unit->life;
}

int32_t unitMaxLifeValue(const vqFieldUnit* unit) {
    return unit->lifeInteger ? unitIntegerMaximum(*unit->lifeInteger) : unit->maxLife;
}

// Tests the cell at the unit's position and its neighbours to the left, above and diagonally. All
// four have to be solid, so one open cell is enough to count as free.
bool isUnitInWall(vqFieldUnit* unit, vqFieldContext* context) {
    if (!(unit->stateFlags & unitStatePlaced) || unit->act >= unitActDying || !context ||
        !context->collisionLayer)
        return false;
    const vqUnitMap& map = *context->collisionLayer;
    const int32_t c = unitCellIndex(unit->x, context->cellW), r = unitCellIndex(unit->y, context->cellH);
    const uint8_t m = unit->cellMask;
    return map.attributeAt(c, r, m) == 1 && map.attributeAt(c - 1, r, m) == 1 &&
           map.attributeAt(c, r - 1, m) == 1 && map.attributeAt(c - 1, r - 1, m) == 1;
}

// Only sets the hazard bit and sends no hurt message itself. A unit that isn't on the ground is
// never marked.
bool unitCheckHazardBelow(vqFieldUnit* unit, vqFieldContext* context) {
    if (!(unit->contact & contactGround) || !context || !context->collisionLayer) return false;
    const vqUnitMap& map = *context->collisionLayer;
    // Looks 2 pixels below the map box: with y at 84 and a half height of 12 the row is taken at
    // 98.
    const int32_t r = unitCellIndex(double(unit->y) + unit->mapHalfH + 2, context->cellH);
    const int32_t c = unitCellIndex(unit->x, context->cellW);
    const uint16_t a = map.attributeAt(c, r, unit->cellMask), b = map.attributeAt(c + 1, r, unit->cellMask);
    // A wall in either cell wins over a hazard in the other, so a unit standing partly on solid
    // ground is spared.
    const bool wall = a == 1 || a == 4 || b == 1 || b == 4;
    if (wall || (a != 777 && b != 777)) return false;
    unit->contact |= contactHazard;
    return true;
}

// Tests the unit's centre, not its box, and only in x. View mode 0 has no bounds; mode 1 uses the
// width of the map, and other modes use the visible area.
bool unitClampToBounds(vqFieldUnit* unit, vqFieldContext* context, float bounceFactor) {
    if (unit->act >= unitActDying || !context || context->viewMode == 0) return false;
    float lo = 0, hi = 0;
    if (context->viewMode == 1) {
        // 20 used columns of 16 pixels put the right bound at 320.
        hi = context->collisionLayer ? float(context->collisionLayer->usedColumns()) * context->cellW : 0;
    } else {
        const vqViewRect view = context->view ? context->view->viewRect() : vqViewRect{0, 0, 0, 0};
        lo = view.left;
        hi = view.left + view.width;
    }
    const float speed = context->view ? context->view->cameraSpeedX() : 0;
    uint32_t sides = 0;
    if (unit->x < lo) {
        unit->x = lo;
        // A speed of -5 with a factor of 0.2 turns into 1.
        if (unit->vx < 0) unit->vx = -unit->vx * bounceFactor;
        // Except in mode 2 the unit leaves the left edge at least as fast as the camera moves, or
        // the edge would catch it again: 1 with a camera speed of 2 becomes 2.
        if (context->viewMode != 2 && unit->vx < speed) unit->vx = speed;
        sides |= contactLeft;
    } else if (unit->x > hi) {
        unit->x = hi;
        if (unit->vx > 0) unit->vx = -unit->vx * bounceFactor;
        if (context->viewMode != 2 && unit->vx > speed) unit->vx = speed;
        sides |= contactRight;
    }
    unit->contact |= sides;
    return sides != 0;
}

// The clamp runs before the hazard check because that check picks its columns from x. The refill
// comes last, after the other checks of the step.
void playerRunCommonStep(vqFieldUnit* player, vqFieldContext* context) {
    if (!context) return;
    if (++context->lowLifeSteps >= 60) {
        context->lowLifeSteps = 0;
        // At the last point of life a short blink starts every 60 steps as a warning. A player
        // whose maximum is 1 is left out, since it would otherwise blink all the time.
        if (unitMaxLifeValue(player) != 1 && unitLifeValue(player) == 1 && player->hurtTimer == 0)
            player->hurtTimer = 4;
    }
    if (isUnitInWall(player, context)) sendUnitAct(player, "dStop", context);
    unitClampToBounds(player, context, 0.2f);
    unitCheckHazardBelow(player, context);
    if (context->outside && context->outside->debugSwitch(debugInvulnerable)) unitApplyInvulnerable(player);
}

namespace {

// While this flag is set, neither touching nor talking starts a section. Without an outside it
// reads as clear.
bool userFlag42(vqFieldContext* context) {
    return context->outside && context->outside->userFlag(42);
}

bool startSection(vqFieldContext* context, const char* name, int32_t priority, vqFieldUnit* unit) {
    return context->outside && context->outside->startSection(name, priority, unit);
}

// The started bit on the unit keeps a lasting contact from starting the section in every step. It
// is set before the user flag is tested, so a touch while that flag is set uses up the event too.
void touchEvent(vqFieldUnit* p, vqFieldUnit* u, vqFieldContext* context) {
    if (context->lockLevel >= 1) return;
    if ((u->unitFlags & unitFlagTouchOnGround) && !(p->prevContact & contactGround)) return;
    if (u->interaction & unitInteractStarted) return;
    u->interaction |= unitInteractStarted;
    if (userFlag42(context)) return;
    // Marks the player as busy, which makes playerResolveContact skip further events.
    p->interaction |= unitInteractStarted;
    p->target = u;
    startSection(context, u->name, 2, u);
}

// A name with a leading dash starts by itself when a grounded player makes contact. Other names
// wait for the player's request and can show a hint meanwhile.
void talkTarget(vqFieldUnit* p, vqFieldUnit* u, vqFieldContext* context) {
    context->interactionTarget = u;
    const bool dash = u->name[0] == '-';
    // No button sets this bit on the player: the command menu's interact item enters the target instead.
    if (p->interaction & unitInteractTouchEvent) {
        // The request is used up even if one of the next tests stops the section from starting.
        p->interaction &= ~unitInteractTouchEvent;
        if (userFlag42(context)) return;
        if (u->kind == unitKindNpc && u->typeId == 69 && !(u->stateFlags & unitStateCarried)) return;
        u->interaction |= unitInteractStarted;
        p->interaction |= unitInteractStarted;
        p->target = u;
        // An entered target drops the dash, so "-door" starts "door" here, while walking onto it
        // starts "-door" with priority 1.
        startSection(context, dash ? u->name + 1 : u->name, 2, u);
        return;
    }
    if (dash) {
        if (userFlag42(context) || context->lockLevel != 0 || !(p->prevContact & contactGround) ||
            (u->interaction & unitInteractStarted))
            return;
        u->interaction |= unitInteractStarted;
        p->target = u;
        startSection(context, u->name, 1, u);
        return;
    }
    if ((u->interaction & unitInteractAttention) && !(u->interaction & unitInteractStarted)) {
        // The started bit makes the hint appear once instead of in every step of the contact.
        u->interaction |= unitInteractStarted;
        const float h = p->parts && p->partCapacity ? float(p->parts[0].frameH) : 0;
        unitQueueParticle(context, 30, 0, -h / 2, 0, u);
    }
}

} // namespace

// Marks the touched side, then handles a stomp, contact damage, pickups and at last events. The
// no-contact state skips only the first three, so such a player still collects things and starts
// events.
void playerResolveContact(vqFieldUnit* p, vqFieldUnit* u, vqFieldContext* context) {
    if (!p || !u || !context) return;
    if (!(p->stateFlags & unitStateNoContact)) {
        // The angle runs from the unit to the player with y growing downwards, so a player
        // straight above is at 270 degrees and marks the top.
        const double a = vectorAngle(double(p->x) - u->x, double(p->y) - u->y);
        if (a >= unitDegrees(315) || a < unitDegrees(45))
            u->touchedSides |= touchedRight;
        else if (a >= unitDegrees(225))
            u->touchedSides |= touchedTop;
        else if (a >= unitDegrees(135))
            u->touchedSides |= touchedLeft;
        else
            u->touchedSides |= touchedBottom;
        bool stomped = false;
        // A stomp needs the player's bottom, taken back by this step's fall, to be above the
        // unit's centre: 85 + 12 - 3 = 94 against 100 counts.
        if ((p->kindFlags & unitKindFlagCanStomp) && (u->stateFlags & unitStateStompable) &&
            u->y > p->y + p->mapHalfH - p->vy) {
            stomped = true;
            unitMarkSound(context, seMpcTread);
            // The player bounces up at 2, or slightly faster than a unit that is itself rising: a
            // speed of -3 gives -3.1.
            p->vy = u->vy > -2 ? -2.0f : u->vy - 0.1f;
            // While the timer runs the player still bounces, but no further damage is dealt.
            if (u->stompTimer == 0) {
                u->stompTimer = 10;
                requestCornerParticlesBottom(p, context);
                unitTakeDamageChain(u, context, 0, 1);
            }
            u->touchedSides |= touchedFromAbove;
        }
        // A stomp protects from the unit's damage in the same contact. A damage of 99, the crush
        // value, ignores the hurt timer.
        if (u->contactDamage > 0 && (p->hurtTimer == 0 || u->contactDamage == 99) && !stomped) {
            bool reaches = true;
            if (u->stateFlags & unitStateOneSided) {
                // A one-sided unit hurts only in the direction it faces, and only if the player's
                // bottom is at least 6 pixels below its top.
                const bool facingSide = u->direction == 0 ? p->x <= u->x : p->x >= u->x;
                reaches = p->y + p->boxHalfH >= u->y - u->boxHalfH + 6 && facingSide;
            }
            if (reaches) {
                p->hitPush = u->vx;
                sendUnitHurt(p, u->contactDamage, context);
                // If the hurt switched off the player's contacts, it can no longer collect or
                // start anything.
                if (p->lifeState & unitLifeContactOff) return;
            }
        }
    }
    switch (u->damageClass) {
    case 14:
        // The value is read before the removal, after which the slot may belong to another unit.
        sendUnitPickup(p, u->value2, context);
        unitRemove(u, context);
        return;
    case 15:
        sendUnitHeal(p, u->value2, context);
        unitRemove(u, context);
        return;
    case 18:
        // Left in place while an event is running, so the player can still use it afterwards.
        if (p->interaction & unitInteractStarted) return;
        if (context->outside) context->outside->relayPoint(u->homeX, u->homeY, u->direction);
        unitRemove(u, context);
        return;
    default:
        break;
    }
    // A unit without a name has no section to start. If both bits are set, touch goes before talk.
    if ((p->interaction & unitInteractStarted) || !u->name[0]) return;
    if (u->interaction & unitInteractTouchEvent)
        touchEvent(p, u, context);
    else if (u->interaction & unitInteractTalk)
        talkTarget(p, u, context);
}

// Takes the first living enemy in slot order. One that is already dying also ends the search with
// true, so repeated calls kill enemies one after another; false means none is left.
bool unitKillNextEnemy(vqFieldUnitList& list, vqFieldContext* context) {
    for (int32_t i = 0; i < list.capacity; ++i) {
        vqFieldUnit& u = list.units[i];
        if (!unitAlive(&u) || !(u.kindFlags & unitKindFlagEnemy) || (u.lifeState & unitLifeContactOff))
            continue;
        if (u.act < unitActDying) unitStartDying(&u, context, 0);
        return true;
    }
    return false;
}
