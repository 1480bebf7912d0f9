/*
 * Builds, resets and tears down the state of room play, and offers small operations on it. A load
 * first reads and checks the ini section into a plain record, copies that to the field, then runs
 * the build steps in a fixed order, since later steps take sizes from or bind to what earlier ones
 * set up. The context is filled with pointers into the field itself once every step has succeeded.
 * The play reset sends the player and its companions their init through that context. Release
 * undoes a whole or partial load and also runs at the start of the next one.
 */
#include "field/play/field.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/text_table.h"
#include "field/play/events/event_seam.h"
#include "field/units/camera/camera_steps.h"
#include "field/units/collision.h"
#include "field/units/outside.h"
#include "field/units/type_registry.h"
#include "field/units/unit_messages.h"
#include "field/world/world.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Pools, rooms and grids larger than these are refused: a section must never make the game
// allocate without bound.
constexpr int32_t largestPool = 1 << 14;
constexpr int32_t largestMapSide = 4096;
// The side limit alone would let 4096 x 4096 = 16777216 cells through, so the product has its own
// limit: 4096 x 256 just fits, 4096 x 257 is refused.
constexpr int64_t largestMapCells = 1 << 20;
constexpr int32_t largestCell = 1024;

struct FieldSection {
    int32_t gridW = 0, gridH = 0, guideX = 0, guideY = 0;
    int32_t maxNpc = 0, maxBlt = 0, maxPtc = 0, maxNtf = 0;
    int32_t fllrMv = 0, cornerGap = 0;
    bool sort = false;
    bool lifeInIntegers = false;
    int32_t mapMaxX = 0, mapMaxY = 0, deadStun = 0;
};

// Returns false in every case, so that a check can record the key and fail in one return
// statement.
bool keyFails(const char* key) {
    errorSet("field.ini(%s)", key);
    return false;
}

// Stops at the first bad key, which may leave s partly filled; load keeps s as a local and copies
// it to the field only on success.
bool readFieldSection(const znCatalog& catalog, FieldSection& s) {
    znTextTable table;
    if (!catalog.loadIni(table, "field", true)) return false;
    // Each row pairs a key with its target and its inclusive range. Cell and guide sizes start at
    // 1, pools may be empty, and fllr_mv and crnr_gap take any integer.
    const struct {
        const char* key;
        int32_t* value;
        int32_t low, high;
    } ints[] = {
        {"grid_w", &s.gridW, 1, largestCell},         {"grid_h", &s.gridH, 1, largestCell},
        {"guide_x", &s.guideX, 1, largestMapSide},    {"guide_y", &s.guideY, 1, largestMapSide},
        {"max_npc", &s.maxNpc, 0, largestPool},       {"max_blt", &s.maxBlt, 0, largestPool},
        {"max_ptc", &s.maxPtc, 0, largestPool},       {"max_ntf", &s.maxNtf, 0, largestPool},
        {"fllr_mv", &s.fllrMv, INT32_MIN, INT32_MAX}, {"crnr_gap", &s.cornerGap, INT32_MIN, INT32_MAX},
    };
    for (const auto& k : ints) {
        if (!iniGetInt(table, k.key, *k.value)) return false;
        if (*k.value < k.low || *k.value > k.high) return keyFails(k.key);
    }
    const char *sort = nullptr, *life = nullptr;
    if (!table.getCell(sort, 1, "put_sort") || !table.getCell(life, 1, "mpc_life")) return false;
    // Any text other than "y" turns sorting off without an error, unlike mpc_life below, where an
    // unknown word fails the load.
    s.sort = std::strcmp(sort, "y") == 0;
    if (std::strcmp(life, "default") == 0) {
        s.lifeInIntegers = false;
    } else if (std::strcmp(life, "integer") == 0) {
        s.lifeInIntegers = true;
    } else {
        errorSet("mpc_life");
        return false;
    }
    if (!iniGetInt(table, "map_max_x", s.mapMaxX) || !iniGetInt(table, "map_max_y", s.mapMaxY)) return false;
    if (s.mapMaxX < 1 || s.mapMaxX > largestMapSide) return keyFails("map_max_x");
    // The product is checked once both sides are within range, and a room with too many cells is
    // reported under map_max_y even when the width is the larger side.
    if (s.mapMaxY < 1 || s.mapMaxY > largestMapSide || int64_t(s.mapMaxX) * s.mapMaxY > largestMapCells)
        return keyFails("map_max_y");
    if (!iniGetInt(table, "dead_stun", s.deadStun)) return false;
    if (s.deadStun < 0) return keyFails("dead_stun");
    return true;
}

