/*
 * Tests the drama stage mostly through the commands an event would give it. A helper builds a
 * command from a code and strings, the fixture runs it on a 320 by 240 stage with one unit type,
 * and the checks read the stage's fields or the rectangles draw leaves in the ui fixture's queues.
 * The last test instead plays a whole event file through a script rig, with the rig's hook passing
 * drama commands to the same stage. Since the first recorded error is kept, a test that expects a
 * second one clears the first.
 */
#include "field/play/events/drama_stage.h"

#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/type_registry.h"
#include "game/script/command_table.h"
#include "game/script/event_reader.h"
#include "game/script/script_seam.h"
#include "game/script/test_script.h"
#include "tests/support/test_host.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string recorded() {
    // Empty text means no error, so the result can be compared or streamed into a failure message
    // directly.
    if (!errorRecorded()) return "";
    char text[256];
    errorText(text, sizeof text);
    return text;
}

// A command as the runner hands it over: its row, integers and texts by field.
vqScriptCommand command(const char* code, std::vector<std::string> values) {
    vqScriptCommand c;
    if (!findScriptCommand(c.row, code)) return c;
    c.entry = &scriptCommandTable[c.row];
    c.params.count = static_cast<int32_t>(values.size());
    // There may be no more values than the row has fields, and an integer field needs text that
    // std::stoi can read, since it throws otherwise.
    for (size_t i = 0; i < values.size(); ++i) {
        // The row's field type decides where a value goes: "0.5" for stiF stays text, while the
        // values of stiP become integers.
        if (c.entry->fields[i] == paramInt)
            c.params.numbers[i] = std::stoi(values[i]);
        else
            std::snprintf(c.params.texts[i], sizeof c.params.texts[i], "%s", values[i].c_str());
    }
    return c;
}

// One drama row of the test's own, "bird" (kind 8, id 128): the game's only drama row has no
// name, so no event finds it.
const vqUnitTypeRow birdRow[1] = {
    {unitBehaviourDefault, 14, 0, 0, 16, 8, 0, 0, 4, 4, 4, 4, 0, 0, "bird"},
};

// The test framework makes a new fixture object for each test, so pictures, units and queued
// requests do not carry over from one to the next.
class DramaStageTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may use the layers
    // without checking them for null.
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(registry.addTable("drm-test", unitKindDrm, birdRow, 1, 128, 129));
        ASSERT_TRUE(stage.init(320, 240, 1, &registry));
        // Drops whatever the setup recorded, so a test sees only its own errors.
        errorClear();
    }
    bool run(const char* code, std::vector<std::string> values) {
        return runDramaCommand(stage, command(code, std::move(values)));
    }
    // The rectangles drawn from one layer's sheet.
    std::vector<znRectF> drawnFrom(int32_t sheet) {
        // Emptied first, so the result holds this one draw and not the rectangles of earlier ones.
        // No update runs here; the layers are drawn where they stand.
        ui.resetQueues();
        stage.draw(ui.draw, {0, 0, 320, 240});
        std::vector<znRectF> out;
        for (const znQueueItem& q : ui.queueFromArea(sheet)) out.push_back(q.destination);
        return out;
    }
    // Every screen pixel lies in one of the rectangles (checked on a grid of 4 pixels and the edges).
    static bool covers(const std::vector<znRectF>& rects) {
        // The shorter step after 236 makes 239, the last row, a sample too: 232, 236, 239, then
        // 243 ends the loop. The columns do the same with 316 and 319.
        for (float y = 0; y < 240; y += (y == 236 ? 3 : 4))
            for (float x = 0; x < 320; x += (x == 316 ? 3 : 4)) {
                bool in = false;
                for (const znRectF& r : rects)
                    in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                if (!in) return false;
            }
        return true;
    }

    // Members are destroyed in reverse order, so the stage goes first, while the registry it
    // points to still exists.
    znUiFixture ui;
    vqUnitTypeRegistry registry;
    vqDramaStage stage;
};

