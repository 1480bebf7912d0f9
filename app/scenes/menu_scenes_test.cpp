// The menu scenes in a scene manager over the demo package, one at a time beside placeholders: the
// system menu's items, questions and returns; the key configuration's states by key and by pad,
// its sections, sounds, waits and the file it writes; the language's "region" and restart; the
// manual's turns and returns. The event runner and the last-played time are recorded.
#include "app/scenes/menu_scenes.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_table.h"
#include "app/scenes/test_placeholder_scene.h"
#include "app/scenes/test_scene_services.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "tests/support/test_error.h"
#include "ui/draw/faders.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/test_menu_input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/test_sound_marks.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the scenes asked of the event runner and the last-played time.
struct Recorded {
    // Event name and priority, in the order the scenes started them.
    std::vector<std::pair<std::string, int32_t>> started;
    int32_t stops = 0;
    std::vector<int32_t> lastTimeSaves; // the pending request code at each save
    // Points at the fixture's request, so that a save can note what was pending at that moment.
    const vqSysRequest* request = nullptr;
};
// One static record is shared by the services, which write it, and the tests, which read it. It
// outlives a single test, so setUpWith resets it.
Recorded& record() {
    static Recorded r;
    return r;
}

// Records the starts, stops and last-time saves; places and draws nothing.
class RecordingServices : public vqMenuStandIn {
public:
    // Reports success, so the scenes go on as if the event were running.
    bool startEvent(const char* name, int32_t priority) override {
        record().started.emplace_back(name, priority);
        return true;
    }
    void stopEvent() override { ++record().stops; }
    bool saveLastTime() override {
        // The code noted here shows the order of calls: 0 means the save came before a request was
        // posted. Without a request to look at, -1 is noted.
        record().lastTimeSaves.push_back(record().request ? record().request->code : -1);
        return true;
    }
};

// Placeholders everywhere but the menu scenes.
const vqGameSceneMaker menuMakers[sceneCount] = {
    makePlaceholderScene, makePlaceholderScene, makePlaceholderScene, makePlaceholderScene,
    makePlaceholderScene, makePlaceholderScene, makePlaceholderScene, makePlaceholderScene,
    makePlaceholderScene, makePlaceholderScene, makeKeyConfigScene,   makeLanguageScene,
    makeManualScene,      makeSystemMenuScene,  makePlaceholderScene,
};

// These are Windows virtual-key codes. Letters and digits have their character as code, which is
// why the tests write 'Z' or '1' directly.
constexpr int32_t keyF1 = 112, keyF2 = 113, keyF3 = 114, keyDown = 40, keyUp = 38, keyLeft = 37,
                  keyRight = 39;

// Puts a scene manager with the real menu scenes on top of a UI fixture. The tests drive it
// through step and read the results from the manager's entry and depth, the scenes' public fields,
// the recorded events, the sound marks and the files of the fixture's host.
class MenuScenes : public ::testing::Test {
protected:
    void SetUp() override { setUpWith({}); }
    void setUpWith(std::vector<znUiFixtureOptions::Entry> entries) {
        // The error text is cleared at the start, so that recordedError speaks of this test alone.
        ASSERT_TRUE(errorInit());
        errorClear();
        ui = std::make_unique<znUiFixture>(znUiFixtureOptions{.entries = std::move(entries)});
        ASSERT_TRUE(ui->ready) << ui->failure;
        faderA.init(320, 240, 12, 20);
        faderB.init(320, 240, 17, 20);
        // The profile folder and the region are the engine's, where the bindings and the language
        // are written.
        ASSERT_TRUE(profile.setBase("profile"));
        // The engine's globals now point at members of this fixture; TearDown must clear them
        // before those members are destroyed.
        gProfileFolder = &profile;
        ASSERT_TRUE(region.setFileName("region"));
        gRegion = &region;
        record() = Recorded{};
        record().request = &request;
        // Fills the whole struct, so it has to come before the single fields set below, which
        // would otherwise be overwritten.
        services = sceneServicesOf(*ui);
        services.faderA = &faderA;
        services.faderB = &faderB;
        services.region = &region;
        services.profileFolder = &profile;
        services.keyPressed = gKeyPressed; // the latch the test's keys drive
        services.menus = &recording;
        sounds = std::make_unique<znSoundMarks>();
        vqSceneMaker makers[sceneCount];
        bindSceneMakers(menuMakers, services, makers);
        vqSceneManagerServices managerServices;
        managerServices.font0 = &ui->font0;
        managerServices.frames = &ui->frames;
        managerServices.faderA = &faderA;
        managerServices.faderB = &faderB;
        // The input handed over here is the one that step drives. That is how a test can see new
        // bindings in keys.input at once.
        ASSERT_TRUE(manager.createScenes(makers, managerServices, &keys.input, nullptr, ui->catalog))
            << recordedError();
    }
    void TearDown() override {
        // The sound marks go first, then the globals, while the objects they refer to still exist.
        sounds.reset();
        gProfileFolder = nullptr;
        gRegion = nullptr;
    }

