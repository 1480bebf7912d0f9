/*
 * Runs the animated units of the world map from a fixed pool of slots. spawn and spawnTravel take
 * a free slot, fill in its places and call start, which sets the unit up by its row and may end it
 * at once; step then updates each live unit once per call. Times are counted in these updates, and
 * the units act on the world at fixed points of their run: opening a room, turning the facing,
 * selecting the invaded room or adding an artifact. Ending a unit frees its slot and, unless the
 * caller says otherwise, raises the shared `done`.
 */
#include "field/world/world_units.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "field/world/world.h"
#include "game/state/goods.h"

#include <cstring>

namespace {

// The animation frame toggles between 0 and 1 once in n updates.
void toggleEvery(vqWorldUnit& u, int32_t n) {
    // With n = 16 the frame changes on the 16th call and the timer starts again. The XOR needs a
    // frame of 0 or 1.
    if (++u.frameTimer < n) return;
    u.frameTimer = 0;
    u.frame ^= 1;
}

// Counts one update of the unit's state; true when its n-th update has passed (the counter
// starts again).
bool stateOver(vqWorldUnit& u, int32_t n) {
    if (++u.counter < n) return false;
    u.counter = 0;
    ++u.state;
    return true;
}

// The position between start and end after `count` of `n` updates.
void moveAlong(vqWorldUnit& u, int32_t count, int32_t n) {
    u.x = u.startX + (u.endX - u.startX) * float(count) / float(n);
    u.y = u.startY + (u.endY - u.startY) * float(count) / float(n);
}

char sideOfDirection(int32_t direction) {
    switch (direction) {
    case 0:
        return vqWorld::sideLeft;
    case 1:
        return vqWorld::sideRight;
    case 3:
        return vqWorld::sideUp;
    default:
        return vqWorld::sideDown;
    }
}

} // namespace

// Indexed by row number, so the entries must stay in the order of the row constants. Row 0 only
// fills its place: take refuses it.
const vqWorldUnits::RowDef vqWorldUnits::rows[rowCount] = {
    {"dum", {0, 0, 0, 0}, false},
    {"current", {400, 0, 432, 32}, false},
    {"expand", {352, 192, 384, 208}, false},
    {"goal", {384, 192, 432, 224}, false},
    {"invader", {368, 64, 400, 96}, true},
    {"myShip", {352, 128, 400, 160}, true},
    {"storeArti", {480, 128, 512, 160}, false},
};

void vqWorldUnits::clear() {
    // Drops the units without ending them, so nothing they had still to do takes place.
    for (vqWorldUnit& u : units) u = vqWorldUnit();
    done = false;
}

void vqWorldUnits::end(vqWorldUnit& u, bool setDone) {
    u.flags = 0;
    if (setDone) done = true;
}

vqWorldUnit* vqWorldUnits::take(int32_t row) {
    if (row < rowCurrent || row >= rowCount) return nullptr;
    for (vqWorldUnit& u : units) {
        if (u.flags & vqWorldUnit::alive) continue;
        // Wipes what the slot's last unit left, so counters, state and speed start afresh.
        u = vqWorldUnit();
        u.row = row;
        u.sprite = rows[row].sprite;
        u.directional = rows[row].directional;
        u.flags = vqWorldUnit::alive | vqWorldUnit::visible;
        return &u;
    }
    return nullptr;
}

bool vqWorldUnits::spawn(float x, float y, int32_t row, int32_t param, uint8_t kind, int32_t direction) {
    vqWorldUnit* u = take(row);
    if (!u) return false;
    // Start and end are the same point, so moveAlong leaves such a unit in place.
    u->startX = u->endX = u->x = x;
    u->startY = u->endY = u->y = y;
    u->param = param;
    u->kind = kind;
    u->direction = direction;
    start(*u);
    return true;
}

