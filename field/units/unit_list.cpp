/*
 * Keeps units in fixed arrays of slots, with a queue of spawn requests and a sorted list of
 * sprites beside them. A vqFieldUnitList allocates its units and one handle per unit; the handle
 * holds the unit's sprite parts and steps and draws it. A slot counts as free when its unit is not
 * alive, so removing a unit clears a flag and the memory is used again. For drawing,
 * updatePartRects must run before pushSprites, which reads the rectangles and the dimmed flag it
 * leaves. Containers report failures through errorSet and a false result.
 */
#include "field/units/unit_list.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "field/hud/meter.h"
#include "field/units/field_context.h"
#include "field/units/outside.h"
#include "field/units/type_registry.h"

#include <cmath>
#include <cstring>
#include <new>

// Spawn queue.

bool vqSpawnQueue::alloc(int32_t n) {
    // Pending requests are dropped even when the new allocation then fails; the queue is left
    // empty with capacity 0.
    release();
    if (n <= 0) {
        errorSet("** znMEM-z **");
        return false;
    }
    if (!zeroAlloc(requests, sizeof(vqSpawnRequest) * static_cast<size_t>(n))) return false;
    capacity = n;
    return true;
}

void vqSpawnQueue::release() {
    freeAndNull(requests);
    capacity = 0;
    count = 0;
    spare = 0;
}

bool vqSpawnQueue::pushCopy(const vqSpawnRequest& request) {
    // A full queue refuses the new request and keeps the older ones.
    if (!requests || count >= capacity) {
        errorSet("requ-ov");
        return false;
    }
    requests[count++] = request;
    return true;
}

bool vqSpawnQueue::push(int32_t kind, float x, float y, int32_t typeId, uint8_t param) {
    vqSpawnRequest request{};
    request.kind = kind;
    request.x = x;
    request.y = y;
    // Type ids are held in 16 bits, so a larger one wraps: 65537 would be stored as 1.
    request.typeId = static_cast<uint16_t>(typeId);
    request.param = param;
    return pushCopy(request);
}

bool vqSpawnQueue::pushNpc(float x, float y, int32_t typeId) {
    return push(unitKindNpc, x, y, typeId, 0);
}
bool vqSpawnQueue::pushParticle(float x, float y, int32_t typeId) {
    return push(unitKindPtc, x, y, typeId, 0);
}
bool vqSpawnQueue::pushBullet(float x, float y, int32_t typeId) {
    return push(unitKindBlt, x, y, typeId, 0);
}
bool vqSpawnQueue::pushDrm(float x, float y, int32_t typeId) {
    return push(unitKindDrm, x, y, typeId, 0);
}
bool vqSpawnQueue::pushSparkle(float x, float y, uint8_t param) {
    // Sparkles share particle type 10 and differ by param, which the other shorthands leave at 0.
    return push(unitKindPtc, x, y, 10, param);
}

bool vqSpawnQueue::popLast(vqSpawnRequest& out) {
    if (!requests || count <= 0) return false;
    // Last in, first out: requests pushed as A, B, C come back as C, B, A.
    out = requests[--count];
    return true;
}

// Handles.

bool vqFieldUnitHandle::bind(vqFieldUnit* target, int32_t partCount) {
    // Gives back the parts of the unit bound before, which may be this same target.
    release();
    unit = target;
    if (!unit) return false;
    unit->lifeState &= ~unitLifeAlive;
    // The pointer is overwritten without being freed, so the target must not hold parts that
    // something else still has to free.
    unit->parts = nullptr;
    unit->partCapacity = 0;
    unit->partsInUse = 0;
    // partCapacity is a single byte, so 255 parts is the limit; 256 would be stored as 0.
    if (partCount <= 0 || partCount > 255) {
        errorSet("** znMEM-z **");
        errorSet("fldunit(mem)");
        return false;
    }
    vqFieldUnitPart* parts = nullptr;
    if (!zeroAlloc(parts, sizeof(vqFieldUnitPart) * static_cast<size_t>(partCount))) {
        errorSet("fldunit(mem)");
        return false;
    }
    unit->parts = parts;
    unit->partCapacity = static_cast<uint8_t>(partCount);
    return true;
}

