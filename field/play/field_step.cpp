/*
 * Advances a room by one update and queues one frame of it. stepField runs its passes in a fixed
 * order over the unit pools and the shared context, whose lock level is read afresh at each gate,
 * so a change made by an earlier pass counts later in the same update. drawField then works from
 * the sprite list, view position and scroll offsets which the last step left behind. Kill-all is a
 * state machine advanced once per step, and the silhouette's states are driven by startFllr,
 * stepFllr and the step's own silhouette part.
 */
#include "field/play/field_step.h"

#include "engine/data/error.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/room/room.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/outside.h"
#include "field/world/world.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"

#include <cmath>
#include <initializer_list>

namespace {

// A field without a fader A counts as having it off, so the letterbox still follows the lock
// level.
bool faderAOff(const vqField& field) {
    const vqFadeImage* fader = field.services.faderA;
    return !fader || fader->state == vqFadeImage::off;
}

bool userFlag(vqField& field, int32_t id) {
    return field.outside && field.outside->userFlag(id);
}

bool debugSwitch(vqField& field, vqDebugSwitch which) {
    return field.outside && field.outside->debugSwitch(which);
}

void startSection(vqField& field, const char* name, int32_t priority, vqFieldUnit* unit) {
    if (field.outside) field.outside->startSection(name, priority, unit);
}

// Step 7: a named pending phase unit starts its event; an unnamed one opens the next phase.
void stepPendingPhase(vqField& field) {
    vqFieldContext& c = field.context;
    vqFieldUnit* unit = c.pendingPhaseUnit;
    if (!unit) return;
    // Cleared before acting, so this unit is handled once and a pending unit set during the work
    // below is kept for the next step.
    c.pendingPhaseUnit = nullptr;
    if (unit->name[0]) {
        char name[unitNameSize];
        // The name is needed after the unit is removed, so it is copied out first.
        copyUnitName(name, unit->name);
        unitRemove(unit, &c);
        startSection(field, name, 2, nullptr);
    } else {
        // Counted up before spawning: a counter of 0 spawns the units of phase 1.
        ++field.phaseCounter;
        spawnFieldUnits(field, field.phaseCounter, false);
    }
}

// Step 9: the layers drift by their velocities.
void stepLayerScrolls(vqField& field) {
    for (int32_t i = 0; i < 3; ++i) {
        vqLayerScroll& s = field.scrolls[i];
        vqMapLayer& layer = field.layers[i];
        s.x += s.vx;
        s.y += s.vy;
        // Offsets of 0 and above pass through unchanged, and the layer's size is looked up only
        // for a wrap. A 640-pixel layer at parallax 1 with a velocity of -1 goes from 0 to -1,
        // which wraps to 639.
        if (s.x < 0 || s.y < 0) {
            int32_t w = 0, h = 0;
            layer.getPixelSize(w, h);
            float fx = 1, fy = 1;
            layer.applyParallax(fx, fy);
            if (s.x < 0) s.x = wrapLayerScroll(s.x, float(w), fx);
            if (s.y < 0) s.y = wrapLayerScroll(s.y, float(h), fy);
        }
    }
    // Part of this step on purpose of order: stepField skips the whole function from lock 3 up, so
    // the cover is then not cleared either.
    field.layers[0].clearCover();
}

// Step 14: tiles animate and the camera follows; a wrapping axis moves every unit with it.
void stepCamera(vqField& field) {
    for (vqMapLayer& layer : field.layers) layer.animate();
    vqCameraFocus& camera = field.camera;
    camera.computeTarget(false);
    camera.x.update();
    camera.y.update();
    camera.updateShake();
    const float dx = camera.x.wrapShift, dy = camera.y.wrapShift;
    // Zeroed before the shift is handed on, so one wrap moves the units exactly once.
    camera.x.wrapShift = camera.y.wrapShift = 0;
    if (dx != 0 || dy != 0) field.shiftAll(dx, dy);
}

// Converts the player's world position to screen coordinates. Callers must have checked that the
// silhouette exists.
void placeFllrAtPlayer(vqField& field) {
    vqFllr& f = *field.fllr;
    f.x = field.player.x - float(field.camera.viewLeft());
    f.y = field.player.y - float(field.camera.viewTop());
}

// Step 15's silhouette part.
void stepSilhouette(vqField& field) {
    if (!field.fllr) return;
    vqFllr& f = *field.fllr;
    // Fader A being off ends the silhouette from any state, including the middle of a glide.
    if (faderAOff(field)) {
        f.state = vqFllr::off;
        return;
    }
    if (f.state == vqFllr::follow || f.state == vqFllr::arrived) {
        placeFllrAtPlayer(field);
    } else if (f.state == vqFllr::glide) {
        f.glideStep();
        // The glide's target was fixed when it began, while the player and the view may have moved
        // since, so arrival snaps to the player's present screen position.
        if (f.state == vqFllr::arrived) placeFllrAtPlayer(field);
    }
}

// Step 18: the world-map cell under the placed player is visited.
void stepVisitedCell(vqField& field) {
    vqRoom* room = field.room;
    if (!room || !(field.player.stateFlags & unitStatePlaced)) return;
    const int32_t cw = int32_t(field.context.cellW), ch = int32_t(field.context.cellH);
    if (cw <= 0 || ch <= 0) return;
    // A world-map cell covers guideX by guideY tiles. With 16-pixel tiles and guideX 20, x = 340
    // gives (340 - 8) / 16 = 20, then 20 / 20 = column 1. Integer division truncates toward zero,
    // so a player slightly left of the map still counts as column 0.
    const int32_t c = int32_t(field.player.x - field.context.cellW * 0.5f) / cw / field.guideX;
    const int32_t r = int32_t(field.player.y - field.context.cellH * 0.5f) / ch / field.guideY;
    const size_t at = size_t(c) + size_t(r) * size_t(room->w);
    // The sign tests come first because a negative column or row makes the unsigned index above
    // meaningless; the index is also held against the real size of the visited array.
    if (c < 0 || r < 0 || c >= room->w || r >= room->h || at >= room->visited.size()) return;
    uint8_t& cell = room->visited[at];
    // Bit 0 marks the visit. Leaving here means the room is opened only when a cell is visited for
    // the first time.
    if (cell & 1) return;
    cell |= 1;
    room->open();
}

} // namespace

