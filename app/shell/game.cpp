#include "app/shell/game.h"

#include "app/scenes/scene_table.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/save_teardown.h"
#include "app/shell/services.h"
#include "app/shell/startup.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"
#include "engine/graphics/surface.h"
#include "engine/input/pointer_set.h"
#include "engine/platform/host.h"
#include "field/play/events/drama_stage.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/profiles/game_profiles.h"
#include "field/script/field_commands.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/save/save_storage.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/program_seam.h"
#include "game/script/talk_parts.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"
#include "game/state/achievements.h"
#include "game/state/edition.h"
#include "game/state/flags.h"
#include "game/state/game_rand.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/letterbox.h"
#include "ui/input/input.h"
#include "ui/input/input_latch.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/config_values.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"
#include "ui/text/speakers.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/utsname.h>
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
    {36, "scene manager and scenes", &vqGame::initScenes},
    {37, "letterbox (the event reader of the field comes with it)", &vqGame::initLetterbox},
    {38, "language list", &vqGame::initLanguageList},
    {39, "done", nullptr},
};

} // namespace

// The restart, in order. Steps of services not built yet are named and succeed; their issues fill
// them in (sound: 1's effects, 2, 8; the game state: 3, 9's integers and goods; the interface
// pieces: 5's letterbox, 9's banner; room play: 5's world file, 9's drama stage, 11's boot).
const vqGameStep gameRestartSteps[] = {
    {1, "pop-up message cleared", &vqGame::restartPopUp},
    {1, "sound effects stopped, unmuted, every volume 1.0", &vqGame::restartSoundEffects},
    {2, "music stopped with a fade of 0.1 s, waited for", &vqGame::restartMusic},
    {3, "user flags", &vqGame::restartUserFlagSet},
    {4, "surface 14 cleared; texts, dialog, font and texture images", &vqGame::restartImages},
    {5, "letterbox of the field", &vqGame::restartLetterbox},
    {5, "world file", &vqGame::restartWorldFile},
    {6, "every scene's resources reloaded", &vqGame::restartScenes},
    {7, "surface 6 and its texture dropped", &vqGame::restartSurfaceSix},
    {8, "extra sound effects dropped", &vqGame::restartExtraSounds},
    {9, "named integers to their initial values", &vqGame::restartIntegers},
    {9, "area-name banner reset", &vqGame::restartAreaName},
    {9, "screen log cleared", &vqGame::restartScreenLog},
    {9, "drama stage reset", &vqGame::restartDramaStage},
    {9, "screen fade cleared", &vqGame::restartScreenFade},
    {9, "bags of the goods lists item, equip and artifact emptied", &vqGame::restartGoodsBags},
    {10, "faders A and B reset", &vqGame::restartFaders},
    {11, "boot of the game", &vqGame::restartBoot},
    {12, "fader B shown, scene 8 with INTRO", &vqGame::restartFirstScene},
};
const size_t gameRestartStepCount = sizeof gameRestartSteps / sizeof gameRestartSteps[0];