void vqFieldUnitHandle::release() {
    if (unit) {
        freeAndNull(unit->parts);
        unit->partCapacity = 0;
        unit->partsInUse = 0;
    }
    unit = nullptr;
}

void vqFieldUnitHandle::step(vqFieldContext* context, const vqInput* input) {
    vqFieldUnit* u = unit;
    if (!u || !u->behaviour || !unitAlive(u)) return;
    const int32_t lock = context ? context->lockLevel : 0;
    // A unit steps only while the lock level is below its threshold: with threshold 2 it moves at
    // levels 0 and 1 and stands still from 2 on. The player is let through at level 4 whatever its
    // threshold. Without a context the level counts as 0.
    const bool playerAtFour = u->kind == unitKindMpc && lock == 4;
    if (lock >= u->lockThreshold && !playerAtFour) return;
    // The timers run down only in steps that pass the lock, so a locked unit keeps the rest of its
    // hurt time.
    if (u->hurtTimer) --u->hurtTimer;
    if (u->stompTimer) --u->stompTimer;
    // Taken before the behaviour moves the unit, so prevX and prevY hold where this step began.
    u->prevX = u->x;
    u->prevY = u->y;
    sendUnitStep(u, input, context);
    // Contacts are cleared after the behaviour has run, so it can still read those set since the
    // last step. The slot remains valid memory even if the behaviour removed its unit.
    u->prevContact = u->contact;
    u->contact = 0;
    u->touchedSides = 0;
}

void vqFieldUnitHandle::updatePartRects() {
    vqFieldUnit* u = unit;
    if (!u || !unitAlive(u) || (u->drawFlags & unitDrawHidden) || !u->parts) return;
    vqFieldUnit* owner = u;
    // A part without life of its own blinks with the unit at the top of its chain; a part with
    // maxLife set uses its own hurt timer.
    if ((u->kindFlags & unitKindFlagPart) && u->maxLife == 0) owner = unitChainOwner(u);
    // Blinks two timer values out of every six: 5 and 4 give h = 2 and dim the unit, 3 down to 0
    // give 1 or 0 and show it, and 11 and 10 give 5, which dims it again. At timer 0 the flag is
    // cleared, so the blink ends shown.
    const int h = owner->hurtTimer / 2;
    if (h % 3 == 2 && !(owner->drawFlags & unitDrawNoBlink))
        u->drawFlags |= unitDrawDimmed;
    else
        u->drawFlags &= ~unitDrawDimmed;
    const bool noFacing = (u->drawFlags & unitDrawNoFacing) != 0;
    const bool ownerHidden = (owner->drawFlags & unitDrawHidden) != 0;
    // partsInUse is set elsewhere and may exceed the buffer, so the loop stops at the capacity.
    const int n = u->partsInUse < u->partCapacity ? u->partsInUse : u->partCapacity;
    for (int i = 0; i < n; ++i) {
        vqFieldUnitPart& p = u->parts[i];
        float left = float(p.sheetX) + float(p.frameW) * float(p.column);
        // The frame for direction 1 lies one frame to the right of that for direction 0. With
        // sheetX 64, frameW 16 and column 2, left is 96 for direction 0 and 112 for direction 1.
        if (!noFacing) left += float(p.frameW) * float(u->direction);
        const float top = float(p.sheetY) + float(p.frameH) * float(p.row);
        p.srcLeft = left;
        p.srcTop = top;
        // A hidden owner collapses its part's source to zero width, though the part itself is not
        // flagged hidden.
        p.srcRight = ownerHidden ? left : left + float(p.frameW);
        p.srcBottom = top + float(p.frameH);
        // Offsets are given for direction 0 and mirrored about the unit otherwise: at x 100 an
        // offset of 6 lands on 106 or on 94.
        p.worldX = (noFacing || u->direction == 0) ? u->x + p.offsetX : u->x - p.offsetX;
        p.worldY = u->y + p.offsetY;
    }
}

