// Game initialisation and the teardown: the two tables of rows and the steps of the first. What
// each row makes goes into its slot of the services record; the teardown frees the slots in its
// own order.
#include "app/shell/game.h"

#include "app/scenes/scene_table.h"
#include "app/shell/main_window.h"
#include "app/shell/save_teardown.h"
#include "app/shell/seams.h"
#include "app/shell/services.h"
#include "app/shell/startup.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/data/words.h"
#include "engine/graphics/surface.h"
#include "engine/platform/host.h"
#include "field/play/events/drama_stage.h"
#include "field/play/field.h"
#include "field/profiles/game_profiles.h"
#include "field/profiles/profile_commands.h"
#include "field/script/field_commands.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/save/save_storage.h"
#include "game/script/event_reader.h"
#include "game/sound/se_bank.h"
#include "game/state/achievements.h"
#include "game/state/edition.h"
#include "game/state/flags.h"
#include "game/state/game_rand.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/select_list.h"
#include "ui/screen/area_name.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"
#include "ui/text/speakers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Game initialisation, in order.
const vqGameStep initSteps[] = {
    {1, "section game, faders A and B", &vqGame::initGameSection},
    {2, "option.ini", &vqGame::initOptions},
    {3, "draw context, layer order", &vqGame::initDraw},
    {4, "word table", &vqGame::initWordTable},
    {5, "draw textures", &vqGame::initDrawTextures},
    {6, "frames", &vqGame::initFrames},
    {7, "list cursor", &vqGame::initListCursor},
    {8, "fonts", &vqGame::initFonts},
    {9, "area-name banner with frame 3", &vqGame::initAreaName},
    {10, "named integers", &vqGame::initIntegers},
    {11, "achievements", &vqGame::initAchievements},
    {12, "cells of area 30", &vqGame::initDialogCells},
    {13, "field textures", &vqGame::initFieldTextures},
    {14, "splash", &vqGame::initSplash},
    {15, "textures 16, 1, 12, 17, 18", &vqGame::initFillTextures},
    {16, "music and sound effects", &vqGame::initSound},
    {17, "arrow labels, input bindings from key-user, else key-default", &vqGame::initInput},
    {18, "load stopwatch", &vqGame::initStopwatch},
    {19, "random generator", &vqGame::initRandom},
    {20, "play time", &vqGame::initPlayTime},
    {21, "save storage", &vqGame::initSaveStorage},
    {22, "texts, dialog and font images, unit-type registry", &vqGame::initImages},
    {23, "toolbar", &vqGame::initToolbar},
    {24, "event reader, \"explain\" resident", &vqGame::initEventReader},
    {25, "screen log", &vqGame::initScreenLog},
    {26, "flag sets", &vqGame::initFlags},
    {27, "pop-up message", &vqGame::initPopMsg},
    {28, "drama stage", &vqGame::initDramaStage},
    {29, "world", &vqGame::initWorld},
    {30, "goods lists", &vqGame::initGoods},
    {31, "section world", &vqGame::initWorldSection},
    {32, "world link", &vqGame::initWorldLink},
    {33, "last-played time", &vqGame::initLastTime},
    {34, "profiles", &vqGame::initProfiles},
    {35, "screen fade", &vqGame::initScreenFade},
    {36, "field, scene manager and scenes", &vqGame::initScenes},
    {37, "letterbox (the event reader of the field comes with it)", &vqGame::initLetterbox},
    {38, "language list", &vqGame::initLanguageList},
    {39, "done", nullptr},
};

