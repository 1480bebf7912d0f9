// Scene 6 on a recording event runner and a stage of its own: enter resets the stage, switches to
// "drama" and starts the section; update runs the event and the stage until the runner is idle or
// at term, then switches to the field with the second name; an exit request records "drmaext".
#include "app/scenes/drama_scene.h"

#include "app/scenes/scene_table.h"
#include "app/scenes/test_placeholder_scene.h"
#include "app/scenes/test_scene_services.h"
#include "engine/data/error.h"
#include "field/play/events/drama_stage.h"
#include "field/play/events/event_seam.h"
#include "game/script/event_reader.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the cut-scene from the outside, with a scripted event runner, a real drama stage and a
// manager that records the switch to the field. The runner notes the calls made to it and takes
// its states from a list, so a test decides in which update the event ends or asks to exit. Enter
// comes before stage changes that should last, since it resets the stage; the tests then call
// update and compare the runner's calls, the layer positions and the manager's entry.
std::string recorded() {
    if (!errorRecorded()) return "";
    char text[256];
    errorText(text, sizeof text);
    return text;
}

// The runner as a script: each update takes the next state; an update may leave an exit request.
class ScriptedEvents : public vqFieldEvents {
public:
    bool startSection(const char* name, int32_t priority, vqFieldUnit*) override {
        calls.push_back("start " + std::string(name) + " " + std::to_string(priority));
        // With startsAt at idle this plays a section that cannot start: the call returns false and
        // the runner stays idle.
        state = startsAt;
        return startsAt != eventIdle;
    }
    void stopEvent() override {
        calls.push_back("stop");
        state = eventIdle;
    }
    bool switchFile(const char* name) override {
        calls.push_back("file " + std::string(name));
        return true;
    }
    int32_t runnerState() override { return state; }
    int32_t runningPriority() override { return 0; }
    const vqInput* scriptedInput() override { return nullptr; }
    void forgetUnit(const vqFieldUnit*) override {}
    bool update(vqInput&, vqSysRequest&, vqEventExit& exit) override {
        ++updates;
        // Once the list is used up the last state stays, so a short list does not end the event by
        // itself.
        if (next < states.size()) state = states[next++];
        // The state is taken before the exit is reported. Updates counts from 1, so the default of
        // -1 does not match and no exit is asked for.
        if (updates == exitAt) {
            exit.code = vqEventExit::enterRoom;
            return true;
        }
        return false;
    }
    void clearSkip() override {}
    void setTalkOrigin(float x, float y) override {
        calls.push_back("origin " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void drawWindows(vqDraw&, const znRectF&) override { calls.push_back("windows"); }

    std::vector<std::string> calls;
    std::vector<int32_t> states; // the state after each update
    size_t next = 0;
    int32_t state = eventIdle, startsAt = eventRun, updates = 0, exitAt = -1;
};

class DramaScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(stage.init(320, 240, 1, nullptr));
        services = sceneServicesOf(ui);
        services.dramaStage = &stage;
        services.events = &events;
        vqSceneSetup setup;
        setup.catalog = &ui.catalog;
        scene.reset(static_cast<vqScene_drama*>(makeDramaScene(sceneDrama, setup, services)));
        ASSERT_NE(scene, nullptr);
        manager.scenes[sceneField] = makePlaceholderScene(sceneField, setup, services);
        manager.entry.index = sceneDrama;
        manager.entry.scene = scene.get();
        scene->manager = &manager;
        // "opening" is the section the runner starts; "after" is the name handed to the field when
        // the event is over.
        ASSERT_TRUE(scene->setArguments("opening", "after", 0));
    }
    // Takes the plain pointer to the scene out of the manager before the members are destroyed.
    void TearDown() override { manager.entry = vqSceneEntry{}; }
    // Updates until the scene asks for the field; how many it took (limit + 1 when it never did).
    int32_t updatesUntilTheField(int32_t limit) {
        for (int32_t n = 1; n <= limit; ++n) {
            EXPECT_TRUE(scene->update(input, request));
            // Checked after the update, so a switch in the third update returns 3; with a limit of
            // 10 and no switch the result is 11.
            if (manager.pending) return n;
        }
        return limit + 1;
    }

