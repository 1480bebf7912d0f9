// Unit play from bytes: an attribute grid, placements of any kind, type id, position, direction,
// param, flag id and name, some moved by the ballistic test behaviour with flags and boxes of
// their own, then a few hundred sandbox updates whose lock level, act names and button come from
// the bytes; names also go to the parsers.
#include "engine/data/error.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/test_fuzz_bytes.h"
#include "field/units/toolkit.h"
#include "field/units/type_registry.h"
#include "field/units/unit_messages.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Attributes with a meaning, so that most cells do something.
const uint16_t palette[] = {0,   0,   0,   1,   1,   2,   3,   4,   5,   6,    7,   8,   9,
                            10,  11,  12,  13,  14,  15,  256, 262, 268, 269,  270, 271, 512,
                            513, 514, 515, 516, 520, 521, 522, 523, 524, 525,  768, 770, 771,
                            772, 775, 776, 777, 778, 780, 781, 782, 783, 1024, 1025};

// Names for the player, for npcs and for neither, so that both accepting and refusing paths run.
// As an npc's act number "260" wraps: 2600 modulo 256 is 40.
const char* const actNames[] = {"nrml", "hide", "stop", "gate", "gen-hide", "frez", "12", "dStop", "", "260"};

// The caller reads the coordinate word before this function reads its selector byte, so a position
// takes three bytes even when the far value replaces the word. Otherwise the word counts quarter
// pixels, from -8192 to 8191.75.
float position(FuzzBytes& in, int16_t base) {
    const uint8_t how = in.byte();
    if (how == 0xff) return 1e9f;
    if (how == 0xfe) return -1e9f;
    return static_cast<float>(base) / 4.0f;
}

} // namespace

