#include "app/shell/startup.h"

#include "app/shell/dialogs.h"
#include "app/shell/frame_loop.h"
#include "app/shell/game.h"
#include "app/shell/main_window.h"
#include "app/shell/services.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/data/region.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "engine/input/pointer_set.h"
#include "engine/platform/host.h"
#include "engine/platform/single_instance.h"
#include "game/state/edition.h"
#include "ui/input/input.h"
#include "ui/input/input_script.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

znFolder* gSaveFolder = nullptr;
znCatalog* gCatalog = nullptr;

bool importDataPackage(znCatalog& catalog) {
    if (!catalog.packagePath) {
        catalog.firstFolder = nullptr;
        catalog.secondFolder = nullptr;
        const std::string path = hostPackageFolder() + "/data.bin";
        if (!catalog.setPackagePath(path.c_str())) {
            catalog.clear();
            return false;
        }
    }
    logPrintf("ctlgimpt");
    if (!catalog.import()) return false;
    logPrintf("ctlgimpted");
    return true;
}

namespace {

// Every size of the game is worked out from the base size in floats and ints: a side beyond this
// could not be shown, and its products would overflow.
constexpr int32_t largestBaseSide = 16384;

} // namespace

bool readAppConfig(const znCatalog& catalog, vqAppConfig& out, znwSingleInstance& instance) {
    znTextTable table;
    if (!catalog.loadIni(table, "app", true)) return false;
    static constexpr const char* keys[] = {"name",    "mutex",   "mapping", "mod",      "prof",     "save",
                                           "screenw", "screenh", "def_mag", "catrihex", "lang_init"};
    const char* v[11] = {};
    for (int32_t i = 0; i < 11; ++i) {
        if (!table.getCell(v[i], 1, keys[i])) return false;
        if (i == 0) {
            // The failure box shows the caption from here on.
            freeAndNull(out.caption);
            if (!strDup(out.caption, v[0])) return false;
        }
        if (i == 3) {
            logPrintf("game[ %s ]", v[3]);
            if (!selectEdition(v[3])) {
                errorSet("app(mod):%s", v[3]);
                return false;
            }
        }
    }
    const char *mutexName = v[1], *mappingName = v[2], *prof = v[4], *save = v[5];
    // Names from data become folder and socket names: one plain component each, or nothing.
    const struct {
        const char* key;
        const char* value;
    } names[] = {{"mutex", mutexName}, {"mapping", mappingName}, {"prof", prof}, {"save", save}};
    for (const auto& n : names) {
        if (!isPlainPathComponent(n.value)) {
            errorSet("app(%s):%s", n.key, n.value);
            return false;
        }
    }
    int32_t side[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        if (!iniGetInt(table, keys[6 + i], side[i])) return false;
        if (side[i] < 1 || side[i] > largestBaseSide) {
            errorSet("app(%s):%s", keys[6 + i], v[6 + i]);
            return false;
        }
    }
    const int32_t width = side[0], height = side[1];
    int32_t magMode = 0;
    if (std::strcmp(v[8], "max") == 0)
        magMode = 0;
    else if (std::strcmp(v[8], "mid") == 0)
        magMode = 1;
    else if (std::strcmp(v[8], "min") == 0)
        magMode = 2;
    else {
        errorSet("dfmg:%s", v[8]);
        return false;
    }
    const uint16_t catrihex = static_cast<uint16_t>(std::strtoul(v[9], nullptr, 16));
    int32_t langMode = 0, langIndex = 9;
    if (std::strcmp(v[10], "dialog") == 0)
        langMode = 1;
    else if (std::strcmp(v[10], "selist") == 0)
        langMode = 2;
    else if (std::strcmp(v[10], "ja") == 0)
        langIndex = 1;
    else if (std::strcmp(v[10], "en") == 0)
        langIndex = 0;

    if (!instance.setNames(mutexName, mappingName)) return false;
    auto* profile = new znFolder;
    auto* saveFolder = new znFolder;
    if (!profile->setBase(prof) || !saveFolder->setBase(save)) {
        delete profile;
        delete saveFolder;
        return false;
    }
    delete gProfileFolder;
    delete gSaveFolder;
    gProfileFolder = profile;
    gSaveFolder = saveFolder;
    delete gScreenMetrics;
    gScreenMetrics = new vqScreenMetrics{static_cast<float>(width), static_cast<float>(height), 1.0f};
    const_cast<znCatalog&>(catalog).catrihex = catrihex;
    out.languageMode = langMode;
    out.languageIndex = langIndex;
    out.magnificationMode = magMode;
    return true;
}