namespace {

// The teardown, in order: a log key (or none), what the row releases, and how; each row one
// object, its global cleared.
struct TeardownStep {
    const char* log;
    const char* name;
    void (*run)(vqGame& game);
};

void teardownMusic(vqGame&) {
    if (!gameBgm()) return;
    soundShutdownMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the output's last buffers
}
void teardownSaveStorage(vqGame& game) {
    if (!gSaveStorage) return;
    // The bounded waits for the worker, one more save of a change still unsaved, the release; a
    // change that could not be saved is told in the failure box.
    vqStorageWorkerProbe probe(*gSaveStorage);
    finishSaveStorage(*gSaveStorage, probe, game.windowTitle());
    serviceDestroy(gSaveStorage);
}

const TeardownStep teardownSteps[] = {
    // 1
    {nullptr, "load stopwatch", [](vqGame& g) { g.loadWatchRunning = false; }},
    {nullptr, "achievements",
     [](vqGame&) {
         if (gAchievements) gAchievements->release();
         serviceDestroy(gAchievements);
     }},
    // 2 to 4
    {"end1000.", "random bags", [](vqGame&) { freeGameRand(); }},
    {"end1010.", "music shut down", teardownMusic},
    {"end1020.", "sound effects", [](vqGame&) { soundReleaseEffects(); }},
    // 5
    {"end1030.", "language list", [](vqGame& g) { serviceDestroy(g.languageList); }},
    {nullptr, "scene manager", [](vqGame&) { serviceDestroy(gScenes); }},
    {nullptr, "event reader", [](vqGame&) { destroyGameEventReader(); }},
    {nullptr, "world", [](vqGame&) { destroyGameWorld(); }},
    {nullptr, "screen fade", [](vqGame&) { serviceDestroy(gScreenFade); }},
    {nullptr, "world link", [](vqGame&) { gWorldLink.clear(); }},
    {nullptr, "goods list artifact", [](vqGame&) { serviceDestroy(gArtifacts); }},
    {nullptr, "goods list item", [](vqGame&) { serviceDestroy(gItems); }},
    {nullptr, "goods list equip", [](vqGame&) { serviceDestroy(gEquip); }},
    // The script seam lets go of the field first; the field's letterbox goes with it.
    {nullptr, "field",
     [](vqGame&) {
         serviceForgetField();
         destroyGameField();
     }},
    {nullptr, "drama stage",
     [](vqGame&) {
         gDramaCommands = nullptr;
         destroyGameDramaStage();
     }},
    {nullptr, "fader A", [](vqGame&) { serviceDestroy(gFaderA); }},
    {nullptr, "fader B", [](vqGame&) { serviceDestroy(gFaderB); }},
    {nullptr, "flag set flgU", [](vqGame&) { gUserFlags.reset(); }},
    {nullptr, "flag set flgG", [](vqGame&) { serviceDestroy(gGlobalFlags); }},
    {nullptr, "play time", [](vqGame&) { serviceDestroy(gPlayTime); }},
    {nullptr, "font0", [](vqGame&) { serviceDestroy(gFont0); }},
    {nullptr, "font1", [](vqGame&) { serviceDestroy(gFont1); }},
    {nullptr, "word table", [](vqGame&) { gWordTable.clear(); }},
    {nullptr, "input bindings", [](vqGame&) { serviceDestroy(gInput); }},
    {nullptr, "random generator", [](vqGame&) { serviceDestroy(gGameRand); }},
    {nullptr, "area-name banner", [](vqGame&) { serviceDestroy(gAreaName); }},
    {nullptr, "named integers", [](vqGame&) { serviceDestroy(gIntegers); }},
    // 6
    {"end1040.", "music service", [](vqGame&) { soundReleaseMusic(); }},
    // 7
    {"end1050.", "pop-up message", [](vqGame&) { serviceDestroy(gPopMsg); }},
    {nullptr, "screen log", [](vqGame&) { serviceDestroy(gScreenLog); }},
    {nullptr, "profiles", [](vqGame&) { destroyGameProfiles(); }},
    {nullptr, "last-played time", [](vqGame&) { serviceDestroy(gLastTime); }},
    // The player's act table goes with the registry.
    {nullptr, "unit-type registry and the player's act table", [](vqGame&) { releaseUnitTypeRegistry(); }},
    {nullptr, "frames", [](vqGame&) { serviceDestroy(gFrames); }},
    {nullptr, "list cursor", [](vqGame&) { serviceDestroy(gListCursor); }},
    {nullptr, "toolbar", [](vqGame&) { serviceDestroy(gToolbar); }},
    {nullptr, "draw context", [](vqGame&) { serviceDestroy(gDraw); }},
    // 8
    {nullptr, "save storage", teardownSaveStorage},
    // 9: the layer order is a member.
    {nullptr, "font names",
     [](vqGame& g) {
         freeAndNull(g.font0Name);
         freeAndNull(g.font1Name);
     }},
};

float stretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}
float baseWidth() {
    return gScreenMetrics ? gScreenMetrics->baseWidth : 0;
}
float baseHeight() {
    return gScreenMetrics ? gScreenMetrics->baseHeight : 0;
}

// A flag of a section (a missing key records its lookup error).
bool readFlag(const znTextTable& table, const char* key, bool& out) {
    return iniGetYes(key, table, out);
}

} // namespace

vqGame::vqGame() {
    createdAt = hostClock().time100ns();
}

vqGame::~vqGame() {
    for (const TeardownStep& step : teardownSteps) {
        if (step.log) logPrintf("%s", step.log);
        step.run(*this);
        if (stepObserver) stepObserver(step.name);
    }
    gUiHooks = uiStandInHooks();
    speakersSet(nullptr);
    unregisterFieldCommands();
    serviceRegisterScriptHooks(false);
}

// ---- initialisation

