// The player: walking on the ground, falling, a jump that rises while Jump is held and then
// hovers, stepping up one-cell steps and climbing ladders, blinking, shown and hidden; hurt by
// touch, knocked back, and dead when its life runs out or it falls into a pit. Speeds are pixels
// per update; vx and vy never leave -2..2 while it lives.
#include "field/units/player/player_behaviour.h"
#include "field/units/behaviours.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/toolkit.h"
#include "field/units/unit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_messages.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"

#include <algorithm>

namespace {

// playerStep runs one state function for the current act, and a state that ends sets the next act
// itself. hurt and playerStep take an act at or above unitActDying as no longer alive, so the acts
// of the living player have to stay below it.
enum Act : uint8_t { actGround = 1, actAir = 2, actJump = 3, actStepUp = 4, actLadder = 5, actBlink = 6 };

// A hurt knocks the player back this fast for this many updates, steering or not.
constexpr float knockSpeed = 2;
constexpr uint8_t knockSteps = 10;
// Dead: the body lies still, then leaps and falls blinking through the floor (it takes no map
// collision), and the death is carried out once it has fallen a screen's height.
constexpr uint8_t deadRow = 6; // the sheet's row of the body lying on its back
// Both are compared with actTimer. From -3, gaining 0.25 an update, the body rises 19.5 pixels,
// reaches speed 6 at update 56 and ends 259.5 pixels below where it lay.
constexpr int16_t deadStill = 20, deadOver = 90;
constexpr float deadLeap = -3, deadGravity = 0.25f, deadFall = 6;

constexpr uint32_t held(const vqInput* in) {
    return in ? in->held : 0;
}
constexpr uint32_t pressed(const vqInput* in) {
    return in ? in->pressed : 0;
}

void markSound(vqFieldContext* context, int32_t slot) {
    unitMarkSound(context, slot);
}

vqFieldUnitPart* part(vqFieldUnit* u) {
    return u->parts && u->partCapacity ? &u->parts[0] : nullptr;
}

void setFrame(vqFieldUnit* u, uint8_t frame, uint8_t row) {
    if (vqFieldUnitPart* p = part(u)) {
        p->frame = frame;
        p->column = 0;
        p->row = row;
    }
}

void setAct(vqFieldUnit* u, uint8_t act) {
    u->act = act;
}

float clamp2(float v) {
    return v < -2 ? -2 : v > 2 ? 2 : v;
}

// size must be at least 1, since it is cut to a whole number before dividing. The result is cut
// toward zero: with 16-pixel cells both 5 and -5 give cell 0.
int32_t cell(float v, float size) {
    return int32_t(v) / int32_t(size);
}

const vqUnitMap* mapOf(vqFieldContext* c) {
    return c ? c->collisionLayer : nullptr;
}

uint16_t plainAttribute(vqFieldContext* c, int32_t column, int32_t row) {
    const vqUnitMap* map = mapOf(c);
    return map ? uint16_t(map->attributeAt(column, row, 0) & ~attributeWater) : 0;
}

bool isLadderCell(uint16_t a) {
    return a == attributeLadder || a == attributeLadderTop;
}

// Leaves vx unlimited; the callers clamp it right after in playerClampAndMove. A key adds 2 to the
// old speed, so turning from 2 to the left gives 0 for one update and -2 in the next. Left wins
// when both keys are held.
void steer(vqFieldUnit* u, uint32_t keys) {
    if (u->scratchByte) { // knocked back
        u->vx = u->scratchF;
        return;
    }
    if (keys & buttonLeft) {
        u->direction = 0;
        u->vx -= 2;
    } else if (keys & buttonRight) {
        u->direction = 1;
        u->vx += 2;
    } else {
        u->vx = 0;
    }
}

void restartWalk(vqFieldUnit* u) {
    unitResetAnimation(u);
    setFrame(u, 0, 0);
}

// The four-step walk cycle; each step's sound on its first update.
void walkCycle(vqFieldUnit* u, vqFieldContext* c, int32_t wait, bool sounds) {
    vqFieldUnitPart* p = part(u);
    const uint8_t before = p ? p->cycle : 0;
    unitAnimatePingPong4(u, wait);
    const uint8_t after = p ? p->cycle : 0;
    // The cycle is compared around the call because one step lasts several updates and the sound
    // belongs to the change only.
    if (!sounds || after == before) return;
    if (after == 1) markSound(c, seMpcWalk0);
    if (after == 3) markSound(c, seMpcWalk1);
}

void leaveLadder(vqFieldUnit* u) {
    u->playerState[1] &= ~playerStateLadderBit;
}

bool stateGround(vqFieldUnit* u, vqFieldContext* c, const vqInput* in);

} // namespace