bool vqWorldUnits::spawnTravel(int32_t row, vqRoom* from, vqRoom* to, uint8_t kind, int32_t direction) {
    float sx = 0, sy = 0, ex = 0, ey = 0;
    // Both centres are found before a slot is taken, so a failure here uses none up.
    if (!world_.getRoomMapCentre(from, sx, sy) || !world_.getRoomMapCentre(to, ex, ey)) return false;
    vqWorldUnit* u = take(row);
    if (!u) return false;
    u->startX = u->x = sx;
    u->startY = u->y = sy;
    u->endX = ex;
    u->endY = ey;
    u->kind = kind;
    u->direction = direction;
    u->from = from;
    u->to = to;
    start(*u);
    return true;
}

bool vqWorldUnits::spawnPlayerShip(vqRoom* from, vqRoom* to, uint8_t kind) {
    // The direction 2 does not last: start chooses the ship's own.
    return spawnTravel(rowMyShip, from, to, kind, 2);
}

bool vqWorldUnits::spawnCellMarker(int32_t column, int32_t row) {
    const znRectF& cell = world_.layout().room;
    // The half puts the marker in the middle of its cell: column 3 with cells 16 wide gives 3.5 *
    // 16 = 56.
    return spawn((float(column) + 0.5f) * cell.width(), (float(row) + 0.5f) * cell.height(), rowCurrent, 0, 0,
                 5);
}

bool vqWorldUnits::invadeNeighbourRoom(char side) {
    vqRoom* current = world_.currentRoom();
    int32_t direction = 0;
    vqRoom* neighbour = current ? world_.findRoomInDirection(current, side, direction, true) : nullptr;
    if (!neighbour) return false;
    // Turns a direction into the side bit that expandCurrentRoom turns back: right is direction 1,
    // bit 4, direction 1 again. Direction 2 has no side and so no bit.
    static const int32_t bits[5] = {1, 4, 0, 2, 8};
    expandCurrentRoom(bits[direction]);
    return spawnTravel(rowInvader, current, neighbour, 0, direction);
}

void vqWorldUnits::spawnArtifactUnits(int32_t goodsId) {
    vqRoom* current = world_.currentRoom();
    spawnTravel(rowCurrent, current, current, 0, 2);
    // The artifact's id travels in `kind`, from which update hands it on when the unit lands.
    spawnTravel(rowStoreArti, current, current, uint8_t(goodsId), 2);
}

bool vqWorldUnits::expandCurrentRoom(int32_t sideBits) {
    vqRoom* current = world_.currentRoom();
    if (!current) return false;
    current->flags |= vqRoom::flagExpanded;
    static const struct { int32_t bit, direction; } sides[] = {{1, 0}, {2, 3}, {4, 1}, {8, 4}};
    // Bits can be combined: 5 sends one unit left and one right.
    for (const auto& s : sides)
        if (sideBits & s.bit) spawnTravel(rowExpand, current, current, 0, s.direction);
    return true;
}

void vqWorldUnits::step() {
    for (vqWorldUnit& u : units)
        if (u.flags & vqWorldUnit::alive) update(u);
}

void vqWorldUnits::start(vqWorldUnit& u) {
    switch (u.row) {
    case rowCurrent:
        u.height = 6;
        // Only the plain marker shows; a carrying one is a travel record alone.
        if (u.kind != 0) end(u, false);
        break;
    case rowExpand: {
        int32_t direction = 0;
        // From here on `from` is the neighbour to be opened, no longer the room the unit was
        // spawned in. If that room is open already there is nothing to do, and the unit ends
        // before it shows.
        if (vqRoom* found = world_.findRoomInDirection(u.from, sideOfDirection(u.direction), direction, true))
            u.from = found;
        if (!u.from || u.from->isOpen()) {
            end(u, false);
            break;
        }
        world_.getRoomMapCentre(u.from, u.x, u.y);
        break;
    }
    case rowGoal:
        u.y -= 12;
        break;
    case rowInvader:
        u.height = 12;
        break;
    case rowMyShip:
        u.height = 4;
        // A waiting ship (kind 0) takes direction 1; a travelling one takes 1 only if it ends
        // farther right.
        u.direction = u.kind == 0 ? 1 : (u.endX > u.startX ? 1 : 0);
        break;
    case rowStoreArti:
        u.height = 8;
        // Kept out of the error record: it would hold the error screen while the unit flies.
        logPrintf("atri-mada");
        break;
    default:
        break;
    }
}