TEST_F(DramaStageTest, InitMakesThreeLayersOnTheirSheetsAndAnEmptyFilter) {
    // init makes the layers in index order and frees them all on failure, so the last one being
    // there means all three are.
    ASSERT_NE(stage.layers[2], nullptr);
    EXPECT_EQ(stage.layers[0]->sheet, 19);
    EXPECT_EQ(stage.layers[1]->sheet, 2);
    EXPECT_EQ(stage.layers[2]->sheet, 1);
    EXPECT_EQ(stage.layers[0]->spanX(), 320);
    EXPECT_EQ(stage.layers[0]->spanY(), 240);
    EXPECT_EQ(stage.units.capacity, 64);
    EXPECT_EQ(stage.requests.capacity, 64);
    EXPECT_EQ(stage.sprites.capacity, 64);
    EXPECT_EQ(stage.filterAlpha, 0);
}

TEST_F(DramaStageTest, ScrollPositionsWrapIntoTheSpanByTheRemainder) {
    // Each row gives a command, the position sent and the position expected. With stiL, 1000 down
    // a height of 240 leaves 40, and exactly one span, 320 or 240, becomes 0. The stil rows come
    // back unchanged.
    const struct {
        const char* command;
        int32_t x, y;
        float storedX, storedY;
    } rows[] = {
        {"stiL", -10, 5, 310, 5},    {"stiL", -1000, -1, 280, 239},    {"stiL", 320, 240, 0, 0},
        {"stiL", 330, 1000, 10, 40}, {"stil", -10, -1000, -10, -1000}, {"stil", 1000, 5, 1000, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " " + std::to_string(row.x) + "," + std::to_string(row.y));
        // Run for each row because this command sets the wrap flag that the following stiP obeys.
        ASSERT_TRUE(run(row.command, {"1", "mpb01"}));
        ASSERT_TRUE(run("stiP", {"1", std::to_string(row.x), std::to_string(row.y)}));
        EXPECT_EQ(stage.layers[1]->x, row.storedX);
        EXPECT_EQ(stage.layers[1]->y, row.storedY);
    }
}

TEST_F(DramaStageTest, AWrappedLayerScrollingAnySpeedAlwaysCoversTheScreen) {
    ASSERT_TRUE(run("stiL", {"0", "mpb01"}));
    ASSERT_TRUE(stage.loadPictures(ui.catalog, ui.draw)) << recorded();
    // stiM leaves the position alone, so each speed goes on from where the last one stopped. -700
    // is more than two spans in one update, which adding a single span would not bring back: from
    // 0 it gives -60 and then 260.
    for (const auto& speed : {std::pair{-1, 0}, {3, -2}, {-700, 250}, {0, 7}}) {
        SCOPED_TRACE(std::to_string(speed.first) + "," + std::to_string(speed.second));
        ASSERT_TRUE(run("stiM", {"0", std::to_string(speed.first), std::to_string(speed.second)}));
        for (int i = 0; i < 400; ++i) {
            stage.update(nullptr);
            const vqDramaLayer& layer = *stage.layers[0];
            ASSERT_GE(layer.x, 0);
            ASSERT_LT(layer.x, 320);
            ASSERT_GE(layer.y, 0);
            ASSERT_LT(layer.y, 240);
            // The position is checked after every update, but the costly grid only on every 37th:
            // updates 0, 37 and on to 370, 11 times for each speed.
            if (i % 37 == 0) {
                ASSERT_TRUE(covers(drawnFrom(19))) << "update " << i << " at " << layer.x << "," << layer.y;
            }
        }
    }
    // Speed -1 from 0: one update gives 319, and two copies draw, at 319 and at -1.
    ASSERT_TRUE(run("stiP", {"0", "0", "0"}));
    // y stays at 0, so no copy above is needed and two rectangles are drawn instead of four.
    ASSERT_TRUE(run("stiM", {"0", "-1", "0"}));
    stage.update(nullptr);
    const std::vector<znRectF> drawn = drawnFrom(19);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].left, 319);
    EXPECT_EQ(drawn[1].left, -1);
}