// Clamps before moving, so callers may add to the speeds freely: a vy of -4 still moves 2 pixels.
// No map test is made here; the states read walls and floors from the contact flags.
void playerClampAndMove(vqFieldUnit* u) {
    u->vx = clamp2(u->vx);
    u->vy = clamp2(u->vy);
    u->x += u->vx;
    u->y += u->vy;
}

// Moves the first 2 pixels itself, in the update of the press, and clears actTimer, by which
// stateJump measures the rise and the hover.
void playerStartJump(vqFieldUnit* u, vqFieldContext* c) {
    u->vy = -2;
    u->vx = clamp2(u->vx);
    u->actTimer = 0;
    setAct(u, actJump);
    u->x += u->vx;
    u->y -= 2;
    markSound(c, seMpcJump);
}

bool playerHasLedgeAhead(const vqFieldUnit* u, vqFieldContext* c, uint32_t keys, int32_t& direction) {
    const vqUnitMap* map = mapOf(c);
    if (!map || !(c->cellW >= 1) || !(c->cellH >= 1)) return false;
    // The 1 taken off keeps feet that rest exactly on a floor out of the floor's own row: with y
    // 148, half height 12 and 16-pixel cells, 159 / 16 is row 9, while 160 would give row 10.
    const int32_t row = (int32_t(u->y) + u->mapHalfH - 1) / int32_t(c->cellH);
    int32_t column = cell(u->x, c->cellW);
    if ((keys & buttonLeft) && (u->contact & contactLeft)) {
        direction = 0;
        column -= 1;
    } else if ((keys & buttonRight) && (u->contact & contactRight)) {
        direction = 1;
        column += 1;
    } else {
        return false;
    }
    return map->hitClass(column, row, u->cellMask, false) &&
           !map->hitClass(column, row - 1, u->cellMask, false);
}

bool playerStartStepUp(vqFieldUnit* u, vqFieldContext* c, uint32_t keys) {
    int32_t direction = 0;
    if (!playerHasLedgeAhead(u, c, keys, direction)) return false;
    u->direction = direction;
    u->vx = direction == 1 ? 1.0f : -1.0f;
    u->vy = -1;
    u->vx = clamp2(u->vx);
    u->vy = clamp2(u->vy);
    u->actTimer = 0;
    setAct(u, actStepUp);
    u->x += u->vx;
    u->y -= 1;
    markSound(c, seMpcSpring);
    return true;
}

// Nothing of the unit is changed before a ladder has been found, so after false the caller can go
// on with its own state.
bool playerGrabLadder(vqFieldUnit* u, vqFieldContext* c, uint32_t keys) {
    const bool up = keys & buttonUp;
    // Down with Jump is left out, because on a ladder that pair means letting go.
    const bool down = !up && (keys & buttonDown) && !(keys & buttonJump);
    if ((!up && !down) || !mapOf(c) || !(c->cellW >= 1) || !(c->cellH >= 1)) return false;
    const float cw = c->cellW, ch = c->cellH;
    const int32_t left = cell(u->x - u->mapHalfW, cw), right = cell(u->x + u->mapHalfW, cw);
    // Looks half a cell above the feet for Up and half a cell below for Down: with the feet at 160
    // and 16-pixel cells, 152 is row 9 and 168 is row 10.
    const int32_t row = cell(u->y - ch / 2 + u->mapHalfH + (down ? ch : 0), ch);
    int32_t column = 0;
    float y = 0;
    if (up) {
        if (isLadderCell(plainAttribute(c, left, row)))
            column = left;
        else if (isLadderCell(plainAttribute(c, right, row)))
            column = right;
        else
            return false;
        y = u->y - 2;
    } else {
        if (plainAttribute(c, left, row) == attributeLadderTop)
            column = left;
        else if (plainAttribute(c, right, row) == attributeLadderTop)
            column = right;
        else
            return false;
        y = u->y + 2;
        // Lets the player sink through the ladder's top. playerStaysOnLadder, or the state that
        // follows the climb, switches the one-way floor on again.
        u->unitFlags &= ~unitFlagOneWayFloor;
    }
    u->playerState[1] |= playerStateLadderBit;
    u->y = y;
    setAct(u, actLadder);
    u->vx = 0;
    u->stateFlags &= ~unitStateClearedOnLadder;
    u->homeY = y;
    u->actTimer = 0;
    u->vy = 0;
    u->homeX = float(column) * cw + cw / 2;
    return true;
}