// Stops the music early, while the service object itself stays until the "end1040." row. The wait
// is spent only when there is music to shut down.
void teardownMusic(vqGame&) {
    if (!gameBgm()) return;
    soundShutdownMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the output's last buffers
}
// Runs late in the table because the global flags, the profiles and the last-played time were
// loaded with this storage; their slots are emptied first. Nothing is done if initialisation ended
// before the storage was made.
void teardownSaveStorage(vqGame& game) {
    if (!gSaveStorage) return;
    // The bounded waits for the worker, one more save of a change still unsaved, the release; a
    // change that could not be saved is told in the failure box.
    vqStorageWorkerProbe probe(*gSaveStorage);
    // The title comes from window_, so the window has to outlive the game: it is still read here,
    // during the game's destructor.
    finishSaveStorage(*gSaveStorage, probe, game.windowTitle());
    game.services.saveStorage.reset();
}

} // namespace
// The rows run from first to last in ~vqGame, also after an init that stopped halfway, so a row
// has to cope with a slot that was not filled. The order carries dependencies: the language list
// goes before the font and cursor it was created with, the drama stage before the unit-type
// registry, the fonts before the draw context. Check what a service was handed in its init step
// before moving its row. A null log text means that the row belongs to the group of the last mark.
const vqTeardownStep gameTeardownSteps[] = {
    // 1
    {nullptr, "load stopwatch", [](vqGame& g) { g.loadWatchRunning = false; }},
    {nullptr, "achievements",
     [](vqGame& g) {
         // The release goes through the global pointer, which is the slot's own object, so it has
         // to come before the reset that empties it.
         if (gAchievements) gAchievements->release();
         g.services.achievements.reset();
     }},
    // 2 to 4
    {"end1000.", "random bags", [](vqGame& g) { freeGameRand(g.services.randomBags); }},
    {"end1010.", "music shut down", teardownMusic},
    {"end1020.", "sound effects", [](vqGame& g) { soundReleaseEffects(g.services.sound); }},
    // 5
    {"end1030.", "language list", [](vqGame& g) { g.languageList.reset(); }},
    {nullptr, "scene manager", [](vqGame& g) { g.services.scenes.reset(); }},
    // The script seam lets go of the game state and the banner with the reader it was handed to.
    {nullptr, "event reader",
     [](vqGame& g) {
         // The reader goes while the faders, screen fade, frames, list cursor, integers, screen
         // log and pop-up message it was given by gameEventServices() are still there; their rows
         // all follow this one.
         destroyGameEventReader(g.services.eventReader);
         serviceScriptSeamForgetsGame();
     }},
    {nullptr, "world", [](vqGame& g) { g.services.world.reset(); }},
    {nullptr, "screen fade", [](vqGame& g) { g.services.screenFade.reset(); }},
    {nullptr, "world link", [](vqGame&) { gWorldLink.clear(); }},
    {nullptr, "goods list artifact", [](vqGame& g) { g.services.artifacts.reset(); }},
    {nullptr, "goods list item", [](vqGame& g) { g.services.items.reset(); }},
    {nullptr, "goods list equip", [](vqGame& g) { g.services.equip.reset(); }},
    // The script seam lets go of the field first; the field's letterbox goes with it.
    {nullptr, "field",
     [](vqGame& g) {
         serviceForgetField();
         g.services.field.release();
     }},
    {nullptr, "drama stage", [](vqGame& g) { g.services.dramaStage.reset(); }},
    {nullptr, "fader A", [](vqGame& g) { g.services.faderA.reset(); }},
    {nullptr, "fader B", [](vqGame& g) { g.services.faderB.reset(); }},
    {nullptr, "flag set flgU", [](vqGame& g) { g.services.userFlags.reset(); }},
    {nullptr, "flag set flgG", [](vqGame& g) { g.services.globalFlags.reset(); }},
    {nullptr, "play time", [](vqGame& g) { g.services.playTime.reset(); }},
    {nullptr, "font0", [](vqGame& g) { g.services.font0.reset(); }},
    {nullptr, "font1", [](vqGame& g) { g.services.font1.reset(); }},
    {nullptr, "word table", [](vqGame&) { gWordTable.clear(); }},
    {nullptr, "input bindings", [](vqGame& g) { g.services.input.reset(); }},
    {nullptr, "random generator", [](vqGame& g) { g.services.random.reset(); }},
    {nullptr, "area-name banner", [](vqGame& g) { g.services.areaName.reset(); }},
    {nullptr, "named integers", [](vqGame& g) { g.services.integers.reset(); }},
    // 6
    {"end1040.", "music service", [](vqGame& g) { soundReleaseMusic(g.services.sound); }},
    // 7
    {"end1050.", "pop-up message", [](vqGame& g) { g.services.popMsg.reset(); }},
    {nullptr, "screen log", [](vqGame& g) { g.services.screenLog.reset(); }},
    {nullptr, "profiles", [](vqGame& g) { g.services.profiles.reset(); }},
    {nullptr, "last-played time", [](vqGame& g) { g.services.lastTime.reset(); }},
    // The player's act table is the registry's.
    {nullptr, "unit-type registry", [](vqGame& g) { g.services.unitTypes.reset(); }},
    {nullptr, "frames", [](vqGame& g) { g.services.frames.reset(); }},
    {nullptr, "list cursor", [](vqGame& g) { g.services.listCursor.reset(); }},
    {nullptr, "toolbar", [](vqGame& g) { g.services.toolbar.reset(); }},
    {nullptr, "draw context", [](vqGame& g) { g.services.draw.reset(); }},
    // 8
    {nullptr, "save storage", teardownSaveStorage},
    // 9: the layer order is a member.
    {nullptr, "font names",
     [](vqGame& g) {
         freeAndNull(g.font0Name);
         freeAndNull(g.font1Name);
     }},
};
// Counted here because sizeof gives the table's length only where its rows can be seen.
const size_t gameTeardownStepCount = sizeof gameTeardownSteps / sizeof gameTeardownSteps[0];

