/*
 * Drives a real scene manager with fifteen scenes that write each callback into one shared list,
 * which the tests compare with the expected order. The fixture supplies the services and replaces
 * the hooks for play status and sound, so a test can hold the scenes or see the sounds stop. Its
 * update helper empties the list first, so calls made by a switch must be checked before the next
 * update. Separate checks cover the error text, the pointer, the toolbar, the caption and the
 * cleanup after a failed setup.
 */
#include "ui/scene/scene.h"

#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "engine/input/pointer_set.h"
#include "ui/draw/back_image.h"
#include "ui/draw/faders.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lives outside the fixture so that the scenes and the sound hook append to the same list, which
// keeps their relative order visible.
std::vector<std::string> calls;

std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// A scene that writes down every call it gets.
class RecordingScene : public vqScene {
public:
    // Joins the stored arguments into one line, such as "args field INTRO|gate|3". The name has to
    // be set by then, because building a string from null is undefined.
    bool onArguments() override {
        calls.push_back(std::string("args ") + name + " " + argName + "|" + argName2 + "|" +
                        std::to_string(argValue));
        return true;
    }
    bool enter(znCatalog&, vqDraw&, vqSceneCaption&) override {
        calls.push_back(std::string("enter ") + name);
        return true;
    }
    bool update(vqInput&, vqSysRequest&) override {
        calls.push_back(std::string("update ") + name);
        return true;
    }
    bool draw(vqDraw&, const znRectF&) override {
        calls.push_back(std::string("draw ") + name);
        return true;
    }
    bool leave() override {
        calls.push_back(std::string("leave ") + name);
        return true;
    }
    void onResourcesReloaded() override { calls.push_back(std::string("reloaded ") + name); }
};

// Names the scene by its index, so each recorded call tells which of the fifteen objects received
// it. The copy made by strDup belongs to the scene, whose destructor frees it.
vqScene* makeRecording(int32_t index, const vqSceneSetup& setup) {
    auto* s = new RecordingScene;
    strDup(s->name, sceneNameTable[index]);
    s->pointers = setup.pointers;
    return s;
}

// createScenes takes a reference to an array of exactly sceneCount makers, and one empty entry
// would fail the whole setup.
const vqSceneMaker recordingMakers[sceneCount] = {
    makeRecording, makeRecording, makeRecording, makeRecording, makeRecording,
    makeRecording, makeRecording, makeRecording, makeRecording, makeRecording,
    makeRecording, makeRecording, makeRecording, makeRecording, makeRecording,
};

// Read by the hook at each call, so a test can change it between two updates.
int32_t playStatus = 256;

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked first, because everything below takes its fonts, metrics and catalog from this
        // fixture.
        ASSERT_TRUE(ui.ready) << ui.failure;
        calls.clear();
        playStatus = 256;
        hooks.onSavePlayStatus = [] { return playStatus; };
        hooks.onStopAllSounds = [] { calls.push_back("stop sounds"); };
        hooks.install();
        pointers.init(8);
        pointers.setArea(320, 240);
        ASSERT_TRUE(log.create(240, false, &ui.font1));
        faderA.init(320, 240, 12, 10);
        faderB.init(320, 240, 17, 10);
        // The pop-up and the screen fade stay null, which the manager accepts by skipping them.
        vqSceneManagerServices services;
        services.metrics = &ui.metrics;
        services.font0 = &ui.font0;
        services.frames = &ui.frames;
        services.faderA = &faderA;
        services.faderB = &faderB;
        services.screenLog = &log;
        services.debugFlags = &debugFlags;
        ASSERT_TRUE(manager.createScenes(recordingMakers, services, &input, &pointers, ui.catalog));
    }
    // Undoes the install from SetUp while the hooks object still exists.
    void TearDown() override { hooks.remove(); }
    void update() {
        // Leaves in the list just what this one update caused.
        calls.clear();
        manager.update(ui.draw, input, &toolbar, request);
    }
    // Enters `index` as the first scene, clearing the stack.
    void start(int32_t index) {
        // The first switch of a fresh manager has no scene to leave or stack. Later ones stack the
        // old record, and the update that follows clears it.
        ASSERT_TRUE(manager.switchScene(index, true));
        update();
    }

    // Members are destroyed in reverse order, so the manager goes before the services, pointers
    // and input that it was given.
    znUiFixture ui;
    znPointerSet pointers;
    vqScreenLog log;
    vqFadeImage faderA, faderB;
    vqDebugFlags debugFlags;
    vqInput input;
    vqSysRequest request;
    vqToolbar toolbar;
    vqSceneManager manager;
    znUiHooksDouble hooks;
};

