#include "app/shell/startup.h"

#include "app/shell/dialogs.h"
#include "app/shell/frame_loop.h"
#include "app/shell/game.h"
#include "app/shell/main_window.h"
#include "app/shell/save_teardown.h"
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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// The cells of section "app", by key.
struct AppCells {
    const char *name = nullptr, *mutex = nullptr, *mapping = nullptr, *mod = nullptr, *prof = nullptr,
               *save = nullptr, *screenw = nullptr, *screenh = nullptr, *defMag = nullptr,
               *catrihex = nullptr, *langInit = nullptr;
};

// Every key in its order; the first missing one fails. The caption is kept as soon as it is read
// (the failure box shows it from then on), and the edition is chosen as soon as mod is.
bool readAppCells(const znTextTable& table, AppCells& cells, vqAppConfig& out) {
    const struct {
        const char* key;
        const char* AppCells::*cell;
    } keys[] = {
        {"name", &AppCells::name},         {"mutex", &AppCells::mutex},       {"mapping", &AppCells::mapping},
        {"mod", &AppCells::mod},           {"prof", &AppCells::prof},         {"save", &AppCells::save},
        {"screenw", &AppCells::screenw},   {"screenh", &AppCells::screenh},   {"def_mag", &AppCells::defMag},
        {"catrihex", &AppCells::catrihex}, {"lang_init", &AppCells::langInit}};
    for (const auto& k : keys) {
        if (!table.getCell(cells.*k.cell, 1, k.key)) return false;
        if (k.cell == &AppCells::name) {
            freeAndNull(out.caption);
            if (!strDup(out.caption, cells.name)) return false;
        }
        if (k.cell == &AppCells::mod) {
            logPrintf("game[ %s ]", cells.mod);
            if (!selectEdition(cells.mod)) {
                errorSet("app(mod):%s", cells.mod);
                return false;
            }
        }
    }
    return true;
}

// Names from data become folder and socket names: one plain component each, or nothing.
bool checkAppNames(const AppCells& cells) {
    const struct {
        const char* key;
        const char* value;
    } names[] = {
        {"mutex", cells.mutex}, {"mapping", cells.mapping}, {"prof", cells.prof}, {"save", cells.save}};
    for (const auto& n : names) {
        if (!isPlainPathComponent(n.value)) {
            errorSet("app(%s):%s", n.key, n.value);
            return false;
        }
    }
    return true;
}

bool readBaseSide(const znTextTable& table, const char* key, const char* cell, int32_t& side) {
    if (!iniGetInt(table, key, side)) return false;
    if (side < 1 || side > largestBaseSide) {
        errorSet("app(%s):%s", key, cell);
        return false;
    }
    return true;
}

// def_mag: "max" 0, "mid" 1, "min" 2; anything else records "dfmg:%s".
bool parseMagnificationMode(const char* value, int32_t& mode) {
    static constexpr const char* modes[] = {"max", "mid", "min"};
    for (int32_t i = 0; i < 3; ++i) {
        if (std::strcmp(value, modes[i]) == 0) {
            mode = i;
            return true;
        }
    }
    errorSet("dfmg:%s", value);
    return false;
}

// lang_init: "dialog" mode 1, "selist" mode 2, "ja" index 1, "en" index 0; anything else leaves
// mode 0 and index 9.
void parseLanguageChoice(const char* value, int32_t& mode, int32_t& index) {
    mode = 0;
    index = 9;
    if (std::strcmp(value, "dialog") == 0)
        mode = 1;
    else if (std::strcmp(value, "selist") == 0)
        mode = 2;
    else if (std::strcmp(value, "ja") == 0)
        index = 1;
    else if (std::strcmp(value, "en") == 0)
        index = 0;
}

// The two folders, both or neither.
bool makeAppFolders(const AppCells& cells, vqProcessServices& process) {
    auto profile = std::make_unique<znFolder>();
    auto save = std::make_unique<znFolder>();
    if (!profile->setBase(cells.prof) || !save->setBase(cells.save)) return false;
    process.profileFolder.adopt(std::move(profile));
    process.saveFolder.adopt(std::move(save));
    return true;
}

} // namespace

