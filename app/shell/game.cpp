#include "app/shell/game.h"

#include "app/scenes/core/scene.h"
#include "app/scenes/scene_table.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/services.h"
#include "app/ui/config_values.h"
#include "app/ui/draw_context.h"
#include "app/ui/faders.h"
#include "app/ui/font.h"
#include "app/ui/frames.h"
#include "app/ui/game_rand.h"
#include "app/ui/input.h"
#include "app/ui/pop_msg.h"
#include "app/ui/screen_log.h"
#include "app/ui/screen_metrics.h"
#include "app/ui/ui_services.h"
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
#include "field/play/game_field.h"
#include "field/units/type_registry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/utsname.h>

namespace {

// One numbered step of a sequence; without a function the step belongs to a service not built
// yet, and succeeds.
struct InitStep {
    int32_t number;
    const char* name;
    bool (vqGame::*run)();
};

// Game initialisation, in order.
const InitStep initSteps[] = {
    {1, "section game, faders A and B", &vqGame::initGameSection},
    {2, "option.ini", &vqGame::initOptions},
    {3, "draw context, layer order", &vqGame::initDraw},
    {4, "word table", &vqGame::initWordTable},
    {5, "draw textures", &vqGame::initDrawTextures},
    {6, "frames", &vqGame::initFrames},
    {7, "list cursor", nullptr},
    {8, "fonts", &vqGame::initFonts},
    {9, "area-name banner", nullptr},
    {10, "named integers", nullptr},
    {11, "achievements", nullptr},
    {12, "cells of area 30", &vqGame::initDialogCells},
    {13, "field textures", &vqGame::initFieldTextures},
    {14, "splash", &vqGame::initSplash},
    {15, "textures 16, 1, 12, 17, 18", &vqGame::initFillTextures},
    {16, "music and sound effects", nullptr},
    {17, "input bindings (the record; the bindings come with their service)", &vqGame::initInput},
    {18, "load stopwatch", &vqGame::initStopwatch},
    {19, "random generator", &vqGame::initRandom},
    {20, "play time", nullptr},
    {21, "save storage", nullptr},
    {22, "texts, dialog and font images, the unit-type registry", &vqGame::initImages},
    {23, "toolbar", nullptr},
    {24, "event reader", nullptr},
    {25, "screen log", &vqGame::initScreenLog},
    {26, "flag sets", nullptr},
    {27, "pop-up message", &vqGame::initPopMsg},
    {28, "drama stage", nullptr},
    {29, "world", nullptr},
    {30, "goods lists", nullptr},
    {31, "section world", nullptr},
    {32, "world link", nullptr},
    {33, "last-played time", nullptr},
    {34, "profiles", nullptr},
    {35, "screen fade", &vqGame::initScreenFade},
    {36, "scene manager and scenes", &vqGame::initScenes},
    {37, "letterbox, event reader of the field", nullptr},
    {38, "language list", nullptr},
    {39, "done", nullptr},
};

// The teardown, in order: a log key (or none) and what goes after it.
struct TeardownStep {
    const char* log;
    void (*run)();
};

void teardownStopwatch() {
    // The load stopwatch is a member; the achievements come with their service.
}
void teardownRandomBags() {
    freeGameRand();
}
void teardownMusic() {
    // The music is shut down here (and 100 ms given to stop) once its service exists.
}
void teardownSoundEffects() {}
void teardownGameServices() {
    // The language list, the event reader, the world, the world link, the goods lists, the drama
    // stage, the flag sets, the play time, the area-name banner and the named integers join this
    // step with their services.
    destroyGameField();
    serviceDestroy(gScenes);
    serviceDestroy(gScreenFade);
    serviceDestroy(gFaderA);
    serviceDestroy(gFaderB);
    serviceDestroy(gFont0);
    serviceDestroy(gFont1);
    gWordTable.clear();
    serviceDestroy(gInput);
    serviceDestroy(gGameRand);
}
void teardownMusicService() {}
void teardownInterface() {
    // The profiles, the last-played time, the list cursor and the toolbar join this step with
    // their services.
    releaseUnitTypeRegistry(); // and the player's act table
    serviceDestroy(gPopMsg);
    serviceDestroy(gScreenLog);
    serviceDestroy(gFrames);
    serviceDestroy(gDraw);
}
void teardownSaveStorage() {
    // The bounded wait for the save worker (waitForSaveWorker) and the storage's release.
}

const TeardownStep teardownSteps[] = {
    {nullptr, teardownStopwatch},       {"end1000.", teardownRandomBags},
    {"end1010.", teardownMusic},        {"end1020.", teardownSoundEffects},
    {"end1030.", teardownGameServices}, {"end1040.", teardownMusicService},
    {"end1050.", teardownInterface},    {nullptr, teardownSaveStorage},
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

// Until the input bindings exist, the game buttons come from fixed keys of the key table (one place,
// here): the arrow keys, Z and the space bar for Jump, X for Cancel, Enter for Ok, Escape for Menu;
// opposite directions cancel.
void standInButtons(vqInput& input) {
    static const struct {
        int32_t key;
        uint32_t button;
    } keys[] = {{0x25, buttonLeft},  {0x26, buttonUp},  {0x27, buttonRight},
                {0x28, buttonDown},  {'Z', buttonJump}, {0x20, buttonJump},
                {'X', buttonCancel}, {0x0D, buttonOk},  {0x1B, buttonMenu}};
    uint32_t held = 0;
    for (const auto& k : keys)
        if (gKeyDown[k.key]) held |= k.button;
    if ((held & (buttonLeft | buttonRight)) == (buttonLeft | buttonRight))
        held &= ~(buttonLeft | buttonRight);
    if ((held & (buttonUp | buttonDown)) == (buttonUp | buttonDown)) held &= ~(buttonUp | buttonDown);
    input.previous = input.held;
    input.held = held;
    input.pressed = held & ~input.previous;
    input.released = input.previous & ~held;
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
        step.run();
    }
    // Step 9: the layer order is a member; the two font names.
    freeAndNull(font0Name);
    freeAndNull(font1Name);
    gUiHooks = uiStandInHooks();
}

// ---- initialisation

bool vqGame::init(vqMainWindow& window, znCatalog& data, float magnification, znPointerSet& pointers,
                  vqCloud*) {
    logPrintf("game init");
    window_ = &window;
    catalog = &data;
    pointers_ = &pointers;
    magnification_ = magnification;
    serviceRegisterUiHooks();
    for (const InitStep& step : initSteps) {
        if (!step.run) continue;
        if (!(this->*step.run)()) {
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

bool vqGame::initFonts() {
    gFont0 = new (std::nothrow) vqFont;
    gFont1 = new (std::nothrow) vqFont;
    return gFont0 && gFont1 && gFont0->load(*catalog, font0Name, gDraw, 37) &&
           gFont1->load(*catalog, font1Name, gDraw, 38);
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

bool vqGame::initInput() {
    logPrintf("gini[ input ]");
    gInput = new (std::nothrow) vqInput{};
    return gInput != nullptr;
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

bool vqGame::initImages() {
    if (!loadGameTexts(*catalog) || !loadDialogImages(*gDraw, *catalog) ||
        !loadFontImages(*gDraw, *catalog, *gFont0, font0Name, *gFont1, font1Name))
        return false;
    // The unit types of the edition: only edition 5 has its tables.
    if (!createUnitTypeRegistry(gameEdition)) {
        errorSet("fu-edition:%d", gameEdition);
        return false;
    }
    return true;
}

bool vqGame::initScreenLog() {
    gScreenLog = new (std::nothrow) vqScreenLog;
    return gScreenLog && gScreenLog->create(baseHeight(), true, gFont1);
}

bool vqGame::initPopMsg() {
    gPopMsg = new (std::nothrow) vqPopMsg;
    return gPopMsg && gPopMsg->load(*catalog);
}

bool vqGame::initScreenFade() {
    gScreenFade = new (std::nothrow) vqScreenFade(baseWidth(), baseHeight());
    return gScreenFade != nullptr;
}

bool vqGame::initScenes() {
    gScenes = new (std::nothrow) vqSceneManager;
    return gScenes && gScenes->createScenes(sceneMakers, gInput, pointers_, *catalog);
}

bool vqGame::restart() {
    // The restart's steps come with the language list and the boot of the game: 1 the pop-up and
    // the sound effects; 2 the music stops; 3 the user flags; 4 texts and images; 5 letterbox and
    // world file; 6 every scene's onResourcesReloaded; 7 surface 6; 8 the extra sound effects;
    // 9 integers, banner, screen log, drama stage, screen fade, goods; 10 faders A and B; 11 the
    // boot; 12 fader B shown and scene 8 with "INTRO".
    return true;
}

// ---- the states

bool vqGame::updateLanguageList(bool& done, znPadInput*, vqMouseState&, vqSysRequest&) {
    done = false; // the language list comes with its service
    return true;
}

bool vqGame::updateSavePrepare(bool& done) {
    done = false;
    bool complete = false;
    if (!serviceSavePrepareStep(complete)) return false;
    if (complete) {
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
    // The sound-effect list is read here once the bank exists.
    return stepNext;
}

vqGame::StepResult vqGame::loadImages() {
    if (!loadTextureImages(*gDraw, *catalog)) return stepFailed;
    // The world file and the sound-effect mute flag follow with their services.
    if (!bootGame()) return stepFailed;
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
    // Loading steps: 0 ten updates, 1 the random bags (and the sound-effect list), 2 the sound
    // effects (a slice a update, once their bank exists), 3 the images (and the world file and the
    // boot), 4 the least splash time. A step that completes falls through to the next one.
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
            logPrintf("ldng[voices]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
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

bool vqGame::updateRunning(znPadInput*, vqMouseState&, vqSysRequest& request) {
    if (gGameRand) gGameRand->next(1); // 1
    // 2: the input bindings follow with their service; until then the keys of standInButtons.
    if (gInput) standInButtons(*gInput);
    if (gScenes && gDraw && gInput) gScenes->update(*gDraw, *gInput, request); // 3
    // 4 play time, 5 achievements, 6 music pump, 7 toolbar: with their services.
    if (speedOverlayStart != 0 && hostClock().tickMs() - speedOverlayStart >= 1000u)
        speedOverlayStart = 0; // 8
    return true;
}

// ---- drawing

void vqGame::resetQueues() {
    if (gDraw && gDraw->ready) gDraw->table.resetQueues();
}

void vqGame::drawLanguageList(const znRectF&) {
    // The language list comes with its service.
}

void vqGame::drawSavePrepare() {
    if (!gDraw) return;
    gDraw->fill(1, {0, 0, baseWidth(), baseHeight()}, splashColor[1], splashColor[2], splashColor[3],
                splashColor[0]);
    gDraw->putCentred(baseWidth() / 2, baseHeight() / 2, 1, splashRect);
    if (splashFlags & 1) serviceDrawSavePrepare(*gDraw);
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
    // The toolbar draws here once it exists.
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
    facts.lastDevice = lastDevice;
    facts.playTimeFrames = playTimeFrames;
    if (gRegion && gRegion->index >= 0 && gRegion->index < languageCount)
        facts.languageCode = languageTable[gRegion->index].code;
    return formatReport(buffer, size, facts);
}

bool vqGame::isDragArea(float, float y) {
    // The toolbar's buttons are left out here once it exists.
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