// Behaviour and kind are carried across the slot reset because resetPlayState sends the unit its
// init next and then tests its kind to tell the player from the companions.
void resetCompanion(vqFieldUnit& u) {
    const vqUnitBehaviour behaviour = u.behaviour;
    const uint8_t kind = u.kind;
    unitResetSlot(&u);
    u.behaviour = behaviour;
    u.kind = kind;
    u.lifeState = unitLifeAlive;
    // One part is in use at the start, but never more than the unit has: a capacity of 3 gives 1,
    // a capacity of 0 gives 0.
    u.partsInUse = u.partCapacity > 0 ? 1 : 0;
}

void takeRowBehaviour(vqFieldUnit& u, const vqUnitTypeRegistry* types, int32_t kind) {
    const vqUnitTypeRow* row = nullptr;
    // Without a registry, or without a row for the kind, the behaviour becomes null and the load
    // goes on; row is read only when findRow reports success.
    u.behaviour = types && types->findRow(row, kind, 0) ? row->behaviour : nullptr;
}

// The load's steps, in their order; a step that fails stops the load, which then releases all.

void takeFieldSection(vqField& f, const FieldSection& s) {
    f.cellW = float(s.gridW);
    f.cellH = float(s.gridH);
    f.guideX = s.guideX;
    f.guideY = s.guideY;
    f.maxNpc = s.maxNpc;
    f.maxBlt = s.maxBlt;
    f.maxPtc = s.maxPtc;
    f.maxNtf = s.maxNtf;
    f.fllrSpeed = float(s.fllrMv);
    f.cornerGap = float(s.cornerGap);
    f.sortSprites = s.sort;
    f.mapMaxX = s.mapMaxX;
    f.mapMaxY = s.mapMaxY;
    f.deadStun = s.deadStun;
    // Replaces the whole flag word. wireContext later fills the same context without touching
    // flags, so this choice lasts until release clears the context.
    f.context.flags = s.lifeInIntegers ? fieldLifeInIntegers : 0;
}

// The spawn queue, the room's placements and the three layers at the largest map; the scenery
// layers may fail to be made and stay empty.
bool makeMapLayers(vqField& f, float width, float height) {
    // Layer 0 must succeed, because the context hands it to the units as their collision layer and
    // setCameraBounds takes the room size from it.
    if (!f.spawnQueue.alloc(spawnQueueCapacity) || !f.roomUnits.alloc(roomUnitCapacity) ||
        !f.layers[0].create(f.mapMaxX, f.mapMaxY, true))
        return false;
    f.layers[0].setView(width, height, f.cellW, f.cellH, areaMap0, areaAttribute);
    for (int32_t i = 1; i < 3; ++i) {
        // A layer that could not be made is released and still gets its view set, so the load
        // continues with that scenery missing.
        if (!f.layers[i].create(f.mapMaxX, f.mapMaxY, false)) f.layers[i].release();
        f.layers[i].setView(width, height, f.cellW, f.cellH, i == 1 ? areaMap1 : areaMap2, areaAttribute);
    }
    return true;
}

// The stopwatch, the counters, the letterbox, the overlay, the credits and the three meters.
bool makeHud(vqField& f, const znCatalog& data) {
    f.stopwatch = vqStopwatch{};
    f.enemies = vqEnemyCounter{};
    f.dots = vqDotCounter{};
    f.letterbox.init();
    f.overlay = initOverlayRect();
    f.credits.init();
    const vqScreenMetrics& screen = f.services.screen;
    return f.credits.create() && f.playerMeter.load(data, "meter_mpc", screen) &&
           f.gaugeMeter.load(data, "meter_npc", screen) && f.beatMeter.load(data, "meter_beat", screen);
}

// The back image, the scrolls and the restart point cleared; the player and its companions bound
// to their handles.
bool bindCompanions(vqField& f) {
    f.backImage[0] = '\0';
    for (vqLayerScroll& sc : f.scrolls) sc = vqLayerScroll{};
    f.restart = vqRestartPoint{};
    return f.playerHandle.bind(&f.player, 3) && f.armHandle.bind(&f.arm, 1) && f.aerHandle.bind(&f.aer, 2);
}