TEST_F(DramaStageTest, PicturesLoadOnceAndADashClearsTheLayer) {
    ASSERT_TRUE(run("stil", {"2", "mpb01"}));
    EXPECT_EQ(stage.layers[2]->changed, 1);
    ASSERT_TRUE(stage.loadPictures(ui.catalog, ui.draw)) << recorded();
    EXPECT_EQ(stage.layers[2]->changed, 0);
    // Without wrapping a layer is drawn once, whatever its position.
    EXPECT_EQ(drawnFrom(1).size(), 1u);
    ASSERT_TRUE(run("stil", {"2", "-"}));
    EXPECT_STREQ(stage.layers[2]->pictureName, "");
    EXPECT_EQ(stage.layers[2]->changed, 0);
    // The dash became an empty name with no load pending, so nothing looks for a picture called
    // "-".
    EXPECT_TRUE(stage.loadPictures(ui.catalog, ui.draw)) << "no \"stl:-\"";
    EXPECT_FALSE(errorRecorded()) << recorded();
    EXPECT_TRUE(drawnFrom(1).empty());
    // A picture the package lacks fails the load (the reader's own error is the first kept).
    ASSERT_TRUE(run("stil", {"0", "nosuchpic"}));
    EXPECT_FALSE(stage.loadPictures(ui.catalog, ui.draw));
    EXPECT_EQ(recorded(), "pngld:nosuchpic");
    // Names of 16 bytes and more are refused by the layer.
    EXPECT_FALSE(stage.setLayerPicture(0, "abcdefghijklmnop", false));
    // 15 characters and the terminator fill the 16 bytes of the name exactly.
    EXPECT_TRUE(stage.setLayerPicture(0, "abcdefghijklmno", false));
}

TEST_F(DramaStageTest, LayerNumbersOutsideTheStageChangeNothing) {
    ASSERT_TRUE(run("stil", {"0", "mpb01"}));
    // The speed has to come after the picture, because setting a picture puts the speed back to 0.
    ASSERT_TRUE(run("stiM", {"0", "2", "3"}));
    EXPECT_TRUE(run("stiM", {"3", "9", "9"})) << "stiM with layer 3 is no error";
    EXPECT_FALSE(run("stil", {"3", "mpb01"}));
    EXPECT_FALSE(run("stiP", {"-1", "1", "1"}));
    // Layer 0 alone may have a speed, which shows that the 9 sent to layer 3 did not land on a
    // neighbour.
    for (const vqDramaLayer* layer : stage.layers)
        EXPECT_TRUE(layer->speedX == 0 || layer == stage.layers[0]);
    EXPECT_EQ(stage.layers[0]->speedX, 2);
    EXPECT_EQ(stage.layers[0]->speedY, 3);
    EXPECT_FALSE(run("drma", {"a", "b"})) << "not a drama command";
}

TEST_F(DramaStageTest, TheFilterTakesAnyNumberAndDrawsOnlyAboveZeroAlpha) {
    ASSERT_TRUE(run("stiF", {"1", "0.5", "0.25", "0"}));
    ui.resetQueues();
    stage.draw(ui.draw, {0, 0, 320, 240});
    // The colours are stored, but with alpha 0 no fill is queued.
    EXPECT_TRUE(ui.queue(textureField).empty());
    // Values outside 0 to 1 are kept as they are. The blue one is not compared below, as NaN is
    // not equal even to itself.
    ASSERT_TRUE(run("stiF", {"2.5", "-1", "nan", "0.75"}));
    EXPECT_EQ(stage.filterRed, 2.5f);
    EXPECT_EQ(stage.filterGreen, -1.0f);
    ui.resetQueues();
    stage.draw(ui.draw, {0, 0, 320, 240});
    const auto fills = ui.queue(textureField);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].destination.right, 320);
    EXPECT_EQ(fills[0].a, 0.75f);
    // The black ground comes first, on slot 1, over the whole screen.
    const auto ground = ui.queue(textureBack);
    ASSERT_FALSE(ground.empty());
    EXPECT_EQ(ground[0].destination.bottom, 240);
    EXPECT_EQ(ground[0].r + ground[0].g + ground[0].b, 0);
    EXPECT_EQ(ground[0].a, 1);
}