float wrapLayerScroll(float value, float size, float factor) {
    // A size or factor of 0 has no usable period, and the check keeps the division below away from
    // 0.
    if (size == 0 || factor == 0) return 0;
    const float period = size / factor;
    // A negative period, or one that overflowed to infinity, also gives 0.
    if (!std::isfinite(period) || period <= 0) return 0;
    // One fmod handles any distance without a loop and keeps the sign of the value, so a negative
    // remainder is lifted by one period: -1 with size 320 and factor 0.5 has period 640 and gives
    // 639.
    float v = std::fmod(value, period);
    if (v < 0) v += period;
    // A tiny negative value plus the period can round to the period itself, which lies outside the
    // range, so it becomes 0.
    return v >= period ? 0 : v;
}

// Freezes the enemies (1), waits (2), kills one (3) and pauses (4), returning to 3 until no enemy
// is left. The result is true while the sequence is still running, and state 0 means idle.
bool stepKillAll(vqField& field) {
    vqFieldContext* c = &field.context;
    switch (field.killAllState) {
    case 1:
        if (field.npc.freezeEnemies(c) == 0) {
            field.killAllState = 0;
            return false;
        }
        field.killAllState = 2;
        field.killAllCounter = 0;
        [[fallthrough]];
    case 2:
        // The freezing call falls through and counts as the first of 60, so the first kill comes
        // in the 60th call.
        if (++field.killAllCounter < 60) return true;
        field.killAllState = 3;
        [[fallthrough]];
    case 3:
        if (!unitKillNextEnemy(field.npc, c)) {
            field.killAllState = 0;
            return false;
        }
        field.killAllState = 4;
        field.killAllCounter = 0;
        [[fallthrough]];
    case 4:
        // The killing call already counts 1 here, so kills are 8 calls apart: the 60th, the 68th,
        // the 76th.
        if (++field.killAllCounter >= 8) field.killAllState = 3;
        break;
    default:
        break;
    }
    return field.killAllState > 0;
}