bool vqGame::init(vqMainWindow& window, znCatalog& data, float magnification, znPointerSet& pointers,
                  vqCloud* cloud) {
    logPrintf("game init");
    window_ = &window;
    cloud_ = cloud;
    catalog = &data;
    pointers_ = &pointers;
    magnification_ = magnification;
    serviceRegisterUiHooks();
    serviceRegisterSpeakers();
    registerFieldCommands();
    serviceRegisterScriptHooks(true);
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
    const double splash = std::strtod(seconds, nullptr);
    if (!std::isfinite(splash)) {
        errorSet("game.ini(splash_sec)");
        return false;
    }
    splashFlags = (progress ? 1 : 0) | (loading ? 2 : 0);
    splashSeconds = static_cast<float>(splash);
    for (int32_t i = 0; i < 4; ++i) splashColor[i] = argb[i];
    freeAndNull(font0Name);
    freeAndNull(font1Name);
    if (!strDup(font0Name, name0) || !strDup(font1Name, name1)) return false;
    gFaderA = new (std::nothrow) vqFadeImage;
    gFaderB = new (std::nothrow) vqFadeImage;
    if (!gFaderA || !gFaderB) return false;
    gFaderA->init(baseWidth(), baseHeight(), 12, fadeDelay);
    gFaderB->init(baseWidth(), baseHeight(), 17, fadeDelay);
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
    if (!options.getCell(name, 1, "draw") || !iniGetYes("quicktalk", options, quickTalk)) return false;
    std::snprintf(rendererName, sizeof rendererName, "%s", name);
    cutUtf8Bytes(rendererName, sizeof rendererName - 1);
    return true;
}

bool vqGame::initDraw() {
    gDraw = new (std::nothrow) vqDraw;
    if (!gDraw) return false;
    if (!gDraw->create(window_ ? window_->host.handle() : nullptr, rendererName,
                       static_cast<int32_t>(baseWidth()), static_cast<int32_t>(baseHeight()), magnification_))
        return false;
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
    gFrames = new (std::nothrow) vqFrames;
    return gFrames && gFrames->load(*catalog);
}

bool vqGame::initListCursor() {
    gListCursor = new (std::nothrow) vqListCursor;
    if (!gListCursor) return false;
    gListCursor->frameA = gFrames->frame(frameBlur0);
    gListCursor->frameB = gFrames->frame(frameBlur1);
    gListCursor->visible = false;
    return true;
}

bool vqGame::initFonts() {
    gFont0 = new (std::nothrow) vqFont;
    gFont1 = new (std::nothrow) vqFont;
    return gFont0 && gFont1 && gFont0->load(*catalog, font0Name, gDraw, 37) &&
           gFont1->load(*catalog, font1Name, gDraw, 38);
}

bool vqGame::initIntegers() {
    // Its display frame (the integer frame, or the subject frame without it) is chosen as it draws.
    gIntegers = new (std::nothrow) vqIntegers;
    return gIntegers && gIntegers->load(*catalog, gameStateScreen());
}

bool vqGame::initAchievements() {
    gAchievements = new (std::nothrow) vqAchievements;
    if (!gAchievements || !gAchievements->load(*catalog, cloud_, *gIntegers)) return false;
    if (steam && !gAchievements->applyToService()) {
        cloudListRefused = true;
        logPrintf("cloud: list refused");
    }
    return true;
}

bool vqGame::initAreaName() {
    gAreaName = new (std::nothrow) vqAreaName;
    return gAreaName && gAreaName->load(*catalog, gFrames ? gFrames->frame(frameSubject) : nullptr);
}

bool vqGame::initDialogCells() {
    if (gDraw->areaCount > 30) gDraw->setAreaSize(16, 16, 30);
    return true;
}

bool vqGame::initFieldTextures() {
    return createFieldTextures(*gDraw, static_cast<int32_t>(baseWidth()), static_cast<int32_t>(baseHeight()),
                               *catalog);
}

bool vqGame::initSplash() {
    if (!catalog->exists("img", "splash", "png")) {
        errorSet("splash.png1");
        return false;
    }
    znSurface splash;
    if (!catalog->loadImage(splash, "splash")) return false;
    const float s = stretch();
    splashRect = {0, 0, static_cast<float>(splash.width) * s, static_cast<float>(splash.height) * s};
    return gDraw->loadToArea(*catalog, 1, "splash", s);
}

bool vqGame::initFillTextures() {
    return createFillTextures(*gDraw);
}

bool vqGame::initSound() {
    return soundInit(*catalog);
}

bool vqGame::initInput() {
    logPrintf("gini[ input ]");
    inputSetArrowLabels();
    gInput = new (std::nothrow) vqInput{};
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
    gGameRand = new (std::nothrow) znRand16;
    return gGameRand != nullptr;
}

bool vqGame::initPlayTime() {
    gPlayTime = new (std::nothrow) vqPlayTime{1, 0};
    return gPlayTime != nullptr;
}

bool vqGame::initSaveStorage() {
    gSaveStorage = new (std::nothrow) vqSaveStorage;
    if (!gSaveStorage || !gSaveStorage->init(*catalog, gSaveFolder)) return false;
    gSaveStorage->setTexts(serviceSectionTexts());
    return true;
}