TEST_F(DramaStageTest, DramaUnitsSpawnFromTheQueueWithSerials) {
    // The command succeeds even though no type has this name; only the empty queue shows that it
    // was ignored.
    EXPECT_TRUE(run("stiU", {"nobody", "1", "2"}));
    EXPECT_EQ(stage.requests.count, 0) << "an unknown name queues nothing";
    EXPECT_FALSE(errorRecorded());
    ASSERT_TRUE(run("stiU", {"bird", "100", "50"}));
    ASSERT_EQ(stage.requests.count, 1);
    // Put at the end of the range so that a single spawn shows both the serial given out and the
    // restart of the counter.
    stage.units.serialCounter = 20000;
    stage.update(nullptr);
    EXPECT_FALSE(errorRecorded()) << recorded();
    ASSERT_EQ(stage.units.liveCount(), 1);
    // The list was empty, so the spawn took the first slot.
    const vqFieldUnit& bird = stage.units.units[0];
    EXPECT_EQ(bird.kind, unitKindDrm);
    EXPECT_EQ(bird.typeId, 128);
    EXPECT_EQ(bird.serial, 20000);
    EXPECT_EQ(stage.units.serialCounter, 10000) << "the serial restarts after 20000";
    EXPECT_EQ(bird.x, 100);
    // Its sprite is pushed and drawn centred on it.
    ASSERT_EQ(stage.sprites.count, 1);
    ui.resetQueues();
    stage.draw(ui.draw, {0, 0, 320, 240});
    const auto sprites = ui.queueFromArea(areaFuMpc);
    ASSERT_EQ(sprites.size(), 1u);
    // The bird's frame is 16 by 8 and its centre (100, 50), so the corner is at 100 - 8 = 92 and
    // 50 - 4 = 46.
    EXPECT_EQ(sprites[0].destination.left, 92);
    EXPECT_EQ(sprites[0].destination.top, 46);
    // Reset frees every unit and empties the sprites.
    stage.reset();
    EXPECT_EQ(stage.units.liveCount(), 0);
    EXPECT_EQ(stage.sprites.count, 0);
}

TEST_F(DramaStageTest, RequestsThatCannotBeServedEndTheTaking) {
    // Taken from the end: the npc request is met first and ends the taking; the bird stays.
    ASSERT_TRUE(stage.requests.pushDrm(1, 1, 128));
    ASSERT_TRUE(stage.requests.pushNpc(1, 1, 1));
    stage.update(nullptr);
    EXPECT_EQ(recorded(), "drmu");
    EXPECT_EQ(stage.requests.count, 1);
    errorClear();
    // With the npc request gone, the bird that waited is spawned by this second update.
    stage.update(nullptr);
    EXPECT_EQ(stage.units.liveCount(), 1);
    // An id of no row fails the spawn and ends the taking (the registry's own error is the first
    // kept); the request before it stays.
    ASSERT_TRUE(stage.requests.pushDrm(1, 1, 128));
    ASSERT_TRUE(stage.requests.pushDrm(1, 1, 200));
    stage.update(nullptr);
    EXPECT_EQ(recorded(), "fuid:8-200");
    EXPECT_EQ(stage.requests.count, 1);
    // Still the one bird from before: the failed spawn added no live unit.
    EXPECT_EQ(stage.units.liveCount(), 1);
    // The bird left in the queue has to go: with the 63 pushed next it would make 64 requests for
    // 63 free slots, and the fill would record an error.
    stage.requests.clear();
    errorClear();
    // A full list: the request met is dropped, those before it stay queued.
    for (int i = 1; i < 64; ++i) ASSERT_TRUE(stage.requests.pushDrm(1, 1, 128));
    // One unit is alive already, so these 63 fill the list to exactly 64 without an error.
    stage.update(nullptr);
    EXPECT_FALSE(errorRecorded()) << recorded();
    ASSERT_EQ(stage.units.liveCount(), 64);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(stage.requests.pushDrm(1, 1, 128));
    stage.update(nullptr);
    EXPECT_EQ(recorded(), "fuGov:64");
    // Of the three requests the newest was taken and found no slot; the other two were not
    // touched.
    EXPECT_EQ(stage.requests.count, 2);
}

TEST_F(DramaStageTest, ResetClearsPicturesSpeedsAndTheFilter) {
    ASSERT_TRUE(run("stiL", {"0", "mpb01"}));
    ASSERT_TRUE(run("stiM", {"0", "-1", "0"}));
    ASSERT_TRUE(run("stiF", {"1", "1", "1", "1"}));
    stage.reset();
    for (const vqDramaLayer* layer : stage.layers) {
        EXPECT_STREQ(layer->pictureName, "");
        EXPECT_EQ(layer->speedX, 0);
        EXPECT_EQ(layer->x, 0);
        EXPECT_EQ(layer->changed, 0);
    }
    // Alpha is the one filter value reset changes, and it is enough to keep the fill below from
    // being queued.
    EXPECT_EQ(stage.filterAlpha, 0);
    ui.resetQueues();
    stage.draw(ui.draw, {0, 0, 320, 240});
    EXPECT_TRUE(ui.queue(textureField).empty());
}