namespace {

// A flag of a section (a missing key records its lookup error).
bool readFlag(const znTextTable& table, const char* key, bool& out) {
    // The result tells whether the key could be read, and the flag itself goes to out. A flag set
    // to "no" is therefore a success and does not stop a chain of reads.
    return iniGetYes(key, table, out);
}

} // namespace

// Ties the slots to their global pointers: the record owns the objects, and the rest of the
// program reads them through the globals. That is why the init steps call make() on a slot and
// then test the global. The event reader's slot serves two globals, the reader and its talk
// window. Members are initialised in the order of their declaration, whatever the order written
// here.
vqGameServices::vqGameServices()
    : faderA(gFaderA), faderB(gFaderB), draw(gDraw), frames(gFrames), listCursor(gListCursor), font0(gFont0),
      font1(gFont1), areaName(gAreaName), integers(gIntegers), achievements(gAchievements), input(gInput),
      random(gGameRand), playTime(gPlayTime), saveStorage(gSaveStorage), unitTypes(gUnitTypeRegistry),
      toolbar(gToolbar), eventReader(gEventReader, gEventTalk), screenLog(gScreenLog),
      globalFlags(gGlobalFlags), userFlags(gUserFlags), popMsg(gPopMsg), dramaStage(gDramaStage),
      world(gWorld), items(gItems), artifacts(gArtifacts), equip(gEquip), lastTime(gLastTime),
      profiles(gProfiles), screenFade(gScreenFade), field(gField), scenes(gScenes) {}
vqGameServices::~vqGameServices() = default;

vqGame::vqGame() {
    createdAt = hostClock().time100ns();
}

// The seams are unregistered only after the last row, since the rows for the event reader and the
// field still call into them.
vqGame::~vqGame() {
    for (const vqTeardownStep& step : gameTeardownSteps) {
        // The mark is written before its row runs, so if the teardown hangs, the last mark in the
        // log names the group that was under way. The observer, in contrast, hears of a row once
        // it is finished.
        if (step.log) logPrintf("%s", step.log);
        step.run(*this);
        if (stepObserver) stepObserver(step.name);
    }
    serviceRegisterSeams(services, false);
}

// ---- initialisation

bool vqGame::init(vqMainWindow& window, znCatalog& data, float magnification, znPointerSet& pointers,
                  vqCloud* cloud) {
    logPrintf("game init");
    // The window, catalog, pointers and cloud are borrowed, not owned. The steps reach them
    // through these members, so they have to be set before the table is run.
    window_ = &window;
    cloud_ = cloud;
    catalog = &data;
    pointers_ = &pointers;
    magnification_ = magnification;
    serviceRegisterSeams(services, true);
    // The steps run in table order and the first failure ends the start, so a step may use what an
    // earlier one made without testing it again. What was already made stays in its slots for the
    // destructor. If step 21 fails, the log has "gini-fail[21]"; the closing row has no function
    // and is passed over.
    for (const vqGameStep& step : initSteps) {
        if (!step.run) continue;
        if (!(this->*step.run)()) {
            logPrintf("gini-fail[%d]", step.number);
            errorSet("game-ini"); // kept only when the step recorded nothing
            return false;
        }
    }
    return true;
}