bool vqGame::initImages() {
    if (!loadGameTexts(*catalog) || !loadDialogImages(*gDraw, *catalog) ||
        !loadFontImages(*gDraw, *catalog, *gFont0, font0Name, *gFont1, font1Name))
        return false;
    // The unit types of the edition: only edition 5 has its tables.
    if (!createUnitTypeRegistry(gameEdition)) {
        logPrintf("fu-edition:%d", gameEdition); // the step then fails with "game-ini"
        return false;
    }
    return true;
}

int32_t largestWindowMagnification() {
    return gMainWindow ? gMainWindow->maxMagnification() : 1;
}

bool vqGame::initToolbar() {
    gToolbar = new (std::nothrow) vqToolbar;
    if (!gToolbar) return true; // its result is not checked: without it no bar shows
    char version[16] = {};
    fileVersionString(version, sizeof version);
    gToolbar->init(window_ ? window_->title : "", version);
    gToolbar->largestMagnification = largestWindowMagnification;
    return true;
}

bool vqGame::initEventReader() {
    if (!gDraw || !createGameEventReader(*catalog, *gDraw, quickTalk, serviceScriptSeam())) return false;
    gEventReader->loadFile("explain", true); // its result is not checked: the boot loads it again
    return true;
}

bool vqGame::initScreenLog() {
    gScreenLog = new (std::nothrow) vqScreenLog;
    return gScreenLog && gScreenLog->create(baseHeight(), true, gFont1);
}

bool vqGame::initFlags() {
    gGlobalFlags = new (std::nothrow) vqFlags;
    return gGlobalFlags && gGlobalFlags->load(*catalog, "flgG", gSaveStorage, &gameStateLog()) &&
           loadUserFlags(gUserFlags, *catalog, &gameStateLog());
}

bool vqGame::initPopMsg() {
    gPopMsg = new (std::nothrow) vqPopMsg;
    return gPopMsg && gPopMsg->load(*catalog);
}

bool vqGame::initDramaStage() {
    const float s = stretch();
    if (!createGameDramaStage(metricsWidth() * s, metricsHeight() * s, s, gUnitTypeRegistry)) return false;
    gDramaCommands = [](vqScriptCommand& command) {
        return gDramaStage && runDramaCommand(*gDramaStage, command);
    };
    return true;
}

bool vqGame::restartDramaStage() {
    if (gDramaStage) gDramaStage->reset();
    return true;
}

bool vqGame::initGoods() {
    const vqStateScreen screen = gameStateScreen();
    gItems = new (std::nothrow) vqGoodsList;
    if (!gItems || !gItems->load(*catalog, "item", screen)) return false;
    gArtifacts = new (std::nothrow) vqGoodsList;
    if (!gArtifacts || !gArtifacts->load(*catalog, "artifact", screen)) return false;
    gEquip = new (std::nothrow) vqGoodsList;
    return gEquip && gEquip->load(*catalog, "equip", screen);
}

bool vqGame::initWorld() {
    return createGameWorld();
}

bool vqGame::initWorldSection() {
    return gWorld && gWorld->loadWorldIni(*catalog, stretch());
}

bool vqGame::initWorldLink() {
    gWorldLink.clear();
    return true;
}

bool vqGame::initProfiles() {
    return createGameProfiles(gSaveStorage, saveBackup);
}

bool vqGame::restartWorldFile() {
    return gWorld && catalog && gWorld->loadWorldFile(*catalog);
}

bool vqGame::initLastTime() {
    gLastTime = new (std::nothrow) vqLastTime;
    return gLastTime && gLastTime->load(gSaveStorage);
}

bool vqGame::initScreenFade() {
    gScreenFade = new (std::nothrow) vqScreenFade(baseWidth(), baseHeight());
    return gScreenFade != nullptr;
}

bool vqGame::initScenes() {
    gScenes = new (std::nothrow) vqSceneManager;
    return gScenes && gScenes->createScenes(sceneMakers, gInput, pointers_, *catalog);
}

bool vqGame::initLetterbox() {
    // The field exists from step 36 on; its letterbox is loaded here.
    return gField && gField->letterbox.load(*catalog);
}

bool reloadFieldLetterbox(const znCatalog& data) {
    return gField && gField->letterbox.load(data);
}

void resetAreaName() {
    if (gAreaName) gAreaName->reset();
}

void updateToolbar(vqSysRequest& request) {
    if (gToolbar && gInput) gToolbar->update(*gInput, request);
}

