// The room commands' world over the world of field/world: rooms by name, the map opening, phases,
// neighbours and the world link.
#include "field/script/script_world.h"

#include "engine/data/error.h"
#include "field/world/world.h"
#include "field/world/world_link.h"
#include "field/world/write/world_write.h"
#include "game/state/test_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One world, link and binding serve the whole test, so the order of the checks matters: the phase
// and neighbour checks rely on "hall" being current, and selecting "r" later moves on to "yard".
TEST(ScriptWorldBinding, RoomsPhasesNeighboursAndTheLink) {
    ASSERT_TRUE(errorInit());
    errorClear();
    // "hall" at (0, 0) with the phase "night", "yard" right of it; both closed.
    wwWorld source;
    for (const char* name : {"hall", "yard"}) {
        wwRoom room;
        room.name = name;
        // Only "yard" gets x 1, so the test for x 0 below gives the phase to "hall" alone.
        room.x = std::strcmp(name, "yard") == 0 ? 1 : 0;
        room.cells.assign(1, 0);
        if (room.x == 0) room.phases = {"night"};
        source.rooms.push_back(room);
    }
    // The binding needs a vqWorld, so the source rooms are encoded to file bytes and read back
    // from memory.
    const std::string bytes = wwEncodeUnchecked(source);
    vqWorld world;
    ASSERT_TRUE(world.readWorldFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(world.selectRoomByName("hall"));
    vqWorldLink link;
    vqScriptWorldBinding binding(world, link);

    EXPECT_TRUE(binding.findRoom("-", false));
    EXPECT_FALSE(world.findRoom("hall")->isOpen()) << "found, not opened";
    EXPECT_TRUE(binding.findRoom("yard", true));
    EXPECT_TRUE(world.findRoom("yard")->isOpen());
    // Asking to open does not help an unknown name.
    EXPECT_FALSE(binding.findRoom("cellar", true));

    EXPECT_TRUE(binding.setRoomPhase("hall", "night"));
    EXPECT_TRUE(world.isCurrentRoomPhase("night"));
    // Cleared so that the text compared below can only come from the next call.
    errorClear();
    EXPECT_FALSE(binding.setRoomPhase("hall", "dawn"));
    EXPECT_EQ(recordedError(), "phs[hall dawn]");

    // "hall" is at x 0 and "yard" at x 1, so right has a neighbour and left has none.
    ASSERT_NE(binding.neighbourRoomName('R'), nullptr);
    EXPECT_STREQ(binding.neighbourRoomName('R'), "yard");
    EXPECT_EQ(binding.neighbourRoomName('L'), nullptr);

    // "r" names the neighbour, which becomes current.
    const char* name = nullptr;
    ASSERT_TRUE(binding.selectRoomByName("r", name));
    EXPECT_STREQ(name, "yard");
    EXPECT_EQ(world.currentRoom(), world.findRoom("yard"));
    errorClear();
    EXPECT_FALSE(binding.selectRoomByName("cellar", name));
    EXPECT_EQ(recordedError(), "rm:cellar");

    EXPECT_TRUE(binding.setLinkRoom("hall", 'L'));
    EXPECT_STREQ(link.room, "hall");
    EXPECT_EQ(link.side, 'L');
    errorClear();
    // The name is 16 characters long, one more than fits beside the ending zero.
    EXPECT_FALSE(binding.setLinkRoom("a-name-of-16-byt", 0));
    EXPECT_EQ(recordedError(), "ovman");
    EXPECT_STREQ(link.room, "") << "left empty";
    binding.setLinkGoalParam(9);
    EXPECT_EQ(link.goalParam, 9);
}

} // namespace