// Reads the "game" section that later steps depend on: the font names for the fonts, steam for the
// achievements, saveBackup for the profiles. The chain of reads stops at the first key that is
// missing or unreadable.
bool vqGame::initGameSection() {
    znTextTable table;
    bool progress = false, loading = false;
    const char *seconds = nullptr, *colour = nullptr, *name0 = nullptr, *name1 = nullptr;
    float argb[4] = {};
    if (!catalog->loadIni(table, "game", true) || !readFlag(table, "splash_prog", progress) ||
        !readFlag(table, "load_prog", loading) || !table.getCell(seconds, 1, "splash_sec") ||
        !table.getCell(colour, 1, "splash_bg") || !parseColorValue(argb, colour) ||
        !table.getCell(name0, 1, "font0") || !table.getCell(name1, 1, "font1") ||
        !iniGetInt(table, "fade_delay", fadeDelay))
        return false;
    // strtod also accepts "inf" and "nan", which the test below refuses. Text that is no number
    // gives 0 and passes as a splash of no seconds.
    const double splash = std::strtod(seconds, nullptr);
    if (!std::isfinite(splash)) {
        errorSet("game.ini(splash_sec)");
        return false;
    }
    // Two bits in one value: 1 for the splash progress, 2 for the loading progress, so both
    // together give 3.
    splashFlags = (progress ? 1 : 0) | (loading ? 2 : 0);
    splashSeconds = static_cast<float>(splash);
    for (int32_t i = 0; i < 4; ++i) splashColor[i] = argb[i];
    // The names were found in the local table, so the members get strings of their own. What they
    // held before is released first, and the last teardown row frees the new ones.
    freeAndNull(font0Name);
    freeAndNull(font1Name);
    if (!strDup(font0Name, name0) || !strDup(font1Name, name1)) return false;
    services.faderA.make();
    services.faderB.make();
    if (!gFaderA || !gFaderB) return false;
    // The faders take fadeDelay, so they can be set up only after the section has been read. A
    // draws with the field texture and B with the system texture.
    gFaderA->init(metricsWidth(), metricsHeight(), textureField, fadeDelay);
    gFaderB->init(metricsWidth(), metricsHeight(), textureSystem, fadeDelay);
    // These keys are required as well, though the faders already exist by now. The first one that
    // is missing fails the step and leaves those after it unread.
    return iniGetInt(table, "sel_pre_delay", gListSettings.preDelay) &&
           iniGetInt(table, "blur_ani_wt", gListSettings.blurAnimationWait) &&
           iniGetInt(table, "blur_num", gListSettings.blurCount) && readFlag(table, "steam", steam) &&
           readFlag(table, "save_bkup", saveBackup) && readFlag(table, "test_fps", testFps);
}

bool vqGame::initOptions() {
    logPrintf("gini[ draw ]");
    znTextTable options;
    if (!openOptionIni(options)) {
        errorSet("no %s", "option.ini");
        return false;
    }
    options.setName("option.ini");
    const char* name = nullptr;
    // Both keys must be there. A player's file that lacks one of them stops the start, because
    // writeDefaultOptions() keeps a file it finds and does not fill it up.
    if (!options.getCell(name, 1, "draw") || !iniGetYes("quicktalk", options, quickTalk)) return false;
    std::snprintf(rendererName, sizeof rendererName, "%s", name);
    // snprintf cuts a long name at a byte count, which can fall inside a UTF-8 character; this
    // takes care of such a broken end.
    cutUtf8Bytes(rendererName, sizeof rendererName - 1);
    return true;
}

// Needs the renderer name from initOptions(). Without a window the context is given a null handle.
bool vqGame::initDraw() {
    services.draw.make();
    if (!gDraw) return false;
    if (!gDraw->create(window_ ? window_->host.handle() : nullptr, rendererName,
                       static_cast<int32_t>(metricsWidth()), static_cast<int32_t>(metricsHeight()),
                       magnification_))
        return false;
    // Back to the default layer order before the draw textures, created with it two steps later,
    // are made.
    layerOrder = vqLayerOrder{};
    logPrintf("gini[ draw ] fin");
    return true;
}

bool vqGame::initWordTable() {
    gWordTable.clear();
    return true;
}

bool vqGame::initDrawTextures() {
    return createDrawTextures(*gDraw, *catalog, layerOrder);
}

bool vqGame::initFrames() {
    services.frames.make();
    return gFrames && gFrames->load(*catalog);
}