void drawToolbar(const znRectF& clip) {
    if (gToolbar && gDraw) gToolbar->draw(*gDraw, clip);
}

bool vqGame::initLanguageList() {
    languageList = new (std::nothrow) vqSelectList;
    if (!languageList || !languageList->create(gFont0, alignCentre, 3, 1, gListCursor)) return false;
    // The heading, then the two languages.
    languageList->setItemWord(0, 62);
    languageList->setItemWord(1, 60);
    languageList->setItemWord(2, 61);
    languageList->layout();
    return true;
}

bool vqGame::restart() {
    for (const vqGameStep& step : gameRestartSteps) {
        if (step.run && !(this->*step.run)()) return false;
        if (stepObserver) stepObserver(step.name);
    }
    return true;
}

bool vqGame::restartPopUp() {
    if (gPopMsg) gPopMsg->clear();
    return true;
}

bool vqGame::restartImages() {
    // Reloaded in the language now chosen; a failure leaves what was there.
    if (!gDraw || !catalog) return true;
    if (znSurface* fonts = gDraw->surface(14)) {
        fonts->clearPixels();
        fonts->touch();
        // The face atlas (area 36) is on it too: its faces are gone with the pixels, and an event
        // that asks for one loads it again.
        if (gEventTalk) gEventTalk->faceClear();
    }
    loadGameTexts(*catalog);
    loadDialogImages(*gDraw, *catalog);
    if (gFont0 && gFont1) loadFontImages(*gDraw, *catalog, *gFont0, font0Name, *gFont1, font1Name);
    loadTextureImages(*gDraw, *catalog);
    return true;
}

bool vqGame::restartSoundEffects() {
    soundRestartEffects();
    return true;
}

bool vqGame::restartMusic() {
    soundRestartMusic();
    return true;
}

bool vqGame::restartUserFlagSet() {
    return catalog && restartUserFlags(*catalog);
}

bool vqGame::restartLetterbox() {
    return catalog && reloadFieldLetterbox(*catalog);
}

bool vqGame::restartExtraSounds() {
    soundDropExtras();
    return true;
}

bool vqGame::restartIntegers() {
    ::restartIntegers();
    return true;
}

bool vqGame::restartGoodsBags() {
    ::restartGoodsBags();
    return true;
}

bool vqGame::restartAreaName() {
    resetAreaName();
    return true;
}

bool vqGame::restartBoot() {
    return serviceBootGame();
}

bool vqGame::restartScenes() {
    if (gScenes) gScenes->callResourcesReloaded();
    return true;
}

bool vqGame::restartSurfaceSix() {
    if (gDraw) gDraw->releaseTexture(6);
    return true;
}

bool vqGame::restartScreenLog() {
    if (gScreenLog) gScreenLog->clear();
    return true;
}

bool vqGame::restartScreenFade() {
    if (gScreenFade) gScreenFade->clear();
    return true;
}

bool vqGame::restartFaders() {
    if (gFaderA) gFaderA->reset();
    if (gFaderB) gFaderB->reset();
    return true;
}

bool vqGame::restartFirstScene() {
    if (gFaderB) gFaderB->show();
    if (gScenes) gScenes->selectNamed(sceneField, true, "INTRO", nullptr, 0);
    return true;
}

// ---- the states

bool vqGame::updateLanguageList(bool& done, znPadInput* pads, vqMouseState& mouse, vqSysRequest& request) {
    done = false;
    // 1: the input bindings, the toolbar and the list.
    if (gInput) gInput->update(gDraw ? gDraw->magnification : 1.0f, pads, mouse);
    updateToolbar(request);
    if (languageList && gInput) languageList->update(*gInput);
    // 2: item 1 chooses language 0, item 2 language 1: kept in "region", then the game restarts.
    // 3: the heading, or a cancel, re-arms the list where it stands.
    int32_t type = 0;
    bool cancelled = false;
    if (languageList && languageList->result(type, cancelled)) {
        if (!cancelled && (type == 1 || type == 2)) {
            // A failed write keeps the file there was; the choice holds for this run.
            if (!regionSet(type - 1)) logPrintf("region not saved (errno %d)", errno);
            done = true;
            restart();
        } else {
            languageList->resetCursor();
        }
    }
    // The marks of this update start now, as the scenes' do in the running game.
    gUiHooks.startMarkedSounds();
    return true;
}

bool vqGame::updateSavePrepare(bool& done) {
    done = false;
    if (!gSaveStorage) return false;
    // The machine runs the "read again" hooks itself as it completes, before it reports finished.
    gSaveStorage->updatePrepare();
    if (gSaveStorage->preparationFinished()) {
        if (!splashSaveTaken) {
            splashSaveTaken = true;
            logPrintf("splash save: %0.2f", static_cast<double>(loadWatch.lapSeconds()));
        }
        done = true;
    }
    return true;
}