    // One update of the manager holding these keys, pad buttons and directions.
    void step(std::initializer_list<int32_t> held = {}, std::initializer_list<int32_t> buttons = {},
              uint32_t directions = 0) {
        // The input is advanced before the manager runs, so the scenes see these keys in this same
        // update.
        keys.step(held, buttons, directions);
        manager.update(ui->draw, keys.input, nullptr, request);
    }
    // Held for one update, then let go.
    void press(std::initializer_list<int32_t> held, std::initializer_list<int32_t> buttons = {},
               uint32_t directions = 0) {
        // Takes two updates, one held and one released, so that the same key can count as a new
        // press next time. Tests that count updates must count both.
        step(held, buttons, directions);
        step();
    }
    void settle(int32_t updates) {
        for (int32_t i = 0; i < updates; ++i) step();
    }
    // Scene 8 (a placeholder here), then `index` opened from it with the stack kept.
    void openFromTheField(int32_t index, int32_t value = 0) {
        // Selecting the field with true empties the stack, whatever the case before left on it.
        // The scene opened next therefore has a depth of 1.
        ASSERT_TRUE(manager.select(sceneField, true));
        step();
        ASSERT_TRUE(manager.switchSceneWithArg(index, false, value));
        step();
        settle(24); // the fade-in
    }
    // The list's cursor `downs` rows down, then ok and its animation.
    void choose(int32_t downs) {
        // Counts rows from where the cursor stands, not from the top, and hidden items are
        // skipped. A caller must know the starting row.
        for (int32_t i = 0; i < downs; ++i) press({keyDown});
        press({'Z'});
        settle(10);
    }
    int32_t current() const { return manager.entry.index; }
    // The cast is unchecked: T must be the class that menuMakers puts at this index, and a
    // placeholder's index must not be used.
    template <class T> T* scene(int32_t index) { return static_cast<T*>(manager.scenes[index]); }
    std::vector<std::string> startedNames() const {
        std::vector<std::string> out;
        for (const auto& s : record().started) out.push_back(s.first);
        return out;
    }

    std::unique_ptr<znUiFixture> ui;
    znMenuInput keys{true};
    vqFadeImage faderA, faderB;
    znFolder profile;
    znRegion region;
    vqSysRequest request;
    RecordingServices recording;
    std::unique_ptr<znSoundMarks> sounds;
    vqSceneServices services;
    // Declared last and so destroyed first: the manager goes before the UI fixture, the faders and
    // the services it was given.
    vqSceneManager manager;
};

// ---- the system menu