bool readAppConfig(znCatalog& catalog, vqAppConfig& out, vqProcessServices& process) {
    znTextTable table;
    if (!catalog.loadIni(table, "app", true)) return false;
    AppCells cells;
    int32_t width = 0, height = 0, magMode = 0, langMode = 0, langIndex = 9;
    if (!readAppCells(table, cells, out) || !checkAppNames(cells) ||
        !readBaseSide(table, "screenw", cells.screenw, width) ||
        !readBaseSide(table, "screenh", cells.screenh, height) ||
        !parseMagnificationMode(cells.defMag, magMode))
        return false;
    const uint16_t catrihex = static_cast<uint16_t>(std::strtoul(cells.catrihex, nullptr, 16));
    parseLanguageChoice(cells.langInit, langMode, langIndex);

    if (!process.instance || !process.instance->setNames(cells.mutex, cells.mapping) ||
        !makeAppFolders(cells, process))
        return false;
    process.metrics.make(static_cast<float>(width), static_cast<float>(height), 1.0f);
    catalog.catrihex = catrihex;
    out.languageMode = langMode;
    out.languageIndex = langIndex;
    out.magnificationMode = magMode;
    return true;
}

namespace {

// The failure box says what start-up found in words when it knows them, else the recorded error.
void failureBox(const char* caption, const std::string& words) {
    char text[1024] = "FATAL ERROR";
    if (!words.empty())
        std::snprintf(text, sizeof text, "%s", words.c_str());
    else if (errorRecorded())
        errorText(text, sizeof text);
    hostMessageBox().show(caption ? caption : "", text, znBoxKind::ok);
}

// A package that cannot be read names every place it was looked for with the system's reason; one
// that was read but did not import is damaged.
std::string packageFailure(const znCatalog& catalog) {
    const std::string tried = catalog.packagePath ? catalog.packagePath : "";
    if (!tried.empty() && hostReadError(tried) == 0) {
        char key[256] = "";
        if (errorRecorded()) errorText(key, sizeof key);
        return "The game's data file is damaged: " + tried + (key[0] ? std::string(" (") + key + ")" : "");
    }
    std::vector<std::string> places = hostPackagePlaces();
    if (places.empty()) places.push_back(tried);
    std::string text = "The game's data file could not be read.";
    if (places.size() > 1) text += " It was looked for at:";
    for (const std::string& place : places) {
        const int error = hostReadError(place);
        text += "\n" + place + ": " + (error ? std::strerror(error) : "readable");
    }
    return text;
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
                             window.cloud.get());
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

// What start-up has settled so far, for the steps after it and for shut-down.
struct StartUp {
    vqProcessServices& process;
    bool quiet = false;              // ends without the failure box
    bool languageAsked = false;      // the dialog asks for the language
    bool languageListNeeded = false; // the game begins in state 1
    bool loopEnded = false;          // the main loop ended with a quit
    std::string failure;             // the failure box's words, when a step has them
};

bool openDayLog(StartUp&) {
    if (!logOpen()) return false;
    logPurgeOld();
    logPrintf("start");
    return errorInit();
}

bool prepareHost(StartUp& s) {
    // While nothing else runs: the first window waits for this.
    windowHost().prepareGl();
    // A first start, installed, has no options yet; game init requires them.
    writeDefaultOptions();
    if (!startInputScript(s.process.scriptPlayer)) return false;
    logPrintf("xa2-keep:%d", serviceKeepAudioLibrary() ? 1 : 0);
    return true;
}

bool makeRegionAndCatalog(StartUp& s) {
    znRegion* region = s.process.region.make();
    znCatalog* catalog = s.process.catalog.make();
    if (!region || !catalog) return false;
    region->setFileName("region");
    region->index = 0;
    if (!importDataPackage(*catalog)) {
        s.failure = packageFailure(*catalog);
        hostMessageBox().show("ERROR", "prep-path", znBoxKind::ok);
        return false;
    }
    catalog->setRegion(region);
    return true;
}

bool readAppSection(StartUp& s) {
    if (readAppConfig(*s.process.catalog.get(), s.process.config, s.process)) return true;
    hostMessageBox().show("ERROR", "prep-game", znBoxKind::ok);
    return false;
}

// Another instance running has been brought to the front: a quiet end.
bool checkSingleInstance(StartUp& s) {
    bool found = false;
    if (!s.process.instance->activateRunning(found)) return false;
    s.quiet = found;
    return !found;
}

// Mode 0 sets the language of the section; mode 1 asks for one when "region" cannot be read, in
// the dialog the main window shows once it is made.
bool settleLanguage(StartUp& s) {
    const vqAppConfig& config = s.process.config;
    if (config.languageMode == 0) {
        if (config.languageIndex >= 0) regionSet(config.languageIndex); // 9 is refused there
        return true;
    }
    s.languageAsked = config.languageMode == 1 && !regionLoad();
    return true;
}

// The dialog in the main window, before the game is initialised: Cancel ends quietly. Modes 1 and
// 2 begin with the language list when "region" still cannot be read.
bool askLanguage(StartUp& s) {
    const vqAppConfig& config = s.process.config;
    if (s.languageAsked) {
        logPrintf("- lang begin");
        bool quit = false;
        if (!runLanguageDialog(*s.process.window.get(), quit, config.caption)) {
            s.quiet = quit;
            return false;
        }
        logPrintf("- lang end");
    }
    if (config.languageMode != 0 && !regionLoad()) s.languageListNeeded = true;
    return true;
}

bool openMainWindow(StartUp& s) {
    clearKeyTables();
    vqMainWindow* window = s.process.window.make();
    if (!window) return false;
    if (!window->createMainWindow(s.process.config.caption, s.process.config.magnificationMode)) {
        if (window->openFailed)
            s.failure = "No window could be opened" +
                        (window->openFailure.empty() ? std::string(".") : ": " + window->openFailure);
        return false;
    }
    s.process.instance->create(bringToFront, window);
    window->instance = s.process.instance.get();
    window->host.stopTextInput(); // no input method for the game's keys
    return true;
}

bool initGame(StartUp& s) {
    logPrintf("- game init begin");
    if (!initService(*s.process.window.get(), s.languageListNeeded)) return false;
    logPrintf("- game init end");
    return true;
}

bool runGame(StartUp& s) {
    vqMainWindow& window = *s.process.window.get();
    applyScreenMode(window);
    window.setupFrameTimer();
    s.loopEnded = window.runMainLoop();
    return true;
}

// Start-up in its order; the first failing step goes to shut-down.
const struct {
    const char* name;
    bool (*run)(StartUp&);
} startSteps[] = {
    {"day log, error record", openDayLog},
    {"options, input script, audio library", prepareHost},
    {"region, catalog, data package", makeRegionAndCatalog},
    {"section app", readAppSection},
    {"single instance", checkSingleInstance},
    {"language", settleLanguage},
    {"main window", openMainWindow},
    {"language dialog", askLanguage},
    {"game", initGame},
    {"screen mode, frame timer, main loop", runGame},
};

} // namespace