// The player's and the companions' behaviours from their rows, and the unit pools.
bool makePools(vqField& f) {
    f.player.kind = unitKindMpc;
    f.arm.kind = unitKindArm;
    f.aer.kind = unitKindAer;
    takeRowBehaviour(f.player, f.services.unitTypes, unitKindMpc);
    takeRowBehaviour(f.arm, f.services.unitTypes, unitKindArm);
    takeRowBehaviour(f.aer, f.services.unitTypes, unitKindAer);
    // The stored npcs get a pool as large as the live one. The chain stops at the first list that
    // fails, and load then releases those already made.
    return f.npc.init(f.maxNpc, fieldPartsPerUnit) && f.storedNpc.init(f.maxNpc, fieldPartsPerUnit) &&
           f.blt.init(f.maxBlt, fieldPartsPerUnit) && f.ptc.init(f.maxPtc, fieldPartsPerUnit) &&
           f.ntf.init(f.maxNtf, fieldPartsPerUnit);
}

bool makeSprites(vqField& f) {
    // Two entries for each slot of the four drawn pools plus nine more; storedNpc is not counted.
    // With pools of 512, 64, 256 and 32 this is 2 * 864 + 9 = 1737.
    const int32_t spriteCapacity = 2 * (f.maxNpc + f.maxBlt + f.maxPtc + f.maxNtf) + 9;
    logPrintf("sprs max:%d", spriteCapacity);
    return f.sprites.init(spriteCapacity, f.sortSprites ? 1 : 0);
}

// Only with fllr_mv.
bool makeFllr(vqField& f) {
    // A speed of 0 leaves fllr null and counts as success, so users of the pointer have to test
    // it, as resetPlayState does.
    if (f.fllrSpeed == 0) return true;
    f.fllr = new (std::nothrow) vqFllr;
    if (!f.fllr) {
        errorSet("** znMEM **");
        return false;
    }
    // These point at units inside the field, so the object must not outlive it; release deletes
    // it.
    f.fllr->player = &f.player;
    f.fllr->arm = &f.arm;
    f.fllr->aer = &f.aer;
    f.fllr->speed = f.fllrSpeed;
    return true;
}

bool makeCamera(vqField& f, const znCatalog& data, float width, float height) {
    // The meter is bound to the addresses of the counters, after makeHud has loaded it. Resetting
    // enemies by assignment keeps those addresses valid.
    f.beatMeter.bindShort(&f.enemies.count, &f.enemies.total);
    return f.camera.load(data, &f.player, width, height);
}

// What the units reach through the context.
void wireContext(vqField& f) {
    // Most entries are addresses of the field's own members, which stay good because a field
    // cannot be copied. The cell sizes, corner gap and stretch are copied values, so a later
    // change in the field does not reach the context by itself.
    vqFieldContext& c = f.context;
    c.cellW = f.cellW;
    c.cellH = f.cellH;
    c.cornerGap = f.cornerGap;
    c.stretch = f.services.screen.stretch;
    c.unitTypes = f.services.unitTypes;
    c.collisionLayer = &f.layers[0];
    c.sceneryLayers[0] = &f.layers[1];
    c.sceneryLayers[1] = &f.layers[2];
    c.spawnQueue = &f.spawnQueue;
    c.view = &f.camera;
    c.outside = f.outside;
    c.player = &f.player;
    c.npcList = &f.npc;
    c.overlay = &f.overlay;
    c.stopwatch = &f.stopwatch;
    c.enemyCounter = &f.enemies;
    c.dotCounter = &f.dots;
    c.playerMeter = &f.playerMeter;
    c.gaugeMeter = &f.gaugeMeter;
    c.beatMeter = &f.beatMeter;
    c.liveBullets = 0;
}

} // namespace

// The kinds are set here so that they hold even before a load; resetCompanion preserves them
// afterwards.
vqField::vqField() {
    player.kind = unitKindMpc;
    arm.kind = unitKindArm;
    aer.kind = unitKindAer;
}

bool vqField::load(const znCatalog& data, const vqFieldServices& given, vqUnitOutside* unitOutside,
                   vqFieldEvents* eventSeam, float width, float height) {
    // Loading over an already loaded field is allowed: the old pools, layers and silhouette go
    // first, so nothing is leaked or left half replaced.
    release();
    context = vqFieldContext{};
    FieldSection s;
    if (!readFieldSection(data, s)) {
        release();
        return false;
    }
    // Only the address is kept, so the catalog must outlive the field's use of it.
    catalog = &data;
    services = given;
    outside = unitOutside;
    events = eventSeam;
    screenWidth = width;
    screenHeight = height;
    takeFieldSection(*this, s);
    // The order matters: the section values are already in the field, the layers need the cell
    // size, the sprite list needs the pool sizes, and the camera step binds a meter that makeHud
    // loads. The first failure skips the rest.
    const bool ok = makeMapLayers(*this, width, height) && makeHud(*this, data) && bindCompanions(*this) &&
                    makePools(*this) && makeSprites(*this) && makeFllr(*this) &&
                    makeCamera(*this, data, width, height);
    if (!ok) {
        release();
        return false;
    }
    wireContext(*this);
    loaded = true;
    return true;
}