bool playerStaysOnLadder(vqFieldUnit* u, vqFieldContext* c, uint32_t& keys) {
    const float cw = c->cellW, ch = c->cellH;
    const vqUnitMap* map = mapOf(c);
    const int32_t feetRow = cell(u->y + u->mapHalfH, ch);
    // Sideways keys turn into climbing only at an end: up at the ladder's top, down when something
    // solid is close below the feet. An opposite key held at the same time prevents it.
    if (keys & (buttonLeft | buttonRight)) {
        const int32_t column = cell(u->x, cw);
        if (plainAttribute(c, column, feetRow) == attributeLadderTop && !(keys & buttonDown))
            keys |= buttonUp;
        else if (map &&
                 map->hitClass(column, cell(u->y + u->mapHalfH + ch / 2 + 4, ch), u->cellMask, false) &&
                 !(keys & buttonUp))
            keys |= buttonDown;
    }
    const float dx = u->homeX - u->x;
    // Setting the exact centre within 2 pixels lets the later test compare x with homeX for
    // equality. From 162 toward 168 the steps are 164, 166 and 168.
    if (dx < 2 && dx > -2)
        u->x = u->homeX;
    else
        u->x += dx > 0 ? 2 : -2;
    u->vy = (keys & buttonUp) ? -2.0f : (keys & buttonDown) ? 2.0f : 0.0f;
    u->y += u->vy;
    const int32_t centre = cell(u->homeX, cw);
    if (u->vy < 0) {
        // True once the feet have risen past the top cell: with the top in row 4, feet climbing
        // from 64 to 62 are in row 3, and the row after it is 4. The step is taken back and the
        // player snapped to the floor; if that fails, the climb goes on.
        if (plainAttribute(c, centre, cell(u->y + u->mapHalfH, ch) + 1) == attributeLadderTop) {
            u->y -= u->vy;
            u->vy = 0;
            return !unitSnapToFloor(u, c);
        }
    } else if (u->vy > 0) {
        // A full cell below the grab the feet are clear of the top cell, so one-way floors can
        // hold again.
        if (u->y >= u->homeY + ch) u->unitFlags |= unitFlagOneWayFloor;
        const int32_t under = cell(u->y + u->mapHalfH, ch);
        const bool ladderBelow = isLadderCell(plainAttribute(c, centre, under)) ||
                                 isLadderCell(plainAttribute(c, centre, under + 1));
        // Ground ends the climb only in the ladder's middle; otherwise a floor touched while still
        // sliding toward it would end the descent at once.
        const bool centredOnGround = (u->contact & contactGround) && u->x == u->homeX;
        if (!ladderBelow || centredOnGround) return false;
    }
    return true;
}