void startFllr(vqField& field) {
    if (!field.fllr) return;
    field.fllr->state = vqFllr::follow;
    placeFllrAtPlayer(field);
    // Taken after the placement, so the start point is the player's screen position at this
    // moment.
    field.fllr->startX = field.fllr->x;
    field.fllr->startY = field.fllr->y;
}

void stepFllr(vqField& field) {
    if (!field.fllr) return;
    vqFllr& f = *field.fllr;
    // Leaving the follow state fixes the target once, and the first glide step is made in the same
    // call.
    if (f.state == vqFllr::follow) {
        f.targetX = field.player.x - float(field.camera.viewLeft());
        f.targetY = field.player.y - float(field.camera.viewTop());
        f.state = vqFllr::glide;
    }
    if (f.state == vqFllr::glide) {
        f.glideStep();
        if (f.state == vqFllr::arrived) placeFllrAtPlayer(field);
    }
}

bool stepField(vqField& field, const vqInput* input) {
    vqFieldContext* c = &field.context;
    // The countdown starts equal to deadStun, and that first update still runs. With 30, the
    // update of the death steps, the next 29 return early, and the one after them steps again.
    if (field.deadStunCountdown != 0) {
        const bool frozen = field.deadStunCountdown != field.deadStun;
        --field.deadStunCountdown;
        if (frozen) return true;
    }
    // Placed after the early return, so a frozen update keeps the previous sprite list for
    // drawing.
    field.sprites.clear();
    field.stopwatch.tick();
    stepKillAll(field);
    c->interactionTarget = nullptr;
    field.credits.fast =
        userFlag(field, userFlagCreditsSkip) && input && (input->held & (buttonOk | buttonCancel));
    const vqUnitPools pools = field.pools();
    unitPassDrainQueue(c, pools);
    stepPendingPhase(field);
    unitPassPendingEvent(c);
    if (c->lockLevel < 3) stepLayerScrolls(field);
    unitPassStepNpcsAndBullets(c, pools, input);
    unitPassCollideNpcsAndBullets(c, pools);
    unitPassStepParticles(c, pools, input);
    unitPassPlayer(c, pools, input);
    if (c->lockLevel < 4) stepCamera(field);
    // While fader A is active the letterbox keeps its last target, whatever the lock level does.
    if (faderAOff(field)) field.letterbox.shown = c->lockLevel != 0;
    unitPassPartRects(pools);
    // Runs after the camera, since the silhouette's position is worked out from the view's new
    // corner.
    stepSilhouette(field);
    field.letterbox.update();
    field.playerMeter.update();
    field.gaugeMeter.update();
    field.beatMeter.update();
    field.credits.update();
    stepVisitedCell(field);
    unitPassHighWater(pools, field.highWater);
    unitPassSprites(pools);
    return true;
}

namespace {

void drawSprites(vqField& field, vqDraw& context, const znRectF& view, float left, float top) {
    const vqSpriteSortList& s = field.sprites;
    for (int32_t i = 0; i < s.count; ++i) {
        const vqSpriteEntry& e = *s.entries[i];
        const vqImageArea* area = context.area(e.sheet);
        if (!area || !area->used) continue;
        const float w = e.right - e.left, h = e.bottom - e.top;
        // The entry's rectangle is its source in the sheet, and its position is the centre. A
        // 32-wide sprite at x = 40 with the view's left at 8 lands at 40 - 8 - 16 = 16; truncation
        // keeps it on whole pixels.
        const float x = std::trunc(e.x - left - w / 2);
        const float y = std::trunc(e.y + e.drawOffsetY - top - h / 2);
        context.putClippedAlpha(x, y, e.sheet, {e.left, e.top, e.right, e.bottom}, view, e.opacity);
    }
}

void drawHitBoxes(vqField& field, vqDraw& context, float left, float top) {
    auto box = [&](const vqFieldUnit& u) {
        if (!unitAlive(&u)) return;
        const vqHitBox b = unitHitBox(&u, left, top, false);
        context.fill(textureDebug, {b.left, b.top, b.right, b.bottom}, b.red, b.green, b.blue, b.alpha);
    };
    box(field.player);
    for (const vqFieldUnitList* list : {&field.npc, &field.blt})
        for (int32_t i = 0; i < list->capacity; ++i) box(list->units[i]);
}

void drawDebugInfo(vqField& field, float left, float top) {
    vqFont* font = field.services.font1;
    if (!font) return;
    for (int32_t i = 0; i < field.npc.capacity; ++i) {
        const vqFieldUnit& u = field.npc.units[i];
        // Units whose param is 0 get no label.
        if (unitAlive(&u) && u.param) font->drawf(u.x - left, u.y - top, "%d", u.param);
    }
    const float s = field.services.screen.stretch;
    font->drawf(4 * s, 96 * s, "ene:%d/%d", field.enemies.count, field.enemies.total);
    font->drawf(4 * s, 104 * s, "dot:%d/%d", field.dots.count, field.dots.total);
}

// The item list's row of held goods, when it is laid out as one.
void drawGoodsRow(const vqFieldServices& services, vqDraw& context) {
    const vqGoodsList* items = services.items;
    // The layout is read only once the list is known to exist.
    if (!services.font0 || !items || items->layout != vqGoodsList::status) return;
    drawGoodsStatus(vqStatePainter{context, *services.font0, services.frames}, *items, nullptr);
}

} // namespace

