// The script seam of the game with room play: before the field is there the stand-in answers;
// with the demo room 00boot loaded, the field group reaches its lock level, units, camera and the
// world's room, and events run against it through the reader.
#include "field/play/events/field_script_seam.h"

#include "field/play/test_field.h"
#include "game/script/event_reader.h"
#include "ui/text/speakers.h"

#include <gtest/gtest.h>

namespace {

// Enters the demo room before each test but leaves the seam without a field, so each test decides
// when to connect it. The script entry holds one section, whose prefix asks for lock level 3 ahead
// of its text.
class FieldScriptSeam : public FieldTest {
protected:
    std::vector<znUiFixtureOptions::Entry> entries() const override {
        return {{"text", "lock", "zneve", "*[GO]<lck3 Hi<nodE\n"}};
    }
    void SetUp() override {
        FieldTest::SetUp();
        ASSERT_TRUE(loaded) << recordedError();
        ASSERT_TRUE(enter("00boot")) << recordedError();
    }
    vqFieldScriptSeam seam;
};

// The room is loaded, yet the seam has not been given its field, so level 3 lands in the program
// seam and the field's own level stays 0.
TEST_F(FieldScriptSeam, WithoutALoadedFieldTheStandInAnswers) {
    EXPECT_FALSE(seam.fieldExists());
    EXPECT_EQ(seam.player(), nullptr);
    EXPECT_TRUE(seam.cameraSettled()) << "a wait on the camera ends at once";
    seam.setLockLevel(3);
    EXPECT_EQ(seam.lockLevel(), 3);
    EXPECT_EQ(field->context.lockLevel, 0) << "the field is not reached";
    // The second way to have no field: one is set, but it was never loaded.
    vqField unloaded;
    seam.setField(&unloaded);
    EXPECT_FALSE(seam.fieldExists());
    EXPECT_EQ(seam.findNpc("pos1"), nullptr);
}

TEST_F(FieldScriptSeam, TheFieldGroupReachesTheField) {
    seam.setField(field.get());
    ASSERT_TRUE(seam.fieldExists());
    seam.setLockLevel(2);
    EXPECT_EQ(field->context.lockLevel, 2);
    EXPECT_EQ(seam.lockLevel(), 2);
    // One past the top level; the 2 set before must survive the refusal.
    seam.setLockLevel(6);
    EXPECT_EQ(seam.lockLevel(), 2) << "levels above 5 are refused";

    EXPECT_EQ(seam.player(), &field->player);
    vqScriptUnitFacts facts;
    ASSERT_TRUE(seam.unitFacts(&field->player, facts));
    EXPECT_EQ(facts.kind, 1);
    EXPECT_EQ(facts.x, field->player.x);
    EXPECT_EQ(facts.y, field->player.y);
    vqFieldUnit* marker = seam.findNpc("pos1");
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(seam.unitFacts(marker, facts));
    EXPECT_STREQ(facts.name, "pos1");
    EXPECT_EQ(seam.findNpc("nobody"), nullptr);
    // This unit stands on the test's own stack, outside the field's members and lists, so the seam
    // must turn its pointer down.
    vqFieldUnit stranger{};
    EXPECT_FALSE(seam.unitFacts(&stranger, facts)) << "a unit the field does not hold";
    EXPECT_FALSE(seam.unitFacts(nullptr, facts));
    EXPECT_FALSE(seam.playerTouches(&stranger));

    // The -1 would remain in either value that the call failed to write.
    float x = -1, y = -1;
    seam.cameraOrigin(x, y);
    EXPECT_EQ(x, float(field->camera.viewLeft()));
    EXPECT_EQ(y, float(field->camera.viewTop()));

    // The talk window's speakers stand where their units are.
    vqSpeakerPlace place;
    ASSERT_TRUE(speakerPlaceInField(*field, &field->player, place));
    EXPECT_EQ(place.x, field->player.x);
    EXPECT_EQ(place.y, field->player.y);
    EXPECT_FALSE(speakerPlaceInField(*field, &stranger, place));

    // Taking the field away must bring the seam back to answering as it did before one was set.
    seam.setField(nullptr);
    EXPECT_FALSE(seam.fieldExists());
}

TEST_F(FieldScriptSeam, AnEventSetsAndClearsTheFieldsLockLevel) {
    seam.setField(field.get());
    vqEventReader reader;
    ASSERT_TRUE(reader.init(ui->catalog, false)) << recordedError();
    // The seam has to be attached before the section starts, since the section's prefix sets the
    // lock level through it.
    reader.attach(&seam, nullptr);
    ASSERT_TRUE(reader.loadResidentFiles() && reader.switchFile("lock")) << recordedError();
    ASSERT_TRUE(reader.startSection("GO", 2, nullptr));
    // No update has run yet, so the level comes from startSection itself.
    EXPECT_EQ(field->context.lockLevel, 3) << "the section's prefix";
    // The event is stopped before its text reaches the end, and the lock must still be released,
    // or the field would stay locked with no event running.
    reader.stopEvent();
    EXPECT_EQ(field->context.lockLevel, 0);
}

} // namespace