TEST_F(MenuScenes, SystemMenuItemsAndWhereTheyLead) {
    // The depth is the one expected after the choice: 0 when the stack was cleared on the way to
    // the field, 2 when both the field and the menu lie beneath the new scene.
    const struct {
        const char* name;
        int32_t downs;
        bool pad;
        int32_t scene;
        int32_t depth;
    } cases[] = {
        {"back to the game", 0, false, sceneField, 0},
        {"the manual", 1, false, sceneManual, 2},
        {"key configuration with the keyboard", 2, false, sceneKeyConfig, 2},
        {"key configuration with the pad", 2, true, sceneKeyConfig, 2},
        {"language", 3, false, sceneLanguage, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFromTheField(sceneSystemMenu);
        ASSERT_EQ(current(), sceneSystemMenu);
        EXPECT_EQ(manager.depth, 1);
        // Direction 8 is down on the pad, and its button 0 is ok under the demo's bindings. A pad
        // case uses the pad for the moves and for the ok.
        for (int32_t i = 0; i < c.downs; ++i) c.pad ? press({}, {}, 8) : press({keyDown});
        c.pad ? press({}, {0}) : press({'Z'});
        settle(11);
        EXPECT_EQ(current(), c.scene);
        EXPECT_EQ(manager.depth, c.depth) << "the field and the menu stacked, or the stack cleared";
        if (c.scene == sceneKeyConfig) {
            // The key configuration opens in the mode of the device that made the choice.
            EXPECT_EQ(scene<vqScene_keyco>(sceneKeyConfig)->padMode, c.pad);
        }
        if (c.scene == sceneManual) {
            // The menu passes -1, which the manual takes as no page asked for.
            EXPECT_EQ(manager.entry.value, -1) << "the page kept";
        }
    }
}

// Follows the menu through its ways out: cancel, a question refused by "no" and by cancel, and a
// question answered with "yes". The parts build on each other, since a refused question leaves the
// cursor where the next choice starts.
TEST_F(MenuScenes, SystemMenuEnterCancelAndTheQuestions) {
    openFromTheField(sceneSystemMenu);
    auto* menu = scene<vqScene_sysmenu>(sceneSystemMenu);
    EXPECT_EQ(sounds->take().front(), seDlgQuest) << "marked by enter";
    EXPECT_EQ(manager.caption.word, 9);
    // Cancel chooses "back to the game".
    press({'X'});
    settle(11);
    EXPECT_EQ(current(), sceneField);
    EXPECT_EQ(manager.depth, 0);

    // Quit, then "no" (where the question starts): back to item 0, not to quit.
    openFromTheField(sceneSystemMenu);
    // The demo package shows all six items, so the number of downs equals the item's number.
    choose(5);
    ASSERT_EQ(menu->question, vqScene_sysmenu::questionQuit);
    EXPECT_EQ(menu->yesNo.cursor, 1);
    // The question's word above the yes/no menu: (240 - 34) / 2 - 8 - 16 - the frame's padding 2.
    EXPECT_EQ(menu->questionY(), 103 - 8 - 16 - 2);
    press({'Z'});
    settle(10);
    EXPECT_EQ(menu->question, vqScene_sysmenu::questionNone);
    EXPECT_EQ(menu->menu.cursor, 0);
    EXPECT_EQ(request.code, 0);
    // Cancel in a question chooses "no" too.
    choose(4);
    ASSERT_EQ(menu->question, vqScene_sysmenu::questionTitle);
    press({'X'});
    settle(10);
    EXPECT_EQ(menu->question, vqScene_sysmenu::questionNone);
    // Neither refusal may write the last-played time.
    EXPECT_TRUE(record().lastTimeSaves.empty());

    // Yes: the last-played time is written before the request is posted.
    const struct {
        int32_t item;
        int32_t request;
    } answers[] = {{4, vqSysRequest::restart}, {5, vqSysRequest::quit}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.item);
        // A request stays pending across cases and a higher one is not replaced, so each answer
        // starts from none.
        request.clear();
        record().lastTimeSaves.clear();
        openFromTheField(sceneSystemMenu);
        choose(a.item);
        // The question starts on "no", row 1; one up reaches "yes".
        press({keyUp});
        press({'Z'});
        settle(10);
        EXPECT_EQ(request.code, a.request);
        // Exactly one save, made while the code was still 0. Had the request been posted first,
        // its own code would stand here.
        EXPECT_EQ(record().lastTimeSaves, std::vector<int32_t>{0});
    }
}