namespace {

void failureBox(const char* caption) {
    char text[1024] = "FATAL ERROR";
    if (errorRecorded()) errorText(text, sizeof text);
    hostMessageBox().show(caption ? caption : "", text, znBoxKind::ok);
}

bool initService(vqMainWindow& window, bool languageListNeeded) {
    window.gameState = languageListNeeded ? 1 : 2;
    const char* name = "";
    if (!serviceMakeCloud(window, name)) {
        errorSet("init service [ %s ]", name ? name : "");
        return false;
    }
    if (!window.game || !window.pointers || !gCatalog) return false;
    return window.game->init(window, *gCatalog, static_cast<float>(window.magnification), *window.pointers,
                             window.cloud);
}

void applyScreenMode(vqMainWindow& window) {
    window.setMagnification(window.magnification);
    window.applyPlacement();
}

// A test's input script, named by ZN_INPUT_SCRIPT: while it plays, the game's buttons come from it
// and it watches the day log. A script that cannot be read fails the start-up with its error.
bool startInputScript(std::unique_ptr<vqScriptPlayer>& player) {
    const char* path = std::getenv("ZN_INPUT_SCRIPT");
    if (!path || !*path) return true;
    vqInputScript script;
    if (!script.load(path)) return false;
    player = std::make_unique<vqScriptPlayer>();
    const char* slash = std::strrchr(path, '/');
    player->start(script, slash ? slash + 1 : path);
    logSetWatcher(player.get());
    inputSetButtonSource(player.get());
    return true;
}

void endInputScript(std::unique_ptr<vqScriptPlayer>& player) {
    if (!player) return;
    inputSetButtonSource(nullptr);
    logSetWatcher(nullptr);
    player.reset();
}

void bringToFront(void* context) {
    auto* window = static_cast<vqMainWindow*>(context);
    if (window && window->host.isShown()) window->host.raise();
}

} // namespace

int gameMain() {
    // Common controls, COM, the process priority and the timer resolution have no counterpart here.
    textMode = 3;
    vqAppConfig config;
    znRegion* region = nullptr;
    znwSingleInstance* instance = new znwSingleInstance;
    vqMainWindow* window = nullptr;
    bool quiet = false;
    bool ok = false;
    bool loopEnded = false;
    std::unique_ptr<vqScriptPlayer> scriptPlayer;

    do {
        if (!logOpen()) break;
        logPurgeOld();
        logPrintf("start");
        if (!errorInit()) break;
        // A first start, installed, has no options yet; game init requires them.
        writeDefaultOptions();
        if (!startInputScript(scriptPlayer)) break;
        logPrintf("xa2-keep:%d", serviceKeepAudioLibrary() ? 1 : 0);

        region = new znRegion;
        region->setFileName("region");
        region->index = 0;
        gRegion = region;
        gCatalog = new znCatalog;
        if (!importDataPackage(*gCatalog)) {
            hostMessageBox().show("ERROR", "prep-path", znBoxKind::ok);
            break;
        }
        gCatalog->setRegion(region);
        if (!readAppConfig(*gCatalog, config, *instance)) {
            hostMessageBox().show("ERROR", "prep-game", znBoxKind::ok);
            break;
        }
        bool found = false;
        if (!instance->activateRunning(found)) break;
        if (found) {
            quiet = true;
            break;
        }

        bool languageListNeeded = false;
        if (config.languageMode == 0) {
            if (config.languageIndex >= 0) regionSet(config.languageIndex); // 9 is refused there
        } else {
            if (config.languageMode == 1 && !regionLoad()) {
                logPrintf("- lang begin");
                bool quit = false;
                if (!runLanguageDialog(quit, config.caption)) {
                    quiet = quit;
                    break;
                }
                logPrintf("- lang end");
            }
            if (!regionLoad()) languageListNeeded = true;
        }

        clearKeyTables();
        window = new vqMainWindow;
        gMainWindow = window;
        if (!window->createMainWindow(config.caption, config.magnificationMode)) break;
        instance->create(bringToFront, window);
        window->instance = instance;
        window->host.stopTextInput(); // no input method for the game's keys

        logPrintf("- game init begin");
        if (!initService(*window, languageListNeeded)) break;
        logPrintf("- game init end");
        applyScreenMode(*window);
        window->setupFrameTimer();
        ok = true;
        loopEnded = window->runMainLoop();
    } while (false);

    if (!ok && !quiet) failureBox(config.caption);

    delete window;
    gMainWindow = nullptr;
    delete gScreenMetrics;
    gScreenMetrics = nullptr;
    if (gCatalog) gCatalog->clear();
    delete gCatalog;
    gCatalog = nullptr;
    delete gProfileFolder;
    gProfileFolder = nullptr;
    delete gSaveFolder;
    gSaveFolder = nullptr;
    delete region;
    gRegion = nullptr;
    instance->close();
    delete instance;
    freeAndNull(config.caption);
    endInputScript(scriptPlayer);
    logPrintf("end");
    logClose();
    // A quit, a hand-over to the first instance or a cancelled language choice is a normal end;
    // a start-up failure or a failed restart is not.
    return loopEnded || quiet ? 0 : 1;
}
