// Room play from bytes over real map layers: a small room of meaningful tiles (walls, chain links,
// the rising block's patch, dots, water) on three layers, placements of the room units of every
// role folder with their param, facing, flag id and name, positions
// on, beside and far off the map; then a bounded number of updates in which the player moves and
// the bytes send act names, switch flags and the debug switch.
#include "engine/data/error.h"
#include "field/play/room/map_layer.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/test_fuzz_bytes.h"
#include "field/units/type_registry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The attribute of tile word (0, column) of the table, for columns 0..15.
const uint16_t attributes[16] = {0, 0, 1, 1025, 7, 256, 257, 258, 259, 260, 261, 262, 772, 775, 1024, 2};

// A placement byte picks from this list modulo its length, so inserting or reordering ids changes
// which unit a stored input places.
const uint16_t types[] = {3,  26,  27,  28, 29,  30, 105, 20, 70,  76,  73,  59,  90,  13, 86, 7,
                          2,  4,   65,  95, 60,  21, 104, 11, 12,  14,  5,   46,  34,  54, 49, 40,
                          23, 25,  126, 56, 33,  32, 8,   69, 42,  71,  89,  80,  19,  15, 53, 51,
                          52, 47,  67,  44, 45,  18, 17,  35, 43,  72,  88,  10,  37,  38, 39, 22,
                          87, 110, 77,  41, 127, 57, 91,  81, 128, 129, 130, 131, 132, 133};
// Some entries carry numbers far outside the 24 by 16 cells of the layers, and the empty entry
// leaves a unit unnamed.
const char* const names[] = {"",
                             "R1",
                             "L",
                             "U9",
                             "D",
                             "3,2",
                             "9999,9999",
                             "1,305,2,2",
                             "-1,5,1,1",
                             "3,1,1,1",
                             "2,9999,40,40",
                             "fltr0[.5.5.5.3]",
                             "fltr0[.5]",
                             "door",
                             "pos1",
                             "Sparker",
                             "-sign",
                             "dLinkL"};
const char* const acts[] = {"L",    "U",        "R",       "D",        "1",     "2",     "on",     "open",
                            "eat",  "4",        "stop",    "gen-hide", "close", "up",    "up-end", "down-mid",
                            "move", "wipe-out", "wipe-in", "go2",      "right", "atten", ""};

// The three highest selector bytes return a fixed extreme without reading further; any other
// selector also consumes a word, so the bytes used vary.
float position(FuzzBytes& in, float size) {
    const uint8_t how = in.byte();
    if (how == 0xff) return 1e9f;
    if (how == 0xfe) return -1e9f;
    if (how == 0xfd) return size; // the far edge
    // The remainder keeps the word's sign, giving -511.5 to 511.5 in half-pixel steps: a word of
    // -1025 becomes -1, then -0.5.
    return static_cast<float>(in.signedWord() % 1024) / 2.0f;
}

} // namespace