TEST_F(MenuScenes, SystemMenuSectionSetsTheItems) {
    // Builds the scene alone, without a manager, from a section written in the table. Items that
    // are off are skipped by the cursor: without the manual, one down from item 0 lands on 2. In
    // the third case "Yes", "on" and "1" all count as off, so it lands on 4.
    const struct {
        const char* name;
        const char* section;
        bool made;
        int32_t secondAfterFirst; // the item the cursor reaches with one down
    } cases[] = {
        {"every item", "frame = yes\nkeyconf = yes\nmanual = yes\nlanguage = yes\nto_title = yes\n", true, 1},
        {"no manual", "frame = no\nkeyconf = yes\nmanual = no\nlanguage = yes\nto_title = yes\n", true, 2},
        {"only yes is on", "frame = yes\nkeyconf = Yes\nmanual = on\nlanguage = 1\nto_title = yes\n", true,
         4},
        {"a key missing", "frame = yes\nkeyconf = yes\nmanual = yes\nlanguage = yes\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znUiFixture fixture({.entries = {{"system", "sysmenu", "ini", c.section}}});
        ASSERT_TRUE(fixture.ready);
        const vqSceneServices own = sceneServicesOf(fixture);
        vqScene_sysmenu menu(own);
        errorClear();
        EXPECT_EQ(menu.init(fixture.catalog), c.made) << recordedError();
        // init failed on the missing key, so there is no menu to move in.
        if (!c.made) continue;
        menu.menu.setCursorByType(0);
        menu.menu.layout();
        // An update with nothing held lets go of the down key that the case before left held;
        // otherwise the next step would not be a new press.
        keys.step();
        keys.step({keyDown});
        menu.menu.update(keys.input);
        EXPECT_EQ(menu.menu.cursor, c.secondAfterFirst);
        // The rfind from position 0 asks whether the section begins with "frame = yes". Without
        // the frame the pointer stays null.
        EXPECT_EQ(menu.frame != nullptr, std::string(c.section).rfind("frame = yes", 0) == 0);
    }
}

// ---- the key configuration

TEST_F(MenuScenes, KeyConfigurationChoicesByKeyAndByPad) {
    // A row without a section is one that leaves the scene, and its state and priority are not
    // looked at. The pad directions are bits: 2 is up, 4 is right and 8 is down.
    const struct {
        const char* name;
        bool pad;
        int32_t key;
        uint32_t direction;
        int32_t state;
        const char* section;
        int32_t priority;
    } cases[] = {
        {"F1 assigns", false, keyF1, 0, vqScene_keyco::stateAssign, "KeyCfg_Set1", 1},
        {"F3 offers the defaults", false, keyF3, 0, vqScene_keyco::stateDefaultsKeys, "KeyCfg_InitSure", 2},
        {"F2 goes back", false, keyF2, 0, 0, nullptr, 0},
        {"up assigns", true, 0, 2, vqScene_keyco::stateAssign, "PadCfg_Set1", 1},
        {"down offers the defaults", true, 0, 8, vqScene_keyco::stateDefaultsPad, "PadCfg_InitSure", 2},
        {"right goes back", true, 0, 4, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value passed with the scene picks the mode: 1 for the pad, 0 for the keyboard.
        openFromTheField(sceneKeyConfig, c.pad ? 1 : 0);
        auto* keyco = scene<vqScene_keyco>(sceneKeyConfig);
        ASSERT_EQ(current(), sceneKeyConfig);
        EXPECT_EQ(keyco->state, vqScene_keyco::stateChoose);
        ASSERT_FALSE(record().started.empty());
        EXPECT_EQ(record().started.back(),
                  std::make_pair(std::string(c.pad ? "PadCfg_PreSure" : "KeyCfg_PreSure"), 1));
        // Drops the marks made while the scene opened, so that the first one below belongs to the
        // press.
        sounds->take();
        if (c.pad)
            press({}, {}, c.direction);
        else
            press({c.key});
        EXPECT_EQ(sounds->take().front(), seDlgOk);
        if (!c.section) {
            EXPECT_EQ(current(), sceneField) << "popped";
            continue;
        }
        EXPECT_EQ(keyco->state, c.state);
        EXPECT_EQ(record().started.back(), std::make_pair(std::string(c.section), c.priority));
    }
}

// Goes once through the whole keyboard path: assign, refuse a repeat, wait, confirm, write the
// file, and leave with the new keys.
TEST_F(MenuScenes, KeyConfigurationAssignsConfirmsAndWrites) {
    openFromTheField(sceneKeyConfig, 0);
    auto* keyco = scene<vqScene_keyco>(sceneKeyConfig);
    // Forgets the event that the opening started; the list compared below begins with F1.
    record().started.clear();
    press({keyF1});
    sounds->take();
    // ok, cancel; then a repeat in the second group, refused; then the eleven rows.
    const int32_t presses[] = {'1', '2', 'Q', 'Q', 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', '1', 'O'};
    for (const int32_t k : presses) press({k});
    EXPECT_EQ(keyco->state, vqScene_keyco::stateConfirmKeys);
    const std::vector<std::string> sections = {"KeyCfg_Set1", "KeyCfg_Set2", "KeyCfg_duplic",
                                               "KeyCfg_AftSure"};
    EXPECT_EQ(startedNames(), sections);
    EXPECT_EQ(record().started[1].second, 2);
    const std::vector<int32_t> marks = sounds->take();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), seDlgError), 1) << "the refusal";
    EXPECT_EQ(std::count(marks.begin(), marks.end(), seDlgOk), 12) << "each row taken";
    // Nothing before 30 updates.
    const std::string before = ui->host.readFile("profile/key-user.ini");
    EXPECT_EQ(before, "");
    // Twenty idle updates and the two of the F1 press are still short of 30. Ten more pass the
    // limit, and the same key then applies the rows.
    settle(20);
    press({keyF1});
    EXPECT_EQ(ui->host.readFile("profile/key-user.ini"), "") << "too early";
    settle(10);
    press({keyF1});
    EXPECT_EQ(record().started.back().first, "KeyCfg_Applied");
    const std::string file = ui->host.readFile("profile/key-user.ini");
    // The file holds the whole set and not just the assigned rows: the stop key appears as
    // "no-use", and the pad's ok is there although only keys were assigned.
    for (const char* row : {"keyOk=1", "keyCancel=2", "keyL=q", "keyU=w", "keyR=e", "keyD=r", "keyJump=t",
                            "keyShot=y", "keyMenu=u", "keyStop=no-use", "keyArmL=1", "keyArmR=o", "btnOk=0"})
        EXPECT_NE(file.find(row), std::string::npos) << row << "\n" << file;
    EXPECT_EQ(keys.input.keys[0], '1');
    // Twenty updates, then ok or cancel returns: the new ones.
    EXPECT_EQ(keyco->state, vqScene_keyco::stateDone);
    settle(10);
    // The new ok key comes after about ten updates, too soon to return. After ten more, X does
    // nothing because it is no longer bound to cancel, and 2 returns.
    press({'1'});
    EXPECT_EQ(current(), sceneKeyConfig);
    settle(10);
    press({'X'});
    EXPECT_EQ(current(), sceneKeyConfig) << "no longer cancel";
    press({'2'});
    EXPECT_EQ(current(), sceneField);
}