void vqFieldUnitHandle::pushSprites(vqSpriteSortList& sprites) {
    const vqFieldUnit* u = unit;
    // Dimmed means not drawn at all in this pass, which is what makes a hurt unit blink.
    if (!u || !unitAlive(u) || (u->drawFlags & (unitDrawHidden | unitDrawDimmed)) || !u->parts) return;
    const int n = u->partsInUse < u->partCapacity ? u->partsInUse : u->partCapacity;
    for (int i = 0; i < n; ++i) {
        const vqFieldUnitPart& p = u->parts[i];
        sprites.push(u->sheet, p.worldX, p.worldY, u->drawOffsetY, p.srcLeft, p.srcTop, p.srcRight,
                     p.srcBottom, u->opacity);
    }
}

void unitResetSlot(vqFieldUnit* unit) {
    // The part buffer belongs to the slot, not to the unit living in it. Its pointer and capacity
    // are carried over the clearing; otherwise the buffer would be lost and the next unit would
    // have no parts.
    vqFieldUnitPart* parts = unit->parts;
    const uint8_t capacity = unit->partCapacity;
    std::memset(static_cast<void*>(unit), 0, sizeof *unit);
    if (parts) std::memset(static_cast<void*>(parts), 0, sizeof(vqFieldUnitPart) * capacity);
    unit->parts = parts;
    unit->partCapacity = capacity;
}

bool unitCopyFrom(vqFieldUnit* destination, const vqFieldUnit* source) {
    // Parts are copied one for one into the destination's own buffer, so both buffers must be of
    // equal size. A mismatch fails before anything is written.
    if (destination->partCapacity != source->partCapacity) {
        errorSet("prtn");
        return false;
    }
    // The destination keeps its serial and its part buffer; taking over the source's pointer would
    // leave two units sharing one buffer. The parent and target pointers are copied as they are,
    // and callers here clear them.
    const int16_t serial = destination->serial;
    vqFieldUnitPart* parts = destination->parts;
    std::memcpy(static_cast<void*>(destination), source, sizeof *destination);
    destination->serial = serial;
    destination->parts = parts;
    if (parts && source->parts && parts != source->parts)
        std::memcpy(static_cast<void*>(parts), source->parts, sizeof(vqFieldUnitPart) * source->partCapacity);
    return true;
}

bool unitNameMatches(const vqFieldUnit* unit, const char* name) {
    if (!unitAlive(unit) || !name || !name[0]) return false;
    // Only the part before a '[' counts, and the scan is bounded because the name may fill its
    // field without a terminator. A unit named "door[2]" matches "door", but neither "doo" nor
    // "door[2]".
    size_t n = 0;
    while (n < unitNameSize && unit->name[n] && unit->name[n] != '[') ++n;
    return std::strlen(name) == n && std::strncmp(unit->name, name, n) == 0;
}

vqFieldUnit* unitChainOwner(vqFieldUnit* unit) {
    vqFieldUnit* owner = unit;
    // Climbs at most eight parents, so a ring of parents cannot loop for ever. A dead parent ends
    // the climb at the last live unit, which may be the unit itself.
    for (int i = 0; i < 8 && (owner->kindFlags & unitKindFlagPart); ++i) {
        vqFieldUnit* parent = owner->parent;
        if (!unitAlive(parent)) break;
        owner = parent;
    }
    return owner;
}