void vqWorldUnits::update(vqWorldUnit& u) {
    switch (u.row) {
    case rowCurrent:
        toggleEvery(u, 16);
        break;
    case rowExpand:
        // Four frames of 3 updates make a cycle of 12, which runs five times before the room opens
        // at update 60.
        if (++u.frameTimer >= 3) {
            u.frameTimer = 0;
            u.frame = (u.frame + 1) % 4;
        }
        if (++u.counter >= 60) {
            world_.openWorldRoom(u.from);
            end(u, false);
        }
        break;
    case rowGoal:
        toggleEvery(u, 9);
        // stateOver has to come first, as it raises the state that is then compared: the unit ends
        // after two rounds of 60.
        if (stateOver(u, 60) && u.state == 2) end(u);
        break;
    case rowInvader:
        if (u.state == 0) {
            toggleEvery(u, 7);
            if (stateOver(u, 60)) world_.setFacing(u.startX <= u.endX);
        } else if (u.state == 1) {
            toggleEvery(u, 3);
            // The counter is raised only afterwards, by stateOver, so it runs from 0 to 29 here.
            // The + 1 makes the first update move 1/30 of the way and the 30th reach the end.
            moveAlong(u, u.counter + 1, 30);
            stateOver(u, 30);
        } else {
            toggleEvery(u, 7);
            if (stateOver(u, 20)) {
                // The current room changes only now, after 60 updates of waiting, 30 of travel and
                // 20 at the goal.
                world_.selectRoom(u.to);
                end(u);
            }
        }
        break;
    case rowMyShip:
        if (u.kind == 0) {
            toggleEvery(u, 9);
            if (stateOver(u, 30)) end(u);
        } else if (u.state == 0) {
            toggleEvery(u, 7);
            stateOver(u, 30);
        } else if (u.state == 1) {
            // The lift-off gains speed below height 16 and loses it above, within -1 and 1. Only
            // upward speed is applied, so the ship never sinks here: from 4 it rises to about 21
            // in the 30 updates.
            u.speedY += u.height < 16 ? 0.1f : -0.1f;
            u.speedY = u.speedY < -1 ? -1 : u.speedY > 1 ? 1 : u.speedY;
            if (u.speedY > 0) u.height += u.speedY;
            toggleEvery(u, 3);
            if (stateOver(u, 30)) world_.setFacing(u.startX <= u.endX);
        } else if (u.state == 2) {
            toggleEvery(u, 3);
            moveAlong(u, u.counter + 1, 30);
            stateOver(u, 30);
        } else {
            // Coming down from about 21 at 0.6 an update takes some 29 of the 60 updates; the rest
            // is spent on the ground.
            if (u.height > 4) {
                u.height -= 0.6f;
                toggleEvery(u, 9);
            } else {
                toggleEvery(u, 4);
            }
            if (stateOver(u, 60)) end(u);
        }
        break;
    case rowStoreArti:
        toggleEvery(u, 3);
        if (u.state == 0) {
            // Rises for the first 30 of 60 updates, from 8 to 38, then hovers.
            if (u.counter < 30) u.height += 1;
            if (stateOver(u, 60)) u.speedY = 3;
        } else if (u.state == 1) {
            // The fall-off is matched to the 120 updates of the flight: 38 + 3 * 120 - 0.055 *
            // 7260 is about -1, so the arc comes down as the unit reaches its end.
            u.speedY -= 0.055f;
            u.height += u.speedY;
            moveAlong(u, u.counter + 1, 120);
            if (stateOver(u, 120)) {
                if (artifacts_) artifacts_->addById(u.kind);
                // Hidden but still alive: the slot stays taken and `done` waits for another 60
                // updates.
                u.flags &= ~vqWorldUnit::visible;
            }
        } else if (stateOver(u, 60)) {
            end(u);
        }
        break;
    default:
        break;
    }
}
