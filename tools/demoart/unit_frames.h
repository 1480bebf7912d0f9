#pragma once
// The frames the room units show: the first frame of every row of the generator tables, then every
// other source rectangle a unit or what it spawns queues while it runs headless for a while, with
// the player passing by and a few act names sent.

#include "field/units/unit.h"

#include <cstdint>
#include <vector>

namespace demoart {

// A unit that showed a frame, and whether facing left, as rooms place units unless told otherwise
// (a table row's first frame counts so).
struct UnitSighting {
    int32_t kind, typeId;
    bool asPlaced;
    bool operator==(const UnitSighting&) const = default;
};

struct UnitFrame {
    int32_t sheet;
    int32_t left, top, right, bottom; // sheet pixels, relative to the area's origin
    int32_t role;                     // index in unitBehaviourFolders; -1 for none
    int32_t order;                    // 0 for a row's first frame, then 1, 2, ... as the unit shows them
    bool first;                       // a table row's first frame
    bool asPlaced;                    // a unit showed it as placed
    vqUnitBehaviour behaviour;        // the unit's that shows it
    int32_t kind, typeId;             // the unit's kind and type id
    int32_t baseX, baseY;             // the part's frame (0, 0) on the sheet; the frame's column and
                                      // row are (left - baseX) / width and (top - baseY) / height
    std::vector<UnitSighting> shownBy; // every unit that showed it, once each way
};

// Table rows first (in table order), then the frames seen in play; each rectangle of a sheet once,
// as the frame of the first unit that showed it as placed, or else of the first that showed it.
// Empty when the unit registry cannot be made.
std::vector<UnitFrame> collectUnitFrames();

} // namespace demoart
