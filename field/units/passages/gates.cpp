// The goal, the gates the player is placed at when a room is entered from a side, their panel
// parts, doors and the unit that becomes a goal in an expanded room.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/passages/passage_steps.h"
#include "field/units/toolkit.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cstring>

namespace {

// 270 and 42 have to match the ids in gatesKinds: requestPanel asks for the first, while panelInit
// and retypeInit rely on the second to know or make a goal.
constexpr int32_t panelPart = 270, helperUnit = 385, goalType = 42;
constexpr int32_t particleAppear = 11;
constexpr uint16_t doorSolid = unitFlagActive | unitFlagSolid | unitFlagSolidBlock | unitFlagArmoured;

// A flagId of 0 means no condition, so such a goal or gate is available from the start.
bool flagAllows(const vqFieldUnit* u, vqFieldContext* context) {
    return u->flagId == 0 || unitTestFlag(u, context);
}

vqFieldUnit* playerOf(vqFieldContext* context) {
    return context ? context->player : nullptr;
}

// The player drawn to (x, y + 8) of the unit over 20 steps, then put there; true when done.
bool drawPlayerIn(vqFieldUnit* u, vqFieldContext* context) {
    vqFieldUnit* p = playerOf(context);
    // Without a player the draw counts as done, so the opening doesn't hang in act 11.
    if (!p) return true;
    // The count has to start at 0. Steps 1 to 20 move the player, and step 21 writes the exact
    // position, so nothing left over from the movement remains.
    if (++u->actTimer <= 20) {
        unitMoveToward(p, u, 0, 8);
        return false;
    }
    p->x = u->x;
    p->y = u->y + 8;
    return true;
}

void stopPlayer(vqFieldContext* context) {
    if (vqFieldUnit* p = playerOf(context)) p->vx = p->vy = 0;
}

void appear(vqFieldUnit* u, vqFieldContext* context) {
    unitQueueParticle(context, particleAppear, u->x, u->y);
    u->drawFlags &= ~unitDrawHidden;
}

// Acts 11 and 12 (the player drawn in, open) and 20 and 21 (closing) of goals and gates.
void openAndClose(vqFieldUnit* u, vqFieldContext* context) {
    switch (u->act) {
    case 11:
        passageShowColumn(u, 1);
        if (drawPlayerIn(u, context)) unitSetAct(u, 12);
        break;
    case 12:
        passageShowColumn(u, 2);
        break;
    case 20:
        // Clearing passageOpening is what closes the panel as well: panelStep holds its open
        // picture in act 3 until that bit is gone.
        u->stateWord = int16_t((u->stateWord & ~(passageOpening | passageOpenPose)) | passageClosing);
        unitSetAct(u, 21);
        break;
    // This is act 21, as goalStep and gateStep pass on only 11, 12, 20 and 21. It ends in act 22,
    // which the two handle differently and therefore keep to themselves.
    default:
        passageShowColumn(u, 1);
        if (++u->actTimer >= 20) unitSetAct(u, 22);
        break;
    }
}

// The panel and the helper every goal and gate requests.
void requestPanel(vqFieldUnit* u, vqFieldContext* context) {
    passageRequest(u, context, unitKindNpc, panelPart, u->x, u->y, u->param);
    passageRequest(u, context, unitKindNpc, helperUnit, u->x, u->y);
}

// Goal (npc 42).

bool goalInit(vqFieldUnit* u, vqFieldContext* context) {
    u->interaction |= unitInteractStarted;
    u->unitFlags |= unitFlagContainer;
    if (u->direction == 0) u->unitFlags |= unitFlagTouchOnGround;
    u->drawFlags |= unitDrawNoFacing;
    // An allowed goal starts in act 1, visible and without the particle. A barred one stays hidden
    // in act 0, where goalStep tests the flag in each step and lets it appear with the particle.
    if (flagAllows(u, context)) {
        u->interaction |= unitInteractTouchEvent;
        u->act = 1;
    } else {
        u->drawFlags |= unitDrawHidden;
    }
    if (!u->name[0]) copyUnitName(u->name, "gGoal");
    // Snapped before requestPanel, which places the panel and the helper at the goal's position.
    if (u->direction == 0) unitSnapToFloor(u, context);
    requestPanel(u, context);
    return true;
}

// Only the move from act 0 to 1 happens by itself. Acts 10 and 20 are set from elsewhere: 10 opens
// through 11 and rests in 12, 20 closes through 21 and rests in 22.
bool goalStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        if (!flagAllows(u, context)) break;
        appear(u, context);
        u->interaction |= unitInteractTouchEvent;
        unitSetAct(u, 1);
        break;
    case 1:
        unitTouchesPlayer(u, context);
        passageShowColumn(u, 0);
        break;
    case 10:
        stopPlayer(context);
        unitMarkSound(context, seDoorOpen);
        u->stateWord |= passageOpening;
        unitSetAct(u, 11);
        break;
    case 11:
    case 12:
    case 20:
    case 21:
        openAndClose(u, context);
        break;
    case 22:
        // Unlike act 1, this doesn't test for touch, so a closed goal can't be entered again until
        // its act is set anew.
        passageShowColumn(u, 0);
        break;
    default:
        return false;
    }
    return true;
}

