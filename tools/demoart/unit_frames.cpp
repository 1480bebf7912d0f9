/*
 * Builds the list of source rectangles that unitArt paints. A first pass takes the starting frame
 * of the table rows; a second runs NPC and particle types in a sandbox and gathers what is drawn
 * step by step. Both passes feed one collector, which keeps a rectangle once however many units
 * show it. List order matters: unitArt paints in it and fills only clear pixels, so an earlier
 * frame wins where two overlap.
 */
#include "tools/demoart/unit_frames.h"

#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/passes.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace demoart {

namespace {

using Key = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;

// The first folder holding the behaviour wins. A result of -1 is still paintable: roleColour gives
// it the last, generic colour.
int32_t roleOf(vqUnitBehaviour behaviour) {
    for (int32_t f = 0; f < unitBehaviourFolderCount; ++f)
        if (unitFolderHolds(*unitBehaviourFolders[f], behaviour)) return f;
    return -1;
}

class Collector {
public:
    void add(int32_t sheet, float l, float t, float r, float b, vqUnitBehaviour behaviour, int32_t& order,
             bool first, bool asPlaced, int32_t kind, int32_t typeId, int32_t baseX, int32_t baseY) {
        // Coordinates are cut to whole pixels before comparison, so 16.0 and 16.5 count as the
        // same edge. Width and height are tested after the cut, which also drops rows without a
        // frame.
        const Key key{sheet, int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
        if (std::get<3>(key) <= std::get<1>(key) || std::get<4>(key) <= std::get<2>(key)) return;
        const UnitSighting sighting{kind, typeId, asPlaced};
        const UnitFrame f{sheet,    std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key),
                          roleOf(behaviour), order, first, asPlaced, behaviour, kind, typeId, baseX, baseY,
                          {sighting}};
        // The index stored is the one the frame gets from the push below; emplace leaves an
        // existing entry alone.
        const auto [at, added] = seen.emplace(key, frames.size());
        if (added) {
            frames.push_back(f);
            ++order;
            return;
        }
        UnitFrame& had = frames[at->second];
        // Copied out first because replacing the frame below would overwrite the list of its
        // earlier sightings.
        std::vector<UnitSighting> shownBy = had.shownBy;
        if (std::find(shownBy.begin(), shownBy.end(), sighting) == shownBy.end()) shownBy.push_back(sighting);
        if (asPlaced && !had.asPlaced) {
            // A unit placed as rooms place it shows what another showed only facing the other
            // way: the rectangle becomes its frame (keeping its place in the list; the order
            // count goes on as if it were not new).
            had = f;
        }
        had.shownBy = std::move(shownBy);
    }
    // Every part of every live, shown unit of the sandbox but the player and its companions.
    void addShown(vqUnitSandbox& box, int32_t& order, bool asPlaced) {
        for (vqFieldUnitList* list : {&box.npc, &box.blt, &box.ptc, &box.ntf})
            for (int32_t i = 0; i < list->capacity; ++i) {
                const vqFieldUnit& u = list->units[i];
                if (!unitAlive(&u) || (u.drawFlags & (unitDrawHidden | unitDrawDimmed)) || !u.parts) continue;
                // The count in use may exceed the array, so the smaller of the two bounds the
                // loop.
                const int32_t n = u.partsInUse < u.partCapacity ? u.partsInUse : u.partCapacity;
                for (int32_t p = 0; p < n; ++p) {
                    const vqFieldUnitPart& part = u.parts[p];
                    add(u.sheet, part.srcLeft, part.srcTop, part.srcRight, part.srcBottom, u.behaviour, order,
                        false, asPlaced, u.kind, u.typeId, part.sheetX, part.sheetY);
                }
            }
    }
    // Holds indices, not pointers, since the vector moves its frames as it grows; frames are never
    // removed or reordered, so the indices stay valid.
    std::map<Key, size_t> seen; // each rectangle's frame
    std::vector<UnitFrame> frames;
};

// A floor across a closed box of 20 x 15 cells.
std::string floorMap() {
    std::string text;
    for (int32_t r = 0; r < 15; ++r) {
        for (int32_t c = 0; c < 20; ++c) text += (r >= 12 || c == 0 || c == 19) ? "1 " : "0 ";
        text += "\n";
    }
    return text;
}

// Null, a run without an act, must stay first: particle types stop after the first entry.
const char* const acts[] = {nullptr, "on", "open", "1", "2", "up", "move", "atten", "eat", "L", "R", "close"};

// One run of a type facing `direction`: placed over the floor, the player walking to and fro
// across it, `act` sent after a while.
void run(Collector& out, int32_t kind, int32_t typeId, const char* act, int32_t direction, int32_t& order) {
    auto box = std::make_unique<vqUnitSandbox>();
    if (!box->create() || !box->setMap(floorMap())) return;
    box->outside.recording = false;
    box->outside.hasRoom = true;
    box->outside.room = "art";
    box->resetPlayer(sandboxPlayerStub);
    box->playerUnit.x = 60;
    box->playerUnit.y = 180;
    box->playerUnit.stateFlags |= unitStatePlaced;
    vqSpawnRequest request{};
    request.kind = kind;
    request.typeId = static_cast<uint16_t>(typeId);
    request.x = 160;
    request.y = kind == unitKindPtc ? 120.0f : 176.0f;
    request.direction = direction;
    vqFieldUnit* unit = unitServeRequest(&box->context, box->pools, request);
    if (!unit) return;
    for (int32_t n = 0; n < 360; ++n) {
        // The direction flips every 90 steps: 90 steps at 2 make 180, enough to go from x 60 to
        // 240, past the unit at 160, and back.
        box->playerUnit.vx = (n / 90) % 2 ? -2.0f : 2.0f;
        box->playerUnit.vy = 0;
        // Sixty steps pass before the act, so the idle frames are collected first; the unit may
        // have died by then.
        if (act && n == 60 && kind == unitKindNpc && unitAlive(unit))
            box->npc.setActOfUnit(&box->context, act, unit);
        box->update();
        // Sampled after every update, so a frame shown for a single step is caught. Spawned units
        // are recorded under their own type but continue this type's order count.
        out.addShown(*box, order, direction == 0);
    }
    errorClear();
}

} // namespace