namespace {

bool stateGround(vqFieldUnit* u, vqFieldContext* c, const vqInput* in) {
    const uint32_t keys = held(in);
    if (playerGrabLadder(u, c, keys) || playerStartStepUp(u, c, keys)) return true;
    if (!(u->contact & contactGround)) {
        u->unitFlags |= unitFlagOneWayFloor;
        setAct(u, actAir);
        if (u->prevContact & contactGround) markSound(c, seMpcDrop);
        return true;
    }
    // The pressed edge is used, so holding Jump through a landing does not start another jump.
    if (pressed(in) & buttonJump) {
        playerStartJump(u, c);
        return true;
    }
    steer(u, keys);
    u->vy = 1;
    playerClampAndMove(u);
    if (u->vx != 0) {
        if (pressed(in) & (buttonLeft | buttonRight))
            restartWalk(u);
        else
            walkCycle(u, c, 3, true);
    } else {
        restartWalk(u);
    }
    return true;
}

void stateAir(vqFieldUnit* u, vqFieldContext* c, const vqInput* in) {
    if (u->contact & contactGround) {
        if (u->vy >= 1) markSound(c, seMpcLand);
        u->unitFlags |= unitFlagOneWayFloor;
        setAct(u, actGround);
        // The landing update goes straight on with the ground step, so a key pressed in it is not
        // lost.
        stateGround(u, c, in);
        return;
    }
    const uint32_t keys = held(in);
    if (playerGrabLadder(u, c, keys) || playerStartStepUp(u, c, keys)) return;
    steer(u, keys);
    u->vy += 0.5f;
    playerClampAndMove(u);
    setFrame(u, 0, 3);
}

void stateJump(vqFieldUnit* u, vqFieldContext* c, const vqInput* in) {
    const uint32_t keys = held(in);
    // actTimer counts up to 48: 24 updates of 2 pixels up, which with the 2 of playerStartJump
    // make 50, then 24 of hovering. Letting go of Jump or touching something overhead ends it
    // sooner.
    if (!(u->contact & contactTop) && (keys & buttonJump) && u->actTimer < 48) {
        ++u->actTimer;
        if (playerGrabLadder(u, c, keys) || playerStartStepUp(u, c, keys)) return;
        u->vy = u->actTimer <= 24 ? u->vy - 2 : 0;
        steer(u, keys);
        playerClampAndMove(u);
        vqFieldUnitPart* p = part(u);
        if (u->actTimer <= 24) {
            setFrame(u, 0, 1);
        } else if (p) {
            // In the hover the picture changes every fifth update between rows 3 and 4, with a
            // sound on each change to row 4.
            if (++p->frameWait > 4) {
                p->frame ^= 1;
                p->frameWait = 0;
                if (p->frame == 1) markSound(c, seWingM);
            }
            p->column = 0;
            p->row = uint8_t(p->frame + 3);
        }
        return;
    }
    if (u->vy <= -0.5f && (u->contact & contactTop)) markSound(c, seMpcHead);
    u->unitFlags |= unitFlagOneWayFloor;
    setAct(u, actAir);
    // vy is kept, so a jump let go while rising still moves 2 up here and then slows by 0.5 an
    // update in stateAir.
    playerClampAndMove(u);
}

void stateStepUp(vqFieldUnit* u, vqFieldContext* c, const vqInput* in) {
    const uint32_t keys = held(in);
    // The contact of the update before counts too, so a single update without the wall does not
    // break off the step.
    const uint32_t walls = u->contact | u->prevContact;
    const bool pushing = (u->direction == 0 && (walls & contactLeft) && (keys & buttonLeft)) ||
                         (u->direction == 1 && (walls & contactRight) && (keys & buttonRight));
    if ((u->contact & contactTop) || !pushing) {
        u->unitFlags |= unitFlagOneWayFloor;
        setAct(u, actAir);
        return;
    }
    u->vx = clamp2(u->vx + (u->direction == 1 ? 1.0f : -1.0f));
    u->vy = clamp2(u->vy - 1);
    u->x += u->vx;
    u->y += u->vy;
    if (pressed(in) & (buttonLeft | buttonRight))
        restartWalk(u);
    else
        walkCycle(u, c, 5, false);
}

void stateLadder(vqFieldUnit* u, vqFieldContext* c, const vqInput* in) {
    // A copy, because playerStaysOnLadder may add Up or Down to it. The Jump test and the
    // animation below see the added key, while stateGround reads the real ones from the input.
    uint32_t keys = held(in);
    if (!playerStaysOnLadder(u, c, keys)) {
        u->unitFlags |= unitFlagOneWayFloor;
        leaveLadder(u);
        setAct(u, actGround);
        stateGround(u, c, in);
        return;
    }
    if (pressed(in) & buttonJump) {
        leaveLadder(u);
        if (keys & buttonDown) {
            u->unitFlags |= unitFlagOneWayFloor;
            setAct(u, actAir);
        } else {
            playerStartJump(u, c);
        }
        return;
    }
    vqFieldUnitPart* p = part(u);
    if (!p) return;
    if (keys & (buttonLeft | buttonUp | buttonRight | buttonDown)) {
        if (++p->frameWait > 5) {
            p->frameWait = 0;
            p->cycle = uint8_t((p->cycle + 1) & 3);
        }
        // The four cycle steps show pictures 0, 1, 0 and 2, for six updates each.
        const uint8_t f = p->cycle == 1 ? 1 : p->cycle == 3 ? 2 : 0;
        p->frame = f;
        p->column = 0;
        p->row = f;
    } else {
        p->frame = p->cycle = p->frameWait = 0;
        p->column = p->row = 0;
    }
}

void stateDead(vqFieldUnit* u, vqFieldContext* c) {
    // Once the death has been carried out the timer and the body stay as they are, and unitDieNow
    // is not called again.
    if (u->lifeState & unitLifeDeathDone) return;
    ++u->actTimer;
    setFrame(u, 0, deadRow);
    if (u->actTimer < deadStill) return;
    u->vy = u->actTimer == deadStill ? deadLeap : std::min(u->vy + deadGravity, deadFall);
    u->y += u->vy;
    if ((u->actTimer / 4) % 2 == 0)
        u->drawFlags &= ~unitDrawHidden;
    else
        u->drawFlags |= unitDrawHidden;
    if (u->actTimer < deadOver) return;
    u->drawFlags &= ~unitDrawHidden;
    unitDieNow(u, c, false);
}

// A pit: standing on a hazard (a hazard floor, a hurting top, the hazard cell under the feet), or
// wholly below the map, whose cells repeat its bottom row for ever.
bool inPit(const vqFieldUnit* u, vqFieldContext* c) {
    if (u->contact & contactHazard) return true;
    const vqUnitMap* map = mapOf(c);
    // The top edge is tested, so the whole body must be below: with 11 rows of 16 pixels and half
    // height 12, y has to reach 188. An empty map is no pit.
    return map && !map->empty() && u->y - u->mapHalfH >= map->pixelHeight();
}

void hurt(vqFieldUnit* u, vqFieldContext* c, int32_t amount) {
    if (amount <= 0 || u->act >= unitActDying) return;
    // While the debug switch keeps the life full, no hurt is taken at all.
    if (c && c->outside && c->outside->debugSwitch(debugInvulnerable)) return;
    // Along the hurting unit's motion; from one at rest away from it (the side its touch left);
    // without a unit (spikes) back from where the player looks.
    const float push = u->hitPush > 0      ? knockSpeed
                       : u->hitPush < 0    ? -knockSpeed
                       : u->scratchWord    ? knockSpeed * float(u->scratchWord)
                       : u->direction == 1 ? -knockSpeed
                                           : knockSpeed;
    unitTakeDamage(u, c, u->hitPush, amount);
    if (u->act >= unitActDying) return;
    u->scratchF = push;
    u->scratchByte = knockSteps;
}

void stateBlink(vqFieldUnit* u) {
    // Wrapping at 256 keeps the blink even, since 256 is a multiple of its period of 8 updates.
    u->actTimer = int16_t((u->actTimer + 1) & 0xff);
    u->vx = u->vy = 0;
    if ((u->actTimer / 4) % 2 == 0)
        u->drawFlags &= ~unitDrawHidden;
    else
        u->drawFlags |= unitDrawHidden;
    setFrame(u, 0, 1);
}

// The step by act, then the room's sides hold the player within four cells of the map.
bool playerStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput* in) {
    unit->scratchWord = 0; // no unit has touched the player in this update yet
    playerRunCommonStep(unit, context);
    // Goes to the death directly instead of through hurt, so the debug switch does not prevent it,
    // and comes before the switch on act so that the new act runs in this same update.
    if (unit->act < unitActDying && inPit(unit, context)) unitSetActByName(unit, context, "dead");
    switch (unit->act) {
    case actGround:
        stateGround(unit, context, in);
        break;
    case actAir:
        stateAir(unit, context, in);
        break;
    case actJump:
        stateJump(unit, context, in);
        break;
    case actStepUp:
        stateStepUp(unit, context, in);
        break;
    case actLadder:
        stateLadder(unit, context, in);
        break;
    case actBlink:
        stateBlink(unit);
        break;
    case unitActDying2:
        stateDead(unit, context);
        break;
    case unitActStop:
        unit->drawFlags &= ~unitDrawHidden;
        break;
    case unitActHidden:
        unit->drawFlags |= unitDrawHidden;
        break;
    default:
        break;
    }
    const float cw = context ? context->cellW : 0;
    const float mapW = mapOf(context) ? mapOf(context)->pixelWidth() : 0;
    // With 20 columns of 16 pixels, x is held between -64 and 384.
    if (unit->x < -4 * cw) unit->x = -4 * cw;
    if (unit->x > mapW + 4 * cw) unit->x = mapW + 4 * cw;
    unit->parent = nullptr;
    // Counts down in every act, after steer has read it, so the 10 set by hurt gives ten pushed
    // updates.
    if (unit->scratchByte) --unit->scratchByte;
    return true;
}