TEST_F(Scenes, ASwitchLeavesAtOnceAndEntersOnTheNextUpdate) {
    start(sceneAuto);
    ASSERT_EQ(manager.entry.index, 0);
    calls.clear();
    ASSERT_TRUE(manager.selectNamed(sceneField, false, "INTRO", "gate", 3));
    // The old scene is left before the new one gets its arguments, and no enter appears yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"leave auto", "args field INTRO|gate|3"}));
    EXPECT_EQ(manager.depth, 1);
    EXPECT_EQ(manager.stack[0].index, 0);
    EXPECT_TRUE(manager.pending);
    EXPECT_STREQ(manager.entry.name, "INTRO");
    EXPECT_EQ(manager.entry.value, 3);
    update();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter field", "update field"}));
    EXPECT_FALSE(manager.pending);
    // The enter writes this line even with the log switch off, since the switch governs just
    // stepping and drawing.
    EXPECT_STREQ(log.lines[log.current].text, "scene[field]");
    update();
    EXPECT_EQ(calls, (std::vector<std::string>{"update field"}));
    calls.clear();
    manager.draw(ui.draw, {0, 0, 320, 240});
    EXPECT_EQ(calls, (std::vector<std::string>{"draw field"}));
}

TEST_F(Scenes, ClearStackEmptiesTheStackAtTheEnter) {
    start(0);
    // Saves the records of scenes 0, 7 and 9, with 12 current, which makes the depth 3.
    for (const int32_t i : {7, 9, 12}) {
        ASSERT_TRUE(manager.switchScene(i, false));
        update();
    }
    ASSERT_EQ(manager.depth, 3);
    ASSERT_TRUE(manager.switchSceneWithArg(13, true, 5));
    EXPECT_EQ(manager.depth, 4) << "pushed even with clear-stack";
    EXPECT_EQ(calls.back(), "args sysmenu ||5");
    update();
    // The four records, scene 12's among them, go in the update that enters scene 13.
    EXPECT_EQ(manager.depth, 0);
}

TEST_F(Scenes, TheNinthNestedCallOverflows) {
    start(0);
    // No update is needed in between: each switch stacks the record before it, so scenes 0 to 7
    // fill the eight slots while 8 is current.
    for (int32_t i = 1; i <= 8; ++i) ASSERT_TRUE(manager.switchScene(i, false)) << i;
    ASSERT_EQ(manager.depth, 8);
    errorClear();
    ASSERT_TRUE(manager.switchScene(9, false)) << "the switch happens";
    // The number is the index of the record that found no room, scene 8, and not the target 9 or
    // the depth.
    EXPECT_EQ(recorded(), "scn stck ovr:8");
    EXPECT_EQ(manager.entry.index, 9);
    EXPECT_EQ(manager.depth, 8);
    EXPECT_EQ(manager.stack[7].index, 0) << "the oldest stays";
    EXPECT_EQ(manager.stack[0].index, 7) << "scene 8's entry was lost";
}

// A bad index fails before anything happens: the current scene is not left.
TEST_F(Scenes, ARefusedSwitchChangesNothing) {
    start(8);
    // One index just past the last scene and one just below the first.
    for (const int32_t bad : {15, -1}) {
        calls.clear();
        errorClear();
        EXPECT_FALSE(manager.switchScene(bad, false));
        EXPECT_EQ(recorded(), "overstk: " + std::to_string(bad));
        EXPECT_TRUE(calls.empty()) << "no leave";
        EXPECT_EQ(manager.entry.index, 8);
        EXPECT_EQ(manager.depth, 0);
        EXPECT_FALSE(manager.pending);
    }
    // Names of 31 characters pass, 32 are refused before anything changes.
    const std::string n31(31, 'n'), n32(32, 'n');
    errorClear();
    // The length check comes before select, so scene 8 is still current after each refusal.
    EXPECT_FALSE(manager.selectNamed(9, false, n32.c_str(), nullptr, 0));
    EXPECT_EQ(recorded(), "overlen: " + n32);
    EXPECT_EQ(manager.entry.index, 8);
    EXPECT_FALSE(manager.selectNamed(9, false, "a", n32.c_str(), 0));
    EXPECT_EQ(manager.entry.index, 8);
    ASSERT_TRUE(manager.selectNamed(9, false, n31.c_str(), n31.c_str(), 1));
    EXPECT_EQ(std::string(manager.entry.name2), n31);
    errorClear();
    // Called on the scene directly, this passes by the manager's check and meets the scene's own,
    // which has a different message.
    EXPECT_FALSE(manager.scene(3)->setArguments(n32.c_str(), nullptr, 0));
    EXPECT_EQ(recorded(), "snov:" + n32);
    EXPECT_TRUE(manager.scene(3)->setArguments("", nullptr, 4));
    EXPECT_STREQ(manager.scene(3)->argName, "");
}