double vqGame::secondsSinceCreation() const {
    return static_cast<double>((hostClock().time100ns() - createdAt) / 10000) / 1000.0;
}

vqGame::StepResult vqGame::loadWait() {
    if (++loadingWait < 10) return stepWait;
    logPrintf("ldng[base]: %0.2f", static_cast<double>(loadWatch.lapSeconds()));
    return stepNext;
}

vqGame::StepResult vqGame::loadBags() {
    createGameRand();
    logPrintf("ldng[base]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    return soundLoadList(*catalog) ? stepNext : stepFailed;
}

vqGame::StepResult vqGame::loadSounds() {
    bool done = false;
    if (!soundLoadSlice(done)) return stepFailed;
    if (!done) return stepWait;
    logPrintf("ldng[voices]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    return stepNext;
}

vqGame::StepResult vqGame::loadImages() {
    if (!loadTextureImages(*gDraw, *catalog) || !restartWorldFile() || !serviceBootGame()) return stepFailed;
    soundSetMuteFromProfile(gProfileFolder);
    logPrintf("ldng[textures]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    return stepNextUpdate;
}

vqGame::StepResult vqGame::loadFinish(bool& done) {
    if (secondsSinceCreation() < static_cast<double>(splashSeconds)) return stepWait;
    logPrintf("ldng[finish]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    if (gFaderA) gFaderA->reset();
    if (gFaderB) gFaderB->show();
    if (gScenes) gScenes->selectNamed(sceneField, true, "INTRO", nullptr, 0);
    done = true;
    return stepWait;
}

bool vqGame::updateLoading(bool& done) {
    done = false;
    // Loading steps: 0 ten updates, 1 the random bags and the sound-effect list, 2 the sound effects
    // (a slice of 0.1 s an update), 3 the images, the boot and the mute flag (the world file comes
    // with its service), 4 the least splash time. A step that completes falls through to the next.
    for (;;) {
        StepResult r = stepNext;
        switch (loadingStep) {
        case 0:
            r = loadWait();
            break;
        case 1:
            r = loadBags();
            break;
        case 2:
            r = loadSounds();
            break;
        case 3:
            r = loadImages();
            break;
        default:
            r = loadFinish(done);
            break;
        }
        if (r == stepFailed) return false;
        if (r == stepWait) return true;
        ++loadingStep;
        if (r == stepNextUpdate) return true;
    }
}

bool vqGame::updateRunning(znPadInput* pads, vqMouseState& mouse, vqSysRequest& request) {
    if (gGameRand) gGameRand->next(1);                                                   // 1
    if (gInput) gInput->update(gDraw ? gDraw->magnification : 1.0f, pads, mouse);        // 2
    if (gScenes && gDraw && gInput) gScenes->update(*gDraw, *gInput, gToolbar, request); // 3
    if (gScenes && gScenes->playFailed) return false;
    if (gPlayTime) gPlayTime->frames += gPlayTime->step; // 4
    if (gAchievements) gAchievements->update();          // 5
    soundUpdateMusic();                                  // 6: "bgm" when it fails
    updateToolbar(request);                              // 7
    if (speedOverlayStart != 0 && hostClock().tickMs() - speedOverlayStart >= 1000u)
        speedOverlayStart = 0; // 8
    return true;
}

// ---- drawing

void vqGame::resetQueues() {
    if (gDraw && gDraw->ready) gDraw->table.resetQueues();
}

void vqGame::drawLanguageList(const znRectF& view) {
    if (!gDraw) return;
    gDraw->fill(1, {0, 0, baseWidth(), baseHeight()}, splashColor[1], splashColor[2], splashColor[3],
                splashColor[0]);
    if (languageList)
        languageList->draw(*gDraw, baseWidth() / 2, baseHeight() / 2 - languageList->totalHeight() / 2);
    drawToolbar(view);
}

void vqGame::drawSavePrepare() {
    if (!gDraw) return;
    gDraw->fill(1, {0, 0, baseWidth(), baseHeight()}, splashColor[1], splashColor[2], splashColor[3],
                splashColor[0]);
    gDraw->putCentred(baseWidth() / 2, baseHeight() / 2, 1, splashRect);
    if ((splashFlags & 1) && gSaveStorage && gFont0) {
        vqScreenSaveTarget target(*gDraw, *gFont0);
        gSaveStorage->drawPrepare(target);
    }
}

void vqGame::drawLoading() {
    if (!gDraw) return;
    gDraw->fill(1, {0, 0, baseWidth(), baseHeight()}, 0, 0, 0, 1);
    gDraw->putCentred(baseWidth() / 2, baseHeight() / 2, 1, splashRect);
    if (!(splashFlags & 2)) return;
    const float s = stretch();
    for (int32_t i = 0; i < 5; ++i) {
        const float left = (i <= loadingStep ? 224 : 216) * s;
        gDraw->putCentred((16 + 8 * static_cast<float>(i)) * s, 15 * s, 32,
                          {left, 24 * s, left + 8 * s, 32 * s});
    }
}

void vqGame::drawRunning(const znRectF& view, znPointerSet& pointers) {
    if (!gDraw || !gScenes) return;
    if (vqScene* scene = gScenes->current()) scene->preDraw(*catalog, *gDraw);
    gScenes->draw(*gDraw, view);
    const float s = stretch();
    if (gDebugFlags.showTouch && gDraw->areaCount > 33)
        for (int32_t i = 0; i < pointers.count(); ++i) {
            const znPointerPoint* p = pointers.point(i);
            gDraw->put(p->x - 4, p->y - 4, 33, {248, 16, 256, 24});
        }
    if (gDebugFlags.showInfo && gFont1) gFont1->drawf(2 * s, 0, "scns stck:%d", gScenes->depth);
    drawToolbar(view);
    if ((speedOverlayStart != 0 || speedOverlayRate > 60) && gFont1)
        gFont1->drawfAligned(alignRight, baseWidth() - 8 * s,
                             baseHeight() - 8 * s - static_cast<float>(gFont1->cellHeight), "speed %0.1f",
                             static_cast<double>(speedOverlayRate) / 60.0);
}

void vqGame::drawError() {
    if (!gDraw || !gFont1) return;
    const float s = stretch(), h = static_cast<float>(gFont1->cellHeight);
    const float w = baseWidth(), middle = baseHeight() / 2;
    gDraw->fill(18, {8 * s, middle - (4 * s + 2 * h), w - 8 * s, middle + (4 * s + 2 * h)}, 0.9f, 0.1f, 0.1f,
                0.5f);
    char time[32] = {}, text[1024] = {};
    errorTime(time, sizeof time);
    errorText(text, sizeof text);
    gFont1->drawText(w / 2, middle - 2 * h, alignCentre, 1.0f, nullptr, wordGet(14));
    gFont1->drawText(w / 2, middle - h / 2, alignCentre, 1.0f, nullptr, time);
    gFont1->drawText(w / 2, middle + h, alignCentre, 1.0f, nullptr, text);
}

void vqGame::drawInfoOverlay(int32_t currentRate) {
    if (!gDraw || !gFont1) return;
    const float s = stretch(), w = baseWidth(), h = baseHeight();
    const float* phase = window_ ? window_->phase : nullptr;
    for (int32_t i = 0; i < 4 && phase; ++i) {
        const float x = std::trunc(std::sin(phase[i]) * 16 * s + w - 16 * s - s / 2);
        gDraw->put(x, std::trunc(h - 8 * s), 33, {224 * s, 24 * s, 225 * s, 32 * s});
    }
    const float x = w - 16 * static_cast<float>(gFont1->byteWidth);
    float y = h - 10 * s;
    const float row = static_cast<float>(gFont1->cellHeight);
    y -= row;
    gFont1->drawf(x, y, "refreDC:%d", window_ ? window_->host.refreshRate() : 0);
    y -= row;
    gFont1->drawf(x, y, "refreCo:%d", drawsLastSecond);
    y -= row;
    gFont1->drawf(x, y, "proc Co:%d/%d", updatesLastSecond, currentRate);
}

void vqGame::drawFps(int32_t updatesPerSecond) {
    if (!gFont1) return;
    const float s = stretch();
    gFont1->drawfAligned(alignRight, baseWidth() - 8 * s,
                         baseHeight() - 8 * s - static_cast<float>(gFont1->cellHeight), "FPS: %d",
                         updatesPerSecond);
}

bool vqGame::present(bool noVerticalSync) {
    if (!gDraw || !gDraw->ready) return false;
    gDraw->table.uploadSurfaces(false);
    if (!gDraw->table.beginFrame()) return false;
    for (int32_t i = 0; i < layerOrder.count; ++i) {
        znwTexture* t = gDraw->texture(layerOrder.slots[i]);
        if (layerOrder.slots[i] <= 0 || !t || !t->queue) continue;
        t->drawQueue();
    }
    return gDraw->renderer->endFrame(noVerticalSync);
}

bool vqGame::presentBlankFrame() {
    if (!gDraw || !gDraw->ready) return false;
    resetQueues();
    gDraw->fill(17, {0, 0, baseWidth(), baseHeight()}, 0, 0, 0, 1);
    gDraw->table.uploadSurfaces(false);
    bool ok = gDraw->table.beginFrame();
    if (ok) {
        if (znwTexture* t = gDraw->texture(17)) t->drawQueue();
        ok = gDraw->renderer->endFrame(false);
    }
    resetQueues();
    return ok;
}

bool vqGame::resizeDraw(int32_t width, int32_t height, int32_t magnification) {
    if (!gDraw || !gDraw->ready) return false;
    bool changed = false;
    return gDraw->resize(width, height, static_cast<float>(magnification), changed);
}

bool vqGame::buildReport(char* buffer, size_t size) {
    vqReportFacts facts;
    if (window_) {
        facts.refreshRate = window_->host.refreshRate();
        facts.screenKnown = window_->host.screenSize(facts.screenWidth, facts.screenHeight);
        facts.magnification = static_cast<float>(window_->magnification);
    }
    utsname name{};
    if (uname(&name) == 0) {
        char* end = nullptr;
        facts.osMajor = static_cast<int32_t>(std::strtol(name.release, &end, 10));
        facts.osMinor = end && *end == '.' ? static_cast<int32_t>(std::strtol(end + 1, nullptr, 10)) : 0;
        facts.osKnown = true;
    }
    if (gDraw) {
        facts.renderer = gDraw->openGlInUse ? "GL" : "DX";
        facts.rendererAsked = gDraw->openGlAsked ? "GL" : "DX";
    }
    facts.lastDevice = gInput && gInput->lastDevice == 1 ? 'p' : 'k';
    facts.playTimeFrames = gPlayTime ? static_cast<uint32_t>(gPlayTime->frames) : 0;
    userReportFlags(facts.flags);
    if (gRegion && gRegion->index >= 0 && gRegion->index < languageCount)
        facts.languageCode = languageTable[gRegion->index].code;
    return formatReport(buffer, size, facts);
}

const char* vqGame::windowTitle() const {
    return window_ ? window_->title : "";
}

bool vqGame::isDragArea(float x, float y) {
    // Presses on the buttons reach the game; in the debug scenes nothing drags.
    if (gToolbar && (gToolbar->mode == vqToolbar::modeOff || gToolbar->hitButton(x, y) != 0)) return false;
    return y >= 0 && y < 16.0f * stretch();
}

bool reportAppend(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return false;
    const size_t used = strnlen(buffer, size - 1);
    buffer[used] = '\0';
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
    return n >= 0 && static_cast<size_t>(n) < size - used;
}

bool formatReport(char* buffer, size_t size, const vqReportFacts& f) {
    bool ok = reportAppend(buffer, size, "v%03d,", 100);
    int32_t rate = f.refreshRate;
    if (f.screenKnown)
        ok &= reportAppend(buffer, size, "%d,%d,%d,", f.refreshRate, f.screenWidth, f.screenHeight);
    else
        ok &= reportAppend(buffer, size, "-,-,-,");
    if (!f.screenKnown || rate <= 1) rate = 60; // never divide by an unknown rate
    if (f.osKnown)
        ok &= reportAppend(buffer, size, "%d.%d,", f.osMajor, f.osMinor);
    else
        ok &= reportAppend(buffer, size, "-.-,");
    ok &= reportAppend(buffer, size, "%s(%s),", f.renderer, f.rendererAsked);
    ok &= reportAppend(buffer, size, "%0.1f,", static_cast<double>(f.magnification));
    ok &= reportAppend(buffer, size, "%c,", f.lastDevice);
    ok &= reportAppend(buffer, size, "%u,", f.playTimeFrames / static_cast<uint32_t>(rate));
    char flags[11] = {};
    for (int i = 0; i < 10; ++i) flags[i] = f.flags[i] ? 'o' : 'x';
    ok &= reportAppend(buffer, size, "%s,", flags);
    ok &= reportAppend(buffer, size, "%s,", f.languageCode ? f.languageCode : "");
    return ok;
}

void waitForSaveWorker(vqSaveWorkerProbe& worker) {
    bool timedOut = false;
    int32_t sleeps = 0;
    while (worker.running()) {
        if (worker.idle()) break;
        worker.sleepMs(100);
        if (++sleeps >= 30) {
            timedOut = true;
            break;
        }
    }
    logPrintf("svto:%d", timedOut ? 1 : 0);
    int32_t result = 0;
    const bool joined = worker.join(3.0, result);
    logPrintf("svend:%s,%s,%d", timedOut ? "timeout" : "ok", joined ? "joined" : "joinerr", result);
}