void drawField(vqField& field, vqDraw& context, const znRectF& view, int32_t layerPasses) {
    const float left = float(field.camera.viewLeft()), top = float(field.camera.viewTop());
    // More than one pass queues the same three layers again.
    for (int32_t pass = 0; pass < layerPasses; ++pass)
        for (int32_t i = 0; i < 3; ++i)
            field.layers[i].drawTiles(context, field.scrolls[i].x + left, field.scrolls[i].y + top);
    const bool showTouch = debugSwitch(field, debugShowTch);
    if (showTouch)
        field.layers[0].drawAttributes(context, field.scrolls[0].x + left, field.scrolls[0].y + top);
    drawSprites(field, context, view, left, top);
    field.layers[0].drawCover(context, field.scrolls[0].x + left, field.scrolls[0].y + top);
    if (field.fllr && field.fllr->state != vqFllr::off)
        for (const vqFieldUnit* u : {&field.aer, &field.player, &field.arm})
            field.fllr->drawUnit(context, *u);
    if (showTouch) drawHitBoxes(field, context, left, top);
    // Queued after the tiles and sprites, yet it can lie behind them: the order on screen comes
    // from the texture, not from the call.
    if (context.texture(textureBack)) {
        const vqFieldHeader& h = field.header;
        context.fill(textureBack, {0, 0, field.screenWidth, field.screenHeight}, float(h.red) / 255,
                     float(h.green) / 255, float(h.blue) / 255, 1);
    }
    // The heads-up display: the stopwatch while flgU 50 is on, the beat meter while the enemy
    // count shows, the player's and the gauge's meters, the integers of the status layer and the
    // row of goods while the HUD shows.
    const vqFieldServices& services = field.services;
    const float hudStretch = services.screen.stretch;
    // The stopwatch depends on its flag alone, so it can be drawn with the HUD hidden.
    if (userFlag(field, userFlagStopwatch))
        field.stopwatch.draw(services.font1, field.screenWidth - 4 * hudStretch,
                             field.screenHeight - 10 * hudStretch);
    if (field.enemies.shown) field.beatMeter.draw(context);
    if (field.hudShown) {
        field.playerMeter.draw(context);
        field.gaugeMeter.draw(context);
        if (services.integers && services.font0)
            drawIntegers(vqStatePainter{context, *services.font0, services.frames}, *services.integers,
                         vqIntegers::layerStatus, 1, 1);
        drawGoodsRow(services, context);
    }
    const vqOverlayRect& o = field.overlay;
    // An alpha of 0 means there is no overlay.
    if (o.alpha > 0 && context.texture(o.texture))
        context.fill(o.texture, view, o.red, o.green, o.blue, o.alpha);
    field.letterbox.draw(context);
    field.credits.draw(context, debugSwitch(field, debugShowInfo));
    if (debugSwitch(field, debugShowInfo)) drawDebugInfo(field, left, top);
}