// Bytes are consumed strictly in order: map size, tiles, flags, view, player, placements, then
// updates. Adding or moving one read shifts the meaning of everything after it in a stored input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Initialised once per process, while the error state is cleared for each input so that none
    // inherits an earlier one's error.
    static const bool ready = errorInit();
    if (!ready) return 0;
    errorClear();
    FuzzBytes in(data, size);

    vqUnitSandboxShape shape;
    shape.npcs = 48;
    shape.particles = 64;
    shape.queue = 64;
    vqUnitSandbox box;
    if (!box.create(shape)) return 0;
    box.outside.recording = false;
    box.outside.hasRoom = true;
    box.outside.room = "fz";

    static vqMapLayer layers[3];
    // At least one cell and at most the 24 by 16 created below, so the used area is never empty
    // and never exceeds the grid.
    const int columns = 1 + in.byte() % 24, rows = 1 + in.byte() % 16;
    for (int i = 0; i < 3; ++i) {
        if (!layers[i].create(24, 16, i == 0)) return 0;
        layers[i].setView(320, 240, 16, 16, 19, 21);
        vqMapGrid& g = layers[i].tiles;
        g.usedW = columns;
        g.usedH = rows;
        g.usedCount = columns * rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint8_t b = in.byte();
                // A clear top bit gives a word from 0 to 15, whose attribute is set below: 0x1c
                // becomes 12, which has attribute 772. A set top bit takes a second byte for a
                // word from 0x8000 up: 0x81 then 0x05 gives 0x8105.
                g.at(c, r) = b & 0x80 ? static_cast<uint16_t>(b << 8 | in.byte()) : uint16_t(b % 16);
            }
    }
    vqMapGrid& table = layers[0].attributes;
    table.usedW = attributeTableWidth;
    table.usedH = attributeTableHeight;
    table.usedCount = table.usedW * table.usedH;
    for (int c = 0; c < 16; ++c) table.at(c, 0) = attributes[c];
    box.context.collisionLayer = &layers[0];
    box.context.sceneryLayers[0] = &layers[1];
    box.context.sceneryLayers[1] = &layers[2];
    const float width = float(columns * 16), height = float(rows * 16);
    // Draws may repeat, so this switches on one to six distinct flags within 32 to 47, the range
    // that placements and updates also use.
    for (int i = 0; i < 6; ++i) box.outside.flags[32 + in.byte() % 16] = true;
    box.view.rect.left = static_cast<float>(in.signedWord() % 512);
    box.view.rect.top = static_cast<float>(in.signedWord() % 512);

    box.resetPlayer(sandboxPlayerStub);
    box.playerUnit.x = position(in, width);
    box.playerUnit.y = position(in, height);
    box.playerUnit.stateFlags |= unitStatePlaced;

    const int placements = in.byte() % 32;
    for (int i = 0; i < placements; ++i) {
        vqSpawnRequest r{};
        r.kind = unitKindNpc;
        const uint8_t t = in.byte();
        // 0xff is tested before the modulo and draws an id from 256 to 295 instead of a listed
        // one.
        r.typeId = t == 0xff ? uint16_t(256 + in.byte() % 40) : types[t % std::size(types)];
        r.x = position(in, width);
        r.y = position(in, height);
        r.direction = in.byte() % 3;
        r.param = in.byte();
        const uint8_t f = in.byte();
        // Low bytes give ids 0 to 2, high ones a flag the updates can switch: 133 gives 32 + 5 =
        // 37.
        r.flagId = f < 128 ? int16_t(f % 3) : int16_t(32 + f % 16);
        r.placeFlags = in.byte() & 0xc0;
        const uint8_t n = in.byte();
        copyUnitName(r.name, names[n % std::size(names)]);
        // A zero byte written here cuts the name short at that character.
        if (n & 0x80) r.name[in.byte() % 8] = static_cast<char>(in.byte());
        // The low bit decides whether the request waits in the queue or is served at once, so one
        // run can mix both routes.
        if (in.byte() & 1)
            box.queue.pushCopy(r);
        else
            unitServeRequest(&box.context, box.pools, r);
    }

    const int updates = 50 + in.byte() % 200;
    for (int n = 0; n < updates; ++n) {
        const uint8_t b = in.byte();
        // The low six bits steer: vx runs from -3 to 4 and vy from -1.5 to 2 in halves. For 0x0f
        // they are 4 and -1.
        box.playerUnit.vx = float(int(b & 7) - 3);
        box.playerUnit.vy = float(int(b >> 3 & 7) - 3) / 2;
        if (b & 0x40) {
            const uint8_t pick = in.byte();
            // The slot is picked without checking lifeState, so an act name can also go to a slot
            // holding no living unit.
            vqFieldUnit* u = &box.npc.units[pick % box.npc.capacity];
            box.npc.setActOfUnit(&box.context, acts[in.byte() % std::size(acts)], u);
        }
        // One byte drives three switches: 0xa3 clears flag 35, turns the debug switch off and sets
        // the player dying. Without bit 0x20 the player's act returns to 0.
        if (b & 0x80) {
            const uint8_t flag = in.byte();
            box.outside.flags[32 + flag % 16] = !(flag & 0x80);
            box.outside.debug[debugShowInfo] = flag & 0x40;
            box.playerUnit.act = flag & 0x20 ? unitActDying : 0;
        }
        box.update();
    }
    // Recorded errors do not fail the run; only a crash, a hang or a sanitizer report does.
    return 0;
}
