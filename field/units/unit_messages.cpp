// The messages a behaviour leaves to the default handling, the player's act change by name and
// its init. Above collision and damage, which they call; the unit core below them only dispatches.
#include "field/units/unit_messages.h"

#include "engine/data/error.h"
#include "field/hud/meter.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/outside.h"
#include "field/units/type_registry.h"
#include "field/units/unit_list.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cstring>

namespace {

bool isPlayer(const vqFieldUnit* unit) {
    return unit->kind == unitKindMpc;
}

// A particle request at the player for its heal and pickup effects.
void queuePlayerParticle(vqFieldUnit* unit, vqFieldContext* context, int32_t type, uint8_t param) {
    // Without a context or a queue the effect is simply skipped. The result of the push is ignored
    // too, so a full queue costs the effect but not the heal or pickup itself.
    if (!context || !context->spawnQueue) return;
    vqSpawnRequest request{};
    request.kind = unitKindPtc;
    request.x = unit->x;
    request.y = unit->y - 4;
    request.typeId = static_cast<uint16_t>(type);
    request.param = param;
    context->spawnQueue->pushCopy(request);
}

void markSound(vqFieldContext* context, int32_t slot) {
    if (context && context->outside) context->outside->markSound(slot);
}

// The player's names are looked up in the act table. Other units know two fixed names and
// otherwise need a number; "3" becomes act 30. An unknown name returns false here, whereas the
// player's path returns true even then.
bool defaultActByName(vqFieldUnit* unit, vqFieldContext* context, const char* name) {
    if (isPlayer(unit)) return unitSetActByName(unit, context, name);
    if (name && std::strcmp(name, "gen-hide") == 0) {
        // Hiding takes both steps: the draw flag stops the drawing, and clearing unitFlagActive
        // takes the unit out of activity. Setting the act alone would do neither here.
        unitSetAct(unit, unitActHidden);
        unit->drawFlags |= unitDrawHidden;
        unit->unitFlags &= ~unitFlagActive;
        return true;
    }
    if (name && std::strcmp(name, "frez") == 0) {
        unitSetAct(unit, unitActFrozen);
        return true;
    }
    uint8_t act = 0;
    if (parseActNumber(name, act)) {
        unitSetAct(unit, act);
        return true;
    }
    if (unit->name[0])
        errorSet("unsw[%s]", unit->name);
    else
        errorSet("unsw[?]");
    return false;
}

// The plain assignment to lifeState drops the contact-off and died bits that a dead act row sets.
// Life, act and draw flags are left as they are, so whoever revives the player must set those
// separately.
void revive(vqFieldUnit* unit) {
    unit->lifeState = unitLifeAlive;
    unit->stateWord = 0;
    unit->counter = 100;
    unit->unitFlags = unitFlagActive | unitFlagOneWayFloor;
    unit->stateFlags = 0;
    unit->cellMask = unitCellPlayer;
}

} // namespace

