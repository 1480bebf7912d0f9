// The field scene's exit requests that leave room play for the world map, the save slots, the
// title or a reload of the current slot, in the whole game.
#include "app/scenes/field_save_requests.h"
#include "app/shell/test_game_profiles.h"
#include "field/play/event_seam.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST_F(GameProfiles, TheFieldsRequestsForMapSlotsTitleAndReload) {
    const auto request = [&](int32_t type, const char* label = "", const char* second = "",
                             int32_t value = 0) {
        vqEventExit exit;
        exit.type = type;
        std::snprintf(exit.label, sizeof exit.label, "%s", label);
        std::snprintf(exit.second, sizeof exit.second, "%s", second);
        exit.value = value;
        bool handled = false;
        const bool done = executeSaveRequest(exit, handled);
        EXPECT_TRUE(handled) << type;
        update();
        return done;
    };
    EXPECT_TRUE(request(6));
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(slots().mode, vqScene_slots::modeStart);
    EXPECT_EQ(gScenes->depth, 0);
    // The title only with a valid record in the current slot.
    EXPECT_TRUE(request(7));
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    EXPECT_TRUE(request(7));
    EXPECT_EQ(gScenes->entry.index, sceneAuto);
    ASSERT_TRUE(switchToField("IN"));
    update();
    EXPECT_TRUE(request(8, "AfterSave", "Back"));
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(slots().mode, vqScene_slots::modeSave);
    EXPECT_STREQ(slots().argName, "AfterSave");
    EXPECT_STREQ(slots().argName2, "Back");
    EXPECT_EQ(gScenes->depth, 1) << "the field stays beneath";
    ASSERT_TRUE(switchToField("IN"));
    update();
    EXPECT_TRUE(request(2, "look", "", 1));
    EXPECT_EQ(gScenes->entry.index, sceneWorld);
    EXPECT_EQ(gScenes->entry.value, 1);
    EXPECT_STREQ(gScenes->entry.name, "look");
    // Reload: the slot again, then room play at "IN".
    ASSERT_TRUE(switchToField("IN"));
    update();
    gIntegers->set("coins", 3);
    EXPECT_TRUE(request(11));
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "IN");
    EXPECT_EQ(state().coins, 0) << "as saved";
    vqEventExit other;
    other.type = 1;
    bool handled = true;
    executeSaveRequest(other, handled);
    EXPECT_FALSE(handled);
}

} // namespace