TEST_F(MenuScenes, KeyConfigurationCancelDefaultsAndAnUnlabelledKey) {
    // A known text in place of a real file: if it is still there afterwards, nothing was written.
    ui->host.writeFile("profile/key-user.ini", "kept");
    // All rows, then F2: cancelled, the file and the bindings kept.
    openFromTheField(sceneKeyConfig, 0);
    auto* keyco = scene<vqScene_keyco>(sceneKeyConfig);
    // A copy of the bindings, which later changes to the input do not touch.
    const vqBindingSet before = bindingsOf(keys.input);
    press({keyF1});
    // Eleven different keys, one for each row, so that nothing is refused as a repeat.
    const int32_t eleven[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'P'};
    for (const int32_t k : eleven) press({k});
    settle(30);
    press({keyF2});
    EXPECT_EQ(record().started.back().first, "KeyCfg_Canceled");
    EXPECT_EQ(ui->host.readFile("profile/key-user.ini"), "kept");
    EXPECT_EQ(bindingsOf(keys.input).keys[0], before.keys[0]);

    // F3 then F1: section "key-default" replaces the bindings and is written.
    openFromTheField(sceneKeyConfig, 0);
    // All keys are set to a value that is not the default, so finding Z again proves that the
    // defaults were loaded.
    for (uint8_t& k : keys.input.keys) k = 'P';
    press({keyF3});
    settle(30);
    press({keyF1});
    EXPECT_EQ(record().started.back().first, "KeyCfg_Applied");
    EXPECT_EQ(keys.input.keys[0], 'Z') << "the demo's default ok";
    // The rows on screen must follow the bindings, not just the input.
    EXPECT_EQ(keyco->rows->rows[0].code, 'Z');
    EXPECT_NE(ui->host.readFile("profile/key-user.ini").find("keyOk=z"), std::string::npos);

    // Tab has no label: bound for the session, refused by the save.
    openFromTheField(sceneKeyConfig, 0);
    press({keyF1});
    // Code 9 is Tab, here given to ok. The new binding holds in the input, while the file keeps
    // the text that the defaults wrote before.
    const int32_t withTab[] = {9, '2', '3', '4', '5', '6', '7', '8', '9', '0', 'P'};
    for (const int32_t k : withTab) press({k});
    settle(30);
    press({keyF1});
    EXPECT_EQ(record().started.back().first, "KeyCfg_Error");
    EXPECT_EQ(keys.input.keys[0], 9);
    EXPECT_NE(ui->host.readFile("profile/key-user.ini").find("keyOk=z"), std::string::npos) << "kept";
}