// Gates (npc 71, 89).

bool gateCheckGround(vqFieldUnit* u, vqFieldContext* context) {
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // The order of the tests matters: the map and both cell sizes are checked before they are
    // used. Without them there is no ground, and the gate becomes one entered by touch.
    const bool ground = map && context->cellW > 0 && context->cellH > 0 &&
                        map->hitClass(unitCellIndex(u->x, context->cellW),
                                      unitCellIndex(double(u->y) + u->mapHalfH + 1, context->cellH), 1, true);
    if (ground)
        u->interaction |= unitInteractTalk; // entered by the interact button
    else
        u->interaction |= unitInteractStarted | unitInteractTouchEvent;
    return ground;
}

bool gateInit(vqFieldUnit* u, vqFieldContext* context) {
    u->kindFlags |= unitKindFlagGate;
    u->drawFlags |= unitDrawNoFacing;
    u->interactKind = 2;
    // The gate stays inactive until act 0 of gateStep has tested its flag.
    u->unitFlags = uint16_t((u->unitFlags & ~unitFlagActive) | unitFlagContainer);
    if (!u->name[0]) copyUnitName(u->name, "gGate");
    requestPanel(u, context);
    gateCheckGround(u, context);
    return true;
}

// A gate facing away waits four steps on row 0; true once it may go on.
bool gateWaited(vqFieldUnit* u) {
    if (u->direction != 1) return true;
    unitAnimate(u, 0, 0, 0, 1, 0);
    // True from the fourth step on and in each later one, since the timer keeps counting. The act
    // must be entered with the timer at 0.
    return ++u->actTimer >= 4;
}

bool gateStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        if (!flagAllows(u, context)) {
            unitSetAct(u, 1);
            u->unitFlags &= ~unitFlagActive;
            // The panel answers this bit by going to its act 9 and showing column 3, and leaves
            // that act once the bit is cleared.
            u->stateWord |= passageLocked;
        } else {
            u->unitFlags |= unitFlagActive;
            u->stateWord &= ~passageLocked;
            unitSetAct(u, 2);
        }
        break;
    case 1:
        if (!flagAllows(u, context)) break;
        // The particle marks a gate that unlocks while the room is running; one that is allowed in
        // act 0 goes to act 2 without it.
        unitQueueParticle(context, particleAppear, u->x, u->y);
        u->unitFlags |= unitFlagActive;
        u->stateWord &= ~passageLocked;
        unitSetAct(u, 2);
        break;
    case 2:
        // A gate that stands on ground wasn't given this bit by gateCheckGround, so walking into
        // it does nothing and it waits for the button.
        if (u->interaction & unitInteractTouchEvent) unitTouchesPlayer(u, context);
        passageShowColumn(u, 0);
        // A gate facing away is hidden while it waits; act 10 shows it again for the opening.
        if (u->direction == 1)
            u->drawFlags |= unitDrawHidden;
        else
            u->drawFlags &= ~unitDrawHidden;
        break;
    case 10:
        if (!gateWaited(u)) break;
        stopPlayer(context);
        unitMarkSound(context, seDoorOpen);
        u->stateWord |= passageOpening;
        u->drawFlags &= ~unitDrawHidden;
        unitSetAct(u, 11);
        break;
    case 11:
    case 12:
    case 20:
    case 21:
        openAndClose(u, context);
        break;
    case 22:
        if (u->direction == 1) {
            // The bit is set once, after the four steps. The panel then shrinks both parts away,
            // so a gate facing away vanishes after closing.
            if (gateWaited(u) && !(u->stateWord & passageWipeOut))
                u->stateWord = int16_t((u->stateWord & ~passageClosing) | passageWipeOut);
        } else {
            passageShowColumn(u, 0);
        }
        break;
    case 40:
        // The gate waits for its panel, which clears passageWipeIn when both parts are back at
        // full height. Only then does act 0 test the flag and make the gate usable.
        if (!(u->stateWord & passageWipeIn)) unitSetAct(u, 0);
        break;
    default:
        break; // acts up to 40 wait; above 40 nothing
    }
    return true;
}