// Which side of the touching unit the player is on, for a knock-back; the default handling
// resolves the touch.
bool playerTouch(vqFieldUnit* unit, vqFieldContext*, vqFieldUnit* other) {
    // Equal x counts as the right side, since hurt takes 0 to mean that no unit touched the
    // player.
    if (other) unit->scratchWord = int16_t(unit->x >= other->x ? 1 : -1);
    return false;
}

bool playerHurt(vqFieldUnit* unit, vqFieldContext* context, int32_t amount) {
    hurt(unit, context, amount);
    return true;
}

// No life left: dead, by the act table's row.
bool playerHit(vqFieldUnit* unit, vqFieldContext* context) {
    unitSetActByName(unit, context, "dead");
    return true;
}

bool playerDownAct(vqFieldUnit* unit, vqFieldContext*) {
    unit->vx = unit->vy = 0;
    unit->scratchByte = 0;
    setFrame(unit, 0, deadRow);
    return true;
}

// Standing on the ground this update and the one before.
bool playerMenuQuery(vqFieldUnit* unit, vqFieldContext*) {
    // The act alone would not do: stateAir sets actGround in the landing update itself, when
    // prevContact has no ground yet.
    return unit->act == actGround && (unit->contact & contactGround) && (unit->prevContact & contactGround);
}