// Returns true when the message was dealt with here and false when it means nothing for this kind
// of unit. The message decides what the argument points to: a push-out record, the other unit, a
// placement, a name or a packed number. A wrong pairing would be cast without any check.
bool unitDefaultMessage(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context) {
    if (!unit) return false;
    switch (message) {
    case unitMsgInit:
        // A player that could not be made is no success of the message.
        return isPlayer(unit) && playerUnitInit(unit, context);
    case unitMsgPushOut: {
        const vqPushOut* record = static_cast<const vqPushOut*>(argument);
        // A missing record counts as handled and moves nothing. Only the player goes through
        // unitApplyPushOut; other units just take over the position.
        if (!record) return true;
        if (isPlayer(unit)) {
            unitApplyPushOut(unit, *record, context);
        } else {
            unit->x = record->x;
            unit->y = record->y;
        }
        return true;
    }
    case unitMsgTouch:
        if (isPlayer(unit)) {
            playerResolveContact(unit, static_cast<vqFieldUnit*>(argument), context);
            return true;
        }
        if (unit->kind == unitKindNpc) {
            unitPushOutOfSolid(unit, static_cast<vqFieldUnit*>(argument), context);
            return true;
        }
        return false;
    case unitMsgStep:
        // Reached when the behaviour left the step alone. An npc may idle in the acts from
        // unitActStop to unitActFrozen, and any other act is recorded with its type. For other
        // kinds, reaching this point is itself the error. The message still counts as handled.
        if (unit->kind == unitKindNpc) {
            if (unit->act < unitActStop || unit->act > unitActFrozen)
                errorSet("fu[%d]act:%d", unit->typeId, unit->act);
        } else {
            errorSet("actdef");
        }
        return true;
    case unitMsgPlace:
        if (!isPlayer(unit) || !argument) return false;
        applyUnitPlacement(unit, *static_cast<const vqUnitPlacement*>(argument), context);
        return true;
    // Nothing to do by default, but the sender must see them as accepted, so they don't fall into
    // the false of the default case.
    case unitMsgPushApart:
    case unitMsgHit:
    case unitMsgDownAct:
        return true;
    case unitMsgAct:
        return defaultActByName(unit, context, static_cast<const char*>(argument));
    case unitMsgHeldStep:
        if (!isPlayer(unit)) return false;
        // A timer of 0 also ends the blink, so a held player isn't left dimmed.
        unit->hurtTimer = 0;
        return true;
    case unitMsgRevive:
        if (!isPlayer(unit)) return false;
        revive(unit);
        return true;
    case unitMsgPlaced:
        if (!isPlayer(unit)) return false;
        unit->childCount = 0;
        unit->hurtTimer = 0;
        return true;
    case unitMsgHeal:
        if (!isPlayer(unit)) return false;
        // Life is added before the effects are queued, so the heal holds even when the particle or
        // sound can't be delivered.
        unitAddLife(unit, static_cast<int32_t>(unitArgInt(argument)));
        queuePlayerParticle(unit, context, 22, 192);
        markSound(context, seObtnLife);
        return true;
    case unitMsgPickup:
        if (!isPlayer(unit)) return false;
        queuePlayerParticle(unit, context, 13, 192);
        markSound(context, seObtnItem);
        return true;
    case unitMsgEndInteraction:
        // Works for every kind. The target is dropped together with the flags, so no pointer to
        // the former partner remains.
        unit->interaction &= ~(unitInteractStarted | unitInteractTouchEvent);
        unit->target = nullptr;
        return true;
    case unitMsgEquip:
        unit->playerState[0] = 0;
        unit->playerState[1] = 0;
        return true;
    default:
        return false;
    }
}

// Finds the act row by name, restarts the act and applies the row's flags. Every path returns
// true, so an unknown name shows only in the recorded error.
bool unitSetActByName(vqFieldUnit* unit, vqFieldContext* context, const char* name) {
    // Sent every step the player stands inside a wall; no act row is meant by it.
    if (name && std::strcmp(name, "dStop") == 0) return true;
    const vqActRow* row = nullptr;
    // Without unit types the table is empty and the lookup ends in the error below. The loop
    // condition also covers a null name, and the first of several equal names wins.
    const vqActTable acts = context && context->unitTypes ? context->unitTypes->acts : vqActTable{};
    for (int32_t i = 0; name && i < acts.count; ++i) {
        if (std::strcmp(acts.rows[i].name, name) == 0) {
            row = &acts.rows[i];
            break;
        }
    }
    if (!row) {
        errorSet("act name:%s", name ? name : "");
        return true;
    }
    // A unit that already has contact off can't enter a dead row again, which would send
    // unitMsgDownAct a second time. Rows without the dead flag are still accepted.
    if ((unit->lifeState & unitLifeContactOff) && (row->flags & actRowDead)) return true;
    unit->stateWord = 0;
    if (unit->parts && unit->partCapacity > 0) {
        vqFieldUnitPart& part = unit->parts[0];
        // Copies the raw bytes of the row's value into the offset without a numeric conversion; a
        // cast would give a different number.
        std::memcpy(&part.offsetX, &row->value, sizeof part.offsetX);
        part.frame = 0;
        part.frameWait = 0;
        part.cycle = 0;
    }
    unit->act = static_cast<uint8_t>(row->act);
    unit->actStep = 0;
    unit->actTimer = 0;
    // This flag is only added: a row without it leaves the unit's setting alone. The cell mask and
    // the hidden flag, by contrast, are written either way by each row.
    if (row->flags & actRowOneWayFloors) unit->unitFlags |= unitFlagOneWayFloor;
    unit->cellMask = (row->flags & actRowNoMapCollision) ? 0 : unitCellPlayer;
    if (row->flags & actRowHidden)
        unit->drawFlags |= unitDrawHidden;
    else
        unit->drawFlags &= ~unitDrawHidden;
    unit->interaction &= ~unitInteractTouchEvent;
    unit->stateFlags &= ~(unitStateActClear | unitStateNoContact);
    // The message goes out last, so its receiver finds the unit with no life, contact off and
    // inactive.
    if (row->flags & actRowDead) {
        unitSetLife(unit, 0);
        unit->lifeState |= unitLifeContactOff | unitLifeDied;
        unit->playerState[0] &= ~(playerStatePoseEffect | playerStateDeadClears);
        unit->unitFlags &= ~unitFlagActive;
        unit->pose = 0;
        sendUnitDownAct(unit, context);
    }
    // Has to stay the final step, since the act's first step may rely on the timers, masks and
    // flags set above.
    if (row->flags & actRowStepAtOnce) sendUnitStep(unit, nullptr, context);
    return true;
}