bool vqGame::initListCursor() {
    services.listCursor.make();
    if (!gListCursor) return false;
    // The cursor borrows its two frames from gFrames, so the frames have to be loaded first.
    gListCursor->frameA = gFrames->frame(frameBlur0);
    gListCursor->frameB = gFrames->frame(frameBlur1);
    gListCursor->visible = false;
    return true;
}

// The names come from the game section and the draw context from step 3. Both slots are filled
// before either font is loaded, so one missing object fails the step without loading anything.
bool vqGame::initFonts() {
    services.font0.make();
    services.font1.make();
    return gFont0 && gFont1 && gFont0->load(*catalog, font0Name, gDraw, 37) &&
           gFont1->load(*catalog, font1Name, gDraw, 38);
}

bool vqGame::initIntegers() {
    // Its display frame (the integer frame, or the subject frame without it) is chosen as it draws.
    services.integers.make();
    return gIntegers && gIntegers->load(*catalog, gameStateScreen());
}

bool vqGame::initAchievements() {
    services.achievements.make();
    if (!gAchievements || !gAchievements->load(*catalog, cloud_, *gIntegers)) return false;
    // A refusal by the service is not a failed step: it is remembered in cloudListRefused and
    // logged, and the game starts all the same. Without the steam flag the service is not asked.
    if (steam && !gAchievements->applyToService()) {
        cloudListRefused = true;
        logPrintf("cloud: list refused");
    }
    return true;
}

bool vqGame::initAreaName() {
    services.areaName.make();
    return gAreaName && gAreaName->load(*catalog, gFrames ? gFrames->frame(frameSubject) : nullptr);
}

bool vqGame::initDialogCells() {
    // areaDialog is an index, so the count has to be larger than it, not equal. With fewer areas
    // the sizing is left out and the step still succeeds.
    if (gDraw->areaCount > areaDialog) gDraw->setAreaSize(16, 16, areaDialog);
    return true;
}

bool vqGame::initFieldTextures() {
    return createFieldTextures(*gDraw, static_cast<int32_t>(metricsWidth()),
                               static_cast<int32_t>(metricsHeight()), *catalog);
}

bool vqGame::initSplash() {
    if (!catalog->exists("img", "splash", "png")) {
        errorSet("splash.png1");
        return false;
    }
    // This image is loaded only for its size; the one that is shown goes into the area below. Both
    // use the same stretch, so the rectangle fits the texture: 320 by 240 at a stretch of 2 gives
    // 640 by 480.
    znSurface splash;
    if (!catalog->loadImage(splash, "splash")) return false;
    const float s = metricsStretch();
    splashRect = {0, 0, static_cast<float>(splash.width) * s, static_cast<float>(splash.height) * s};
    return gDraw->loadToArea(*catalog, areaMap2, "splash", s);
}

bool vqGame::initFillTextures() {
    return createFillTextures(*gDraw);
}

bool vqGame::initSound() {
    return soundInit(services.sound, *catalog);
}

bool vqGame::initInput() {
    logPrintf("gini[ input ]");
    inputSetArrowLabels();
    services.input.make();
    if (!gInput) return false;
    gInput->init();
    // Without the player's file the package's bindings; the game starts whatever they give.
    if (!gInput->loadUser()) gInput->loadDefault(*catalog);
    return true;
}

bool vqGame::initStopwatch() {
    loadWatch.reset();
    loadWatchRunning = true;
    return true;
}

bool vqGame::initRandom() {
    services.random.make();
    return gGameRand != nullptr;
}

bool vqGame::initPlayTime() {
    services.playTime.make(1, 0);
    return gPlayTime != nullptr;
}

// Has to come before the flags, the last-played time and the profiles, which are all given
// gSaveStorage. The texts and the callback are set only once init() has succeeded.
bool vqGame::initSaveStorage() {
    services.saveStorage.make();
    if (!gSaveStorage || !gSaveStorage->init(*catalog, gSaveFolder)) return false;
    gSaveStorage->setTexts(serviceSectionTexts());
    gSaveStorage->setSavedAgainTell(tellSavedAgain);
    return true;
}

