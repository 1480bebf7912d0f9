// Reads the input as a world file. An accepted world is walked as the map and the events would:
// neighbours on every side, phases and bits of every room, and its saved state written, read back
// and written again unchanged.
#include "engine/data/error.h"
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = errorInit();
    (void)once;
    vqWorld world;
    if (!world.readWorldFile(data, size)) {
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
        // A room without a name keeps nothing in a save.
        if (room.name.empty()) continue;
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