bool companionInit(vqFieldUnit* unit, vqFieldContext*) {
    unit->drawFlags |= unitDrawHidden;
    return true;
}

} // namespace

// Its init, push-out and acts by name are the default handling's (the player's own).
ZN_UNIT_BEHAVIOUR_HANDLERS(playerBehaviour, .step = playerStep, .touch = playerTouch, .hurt = playerHurt,
                           .hit = playerHit, .downAct = playerDownAct, .menuQuery = playerMenuQuery)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCompanionIdle, .init = companionInit, .step = unitStepNoEffect,
                           .pushOut = unitPushOutNoEffect)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(playerBehaviourKinds,
              ZN_UNIT_KIND("mpc-kix", 0, playerBehaviour, .sheet = areaFuMpc, .frameW = 32, .frameH = 24,
                           .damageClass = 9, .boxHalfW = 8, .boxHalfH = 12, .mapHalfW = 8, .mapHalfH = 12,
                           .name = "kix"),
              ZN_UNIT_KIND("arm-kix", 0, unitBehaviourCompanionIdle, .sheet = areaFuMpc, .frameW = 16,
                           .frameH = 16, .damageClass = 9, .boxHalfW = 3, .boxHalfH = 7, .mapHalfW = 3,
                           .mapHalfH = 8),
              ZN_UNIT_KIND("aer-kix", 0, unitBehaviourCompanionIdle, .sheet = areaFuMpc, .frameW = 16,
                           .frameH = 16, .damageClass = 9, .boxHalfW = 3, .boxHalfH = 7, .mapHalfW = 3,
                           .mapHalfH = 8))