std::vector<UnitFrame> collectUnitFrames() {
    errorInit();
    Collector out;
    std::vector<const vqUnitTypeTableDef*> tables;
    for (const vqUnitTypeTableDef& t : unitGeneratorTables) tables.push_back(&t);
    for (const vqUnitTypeTableDef& t : unitEditionTables) tables.push_back(&t);
    for (const vqUnitTypeTableDef* t : tables)
        for (int32_t i = 0; i < t->count; ++i) {
            const vqUnitTypeRow& row = t->rows[i];
            if (t->kind != unitKindNpc && t->kind != unitKindPtc && t->kind != unitKindBlt &&
                t->kind != unitKindNtf)
                continue; // the player and its companions keep their own pictures
            // Restarts for each row, so a row's first frame gets order 0.
            int32_t order = 0;
            out.add(row.sheet, row.frameX, row.frameY, row.frameX + row.frameW, row.frameY + row.frameH,
                    row.behaviour, order, true, true, t->kind, t->firstId + i, row.frameX, row.frameY);
        }
    for (const vqUnitTypeTableDef* t : tables) {
        if (t->kind != unitKindNpc && t->kind != unitKindPtc) continue;
        for (int32_t i = 0; i < t->count; ++i) {
            const vqUnitTypeRow& row = t->rows[i];
            if (!row.behaviour || (row.behaviour == unitBehaviourDefault && row.frameW == 0)) continue;
            // Shared by all runs of the type, both ways and through every act, so numbering
            // continues from 1 across them.
            int32_t order = 1;
            for (int32_t direction = 0; direction < 2; ++direction)
                for (const char* act : acts) {
                    run(out, t->kind, t->firstId + i, act, direction, order);
                    // Leaves only the act loop; the other direction still runs.
                    if (t->kind == unitKindPtc) break; // particles take no act names
                }
        }
    }
    return out.frames;
}

} // namespace demoart