const vqShutdownStep processShutdownSteps[] = {
    {"main window", [](vqProcessServices& p) { p.window.reset(); }},
    {"screen metrics", [](vqProcessServices& p) { p.metrics.reset(); }},
    {"catalog",
     [](vqProcessServices& p) {
         if (znCatalog* catalog = p.catalog.get()) catalog->clear();
         p.catalog.reset();
     }},
    {"profile folder", [](vqProcessServices& p) { p.profileFolder.reset(); }},
    {"save folder", [](vqProcessServices& p) { p.saveFolder.reset(); }},
    {"region", [](vqProcessServices& p) { p.region.reset(); }},
    {"single-instance guard",
     [](vqProcessServices& p) {
         if (p.instance) p.instance->close();
         p.instance.reset();
     }},
    {"caption", [](vqProcessServices& p) { freeAndNull(p.config.caption); }},
    {"input script", [](vqProcessServices& p) { endInputScript(p.scriptPlayer); }},
};
const size_t processShutdownStepCount = sizeof processShutdownSteps / sizeof processShutdownSteps[0];

void shutDownProcess(vqProcessServices& process, const std::function<void(const char* step)>& observer) {
    for (const vqShutdownStep& step : processShutdownSteps) {
        step.run(process);
        if (observer) observer(step.name);
    }
}

vqProcessServices::vqProcessServices()
    : instance(std::make_unique<znwSingleInstance>()), region(gRegion), catalog(gCatalog),
      profileFolder(gProfileFolder), saveFolder(gSaveFolder), metrics(gScreenMetrics), window(gMainWindow) {}
vqProcessServices::~vqProcessServices() = default;

#ifdef ZN_DEBUG_SCENES
constexpr bool echoTheDayLog = true;
#else
// A player who starts the game from a terminal reads there only what is meant for him.
constexpr bool echoTheDayLog = false;
#endif

int gameMain() {
    // Common controls, COM, the process priority and the timer resolution have no counterpart here.
    textMode = 3;
    // Before SDL starts, which would take them otherwise.
    hostStopSignals().install();
    const bool echoed = logEchoes();
    logSetEcho(echoTheDayLog);
    vqProcessServices process;
    StartUp s{process, false, false, false, false, {}};
    bool ok = true;
    for (const auto& step : startSteps)
        if (!step.run(s)) {
            ok = false;
            break;
        }
    if (!ok && !s.quiet) failureBox(process.config.caption, s.failure);
    shutDownProcess(process);
    logPrintf("end");
    logClose();
    logSetEcho(echoed);
    // A quit, a hand-over to the first instance or a cancelled language choice is a normal end;
    // a start-up failure, a failed restart or a last change that could not be saved is not.
    const bool lost = takeSaveLoss();
    return (s.loopEnded || s.quiet) && !lost ? 0 : 1;
}