// Must cope with a field that was never loaded, was partly built or is already released, since
// load, shutdown and the destructor all call it. The section values, services and catalog pointer
// stay as they were.
void vqField::release() {
    for (vqFieldUnitList* list : {&blt, &npc, &storedNpc, &ptc, &ntf}) list->release();
    spawnQueue.release();
    roomUnits.release();
    for (vqMapLayer& layer : layers) layer.release();
    delete fllr;
    // Cleared so that a second release deletes null, which does nothing.
    fllr = nullptr;
    playerHandle.release();
    armHandle.release();
    aerHandle.release();
    sprites.release();
    playerMeter = vqMeter{};
    gaugeMeter = vqMeter{};
    beatMeter = vqMeter{};
    credits.release();
    camera = vqCameraFocus{};
    context = vqFieldContext{};
    // The room belongs to the world, so the pointer is dropped without deleting anything.
    room = nullptr;
    loaded = false;
}

void vqField::shutdown() {
    logPrintf("- max units -");
    const struct {
        const char* format;
        const vqFieldUnitList& list;
        int32_t mark;
    } lines[] = {{"npc: %3d/%3d", npc, highWater[0]},
                 {"blt: %3d/%3d", blt, highWater[1]},
                 {"ptc: %3d/%3d", ptc, highWater[2]},
                 {"ntf: %3d/%3d", ntf, highWater[3]}};
    // The capacities must be read before the release below. Lists without slots are skipped, which
    // also avoids lines such as 0/0.
    for (const auto& l : lines)
        if (l.list.capacity > 0) logPrintf(l.format, l.mark, l.list.capacity);
    release();
}

bool vqField::resetPlayState() {
    credits.stop();
    // All three slots are reset and the parents set before any init is sent, so a behaviour's init
    // never meets a companion left over from earlier play.
    for (vqFieldUnit* u : {&player, &arm, &aer}) resetCompanion(*u);
    arm.parent = aer.parent = &player;
    playerInitFailed = false;
    for (vqFieldUnit* u : {&player, &arm, &aer}) {
        // Only the player's failure counts; an arm or aer that refuses its init does not fail the
        // reset. The remaining state is cleared either way, and the result is returned at the end.
        if (!sendUnitInit(u, &context) && u->kind == unitKindMpc) playerInitFailed = true;
    }
    camera.start();
    stopwatch.reset();
    enemies = vqEnemyCounter{};
    dots = vqDotCounter{};
    letterbox.off = false;
    letterbox.progress = 0;
    letterbox.shown = false;
    overlay.alpha = 0;
    if (fllr) fllr->state = vqFllr::off;
    storedNpc.freeAll();
    killAllState = killAllCounter = 0;
    phaseCounter = 0;
    context.liveBullets = 0;
    context.pendingPhaseUnit = nullptr;
    context.pendingEventUnit = nullptr;
    context.pendingEventName[0] = '\0';
    context.viewMode = 0;
    camera.start();
    // Only the mark is cleared; the room, label and position remain in the record but no longer
    // count.
    restart.valid = 0;
    return !playerInitFailed;
}

bool vqField::setBackImage(const char* name) {
    // A null name becomes an empty one, and a name longer than 15 characters is cut to fit with
    // its terminator.
    std::snprintf(backImage, sizeof backImage, "%s", name ? name : "");
    reloadBack = true;
    return true;
}

bool vqField::setMapImage(int32_t layer, const char* name, int32_t param) {
    // A layer outside 0 to 2 is ignored and still reported as success.
    if (layer < 0 || layer > 2) return true;
    vqFieldLayerHeader& h = header.layers[layer];
    // The caller may pass the header's own buffer to reload the same image; snprintf must not copy
    // a buffer onto itself, so that copy is skipped.
    if (name != h.image) std::snprintf(h.image, sizeof h.image, "%s", name ? name : "");
    // The header has one byte for the parameter while the layer below keeps the full integer.
    h.param = uint8_t(param);
    std::snprintf(layers[layer].imageName, sizeof layers[layer].imageName, "%s", name ? name : "");
    layers[layer].imageParam = param;
    reloadLayer[layer] = true;
    return true;
}