bool unitDropPickup(vqFieldUnit* unit, vqFieldContext* context) {
    vqUnitOutside* outside = context ? context->outside : nullptr;
    vqSpawnQueue* queue = context ? context->spawnQueue : nullptr;
    if (!outside || !queue) return false;
    uint8_t hit = 0, value = 0;
    outside->gameRandByte(unit->dropBag, hit, value);
    // Type 53 drops on a hit alone, and the result is false even when a pickup was queued.
    if (unit->typeId == 53) {
        if (hit) queue->pushNpc(unit->x, unit->y - 2, 256);
        return false;
    }
    // A value takes precedence over a hit, so at most one pickup is queued.
    if (value) return queue->pushNpc(unit->x, unit->y, 256);
    // The second pickup also needs the player's consent to the drop query, and a dot counter that
    // is absent or has a total of 0.
    if (hit && context->player && sendUnitDropQuery(context->player, context) &&
        (!context->dotCounter || context->dotCounter->total == 0))
        return queue->pushNpc(unit->x, unit->y, 257);
    return false;
}

bool unitRemove(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit) return false;
    // The player is never removed this way; the attempt is recorded as an error.
    if (unit->kind == unitKindMpc) {
        errorSet("rmvMPC");
        return false;
    }
    vqUnitOutside* outside = context ? context->outside : nullptr;
    if (unit->kind == unitKindNpc) {
        // References to the unit are dropped and its messages sent while it still counts as alive.
        // The gauge is unbound by the address of life, which the slot's next unit will reuse.
        if (outside) outside->forgetUnit(unit);
        if (context && context->gaugeMeter) context->gaugeMeter->unbindShort(&unit->life);
        sendUnitRemoved(unit, context);
        unitDropPickup(unit, context);
        if ((unit->kindFlags & unitKindFlagEnemy) && context && context->enemyCounter)
            stepBoundedCount(context->enemyCounter->count, context->enemyCounter->total);
        // Cleared after the enemy has been counted, so the dead slot no longer passes as an enemy.
        unit->kindFlags &= ~unitKindFlagEnemy;
        unit->lifeState &= ~unitLifeAlive;
        return true;
    }
    unit->lifeState &= ~unitLifeAlive;
    // Expects a live bullet: a second call would take it off both counts again. The tests for zero
    // keep the counts from going below it.
    if (unit->kind == unitKindBlt) {
        if (context && context->liveBullets > 0) --context->liveBullets;
        if (unit->parent && unit->parent->childCount) --unit->parent->childCount;
    }
    return true;
}

vqHitBox unitHitBox(const vqFieldUnit* unit, float cameraX, float cameraY, bool useMapBox) {
    float hw = useMapBox ? unit->mapHalfW : unit->boxHalfW;
    float hh = useMapBox ? unit->mapHalfH : unit->boxHalfH;
    // A box without size still gets a half extent of 1, so it stays visible as 2 units across.
    if (hw == 0) hw = 1;
    if (hh == 0) hh = 1;
    // Converts to camera coordinates: x 50 with half width 8 and camera 10 spans 32 to 48.
    vqHitBox box{unit->x - hw - cameraX,
                 unit->y - hh - cameraY,
                 unit->x + hw - cameraX,
                 unit->y + hh - cameraY,
                 0,
                 0,
                 0,
                 0};
    // The first match decides the colour, so a solid block that also does contact damage shows as
    // red at 0.8.
    if (unit->contactDamage > 0) {
        box.red = 1, box.alpha = 0.8f;
    } else if (unit->unitFlags & unitFlagSolidBlock) {
        box.red = 1, box.alpha = 0.5f;
    } else if (unit->unitFlags & unitFlagActive) {
        box.green = 1, box.alpha = 0.5f;
    } else {
        box.blue = 1, box.alpha = 0.2f;
    }
    return box;
}

// Lists.