bool vqGame::initImages() {
    if (!loadGameTexts(*catalog) || !loadDialogImages(*gDraw, *catalog) ||
        !loadFontImages(*gDraw, *catalog, *gFont0, font0Name, *gFont1, font1Name))
        return false;
    // The unit types of the edition: only edition 5 has its tables.
    vqUnitTypeRegistry* registry = services.unitTypes.make();
    if (!registry) {
        // Sets an error of its own, because init() would otherwise report a failed allocation as
        // "game-ini".
        errorSet("** znMEM **");
        return false;
    }
    if (!registerUnitTypes(*registry, gameEdition)) {
        logPrintf("fu-edition:%d", gameEdition); // the step then fails with "game-ini"
        return false;
    }
    return true;
}

// A plain function, so that the toolbar can hold it as a callback and ask when it needs the value.
// Without a main window the answer is 1.
int32_t largestWindowMagnification() {
    return gMainWindow ? gMainWindow->maxMagnification() : 1;
}

bool vqGame::initToolbar() {
    services.toolbar.make();
    if (!gToolbar) return true; // its result is not checked: without it no bar shows
    char version[16] = {};
    fileVersionString(version, sizeof version);
    gToolbar->init(window_ ? window_->title : "", version);
    gToolbar->largestMagnification = largestWindowMagnification;
    return true;
}

namespace {

// What the reader and its talk window use: the owner's slots, so that the screen log (25), the
// pop-up (27) and the screen fade (35), made after the reader, reach it once they are made.
vqEventServices gameEventServices(const vqGameServices& s) {
    vqEventServices e;
    e.faderA = s.faderA;
    e.faderB = s.faderB;
    e.screenFade = s.screenFade;
    e.screenLog = s.screenLog;
    e.popMsg = s.popMsg;
    e.rand = s.random;
    e.font0 = s.font0;
    e.frames = s.frames;
    e.listCursor = s.listCursor;
    e.integers = s.integers;
    // Unlike the slots above, these are plain values taken once, when the reader is made. Without
    // metrics the record keeps its own defaults.
    if (gScreenMetrics) {
        e.screenWidth = gScreenMetrics->baseWidth;
        e.screenHeight = gScreenMetrics->baseHeight;
        e.stretch = gScreenMetrics->stretch;
    }
    return e;
}

} // namespace

// Takes quickTalk from the options and the slots of services that may still be empty at this step.
// The reader must exist before "explain" is loaded into it.
bool vqGame::initEventReader() {
    if (!gDraw || !createGameEventReader(services.eventReader, *catalog, *gDraw, quickTalk,
                                         serviceScriptSeam(services), gameEventServices(services)))
        return false;
    gEventReader->loadFile("explain", true); // its result is not checked: the boot loads it again
    return true;
}

bool vqGame::initScreenLog() {
    services.screenLog.make();
    return gScreenLog && gScreenLog->create(metricsHeight(), true, gFont1);
}

// The global set is given the save storage; the user set is loaded without it, through a function
// that is handed the slot itself.
bool vqGame::initFlags() {
    services.globalFlags.make();
    return gGlobalFlags && gGlobalFlags->load(*catalog, "flgG", gSaveStorage, &gameStateLog()) &&
           loadUserFlags(services.userFlags, *catalog, &gameStateLog());
}

bool vqGame::initPopMsg() {
    services.popMsg.make();
    return gPopMsg && gPopMsg->load(*catalog);
}

bool vqGame::initDramaStage() {
    // The stage works in stretched units: a width of 320 at a stretch of 2 makes it 640 wide. Its
    // unit types come from the registry made in step 22.
    const float s = metricsStretch();
    vqDramaStage* stage = services.dramaStage.make();
    if (!stage) {
        errorSet("** znMEM **");
        return false;
    }
    if (!stage->init(metricsWidth() * s, metricsHeight() * s, s, services.unitTypes.get())) {
        // Empties the slot again, so that code testing gDramaStage does not find a stage whose
        // init failed.
        services.dramaStage.reset();
        return false;
    }
    return true;
}

bool vqGame::initGoods() {
    const vqStateScreen screen = gameStateScreen();
    services.items.make();
    if (!gItems || !gItems->load(*catalog, "item", screen)) return false;
    services.artifacts.make();
    if (!gArtifacts || !gArtifacts->load(*catalog, "artifact", screen)) return false;
    services.equip.make();
    return gEquip && gEquip->load(*catalog, "equip", screen);
}

bool vqGame::initWorld() {
    return createGameWorld(services.world);
}