    znUiFixture ui;
    vqDramaStage stage;
    ScriptedEvents events;
    vqSceneServices services;
    std::unique_ptr<vqScene_drama> scene;
    vqSceneManager manager;
    vqSceneCaption caption;
    vqInput input;
    vqSysRequest request;
};

TEST_F(DramaScene, EnterResetsTheStageAndStartsTheSectionOfTheDramaFile) {
    EXPECT_STREQ(scene->name, "drama");
    // Given before enter, so that the empty name afterwards can come from the reset.
    ASSERT_TRUE(stage.setLayerPicture(0, "mpb01", true));
    caption.shown = true;
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    EXPECT_FALSE(caption.shown);
    EXPECT_STREQ(stage.layers[0]->pictureName, "") << "reset";
    // The stop has to come before the start: the other way round it would end the section just
    // started. The origin is 16 times a stretch of 1.
    const std::vector<std::string> calls = {"file drama", "origin 16,16", "stop", "start opening 2"};
    EXPECT_EQ(events.calls, calls);
}

TEST_F(DramaScene, TheFieldResumesWhenTheEventIsIdleOrAtTerm) {
    for (const int32_t last : {eventIdle, eventTerminated}) {
        SCOPED_TRACE(last);
        // Assigning over the runner clears its calls and counts but keeps its address, which the
        // services point to.
        events = ScriptedEvents{};
        events.states = {eventRun, eventRun, last};
        manager.pending = false;
        ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
        // After enter, whose reset would take the picture away again.
        ASSERT_TRUE(stage.setLayerPicture(0, "mpb01", true));
        stage.setLayerSpeed(0, -1, 0);
        // The third update sets the last state and the same call sees that the event is over, so
        // no fourth update is needed.
        EXPECT_EQ(updatesUntilTheField(10), 3);
        EXPECT_EQ(events.updates, 3);
        // Three steps of -1 lead from 0 to -3, which wraps by 320 to 317. The stage also steps in
        // the update that ends the event.
        EXPECT_EQ(stage.layers[0]->x, 317) << "the stage stepped with each update of the event";
        EXPECT_EQ(manager.entry.index, sceneField);
        EXPECT_STREQ(manager.entry.name, "after");
        EXPECT_TRUE(manager.clearStackPending);
        EXPECT_EQ(manager.entry.value, 0);
        // The switch put the field into the entry; the next round has to start from the drama
        // scene again.
        manager.entry.index = sceneDrama;
        manager.entry.scene = scene.get();
    }
}

TEST_F(DramaScene, ASectionThatDoesNotStartReturnsAtOnce) {
    events.startsAt = eventIdle;
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    EXPECT_EQ(updatesUntilTheField(3), 1);
    // Enter succeeds although the section did not start; the first update finds the runner idle,
    // skips it and goes to the field.
    EXPECT_EQ(events.updates, 0);
}

TEST_F(DramaScene, AnExitRequestRecordsDrmaextAndSkipsTheStage) {
    events.states = {eventRun, eventRun, eventIdle};
    // The second update returns early with the error, past the stage and the check for the end.
    // Updates 1 and 3 step the layer, which gives x = 2, and the third ends the event.
    events.exitAt = 2;
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    stage.setLayerSpeed(0, 1, 0);
    ASSERT_TRUE(stage.setLayerPicture(0, "x", false));
    stage.setLayerSpeed(0, 1, 0);
    EXPECT_EQ(updatesUntilTheField(10), 3);
    EXPECT_EQ(recorded(), "drmaext");
    EXPECT_EQ(stage.layers[0]->x, 2) << "no stage update with the exit request";
}

TEST_F(DramaScene, DrawLoadsChangedPicturesThenTheStageAndTheWindows) {
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    ASSERT_TRUE(stage.setLayerPicture(1, "mpb01", false));
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240})) << recorded();
    // Loading clears the mark, so the picture counts as loaded for the next draw.
    EXPECT_EQ(stage.layers[1]->changed, 0);
    EXPECT_EQ(ui.queueFromArea(2).size(), 1u);
    // The windows are the runner's last call because they are drawn after the stage and so lie
    // over it.
    EXPECT_EQ(events.calls.back(), "windows");
    ASSERT_TRUE(stage.setLayerPicture(1, "nosuchpic", false));
    EXPECT_FALSE(scene->draw(ui.draw, {0, 0, 320, 240})) << "a picture that fails to load fails the draw";
}

} // namespace