bool vqFieldUnitList::init(int32_t count, int32_t partsPerUnit) {
    release();
    if (count <= 0) {
        errorSet("** znMEM-z **");
        return false;
    }
    if (!zeroAlloc(units, sizeof(vqFieldUnit) * static_cast<size_t>(count))) return false;
    handles = new (std::nothrow) vqFieldUnitHandle[static_cast<size_t>(count)];
    if (!handles) {
        errorSet("** znMEM **");
        freeAndNull(units);
        return false;
    }
    capacity = count;
    for (int32_t i = 0; i < count; ++i) {
        // One failed bind undoes the whole list, so a list is either complete or empty.
        if (!handles[i].bind(&units[i], partsPerUnit)) {
            release();
            return false;
        }
    }
    return true;
}

void vqFieldUnitList::release() {
    // Handles go before the units, because a handle's release() writes to the unit it is bound to.
    delete[] handles;
    handles = nullptr;
    freeAndNull(units);
    capacity = 0;
}

void vqFieldUnitList::step(vqFieldContext* context, const vqInput* input) {
    // Runs in slot order and checks each unit at its turn: one removed earlier in the pass is
    // skipped, one placed in a higher slot steps in the same pass.
    for (int32_t i = 0; i < capacity; ++i) handles[i].step(context, input);
}

void vqFieldUnitList::updatePartRects() {
    for (int32_t i = 0; i < capacity; ++i) handles[i].updatePartRects();
}

void vqFieldUnitList::pushSprites(vqSpriteSortList& sprites) {
    for (int32_t i = 0; i < capacity; ++i) handles[i].pushSprites(sprites);
}

bool vqFieldUnitList::findByName(vqFieldUnit*& out, const char* name) {
    for (int32_t i = 0; i < capacity; ++i) {
        // The lowest matching slot wins; out is left untouched when there is none.
        if (unitNameMatches(&units[i], name)) {
            out = &units[i];
            return true;
        }
    }
    return false;
}

bool vqFieldUnitList::findGate(vqFieldUnit*& out, int32_t key) {
    // Only live gates: a freed slot still holds the gate of the last room.
    for (int32_t i = 0; i < capacity; ++i) {
        vqFieldUnit& u = units[i];
        if (unitAlive(&u) && (u.kindFlags & unitKindFlagGate) && u.param == key) {
            out = &u;
            return true;
        }
    }
    return false;
}

int32_t vqFieldUnitList::retypeByName(vqFieldContext* context, const char* unitName, const char* typeName) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        vqFieldUnit& u = units[i];
        if (!unitNameMatches(&u, unitName)) continue;
        int32_t id = 0;
        const vqUnitTypeRegistry* registry = context ? context->unitTypes : nullptr;
        // The id is looked up for each unit, since units of one name can differ in kind. An id of
        // 0 counts as not found.
        if (!typeName || !registry || !registry->findTypeIdByName(id, u.kind, typeName) || id == 0) {
            errorSet("fus:%d-%s", u.kind, typeName ? typeName : "");
            // A failure returns 0 even if units in earlier slots have already been retyped.
            return 0;
        }
        if (!registry->spawnByType(context, &u, id)) {
            errorSet("fus:%d-%s", u.kind, typeName);
            return 0;
        }
        ++n;
    }
    return n;
}

int32_t vqFieldUnitList::freezeEnemies(vqFieldContext* context) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        vqFieldUnit& u = units[i];
        if (!unitAlive(&u) || !(u.kindFlags & unitKindFlagEnemy) || (u.lifeState & unitLifeContactOff))
            continue;
        // The count is of units told to freeze, whatever their behaviour made of the act.
        sendUnitAct(&u, "frez", context);
        ++n;
    }
    return n;
}

int32_t vqFieldUnitList::removeEnemies(vqFieldContext* context) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        if (unitAlive(&units[i]) && (units[i].kindFlags & unitKindFlagEnemy) &&
            unitRemove(&units[i], context))
            ++n;
    }
    return n;
}

int32_t vqFieldUnitList::removeByType(vqFieldContext* context, int32_t typeId) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        // Compares ids without looking at the kind, so units of different kinds with the same id
        // all go.
        if (unitAlive(&units[i]) && units[i].typeId == typeId && unitRemove(&units[i], context)) ++n;
    }
    return n;
}