TEST_F(Scenes, PopScenesChecksTheDepthFirst) {
    start(0);
    ASSERT_TRUE(manager.selectNamed(14, false, "slotA", "b", 2));
    update();
    ASSERT_EQ(manager.depth, 1);
    calls.clear();
    errorClear();
    // One record is stacked and two are asked for. The check precedes the sound stop, so the list
    // stays empty as well.
    EXPECT_FALSE(manager.popScenes(2));
    EXPECT_EQ(recorded(), "scn stck udr:2");
    EXPECT_TRUE(calls.empty()) << "no leave, no sounds stopped";
    EXPECT_EQ(manager.entry.index, 14);
    EXPECT_FALSE(manager.pending);
    // Stacks the slots record with its three arguments above the one of scene 0.
    ASSERT_TRUE(manager.switchScene(3, false));
    update();
    ASSERT_EQ(manager.depth, 2);
    calls.clear();
    ASSERT_TRUE(manager.popScenes(1));
    // The arguments come back from the stacked record, and sounds stop before the current scene is
    // left.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop sounds", "leave dMenu", "args slots slotA|b|2"}));
    EXPECT_EQ(manager.entry.index, 14);
    EXPECT_TRUE(manager.pending);
    update();
    EXPECT_EQ(calls.front(), "enter slots");
    calls.clear();
    manager.callResourcesReloaded();
    // One call for each scene, including those that were never entered.
    EXPECT_EQ(calls.size(), 15u);
    EXPECT_EQ(calls.front(), "reloaded auto");
}

// Every scene is registered with the manager that made it and switches through it; a scene that no
// manager made switches nothing.
TEST_F(Scenes, ScenesSwitchThroughTheManagerThatMadeThem) {
    for (int32_t i = 0; i < sceneCount; ++i) EXPECT_EQ(manager.scene(i)->manager, &manager) << i;
    start(sceneAuto);
    ASSERT_TRUE(manager.scene(sceneAuto)->switchSceneWithArg(sceneWorld, false, 4));
    EXPECT_EQ(manager.entry.index, sceneWorld);
    EXPECT_EQ(manager.entry.value, 4);
    EXPECT_EQ(manager.depth, 1);
    update();
    ASSERT_TRUE(manager.scene(sceneWorld)->switchToField("IN"));
    EXPECT_EQ(manager.entry.index, sceneField);
    EXPECT_STREQ(manager.entry.name, "IN");
    // The stack still holds its records here; the flag makes the next update drop them.
    EXPECT_TRUE(manager.clearStackPending);
    update();
    // The field was entered with an empty stack, so this puts its record there as the only one,
    // and the pop below returns to it.
    ASSERT_TRUE(manager.scene(sceneField)->switchScene(sceneSystemMenu, false));
    update();
    ASSERT_TRUE(manager.scene(sceneSystemMenu)->popScenes(1));
    EXPECT_EQ(manager.entry.index, sceneField);
    RecordingScene loose;
    EXPECT_FALSE(loose.switchScene(sceneAuto, false));
    EXPECT_FALSE(loose.switchSceneWithArg(sceneAuto, false, 1));
    EXPECT_FALSE(loose.switchToField("IN"));
    // A manager accepts a count of 0, so false here comes from the missing manager and not from
    // the depth check.
    EXPECT_FALSE(loose.popScenes(0));
    EXPECT_EQ(manager.entry.index, sceneField) << "none reached the manager";
}

// The screen log over every scene steps and draws only while its debug switch is on, at half the
// screen's width.
TEST_F(Scenes, TheScreenLogFollowsItsDebugSwitch) {
    start(sceneAuto);
    ASSERT_TRUE(log.lines[0].used);
    // A line starts 32 to the side and loses 1 for each step, which makes the slide a count of the
    // log's steps.
    ASSERT_EQ(log.lines[0].slide, 32) << "pushed by the enter";
    update();
    EXPECT_EQ(log.lines[0].slide, 32) << "not stepped with the switch off";
    ui.resetQueues();
    manager.draw(ui.draw, {0, 0, 320, 240});
    EXPECT_TRUE(ui.queueFromArea(38).empty()) << "nor drawn";
    debugFlags.showLogs = true;
    update();
    EXPECT_EQ(log.lines[0].slide, 31);
    ui.resetQueues();
    manager.draw(ui.draw, {0, 0, 320, 240});
    const auto glyphs = ui.queueFromArea(38);
    ASSERT_EQ(glyphs.size(), std::string("scene[auto]").size());
    // Half of the 320 wide screen plus the 31 of slide left after a single step.
    EXPECT_EQ(glyphs[0].destination.left, 160 + 31);
}