// Everything that varies is drawn from one byte stream in a fixed order, so adding, removing or
// moving a read changes what every later byte of an existing input means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = errorInit();
    if (!ready) return 0;
    // The recorded error and the spark toggle outlive a call. Both are reset so that an input
    // behaves the same whatever ran before it.
    errorClear();
    resetHitSparkToggle();
    FuzzBytes in(data, size);

    vqUnitSandboxShape shape;
    shape.npcs = 32;
    shape.bullets = 16;
    shape.particles = 48;
    shape.notifications = 8;
    shape.queue = 64;
    // Cells are 8 to 32 on a side, not necessarily square; the corner gap is 0 to 4 and the
    // stretch 1, 2 or 3.
    shape.cellW = static_cast<float>(8 + in.byte() % 25);
    shape.cellH = static_cast<float>(8 + in.byte() % 25);
    shape.cornerGap = static_cast<float>(in.byte() % 5);
    shape.stretch = 1.0f + static_cast<float>(in.byte() % 3);
    vqUnitSandbox box;
    if (!box.create(shape)) return 0;
    box.outside.recording = false;
    box.outside.hasRoom = in.byte() & 1;
    box.outside.room = "fz";
    box.outside.roomBits = in.word();
    // Flags 32 to 95; the eight draws may repeat, so fewer can end up set.
    for (int i = 0; i < 8; ++i) box.outside.flags[32 + in.byte() % 64] = true;
    for (int i = 0; i < 6; ++i) box.outside.bagAnswers.push_back({in.byte() & 1, in.byte() & 1});
    box.view.rect = {static_cast<float>(in.signedWord() % 512), static_cast<float>(in.signedWord() % 512),
                     320, 240};
    box.view.speedX = static_cast<float>(static_cast<int8_t>(in.byte())) / 16;
    box.context.viewMode = in.byte() % 3;
    // The integers are put in place before the player is reset below, since the player's init
    // fails when this flag is set and they are missing.
    if (in.byte() & 1) {
        box.context.flags |= fieldLifeInIntegers;
        box.outside.integers["mpc_life"] = {3, 0, 10, nullptr};
        box.outside.integers["mpc_lifm"] = {5, 1, 10, nullptr};
    }

    const int columns = 1 + in.byte() % 24, rows = 1 + in.byte() % 16;
    box.map.resize(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A byte with its top bit set becomes the high half of a raw attribute and takes one
            // more byte: 0x81 then 0x05 gives 0x8105. A smaller byte picks from the palette's 50
            // entries: 60 picks entry 10, which is 7.
            const uint8_t b = in.byte();
            box.map.set(
                c, r, b & 0x80 ? static_cast<uint16_t>(b << 8 | in.byte()) : palette[b % std::size(palette)]);
        }

    box.resetPlayer(in.byte() & 1 ? sandboxPlayerStub : nullptr);
    box.playerUnit.x = position(in, in.signedWord());
    box.playerUnit.y = position(in, in.signedWord());
    box.playerUnit.scratchF = static_cast<float>(in.byte()) / 256;
    box.playerUnit.stateFlags |= in.byte() & 1 ? unitStatePlaced : 0;

    const int placements = in.byte() % 40;
    for (int i = 0; i < placements; ++i) {
        vqSpawnRequest r{};
        r.kind = in.byte() % 9;
        const uint16_t id = in.word();
        // Ids without the top bit are folded into 0 to 399, while the others stay as they are to
        // try very large ids.
        r.typeId = id & 0x8000 ? id : static_cast<uint16_t>(id % 400);
        r.x = position(in, in.signedWord());
        r.y = position(in, in.signedWord());
        r.direction = in.byte() % 5;
        r.param = in.byte();
        r.flagId = in.signedWord();
        // Up to 40 characters are asked for, more than a unit name keeps, so that the cut in the
        // copy is exercised too.
        const std::string name = in.text(40);
        copyUnitName(r.name, name.c_str());
        const uint8_t how = in.byte();
        // An even byte leaves the request in the queue for the updates to serve. An odd one makes
        // the unit here, and its second bit decides further down whether it gets a parent.
        if (!(how & 1)) {
            box.queue.pushCopy(r);
            continue;
        }
        // Made at once and moved by the ballistic behaviour with flags and boxes from the bytes.
        vqFieldUnit* u = unitServeRequest(&box.context, box.pools, r);
        // A request can fail to make a unit, and then none of the bytes for its fields are read.
        if (!u) continue;
        u->behaviour = sandboxBallisticBehaviour;
        u->vx = static_cast<float>(static_cast<int8_t>(in.byte())) / 32;
        u->vy = static_cast<float>(static_cast<int8_t>(in.byte())) / 32;
        u->scratchF = static_cast<float>(in.byte()) / 512;
        u->unitFlags = in.word();
        u->stateFlags = in.word();
        u->kindFlags = in.byte();
        u->interaction = in.byte();
        u->hitMask = in.byte() & 7;
        // The remainder keeps the damage within 0 to 127, so the cast to a signed byte cannot turn
        // it negative.
        u->contactDamage = static_cast<int8_t>(in.byte() % 128);
        u->damageClass = static_cast<int8_t>(in.byte() % 20);
        u->life = u->maxLife = static_cast<int16_t>(in.byte() % 8);
        // Half sizes run from 0 to 63, so boxes without width or height occur. The map box is
        // drawn separately and may differ from this one.
        u->boxHalfW = in.byte() % 64;
        u->boxHalfH = in.byte() % 64;
        u->mapHalfW = in.byte() % 64;
        u->mapHalfH = in.byte() % 64;
        u->cellMask = in.byte() & 7;
        u->dropBag = in.byte() % 6;
        if (how & 2) {
            // Tie it to an earlier unit of its list, closing cycles now and then.
            vqFieldUnitList* list =
                u->kind == unitKindNpc ? &box.npc : (u->kind == unitKindBlt ? &box.blt : nullptr);
            // The index covers the whole pool, so the parent may be an unused slot or the unit
            // itself.
            if (list) u->parent = &list->units[in.byte() % list->capacity];
        }
    }

    const int updates = 100 + in.byte() % 200;
    for (int n = 0; n < updates; ++n) {
        const uint8_t b = in.byte();
        // Without the top bit there is no lock. With it the upper four bits are 8 to 15, taken
        // modulo 6: 0x80 gives level 2 and 0xC0 gives 0. The low four bits each trigger one of the
        // actions below.
        box.context.lockLevel = b & 0x80 ? (b >> 4) % 6 : 0;
        if (b & 0x08) box.playerUnit.interaction |= unitInteractTouchEvent;
        if (b & 0x04) {
            const uint8_t pick = in.byte();
            const char* act = actNames[pick % std::size(actNames)];
            // One byte picks both the act name and the npc slot whose name is addressed, and the
            // player then gets the same act.
            box.npc.setActByName(&box.context, act, box.npc.units[pick % box.npc.capacity].name);
            sendUnitAct(&box.playerUnit, act, &box.context);
        }
        if (b & 0x02) unitKillNextEnemy(box.npc, &box.context);
        if (b & 0x01) unitRemove(&box.npc.units[in.byte() % box.npc.capacity], &box.context);
        box.update();
        // Runs over every slot, live or not, once the update has moved the units.
        for (int i = 0; i < box.npc.capacity; ++i) unitCheckCrush(&box.npc.units[i], &box.context);
    }

    // Names to the parsers and the look-ups.
    for (int i = 0; i < 4; ++i) {
        const std::string text = in.text(24);
        int32_t v = 0, length = 0, a = 0, b = 0, c = 0, d = 0;
        float tenths[4];
        uint8_t act = 0;
        parseSmallInt(text.c_str(), v, length);
        parseIntList(text.c_str(), &a, &b, &c, &d);
        parseFilterSpec(text.c_str(), tenths);
        parseActNumber(text.c_str(), act);
        const vqUnitTypeRow* row = nullptr;
        box.unitTypes.findNpcRowByName(row, text.c_str());
        // The npc's name is read afresh for each call, and the act change comes after the retype,
        // so it meets the unit as the retype left it.
        box.npc.retypeByName(&box.context, box.npc.units[i].name, text.c_str());
        box.npc.setActByName(&box.context, text.c_str(), box.npc.units[i].name);
        unitSetActByName(&box.playerUnit, &box.context, text.c_str());
    }
    return 0;
}