bool vqFieldUnitList::owns(const vqFieldUnit* unit) const {
    // Accepts pointers from the first slot up to, but not including, units + capacity, which keeps
    // out units of another list. An empty list owns nothing.
    return unit && capacity > 0 && unit >= units && unit < units + capacity;
}

bool vqFieldUnitList::remove(vqFieldContext* context, vqFieldUnit* unit) {
    if (!owns(unit) || !unitAlive(unit)) return false;
    return unitRemove(unit, context);
}

int32_t vqFieldUnitList::shiftByName(float dx, float dy, const char* name) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        if (!unitNameMatches(&units[i], name)) continue;
        units[i].x += dx;
        units[i].y += dy;
        ++n;
    }
    return n;
}

int32_t vqFieldUnitList::setActByName(vqFieldContext* context, const char* actName, const char* unitName) {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        if (!unitNameMatches(&units[i], unitName)) continue;
        sendUnitAct(&units[i], actName, context);
        ++n;
    }
    return n;
}

bool vqFieldUnitList::setActOfUnit(vqFieldContext* context, const char* actName, vqFieldUnit* unit) {
    if (!owns(unit) || !unitAlive(unit)) return false;
    sendUnitAct(unit, actName, context);
    return true;
}

bool vqFieldUnitList::storeUnit(const vqFieldUnit* unit) {
    // Units are matched by name when restored, so an unnamed one could never be found again.
    if (!unit || !unit->name[0]) return false;
    const int32_t slot = freeSlot(0);
    if (slot < 0) {
        errorSet("fumov:%d", capacity);
        return false;
    }
    vqFieldUnit& copy = units[slot];
    // The copied life state marks the slot as taken, so the next freeSlot call moves past it.
    if (!unitCopyFrom(&copy, unit)) return false;
    // These would still point at units outside the store, whose slots may hold something else by
    // the time of the restore.
    copy.parent = nullptr;
    copy.target = nullptr;
    return true;
}

int32_t vqFieldUnitList::storeNamedUnits(const vqFieldUnitList& source) {
    for (int32_t i = 0; i < capacity; ++i) {
        // Empties the store first, so it holds only units from this call; the part buffers stay
        // for reuse.
        units[i].lockThreshold = 0;
        units[i].lifeState = 0;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < source.capacity; ++i) {
        const vqFieldUnit& u = source.units[i];
        if (unitAlive(&u) && u.name[0] && storeUnit(&u)) ++n;
    }
    return n;
}

void vqFieldUnitList::restoreNamedUnits(vqFieldUnitList& target, int32_t& restored, int32_t& missing) const {
    restored = missing = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        const vqFieldUnit& stored = units[i];
        if (!unitAlive(&stored) || !stored.name[0]) continue;
        vqFieldUnit* namesake = nullptr;
        for (int32_t j = 0; j < target.capacity && !namesake; ++j) {
            vqFieldUnit& t = target.units[j];
            // Compares the full name, bracket included, unlike unitNameMatches: "door[1]" and
            // "door[2]" are different units here.
            if (unitAlive(&t) && std::strncmp(t.name, stored.name, unitNameSize) == 0) namesake = &t;
        }
        if (!namesake) {
            ++missing;
            continue;
        }
        // A unit whose part capacity differs is skipped and counted neither as restored nor as
        // missing.
        if (!unitCopyFrom(namesake, &stored)) continue;
        namesake->parent = nullptr;
        namesake->target = nullptr;
        ++restored;
    }
}