bool gateActByName(vqFieldUnit* u, vqFieldContext*, const char* name) {
    if (!name) return false;
    if (std::strcmp(name, "open") == 0) {
        unitSetAct(u, 10);
    } else if (std::strcmp(name, "close") == 0) {
        unitSetAct(u, 20);
    } else if (std::strcmp(name, "wipe-out") == 0) {
        unitSetAct(u, 30);
        u->interaction |= unitInteractStarted;
        // Assigned rather than added: the panel tests the locked, opening and pose bits before the
        // wipe bits, so any of them left over would keep the wipe from starting. The gate itself
        // rests in act 30, which gateStep leaves alone.
        u->stateWord = passageWipeOut;
    } else if (std::strcmp(name, "wipe-in") == 0) {
        unitSetAct(u, 40);
        u->interaction |= unitInteractStarted;
        u->stateWord = passageWipeIn;
    } else {
        return false;
    }
    return true;
}

// The panel of a goal or gate (ext 270, 285): the parent's picture moves into its first part,
// the panel is its second; both wipe out and in by their frame heights.

vqFieldUnitPart* partOf(vqFieldUnit* u, int32_t i) {
    // Gives null for a part beyond the unit's capacity, so the panel's code works on a unit with
    // fewer than two parts and skips the missing ones.
    return u->parts && u->partCapacity > i ? &u->parts[i] : nullptr;
}

bool panelInit(vqFieldUnit* u, vqFieldContext*) {
    u->unitFlags &= ~unitFlagActive;
    u->kindFlags |= unitKindFlagPart;
    u->cellMask = 0;
    vqFieldUnit* parent = u->parent;
    vqFieldUnitPart *picture = partOf(u, 0), *panel = partOf(u, 1);
    vqFieldUnitPart* from = parent ? partOf(parent, 0) : nullptr;
    // Copied before the parent's width is set to 0, or the panel would take over an empty picture.
    // If this unit has no part to hold it, the parent keeps its width and goes on showing itself.
    if (picture && from) {
        *picture = *from;
        from->frameW = 0; // the parent shows nothing itself
    }
    if (panel && parent) {
        const bool goal = parent->typeId == goalType;
        *panel = vqFieldUnitPart{};
        panel->sheetX = 0;
        panel->sheetY = int16_t(goal ? 240 : 96);
        panel->frameW = int16_t(goal ? 16 : 32);
        panel->frameH = int16_t(goal ? 16 : 48);
        panel->column = u->param;
        u->partsInUse = 2;
    }
    // Comes after both parts have been filled in, as this height is the one a wipe-in grows back
    // to.
    for (int32_t i = 0; i < 2; ++i)
        if (vqFieldUnitPart* p = partOf(u, i)) p->keptFrameH = p->frameH;
    return true;
}

void panelColumn(vqFieldUnit* u, int32_t column) {
    if (vqFieldUnitPart* panel = partOf(u, 1)) panel->column = uint8_t(column);
}

// One wipe step of both parts: shrinking (-2) or growing (+2) toward the kept height; true when
// both are there.
bool wipeStep(vqFieldUnit* u, int32_t by) {
    // Each part stops at its own goal. With a picture 24 high and a panel 48 high, shrinking by 2
    // finishes the picture in step 12 and the panel in step 24, which is the first to return true.
    bool done = true;
    for (int32_t i = 0; i < 2; ++i) {
        vqFieldUnitPart* p = partOf(u, i);
        if (!p) continue;
        const int32_t goal = by < 0 ? 0 : p->keptFrameH;
        // A part already at its goal is passed over before its offset changes. Otherwise the
        // shorter part would drift while the taller one is still moving.
        if (p->frameH == goal) continue;
        int32_t h = p->frameH + by;
        // Stops an odd height from overshooting: 1 - 2 becomes 0 instead of -1.
        if ((by < 0 && h < goal) || (by > 0 && h > goal)) h = goal;
        p->offsetY += by < 0 ? -1.0f : 1.0f;
        p->frameH = int16_t(h);
        done = done && h == goal;
    }
    return done;
}