TEST_F(MenuScenes, PadConfigurationWithAndWithoutAPad) {
    openFromTheField(sceneKeyConfig, 1);
    auto* keyco = scene<vqScene_keyco>(sceneKeyConfig);
    press({}, {}, 2);
    ASSERT_EQ(keyco->state, vqScene_keyco::stateAssign);
    // Seven rows: ok, cancel, jump, shot, menu, arm left, arm right; 1 repeated in the first group.
    for (const int32_t b : {3, 3, 3, 4, 5, 6, 7, 8, 9}) press({}, {b});
    EXPECT_EQ(keyco->state, vqScene_keyco::stateConfirmPad);
    EXPECT_NE(std::find(startedNames().begin(), startedNames().end(), "PadCfg_duplic"), startedNames().end());
    EXPECT_EQ(record().started.back().first, "PadCfg_AftSure");
    settle(30);
    press({}, {}, 1); // left applies
    EXPECT_EQ(record().started.back().first, "KeyCfg_Applied");
    const std::string file = ui->host.readFile("profile/key-user.ini");
    // Applying the pad's rows writes the keyboard's bindings along with them, so the ok key is
    // still z.
    for (const char* row :
         {"btnOk=3", "btnCancel=4", "btnJump=5", "btnMenu=7", "btnStop=no-use", "btnArmR=9", "keyOk=z"})
        EXPECT_NE(file.find(row), std::string::npos) << row << "\n" << file;
    // The lamps follow the pad's held buttons.
    step({}, {2});
    EXPECT_EQ(keyco->rows->lamps.lit[2], 1);

    // Without a pad, the capture's "no pad" is refused once, not every update.
    openFromTheField(sceneKeyConfig, 1);
    // The pads are taken away after the input has advanced and before the manager sees it, so that
    // this update runs without a pad.
    const auto padless = [&](std::initializer_list<int32_t> held) {
        keys.step(held);
        keys.input.pads = nullptr;
        manager.update(ui->draw, keys.input, nullptr, request);
    };
    sounds->take();
    padless({keyUp}); // the arrow's up is the pad mode's assign too
    padless({});
    ASSERT_EQ(keyco->state, vqScene_keyco::stateAssign);
    // Twenty more updates in the same capture must add no further error mark.
    for (int32_t i = 0; i < 20; ++i) padless({});
    const std::vector<int32_t> marks = sounds->take();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), seDlgError), 1);
}