// While the save storage holds the scenes, a pending enter still runs but no update, no faders.
TEST_F(Scenes, TheSaveStatusHoldsUpdatesButNotEnters) {
    // Any value other than 256 and 257 holds the scenes; 8 is one such.
    playStatus = 8;
    // Started before the hold, so the counter would move if the manager stepped the fader.
    faderB.fadeIn();
    ASSERT_TRUE(manager.switchScene(8, true));
    update();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter field"}));
    EXPECT_EQ(faderB.counter, 0);
    // The other of the two running values; the rest of the tests run with 256.
    playStatus = 257;
    update();
    EXPECT_EQ(calls, (std::vector<std::string>{"update field"}));
    EXPECT_EQ(faderB.counter, 1);
}

TEST_F(Scenes, TheVirtualPointerInTheDebugScenes) {
    start(8);
    EXPECT_FALSE(manager.pointer.on) << "off outside scenes 2 to 5";
    start(2);
    ASSERT_TRUE(manager.pointer.on);
    // The pointer starts in the middle of the 320 wide screen.
    EXPECT_EQ(manager.pointer.x, 160);
    input.held = buttonLeft;
    update();
    EXPECT_EQ(manager.pointer.x, 157);
    input.held = buttonLeft | buttonShot;
    // The shot button raises the step from 3 to 6, so 157 needs 27 updates and 40 are sure to
    // reach the edge.
    for (int i = 0; i < 40; ++i) update();
    EXPECT_EQ(manager.pointer.x, 0) << "stops at the edge";
    input.held = buttonRight | buttonDown | buttonShot;
    // The way right is 319 in steps of 6, or 54 updates. The limits are one less than the screen
    // size, 319 and 239.
    for (int i = 0; i < 80; ++i) update();
    EXPECT_EQ(manager.pointer.x, 319);
    EXPECT_EQ(manager.pointer.y, 239);
    input.held = buttonOk;
    input.pressed = buttonOk;
    update();
    EXPECT_TRUE(manager.pointer.pressed);
    ASSERT_EQ(pointers.count(), 1);
    EXPECT_EQ(pointers.point(0)->x, 319);
    float x = 0, y = 0;
    // The scene was given the same pointer set by its maker, so the point added by the virtual
    // pointer reads as a click.
    EXPECT_TRUE(manager.scene(2)->takeClick(x, y));
    EXPECT_EQ(y, 239);
    EXPECT_FALSE(manager.scene(2)->takeClick(x, y)) << "the first update of a press only";
    input.pressed = 0;
    // Up without shot moves by 3, from 239 to 236, and the held point moves along.
    input.held = buttonOk | buttonUp;
    update();
    EXPECT_EQ(pointers.point(0)->y, 236) << "the point follows";
    input.held = 0;
    input.released = buttonOk;
    update();
    EXPECT_FALSE(manager.pointer.pressed);
    EXPECT_EQ(pointers.count(), 0);
    // With the set empty there is no click, and this call also clears the latch for the next
    // press.
    EXPECT_FALSE(manager.scene(2)->takeClick(x, y));
    // Leaving for a scene without it releases a point it holds.
    input.released = 0;
    input.pressed = buttonOk;
    update();
    ASSERT_EQ(pointers.count(), 1);
    input.pressed = 0;
    // No release is sent here, so the point can go only through turnOff, which the enter of scene
    // 9 runs.
    start(9);
    EXPECT_FALSE(manager.pointer.on);
    EXPECT_EQ(pointers.count(), 0);
    // Drawn centred from area 32; the other frame every 4 updates while not pressed.
    start(3);
    ui.resetQueues();
    // The count 4 is the first to show the second image, as 4 / 4 is odd.
    manager.pointer.frames = 4;
    manager.pointer.draw(ui.draw);
    const auto q = ui.queueFromArea(areaCursor);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].source.left, 512 + 160);
    // The image is 8 wide, so centring puts its left edge 4 before the pointer.
    EXPECT_EQ(q[0].destination.left, manager.pointer.x - 4);
}