// The panel follows its parent's position and takes its cues from the parent's stateWord. It picks
// an act in act 1, plays it and returns through act 0, so a new cue is taken up only after the
// current one has finished.
bool panelStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    vqFieldUnit* parent = u->parent;
    if (!unitAlive(parent)) {
        unitRemove(u, context);
        return true;
    }
    u->x = parent->x;
    u->y = parent->y;
    const int16_t s = parent->stateWord;
    switch (u->act) {
    case 0:
        u->act = 1;
        break;
    case 1:
        // The order sets the priority: locked wins over opening, then the two poses, and a wipe
        // comes last.
        if (s & passageLocked)
            unitSetAct(u, 9);
        else if (s & passageOpening)
            unitSetAct(u, 2);
        else if (s & passageOpenPose)
            unitSetAct(u, 3);
        else if (s & passageSecondPose)
            unitSetAct(u, 5);
        else if (s & passageWipeOut)
            unitSetAct(u, 6);
        else if (s & passageWipeIn)
            unitSetAct(u, 7);
        else
            panelColumn(u, 0);
        // Also set in the step that leaves act 1, so the count chosen here holds during the act
        // that follows. Back in act 1 with those bits cleared, it is 2 again.
        u->partsInUse = (s & (passageOpening | passageOpenPose | passageSecondPose | passageLocked)) ? 1 : 2;
        break;
    case 2:
        panelColumn(u, 1);
        if (++u->actTimer >= 4) unitSetAct(u, 3);
        break;
    case 3:
        panelColumn(u, 2);
        if (!(s & passageOpening)) unitSetAct(u, 4);
        break;
    case 4:
        panelColumn(u, 1);
        if (++u->actTimer >= 4) {
            // The closing sound comes from the panel, four steps after the bit was seen to be
            // gone; the goal and the gate mark only the opening sound.
            unitMarkSound(context, seDoorClose);
            unitSetAct(u, 0);
        }
        break;
    case 5:
        panelColumn(u, 1);
        if (!(s & passageSecondPose)) unitSetAct(u, 4);
        break;
    case 6:
        // The gate's bit stays on after a wipe-out, so the panel comes back here repeatedly. Both
        // parts are then at height 0 and nothing changes.
        if (wipeStep(u, -2)) unitSetAct(u, 0);
        break;
    case 7:
        if (wipeStep(u, 2)) {
            // Clearing the bit here releases the gate from act 40 and keeps the panel from
            // starting the wipe again.
            parent->stateWord &= ~passageWipeIn;
            unitSetAct(u, 0);
        }
        break;
    case 9:
        panelColumn(u, 3);
        if (!(s & passageLocked)) {
            u->partsInUse = 2;
            unitSetAct(u, 0);
        }
        break;
    default:
        return false;
    }
    return true;
}

// Door (npc 80).

bool doorInit(vqFieldUnit* u, vqFieldContext* context) {
    if (vqFieldUnitPart* p = partOf(u, 0)) {
        p->offsetX = -12;
        // Each param moves two frames along the sheet: from sheetX 128 with width 16, param 1
        // gives 160 and param 2 gives 192.
        p->sheetX = int16_t(p->sheetX + u->param * 2 * p->frameW);
    }
    unitSnapToFloor(u, context);
    return true;
}

bool playerNear(vqFieldUnit* u, vqFieldContext* context, float ahead, float up, float behind, float down) {
    return unitDetectPlayer(u, context, ahead, up, behind, down);
}

bool doorStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* p = playerOf(context);
    switch (u->act) {
    case 0:
        // Replaces all the flags, so the touch flag that act 1 adds for a locked door is dropped
        // here and added again only while the door is still locked.
        u->unitFlags = doorSolid;
        unitSetAct(u, 1);
        break;
    case 1:
        // While its flag is clear the door stays shut on frame 0. Only a door with a name can then
        // be touched, so that its event can run.
        if (unitIsFlagClear(u, context)) {
            if (u->name[0]) {
                u->interaction |= unitInteractTouchEvent;
                u->unitFlags |= unitFlagTouchOnGround;
                unitTouchesPlayer(u, context);
            }
            unitAnimate(u, 0, 0, 0, 1, 0);
            break;
        }
        u->interaction &= ~unitInteractTouchEvent;
        // Opens only for a player standing on the ground within the box, at the earliest three
        // steps after the door is found unlocked, so a door that has just closed doesn't open at
        // once.
        if (++u->actTimer >= 3 && p && (p->contact & contactGround) && playerNear(u, context, 1, 3, 1, 3)) {
            unitMarkSound(context, seDoorOpen);
            u->unitFlags &= ~doorSolid;
            unitSetAct(u, 2);
        }
        break;
    case 2:
        unitWaitFrames(u, 5, 1);
        break;
    case 3:
        // Stays open while the player is hidden or close by. The box reaches one further ahead
        // than the one that opened the door, and without a player the door closes.
        if (!(p && ((p->drawFlags & unitDrawHidden) || playerNear(u, context, 2, 3, 1, 3)))) unitSetAct(u, 4);
        break;
    case 4:
    case 42:
    case 50:
        // The door becomes solid again in act 0, after the closing frames, so it doesn't block
        // while it is still moving.
        if (unitWaitFrames(u, 5, 1)) {
            unitMarkSound(context, seDoorClose);
            unitSetAct(u, 0);
        }
        break;
    case 10:
        // Acts 10 and 20 change only whether the door blocks, with no sound or animation, and stay
        // until another act is set.
        u->unitFlags &= ~doorSolid;
        break;
    case 20:
        u->unitFlags |= doorSolid;
        break;
    case 30:
        unitSetAct(u, 4);
        break;
    case 40:
        // Opening by name tests neither the flag nor the player's distance. The zero timer ties
        // the sound and the flags to the start of the act, and act 41 doesn't watch for the player
        // to leave as act 3 does.
        if (u->actTimer == 0) {
            unitMarkSound(context, seDoorOpen);
            u->unitFlags &= ~doorSolid;
        }
        unitWaitFrames(u, 5, 1);
        break;
    case 41:
        break;
    case 100:
        // The distance is both half widths and a gap of 2: a door of 3 and a player of 5 give 10.
        // Act 0 then makes the door solid.
        if (p) unitApproachPlayer(u, float(u->boxHalfW + p->mapHalfW + 2));
        unitSetAct(u, 0);
        break;
    default:
        unitAnimate(u, 0, 0, 2, 1, 0);
        break;
    }
    return true;
}

