// The field scene's exit requests that leave room play for the world map, the save slots, the
// title or a reload of the current slot, carried out by the field scene in the whole game.
#include "app/scenes/field_scene.h"
#include "app/shell/test_game_profiles.h"
#include "game/script/event_reader.h"

#include <gtest/gtest.h>

namespace {

TEST_F(GameProfiles, TheFieldsRequestsForMapSlotsTitleAndReload) {
    const auto request = [&](int32_t code, const char* label = "", const char* second = "",
                             int32_t value = 0) {
        vqEventExit exit;
        exit.code = code;
        exit.setLabel(label);
        exit.setSecondLabel(second);
        exit.argument = value;
        auto* field = dynamic_cast<vqScene_field*>(gScenes->current());
        EXPECT_NE(field, nullptr) << "room play carries the requests out";
        const bool done = field && field->executeFieldRequest(exit);
        update();
        return done;
    };
    ASSERT_TRUE(gScenes->switchToField("IN"));
    update();
    EXPECT_TRUE(request(vqEventExit::slotStart));
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(slots().mode, vqScene_slots::modeStart);
    EXPECT_EQ(gScenes->depth, 0);
    // The title only with a valid record in the current slot.
    ASSERT_TRUE(gScenes->switchToField("IN"));
    update();
    EXPECT_TRUE(request(vqEventExit::slotAuto));
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    ASSERT_TRUE(gScenes->switchToField("IN"));
    update();
    EXPECT_TRUE(request(vqEventExit::slotAuto));
    EXPECT_EQ(gScenes->entry.index, sceneAuto);
    ASSERT_TRUE(gScenes->switchToField("IN"));
    update();
    EXPECT_TRUE(request(vqEventExit::slotSave, "AfterSave", "Back"));
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(slots().mode, vqScene_slots::modeSave);
    EXPECT_STREQ(slots().argName, "AfterSave");
    EXPECT_STREQ(slots().argName2, "Back");
    EXPECT_EQ(gScenes->depth, 1) << "the field stays beneath";
    ASSERT_TRUE(gScenes->switchToField("IN"));
    update();
    EXPECT_TRUE(request(vqEventExit::worldMap, "look", "", 1));
    EXPECT_EQ(gScenes->entry.index, sceneWorld);
    EXPECT_EQ(gScenes->entry.value, 1);
    EXPECT_STREQ(gScenes->entry.name, "look");
    // Reload: the slot again, then room play at "IN".
    ASSERT_TRUE(gScenes->switchToField("IN"));
    update();
    gIntegers->set("coins", 3);
    EXPECT_TRUE(request(vqEventExit::reload));
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "IN");
    EXPECT_EQ(state().coins, 0) << "as saved";
}

} // namespace
