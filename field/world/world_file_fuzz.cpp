// Reads the input as a world file, from a package as the game does (with the demo's section
// "world" and room files for two of the demo's rooms). An accepted world is walked as the map and
// the events would: neighbours on every side, rooms by name and by side, phases and bits of every
// room, and its saved state written, read back and written again unchanged.
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "field/world/world.h"
#include "game/save/memory_records.h"

#include <cstdint>
#include <string>

namespace {
void check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string saved(const vqWorld& world) {
    vqMemoryRecords io;
    check(io.openWrite("w") && world.saveWorld(io) && io.close());
    return io.records["w"];
}

// The package: the demo's section "world", the world file, and room files of 00boot and r01.
bool packageOf(const uint8_t* data, size_t size, znCatalog& catalog) {
    dpPackage package;
    dpGroup system;
    system.name = "system";
    system.entries.push_back(
        {"world", "ini", -1,
         "view_rect = {0,0,320,240}\nroom_rect = {0,64,24,82}\nhole_rect = {0,144,4,148}\n"
         "smbl_rect = {384,0,392,8}\nback_rect = {64,0,192,64}\ninfo_rect = {0,0,120,20}\n"
         "info_delay = 0.25\ninfo_tail = yes\ninfo_morph = no\n",
         ""});
    dpGroup field;
    field.name = "field";
    field.entries.push_back({"00boot", "znpack", -1, "x", ""});
    field.entries.push_back({"r01", "znpack", -1, "x", ""});
    if (size > 0)
        field.entries.push_back(
            {"world", "znwld", -1, std::string(reinterpret_cast<const char*>(data), size), ""});
    package.groups = {field, system};
    const std::string bytes = dpEncode(package);
    znStream stream;
    return stream.openMemory(bytes.data(), int32_t(bytes.size())) && catalog.importStream(stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = errorInit();
    (void)once;
    znCatalog catalog;
    if (!packageOf(data, size, catalog)) return 0;
    vqWorld world;
    check(world.loadWorldIni(catalog, 1 + float(size % 2)));
    if (!world.loadWorldFile(catalog)) {
        check(world.rooms().empty());
        return 0;
    }
    check(world.menuItems().size() == world.rooms().size());
    for (vqRoom& room : world.rooms()) {
        check(room.w >= 1 && room.w <= 32 && room.h >= 1 && room.h <= 32 && room.name.size() < 16);
        check(room.cells.size() == size_t(room.w * room.h) && room.visited.size() == room.cells.size());
        world.selectRoom(&room);
        for (char side : {'L', 'R', 'U', 'D'}) {
            int32_t direction = 0;
            const vqRoom* found = world.findRoomInDirection(&room, side, direction, true);
            check(!found || (found != &room && world.containsRoom(found)));
            world.neighbourRoomName(side);
        }
        for (const vqRoomUnitState& state : room.unitStates) check(state.x < room.w && state.y < room.h);
        float x = 0, y = 0;
        check(world.getRoomMapCentre(&room, x, y));
        world.setCursorRoom(&room);
        check(world.selectRoomUnderCursor() && world.currentRoom() == &room);
        // A neighbour without a name resolves to "", which names no room.
        for (const char* side : {"l", "r", "u", "d"}) {
            const char* name = world.resolveRoomName(side);
            check(!name || !*name || world.findRoom(name));
        }
        // A room without a name keeps nothing in a save.
        if (room.name.empty()) continue;
        const int32_t bit = int32_t(room.y % 34);
        // Bit 0 is always off and bit 1 always on, as with the flags.
        world.setCurrentRoomBit(bit, true);
        check(world.testCurrentRoomBit(bit) == (bit >= 1 && bit < 32));
        world.markCurrentRoomArtifactTaken();
        // "l", "r", "u" and "d" name a side before a room.
        const bool side =
            room.name.size() == 1 && std::string("lrud").find(room.name[0]) != std::string::npos;
        vqRoom* found = nullptr;
        check(world.selectRoomByName(room.name.c_str(), &found) || side);
        check(side || found == &room);
        for (const std::string& phase : room.phases) world.isCurrentRoomPhase(phase.c_str());
        world.setRoomBit(room.name.c_str(), int32_t(room.x % 33), false);
        for (const std::string& phase : room.phases) world.setRoomPhase(room.name.c_str(), phase.c_str());
        world.setRoomPhase(room.name.c_str(), "300");
        world.toggleCurrentRoomBit(int32_t(room.x % 34));
        world.openWorldRoom(&room);
        room.visited[size_t(room.y) % room.visited.size()] = 1;
    }
    const std::string first = saved(world);
    vqMemoryRecords io;
    io.records["w"] = first;
    check(io.openRead("w") && world.loadWorld(io));
    check(saved(world) == first);
    world.resetWorld();
    return 0;
}