// The world object is made in step 29; this later step only reads its section, and fails if there
// is no object to read it into.
bool vqGame::initWorldSection() {
    return gWorld && gWorld->loadWorldIni(*catalog, metricsStretch());
}

bool vqGame::initWorldLink() {
    gWorldLink.clear();
    return true;
}

bool vqGame::initProfiles() {
    return createGameProfiles(services.profiles, gSaveStorage, saveBackup);
}

bool vqGame::initLastTime() {
    services.lastTime.make();
    return gLastTime && gLastTime->load(gSaveStorage);
}

bool vqGame::initScreenFade() {
    services.screenFade.make(metricsWidth(), metricsHeight());
    return gScreenFade != nullptr;
}

// What room play reaches of the services made before it (field_services.h).
vqFieldServices vqGame::fieldServices() {
    // The pointers are taken as they are now, so this must be called after the services have been
    // made; one made later would stay null in the copy. The user flags are passed as the address
    // of their slot instead, so a set put there later is found too.
    vqFieldServices f;
    if (gScreenMetrics) f.screen = *gScreenMetrics;
    f.unitTypes = services.unitTypes.get();
    f.faderA = services.faderA.get();
    f.font0 = services.font0.get();
    f.font1 = services.font1.get();
    f.frames = services.frames.get();
    f.integers = services.integers.get();
    f.items = services.items.get();
    f.lastTime = services.lastTime.get();
    f.userFlags = &services.userFlags;
    f.debugFlags = &gDebugFlags;
    f.screenLog = services.screenLog.get();
    f.gameRand = services.random.get();
    f.world = services.world.get();
    f.eventReader = services.eventReader.reader.get();
    return f;
}

bool vqGame::initScenes() {
    // The field first: the field scene takes it as it is made.
    if (!services.field.create(fieldServices(), *catalog, metricsWidth(), metricsHeight())) return false;
    services.scenes.make();
    if (!gScenes) return false;
    fillGameScenes(sceneServices, services);
    // The array lasts only for this call: it joins the makers to the scene services and is used up
    // by createScenes(). fillGameScenes() has to run before it, since the makers are bound to what
    // it fills in.
    vqSceneMaker makers[sceneCount];
    bindSceneMakers(sceneMakers, sceneServices.services, makers);
    return gScenes->createScenes(makers, gameSceneManagerServices(services), gInput, pointers_, *catalog);
}

bool vqGame::initLetterbox() {
    // The field exists from step 36 on; its letterbox is loaded here.
    return gField && gField->letterbox.load(*catalog);
}

bool vqGame::initLanguageList() {
    // The list needs the font, the cursor and, for its words, the texts loaded in step 22. The
    // layout comes last, after all three items have their words.
    languageList.reset(new (std::nothrow) vqSelectList);
    if (!languageList || !languageList->create(gFont0, alignCentre, 3, 1, gListCursor)) return false;
    // The heading, then the two languages.
    languageList->setItemWord(0, 62);
    languageList->setItemWord(1, 60);
    languageList->setItemWord(2, 61);
    languageList->layout();
    return true;
}

// Gives an empty string without a window, so callers such as teardownSaveStorage() need no test of
// their own.
const char* vqGame::windowTitle() const {
    return window_ ? window_->title : "";
}

// Waits in naps of 100 ms until the worker has ended or is idle, for at most 30 naps, which is 3
// seconds. An idle worker still counts as running but has nothing left to finish, so there is no
// need to wait longer for it.
void waitForSaveWorker(vqSaveWorkerProbe& worker) {
    bool timedOut = false;
    int32_t sleeps = 0;
    while (worker.running()) {
        if (worker.idle()) break;
        worker.sleepMs(100);
        // The limit is tested right after the nap, without another look at the worker: one that
        // turns idle during the 30th nap is still logged as a timeout.
        if (++sleeps >= 30) {
            timedOut = true;
            break;
        }
    }
    logPrintf("svto:%d", timedOut ? 1 : 0);
    int32_t result = 0;
    // The join is tried after a timeout too, so the two outcomes are logged separately: a worker
    // that was late but then ended gives "timeout" with "joined". The result starts at 0 so that
    // the log line has a defined value if the join sets none.
    const bool joined = worker.join(3.0, result);
    logPrintf("svend:%s,%s,%d", timedOut ? "timeout" : "ok", joined ? "joined" : "joinerr", result);
}