// Fills in the basic state, binds the life display, then reads sizes from the type row and starts
// the "nrml" act. On failure it returns false with an error recorded, and the fields set up to
// that point keep their new values.
bool playerUnitInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->life = unit->maxLife = 1;
    unit->serial = 0;
    unit->unitFlags = unitFlagActive | unitFlagOneWayFloor;
    // Only provisional: the type row replaces it further down.
    unit->damageClass = 9;
    unit->kind = unitKindMpc;
    unit->sheet = areaFuMpc;
    unit->opacity = 1.0f;
    unit->lifeState = unitLifeAlive;
    unit->cellMask = unitCellPlayer;
    unit->lockThreshold = 2;
    unit->vx = unit->vy = 0;
    unit->pose = 0;
    unit->childCount = 0;
    vqUnitOutside* outside = context ? context->outside : nullptr;
    // With this flag the player's life is kept in two named integers outside the unit, and both
    // must exist. The error names the missing one, or "mpc_life" when neither is found.
    if (context && (context->flags & fieldLifeInIntegers)) {
        vqUnitInteger* life = outside ? outside->findInteger("mpc_life") : nullptr;
        vqUnitInteger* maxLife = outside ? outside->findInteger("mpc_lifm") : nullptr;
        if (!life || !maxLife) {
            errorSet("mpc-ini:%s", life ? "mpc_lifm" : "mpc_life");
            return false;
        }
        if (vqMeter* meter = context->playerMeter) meter->bindInt(&life->value, &maxLife->value);
        unit->lifeInteger = life;
        unit->maxLifeInteger = maxLife;
        life->linked = maxLife;
    } else {
        if (vqMeter* meter = context ? context->playerMeter : nullptr)
            meter->bindShort(&unit->life, &unit->maxLife);
        // Cleared so that a record used before doesn't keep pointing at the integers.
        unit->lifeInteger = nullptr;
        unit->maxLifeInteger = nullptr;
    }
    const vqUnitTypeRow* row = nullptr;
    if (!context || !context->unitTypes || !context->unitTypes->findRow(row, unitKindMpc, 0)) {
        errorSet("mpc-ini:row");
        return false;
    }
    // A stretch of zero or less counts as 1. The products are cut toward zero, so a width of 15 at
    // 1.5 becomes 22. The map half sizes are stored in bytes and must stay within 255 after
    // stretching.
    const float stretch = context && context->stretch > 0 ? context->stretch : 1.0f;
    if (unit->parts && unit->partCapacity > 0) {
        vqFieldUnitPart& part = unit->parts[0];
        part.sheetX = static_cast<int16_t>(row->frameX * stretch);
        part.sheetY = static_cast<int16_t>(row->frameY * stretch);
        part.frameW = static_cast<int16_t>(row->frameW * stretch);
        part.frameH = static_cast<int16_t>(row->frameH * stretch);
        // For the player's row the life column supplies the vertical part offset, and it isn't
        // stretched. The unit's own life stays at the 1 set above.
        part.offsetY = static_cast<float>(row->life);
    }
    unit->damageClass = static_cast<int8_t>(row->damageClass);
    unit->boxHalfW = static_cast<int16_t>(row->boxHalfW * stretch);
    unit->boxHalfH = static_cast<int16_t>(row->boxHalfH * stretch);
    unit->mapHalfW = static_cast<uint8_t>(row->mapHalfW * stretch);
    unit->mapHalfH = static_cast<uint8_t>(row->mapHalfH * stretch);
    unit->kindFlags = unitKindFlagCanStomp;
    // Comes last because the row overrides the cell mask and draw flags, writes to the first part
    // and may run a step at once.
    unitSetActByName(unit, context, "nrml");
    return true;
}