TEST_F(MenuScenes, KeyConfigSectionPlaces) {
    // An x with a number needs its y, while "none" hides the picture and needs none. A missing
    // place or stride makes init fail.
    const struct {
        const char* name;
        const char* section;
        bool made;
        bool keyPicture, padLamps;
    } cases[] = {
        {"both shown",
         "tbl_base_x = 12\ntbl_base_y = 70\ntbl_stride_x = 96\ntest_key_x = 40\ntest_key_y = 172\ntest_pad_x "
         "= "
         "22\ntest_pad_y = 190\n",
         true, true, true},
        {"none needs no y",
         "tbl_base_x = 12\ntbl_base_y = 70\ntbl_stride_x = 96\ntest_key_x = none\ntest_pad_x = none\n", true,
         false, false},
        {"a y missing",
         "tbl_base_x = 12\ntbl_base_y = 70\ntbl_stride_x = 96\ntest_key_x = 40\ntest_pad_x = none\n", false,
         false, false},
        {"no stride", "tbl_base_x = 12\ntbl_base_y = 70\ntest_key_x = none\ntest_pad_x = none\n", false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znUiFixture fixture({.entries = {{"system", "key-config", "ini", c.section}}});
        ASSERT_TRUE(fixture.ready);
        const vqSceneServices own = sceneServicesOf(fixture);
        vqScene_keyco keyco(own);
        EXPECT_EQ(keyco.init(fixture.catalog, &keys.input), c.made);
        // The rows are read below, so a scene whose init failed has to stop here.
        if (!c.made) continue;
        EXPECT_EQ(keyco.keyPictureShown, c.keyPicture);
        EXPECT_EQ(keyco.padLampsShown, c.padLamps);
        EXPECT_EQ(keyco.rows->baseY, 70);
    }
}

// ---- the language

TEST_F(MenuScenes, LanguageWritesRegionAndRestarts) {
    // The pending code is posted before the choice is made, to see which of the two requests
    // survives.
    const struct {
        const char* name;
        int32_t downs;
        int32_t pending;
        int32_t index;
        int32_t request;
    } cases[] = {
        {"English again, still written", 0, 0, 0, vqSysRequest::restart},
        {"Japanese", 1, 0, 1, vqSysRequest::restart},
        {"a lower request is replaced", 1, vqSysRequest::nextMagnification, 1, vqSysRequest::restart},
        {"a higher one stays", 0, vqSysRequest::quit, 0, vqSysRequest::quit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the bytes read below come from this case's write even
        // when the language is the same as before.
        ui->host.writeFile("profile/region", "");
        region.index = 0;
        openFromTheField(sceneLanguage);
        press({keyUp}); // the cursor starts on back
        press({keyUp});
        request.clear();
        // The value 7 is a mark: once the restart has replaced the request, it must be 0 again.
        request.post(c.pending, 7);
        choose(c.downs);
        // The file is four bytes long, with the index in the first and zeros in the rest: 1 is
        // stored as 1, 0, 0, 0.
        EXPECT_EQ(ui->host.readFile("profile/region"), std::string(1, char(c.index)) + std::string(3, '\0'));
        EXPECT_EQ(region.index, c.index);
        EXPECT_EQ(request.code, c.request);
        if (c.request == vqSysRequest::restart) {
            EXPECT_EQ(request.value, 0);
        }
    }
}

TEST_F(MenuScenes, LanguageMarkerBackAndAFailedWrite) {
    const struct {
        int32_t index;
        int32_t row;
    } markers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}};
    // The marker is looked for in what was really drawn, not just in markerRow.
    for (const auto& m : markers) {
        SCOPED_TRACE(m.index);
        region.index = m.index;
        openFromTheField(sceneLanguage);
        EXPECT_EQ(scene<vqScene_lang>(sceneLanguage)->markerRow, m.row);
        // Empties the draw queues, so that the sprites found belong to the one draw that follows.
        ui->resetQueues();
        manager.draw(ui->draw, {0, 0, 320, 240});
        std::vector<znQueueItem> marker;
        // Other sprites may share the area. The marker is told apart by its source rectangle, 152
        // wide and from 16 to 24.
        for (const znQueueItem& item : ui->areaSprites(32))
            if (item.source.top == 16 && item.source.bottom == 24 && item.source.right == 152)
                marker.push_back(item);
        ASSERT_EQ(marker.size(), 1u);
        EXPECT_EQ(marker[0].destination.left, 160 - 76);
        // Row 2 gives 36 + 36 + 8 - 4 = 76.
        EXPECT_EQ(marker[0].destination.top, 18 * m.row + 36 + 8 - 4);
    }
    // Back pops to the scene that opened it; without one it is greyed.
    region.index = 0;
    openFromTheField(sceneLanguage);
    EXPECT_EQ(scene<vqScene_lang>(sceneLanguage)->menu.items[2].state, vqSelectItem::enabled);
    // No downs are needed, since the scene opens with the cursor on back.
    choose(0);
    EXPECT_EQ(current(), sceneField);
    // Selected with an empty stack there is nothing to return to, so back cannot be chosen.
    ASSERT_TRUE(manager.select(sceneLanguage, true));
    settle(24);
    EXPECT_EQ(scene<vqScene_lang>(sceneLanguage)->menu.items[2].state, vqSelectItem::greyed);

    // A failed write keeps the language, refuses with dlg_error, and the list can choose again.
    openFromTheField(sceneLanguage);
    // One up from back is row 1, so the write that fails is the one for index 1.
    press({keyUp});
    znFailingFileSteps failing;
    failing.failWriteIn = 1;
    hostSetFileSteps(&failing);
    sounds->take();
    press({'Z'});
    settle(10);
    // The failing steps are a local object that the host points to. They are taken out here so
    // that the second try can write, and so that the pointer does not outlive them.
    hostSetFileSteps(nullptr);
    EXPECT_EQ(region.index, 0);
    EXPECT_EQ(request.code, 0);
    const std::vector<int32_t> marks = sounds->take();
    EXPECT_NE(std::find(marks.begin(), marks.end(), seDlgError), marks.end());
    // The cursor is not moved: the failed choice put it back on the same row, and ok tries that
    // language again.
    press({'Z'});
    settle(10);
    EXPECT_EQ(region.index, 1);
    EXPECT_EQ(request.code, vqSysRequest::restart);
}