bool vqFieldUnitList::findNearestAnchor(vqFieldUnit*& out, const vqFieldUnit* unit, float baseWidth) {
    // The reach is 15 base widths, so a width of 16 finds anchors nearer than 240. At exactly that
    // distance an anchor is not taken, and of two equally near the lower slot wins.
    double best = 15.0 * baseWidth;
    bool found = false;
    int32_t seen = 0;
    for (int32_t i = 0; i < capacity && seen < 16; ++i) {
        vqFieldUnit& u = units[i];
        if (!unitAlive(&u) || u.typeId != 4) continue;
        // At most 16 live anchors are measured; those in later slots are not considered, even if
        // nearer.
        ++seen;
        const double d = std::hypot(double(u.x) - unit->x, double(u.y) - unit->y);
        if (d < best) {
            best = d;
            out = &u;
            found = true;
        }
    }
    return found;
}

int32_t vqFieldUnitList::freeSlot(int32_t start) const {
    // A negative start means the first slot; a start past the end gives -1, like a full list.
    for (int32_t i = start < 0 ? 0 : start; i < capacity; ++i)
        if (!unitAlive(&units[i])) return i;
    return -1;
}

int32_t vqFieldUnitList::liveCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) n += unitAlive(&units[i]) ? 1 : 0;
    return n;
}

void vqFieldUnitList::freeAll() {
    for (int32_t i = 0; i < capacity; ++i) {
        // Clears the slots directly, without unitRemove: no removal messages, drops or counter
        // changes follow.
        units[i].lifeState = 0;
        units[i].lockThreshold = 0;
    }
}

int16_t nextUnitSerial(int16_t serial) {
    const int32_t next = int32_t(serial) + 1;
    // After 20000 the serial goes back to 10000, so the numbers below that are not reached again
    // by counting on.
    return static_cast<int16_t>(next > 20000 ? 10000 : next);
}

// Sprite list.

bool vqSpriteSortList::init(int32_t n, int32_t mode) {
    // Refuses a second init while entries exist; release() has to come first.
    if (entries) return false;
    if (n <= 0) {
        errorSet("** znMEM-z **");
        return false;
    }
    if (!zeroAlloc(storage_, sizeof(vqSpriteEntry) * static_cast<size_t>(n))) return false;
    if (!zeroAlloc(entries, sizeof(vqSpriteEntry*) * static_cast<size_t>(n))) {
        freeAndNull(storage_);
        return false;
    }
    // Entries are pointers into storage_, so sorting shifts pointers and leaves the sprite data in
    // place.
    for (int32_t i = 0; i < n; ++i) entries[i] = &storage_[i];
    capacity = n;
    sortMode = mode;
    count = 0;
    return true;
}

void vqSpriteSortList::release() {
    freeAndNull(entries);
    freeAndNull(storage_);
    capacity = 0;
    count = 0;
}

bool vqSpriteSortList::push(int32_t sheet, float x, float y, float drawOffsetY, float left, float top,
                            float right, float bottom, float opacity) {
    // A full list drops the new sprite and keeps those already pushed.
    if (!entries || count >= capacity) {
        errorSet("ovspr:%d", count);
        return false;
    }
    // The entry behind the last used one is free; it moves to its sorted place.
    vqSpriteEntry* e = entries[count];
    *e = vqSpriteEntry{sheet, x, drawOffsetY, left, top, right, bottom, opacity, 1, y};
    // In modes other than 1 the entry stays at the end, so the list keeps push order.
    int32_t at = count;
    if (sortMode == 1) {
        // The first entry whose y is greater: equal depths keep their push order.
        int32_t lo = 0, hi = count;
        // With depths 10, 20, 20, 30 and a new 20, mid 2 moves lo to 3, mid 3 moves hi to 3, and
        // the entry goes in at 3, behind its equals.
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (entries[mid]->y > y)
                hi = mid;
            else
                lo = mid + 1;
        }
        at = lo;
        // The shift overwrites the pointer at entries[count], which e has kept; it is put back at
        // its sorted place, so no entry is lost or doubled.
        std::memmove(&entries[at + 1], &entries[at],
                     sizeof(vqSpriteEntry*) * static_cast<size_t>(count - at));
        entries[at] = e;
    }
    ++count;
    return true;
}