bool setFieldImageByKey(vqField& field, const char* key, const char* name, int32_t param) {
    if (!key) return true;
    if (std::strcmp(key, "V") == 0) return field.setBackImage(name);
    static const char* const layers[] = {"M0", "M1", "M2"};
    for (int32_t i = 0; i < 3; ++i)
        if (std::strcmp(key, layers[i]) == 0) return field.setMapImage(i, name, param);
    // An unknown key gives the same result as a successful one, so callers cannot tell them apart.
    return true;
}

void vqField::resetMeters() {
    playerMeter.resync();
    gaugeMeter.resync();
    beatMeter.resync();
    deadStunCountdown = 0;
}

void vqField::bindGaugeMeter(const int16_t* value, const int16_t* maximum) {
    gaugeMeter.bindShort(value, maximum);
}

bool vqField::unbindGaugeMeter(const int16_t* value) {
    return gaugeMeter.unbindShort(value);
}

bool vqField::restartCredits() {
    if (!credits.loaded) return false;
    restartFieldCredits(credits);
    return true;
}

void vqField::setCameraBounds() {
    int32_t mapW = 0, mapH = 0;
    layers[0].getPixelSize(mapW, mapH);
    const int32_t cw = int32_t(cellW), ch = int32_t(cellH);
    // The axis member is a reference, so the loop writes straight into the camera even though the
    // rows are const.
    const struct {
        vqFocusAxis& axis;
        float screen;
        int32_t map;
        int32_t cell;
    } axes[] = {{camera.x, screenWidth, mapW, cw}, {camera.y, screenHeight, mapH, ch}};
    for (const auto& a : axes) {
        const float half = a.screen / 2;
        a.axis.base = half;
        // The limits keep the view half a cell inside the map edges. With a screen of 320, cells
        // of 16 and a map of 640, half is 160, lower is 168 and upper is 640 - 8 - 160 = 472.
        a.axis.lower = half + float(a.cell) / 2;
        a.axis.upper = float(a.map) - float(a.cell) / 2 - half;
        // An axis is fixed when the map is at most two cells longer than the screen: 320 / 16 + 2
        // = 22, so 22 cells are fixed and 23 are not. The test of cell comes first to prevent a
        // division by zero before a load.
        a.axis.fixed = a.cell > 0 && int32_t(a.screen) / a.cell + 2 >= a.map / a.cell;
    }
}

// Returns how many things were moved: 5 live units and 2 queued requests give 5 + 3 + 2 = 10.
// Stored npcs and the room's placements keep their positions.
int32_t vqField::shiftAll(float dx, float dy) {
    int32_t n = 0;
    for (vqFieldUnitList* list : {&npc, &blt, &ptc, &ntf}) {
        // Walks the full capacity and skips dead slots, so live units need not lie together at the
        // front.
        for (int32_t i = 0; i < list->capacity; ++i) {
            vqFieldUnit& u = list->units[i];
            if (!unitAlive(&u)) continue;
            u.x += dx;
            u.y += dy;
            ++n;
        }
    }
    // These three are moved and counted without a check that they are alive, so the result is at
    // least 3.
    for (vqFieldUnit* u : {&player, &arm, &aer}) {
        u->x += dx;
        u->y += dy;
        ++n;
    }
    for (int32_t i = 0; i < spawnQueue.count; ++i) {
        spawnQueue.requests[i].x += dx;
        spawnQueue.requests[i].y += dy;
        ++n;
    }
    return n;
}

void vqField::removeParticlesOfType(int32_t typeId) {
    ptc.removeByType(&context, typeId);
}

bool vqField::getRoomName(const char*& out) const {
    // On false, out is left untouched; on true it points into the room's own string and is good
    // only while that name stays unchanged.
    if (!room || room->name.empty()) return false;
    out = room->name.c_str();
    return true;
}

void vqField::resetCameraFocus(bool snap) {
    resetCameraFocusOnPlayer(&context, snap);
}

// The record holds addresses of the field's members and owns nothing, so it can be built anew for
// each call but must not outlive the field.
vqUnitPools vqField::pools() {
    vqUnitPools p;
    p.npc = &npc;
    p.blt = &blt;
    p.ptc = &ptc;
    p.ntf = &ntf;
    p.player = &playerHandle;
    p.arm = &armHandle;
    p.aer = &aerHandle;
    p.sprites = &sprites;
    return p;
}