// ---- the manual

TEST_F(MenuScenes, ManualTurnsItsPages) {
    openFromTheField(sceneManual, -1);
    auto* manual = scene<vqScene_manual>(sceneManual);
    ASSERT_EQ(manual->state, vqScene_manual::stateReading) << recordedError();
    EXPECT_EQ(manual->manual->pageCount, 7);
    const int32_t last = manual->manual->pageCount - 1;
    EXPECT_EQ(manager.caption.word, 10);
    sounds->take();
    // Left on page 0 is clamped to 0, which is no turn and makes no sound.
    press({keyLeft});
    EXPECT_EQ(manual->manual->currentPage, 0) << "page 0 is the first";
    EXPECT_TRUE(sounds->take().empty());
    press({keyRight});
    EXPECT_EQ(manual->manual->currentPage, 1);
    EXPECT_EQ(sounds->take(), std::vector<int32_t>{seWindNoise});
    EXPECT_EQ(manual->state, vqScene_manual::stateTurning);
    // No input while the page turns: the turn lasts five updates.
    step({keyRight});
    step();
    step({keyRight});
    EXPECT_EQ(manual->manual->currentPage, 1);
    step();
    EXPECT_EQ(manual->state, vqScene_manual::stateReading);
    press({keyRight});
    settle(5);
    press({keyRight});
    EXPECT_EQ(manual->manual->currentPage, 3);
    // Starts from page 3. Each round waits out the turn before it and then goes one page further.
    for (int32_t page = 4; page <= last; ++page) {
        settle(5);
        press({keyRight});
        EXPECT_EQ(manual->manual->currentPage, page);
    }
    settle(5);
    press({keyRight});
    EXPECT_EQ(manual->manual->currentPage, last) << "the last page";
    // The pages slide 32 an update and fall behind the turns, which come faster: each turn adds a
    // page width (296) to their way and the next turn comes 7 updates (224) later.
    settle(30);
    // The centre of a screen 320 wide, where the current page comes to rest.
    EXPECT_EQ(manual->manual->pages[last].centreX, 160) << "slid into place";
}

TEST_F(MenuScenes, ManualReturnsAndTheFirstPage) {
    // From a stacked scene: back to it, and the page shown is kept for the next open.
    openFromTheField(sceneManual, 2);
    auto* manual = scene<vqScene_manual>(sceneManual);
    EXPECT_EQ(manual->manual->currentPage, 2) << "the first open takes the page";
    sounds->take();
    // Ok leaves the manual just as cancel does, with the cancel sound.
    press({'Z'});
    EXPECT_EQ(sounds->take().front(), seDlgCancel);
    step();
    EXPECT_EQ(current(), sceneField);
    // The scene object lives on between openings, so -1 finds the page that was shown before.
    openFromTheField(sceneManual, -1);
    EXPECT_EQ(manual->manual->currentPage, 2);
    openFromTheField(sceneManual, 9);
    EXPECT_EQ(manual->manual->currentPage, manual->manual->pageCount - 1) << "clamped to the last";

    // With an event name: to the field with it, the stack cleared.
    ASSERT_TRUE(manager.select(sceneSystemMenu, true));
    // The manual is stacked on the system menu here. It could pop back to it, but the event name
    // takes precedence and the field is opened with an empty stack.
    step();
    ASSERT_TRUE(manager.selectNamed(sceneManual, false, "AFTER_MANUAL", nullptr, 0));
    settle(24);
    EXPECT_EQ(manual->manual->currentPage, 0);
    press({'X'});
    step();
    EXPECT_EQ(current(), sceneField);
    EXPECT_EQ(manager.depth, 0);
    EXPECT_STREQ(manager.entry.name, "AFTER_MANUAL");

    // Neither: it stays, with the error recorded.
    ASSERT_TRUE(manager.switchSceneWithArg(sceneManual, true, -1));
    settle(24);
    // Drops whatever the opening recorded, so the text checked below comes from the press.
    errorClear();
    press({'Z'});
    EXPECT_EQ(current(), sceneManual);
    EXPECT_EQ(recordedError(), "inv end manual");
}

} // namespace