// Each enter switches the toolbar off in scenes 2 to 5 and hides it elsewhere; the rows close and
// the timer stops either way. Between enters the mode is the toolbar's own.
TEST_F(Scenes, EveryEnterSetsTheToolbarsMode) {
    // The debug BGM scene has index 1, outside the range 2 to 5, and so is expected hidden like
    // the ordinary scenes.
    const struct {
        int32_t scene;
        int32_t mode;
    } cases[] = {{sceneAuto, vqToolbar::modeHidden},      {sceneDebugFlags, vqToolbar::modeOff},
                 {sceneDebugMenu, vqToolbar::modeOff},    {sceneDebugParams, vqToolbar::modeOff},
                 {sceneDebugInteger, vqToolbar::modeOff}, {sceneDrama, vqToolbar::modeHidden},
                 {sceneField, vqToolbar::modeHidden},     {sceneSlots, vqToolbar::modeHidden},
                 {sceneDebugBgm, vqToolbar::modeHidden}};
    for (const auto& c : cases) {
        // Sets a mode that no case expects, with a running timer and open rows, so each enter has
        // something to change.
        toolbar.mode = vqToolbar::modeHeld;
        toolbar.timer = 77;
        toolbar.rowCount = 3;
        start(c.scene);
        EXPECT_EQ(toolbar.mode, c.mode) << c.scene;
        EXPECT_EQ(toolbar.timer, 0) << c.scene;
        EXPECT_EQ(toolbar.rowCount, 0) << c.scene;
    }
    // No switch is pending, so this update must leave the mode as it was set.
    toolbar.mode = vqToolbar::modeShown;
    update();
    EXPECT_EQ(toolbar.mode, vqToolbar::modeShown) << "only an enter sets it";
    // Without a toolbar an enter still happens.
    ASSERT_TRUE(manager.switchScene(sceneField, true));
    manager.update(ui.draw, input, nullptr, request);
    EXPECT_FALSE(manager.pending);
}

TEST_F(Scenes, TheCaptionSlidesIn) {
    vqSceneCaption& caption = manager.caption;
    EXPECT_EQ(caption.padX, 6) << "frame 3's padding";
    caption.setWord(2); // "Start": 5 x 8
    EXPECT_EQ(caption.fullWidth, 2 * 6 + 40);
    EXPECT_EQ(caption.x, -52);
    // The stretch is 1 here, so the first 2 is the fixed gap above the box and the second is the
    // vertical padding.
    EXPECT_EQ(caption.y, 2 + 2);
    // The limit of 100 in the loop ends the test with a failure, instead of hanging it, should the
    // caption stop short.
    int updates = 0;
    while (caption.x < caption.padX && updates < 100) update(), ++updates;
    EXPECT_EQ(caption.x, 6) << "never beyond the padding";
    // That is 58 to cover at about 4.33 an update: 13 full steps and a last one cut at the
    // padding.
    EXPECT_EQ(updates, 14) << "52 + 6 in twelfths of 52";
    ui.resetQueues();
    caption.draw(ui.draw);
    const auto text = ui.queueFromArea(areaFont0);
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[0].destination.left, 6);
    EXPECT_EQ(text[0].destination.top, 4);
    EXPECT_GT(ui.queueFromArea(areaDialog).size(), 0u) << "in its frame";
    // A word number without an entry still gives a printable placeholder, so the caption has text
    // to measure and draw.
    caption.setWord(999);
    EXPECT_STREQ(caption.text, "-?-");
}

TEST(SceneSetup, ABadBackImageOrSceneFailsCreateScenes) {
    // Replaces the back image section with one that fails to load, so createScenes stops before it
    // calls a maker.
    znUiFixture ui({.entries = {{"system", "backimg", "ini", "img_file = back\nrect_num = 9\n"}}});
    ASSERT_TRUE(ui.ready);
    vqSceneManager manager;
    errorClear();
    // The services are all absent, which createScenes accepts, so the recorded error is that of
    // the back image.
    EXPECT_FALSE(manager.createScenes(recordingMakers, {}, nullptr, nullptr, ui.catalog));
    EXPECT_EQ(recorded(), "backimg.ini");
    znUiFixture good;
    vqSceneMaker makers[sceneCount];
    for (auto& m : makers) m = makeRecording;
    // Fails at index 11 with a good back image, after eleven scenes have been built.
    makers[11] = [](int32_t, const vqSceneSetup&) -> vqScene* { return nullptr; };
    EXPECT_FALSE(manager.createScenes(makers, {}, nullptr, nullptr, good.catalog));
    // The scenes made before the failure are deleted and their slots cleared, so no half-filled
    // table remains.
    for (int32_t i = 0; i < sceneCount; ++i) EXPECT_EQ(manager.scene(i), nullptr);
}

} // namespace