bool doorAct(vqFieldUnit* u, vqFieldContext*, const char* name) {
    // The second name is tried only when the first didn't match, and the result is false when
    // neither does.
    return unitSetActIfNamed(u, name, "open", 40) || unitSetActIfNamed(u, name, "close", 50);
}

// The unit that becomes a goal in an expanded room (npc 15).
bool retypeInit(vqFieldUnit* u, vqFieldContext* context) {
    // Becomes a goal only if there is a room name, room flag 0x02 is set and a type registry
    // exists; the result is then that of spawnByType. Otherwise the unit stays hidden and
    // inactive.
    vqUnitOutside* outside = context ? context->outside : nullptr;
    if (outside && outside->roomName() && (outside->roomFlags() & 0x02) && context->unitTypes)
        return context->unitTypes->spawnByType(context, u, goalType);
    u->drawFlags |= unitDrawHidden;
    u->unitFlags &= ~unitFlagActive;
    return true;
}

} // namespace

// Only the gate and the door are given an act handler here, so "open" and "close" work on them by
// name, while a goal is opened and closed by setting acts 10 and 20.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourGoal, .init = goalInit, .step = goalStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourGate, .init = gateInit, .step = gateStep, .act = gateActByName,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourGoalGatePart, .init = panelInit, .step = panelStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDoor, .init = doorInit, .step = doorStep, .act = doorAct)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourRetype, .init = retypeInit, .step = unitStepNoEffect,
                           .touch = unitTouchNoEffect)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(gatesKinds, ZN_UNIT_KIND("npc-gen", 15, unitBehaviourRetype, .sheet = areaFuMap),
              ZN_UNIT_KIND("npc-gen", 42, unitBehaviourGoal, .sheet = areaFuWall, .frameW = 24, .frameH = 24,
                           .boxHalfW = 6, .boxHalfH = 12, .mapHalfW = 8, .mapHalfH = 12, .name = "goal"),
              ZN_UNIT_KIND("npc-gen", 71, unitBehaviourGate, .frameW = 24, .frameH = 24, .damageClass = 8,
                           .boxHalfW = 8, .boxHalfH = 12, .mapHalfW = 8, .mapHalfH = 12),
              ZN_UNIT_KIND("npc-gen", 80, unitBehaviourDoor, .sheet = areaMap0Generic, .frameX = 128,
                           .frameW = 16, .frameH = 40, .boxHalfW = 3, .boxHalfH = 12, .mapHalfW = 3,
                           .mapHalfH = 20),
              ZN_UNIT_KIND("npc-gen", 89, unitBehaviourGate, .sheet = areaFuDoor, .frameY = 72, .frameW = 32,
                           .frameH = 24, .boxHalfW = 14, .boxHalfH = 12, .mapHalfW = 8, .mapHalfH = 12),
              ZN_UNIT_KIND("ext-gen", 270, unitBehaviourGoalGatePart, .sheet = areaFuDoor, .frameW = 24,
                           .frameH = 24),
              ZN_UNIT_KIND("ext-gen", 285, unitBehaviourGoalGatePart, .sheet = areaFuDoor, .frameY = 72,
                           .frameW = 32, .frameH = 24))