// The demo's cut-scene file through the runner, its drama commands on the stage: "opening"
// scrolls the wrapped sky and hills, tints, types two pages and ends with term; "closing" ends
// with exit.
TEST_F(DramaStageTest, TheDemoCutScenePlaysOnTheStage) {
    // Opened as binary so that the reader gets the bytes as stored, line ends included.
    std::ifstream file(testSourceDir() + "/data/text/drama.zneve", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty text, so a wrong path ends the test here.
    ASSERT_FALSE(text.empty());
    scripttest::vqScriptRig rig;
    rig.seam.familyHook = [this](vqScriptCommand& c, vqEventReader&) {
        if (c.entry->family == familyDrama) {
            // The code is printed with a fixed length of 4, so no terminator is needed.
            EXPECT_TRUE(runDramaCommand(stage, c)) << std::string(c.entry->code, 4);
        }
    };
    ASSERT_TRUE(rig.make({{"fix", "*[F]\n<exit"}, {"explain", "*[E]\ntext"}, {"drama", text}}));
    ASSERT_TRUE(rig.reader.loadResidentFiles());
    ASSERT_TRUE(rig.reader.switchFile("drama"));
    // Runs with ok pressed now and then, the stage stepped after every update of the event.
    const auto play = [&](const char* section) {
        // Each section starts on a bare stage, so what is checked after it was set by that
        // section.
        stage.reset();
        EXPECT_TRUE(rig.reader.startSection(section, 2, nullptr));
        int32_t updates = 0;
        // Ends on either end state, as one section terminates and the other goes idle. A section
        // that hangs stops at 2000 updates, and the EXPECT_LT on the result then fails.
        for (; updates < 2000 && rig.reader.state() != eventIdle && rig.reader.state() != eventTerminated;
             ++updates) {
            // Ok is down for one update in twenty, at 19, 39, 59 and so on, and up in between, so
            // each is a press of its own.
            rig.input.pressed = updates % 20 == 19 ? buttonOk : 0u;
            rig.update();
            // The stage steps after the event, so a scroll and speed set in this update already
            // move the layer once; the last check on x counts on that.
            stage.update(&rig.input);
            // By the sixth update both sections must have put up the wrapped sky.
            if (updates == 5) {
                EXPECT_STREQ(stage.layers[2]->pictureName, "dsky");
                EXPECT_EQ(stage.layers[2]->wrap, 1);
            }
        }
        return updates;
    };
    EXPECT_LT(play("opening"), 2000);
    EXPECT_EQ(rig.reader.state(), eventTerminated);
    // Nothing resets the stage after the section ends, so its last state can be read here.
    EXPECT_EQ(stage.layers[2]->speedX, -1);
    EXPECT_STREQ(stage.layers[1]->pictureName, "") << "the hills cleared with \"-\"";
    EXPECT_FLOAT_EQ(stage.filterRed, 0.4f);
    EXPECT_FLOAT_EQ(stage.filterAlpha, 0.3f);
    EXPECT_NE(rig.talk.typed.find("Morning comes."), std::string::npos) << rig.talk.typed;
    // play does not load pictures, so the sky's flag is still set and this call fetches it.
    ASSERT_TRUE(stage.loadPictures(ui.catalog, ui.draw)) << recorded();
    const int32_t updates = play("closing");
    EXPECT_LT(updates, 2000);
    EXPECT_EQ(rig.reader.state(), eventIdle);
    // Every update of the section adds 1 to 310, wrapped at 320: 25 updates would give 335 and so
    // 15.
    EXPECT_EQ(stage.layers[2]->x, std::fmod(310.0f + static_cast<float>(updates), 320.0f))
        << "from 310, one a step from the update that set it";
    EXPECT_FALSE(errorRecorded()) << recorded();
}

} // namespace
