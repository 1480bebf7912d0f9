#pragma once
// The game object held by the main window. Game initialisation makes every game service in one
// fixed order; the teardown frees them in another fixed order of its own, not the reverse
// (gameTeardownSteps): the achievements, the random bags, the music and the sound effects first;
// then the language list, the scenes, the event reader, the world, the goods, the field, the
// faders, the flags, the fonts and the input; the music service; the pop-up, the screen log, the
// profiles, the unit types, the frames and the draw context; the save storage last. In between the
// object runs the game states the frame loop calls (the update of the current state and its
// drawing) and presents each frame by drawing the texture queues in the layer order.
//
// The initialisation (1 to 39) and the teardown are tables in game.cpp, the restart (1 to 12) a
// table in game_restart.cpp; loading (0 to 4) and the running update (1 to 8) are numbered steps
// in game_update.cpp; the drawing is in game_draw.cpp and the report in game_report.cpp. Every
// step has its function but initialisation's last, 39 "done".

#include "app/shell/game_scenes.h"
#include "app/shell/game_services.h"
#include "engine/data/utility.h"
#include "engine/graphics/rect.h"
#include "ui/draw/game_textures.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class vqMainWindow;
class vqCloud;
class znCatalog;
class znPadInput;
class znPointerSet;
struct vqMouseState;
class vqSysRequest;
struct vqInput;
class vqSelectList;
class vqGame;

// One numbered step of a sequence of the game object; a step without a function (initialisation's
// 39, "done") only marks the end, and succeeds.
struct vqGameStep {
    int32_t number;
    const char* name;
    bool (vqGame::*run)();
};
// The restart's steps in their order (game.cpp).
extern const vqGameStep gameRestartSteps[];
extern const size_t gameRestartStepCount;
// The teardown's rows in their order (game.cpp): a log key written before the row (or none), what
// the row frees, and how; each row frees what exists and clears its global name.
struct vqTeardownStep {
    const char* log;
    const char* name;
    void (*run)(vqGame& game);
};
extern const vqTeardownStep gameTeardownSteps[];
extern const size_t gameTeardownStepCount;

class vqGame {
public:
    vqGame();
    // The teardown, in its steps "end1000." to "end1050.".
    virtual ~vqGame();
    vqGame(const vqGame&) = delete;
    vqGame& operator=(const vqGame&) = delete;

    // The first failing step stops it: its error stays recorded, else "game-ini".
    virtual bool init(vqMainWindow& window, znCatalog& catalog, float magnification, znPointerSet& pointers,
                      vqCloud* cloud);
    virtual bool restart();

    // One update of each state; `done` moves 1 to 2, 2 to 3 and 3 to 4.
    virtual bool updateLanguageList(bool& done, znPadInput* pads, vqMouseState& mouse, vqSysRequest& request);
    virtual bool updateSavePrepare(bool& done);
    virtual bool updateLoading(bool& done);
    virtual bool updateRunning(znPadInput* pads, vqMouseState& mouse, vqSysRequest& request);

    // Empties every texture queue (before a frame is drawn).
    virtual void resetQueues();
    virtual void drawLanguageList(const znRectF& view);
    virtual void drawSavePrepare();
    virtual void drawLoading();
    virtual void drawRunning(const znRectF& view, znPointerSet& pointers);
    virtual void drawError();
    virtual void drawInfoOverlay(int32_t currentRate);
    // "FPS: %d" with the updates of the last second (debug switch test_fps).
    virtual void drawFps(int32_t updatesPerSecond);
    virtual bool present(bool noVerticalSync);
    virtual bool presentBlankFrame();
    // The draw context follows a new window size and magnification.
    virtual bool resizeDraw(int32_t width, int32_t height, int32_t magnification);
    // Appends the report to `buffer` (emptied by the caller), cut at size - 1 characters.
    virtual bool buildReport(char* buffer, size_t size);
    // True for a press in the top strip of the screen, in base pixels.
    virtual bool isDragArea(float x, float y);
    // The window's caption (the failure box's), "" without a window.
    const char* windowTitle() const;

    // What room play reaches of the services, for the field that step 36 makes.
    vqFieldServices fieldServices();

    // The steps of initialisation (the table in game.cpp runs them).
    bool initGameSection();
    bool initOptions();
    bool initDraw();
    bool initWordTable();
    bool initDrawTextures();
    bool initFrames();
    bool initListCursor();
    bool initFonts();
    bool initAreaName();
    bool initDialogCells();
    bool initIntegers();
    bool initAchievements();
    bool initFieldTextures();
    bool initSplash();
    bool initFillTextures();
    bool initSound();
    bool initInput();
    bool initStopwatch();
    bool initRandom();
    bool initPlayTime();
    bool initSaveStorage();
    bool initImages();
    bool initToolbar();
    bool initEventReader();
    bool initScreenLog();
    bool initFlags();
    bool initPopMsg();
    bool initDramaStage();
    bool restartDramaStage();
    bool initGoods();
    bool initWorld();
    bool initWorldSection();
    bool initWorldLink();
    bool initLastTime();
    bool initProfiles();
    bool initScreenFade();
    bool initScenes();
    bool initLetterbox();
    bool initLanguageList();

    // The steps of the restart (gameRestartSteps runs them).
    bool restartPopUp();
    bool restartSoundEffects();
    bool restartMusic();
    bool restartUserFlagSet();
    bool restartLetterbox();
    bool restartWorldFile();
    bool restartExtraSounds();
    bool restartIntegers();
    bool restartGoodsBags();
    bool restartAreaName();
    bool restartBoot();
    bool restartImages();
    bool restartScenes();
    bool restartSurfaceSix();
    bool restartScreenLog();
    bool restartScreenFade();
    bool restartFaders();
    bool restartFirstScene();

    // Loading steps: what a step asks of the loop.
    enum StepResult { stepFailed, stepWait, stepNext, stepNextUpdate };
    StepResult loadWait();
    StepResult loadBags();
    StepResult loadSounds();
    StepResult loadImages();
    StepResult loadFinish(bool& done);

    // Seconds since the game object was made.
    double secondsSinceCreation() const;

    // Told the name of each step of the restart and of the teardown once it has run (tests).
    std::function<void(const char* step)> stepObserver;

    // Section "game".
    int32_t splashFlags = 0; // bit 0 splash_prog, bit 1 load_prog
    float splashSeconds = 0;
    int32_t loadingStep = 0;
    int32_t loadingWait = 0;
    float splashColor[4] = {1, 0, 0, 0}; // alpha, red, green, blue
    char* font0Name = nullptr;
    char* font1Name = nullptr;
    int32_t fadeDelay = 0;
    bool steam = false, saveBackup = false;
    bool testFps = false;
    // The platform service refused the achievement list (steam on); the game goes on.
    bool cloudListRefused = false;
    // "option.ini".
    char rendererName[32] = {};
    bool quickTalk = false;

    znCatalog* catalog = nullptr;
    znStopwatch loadWatch;
    bool loadWatchRunning = false;
    bool splashSaveTaken = false;
    znRectF splashRect;
    vqLayerOrder layerOrder;
    // Per-second counters of the frame loop.
    uint32_t rollOverTime = 0;
    int32_t drawsLastSecond = 0, drawsThisSecond = 0;
    int32_t updatesLastSecond = 0, updatesThisSecond = 0;
    // Speed overlay: start tick (0 off) and the rate it shows.
    uint32_t speedOverlayStart = 0;
    int32_t speedOverlayRate = 60;
    uint64_t createdAt = 0; // 100 ns ticks of the host clock
    // State 1: the heading (word 62) and the two languages (words 60 and 61) in font0.
    std::unique_ptr<vqSelectList> languageList;
    // Every service the game makes, each bound to its global name while it lives.
    vqGameServices services;
    // What the scenes are made with, filled from the services at step 36; it outlives them.
    vqGameScenes sceneServices;

protected:
    vqMainWindow* window_ = nullptr;
    vqCloud* cloud_ = nullptr;
    znPointerSet* pointers_ = nullptr;
    float magnification_ = 1;
};

// Pieces of the game states that the language list's state and the restart share with the
// running state: the toolbar's update (with the input bindings) and drawing, the field letterbox
// reloaded from section "letterbox", the area-name banner hidden without a key.
void updateToolbar(vqSysRequest& request);
void drawToolbar(const znRectF& clip);
bool reloadFieldLetterbox(const znCatalog& catalog);
void resetAreaName();
// The toolbar's largest magnification: the main window's (gMainWindow), 1 without one.
int32_t largestWindowMagnification();

// Waits for the save worker at teardown: while it runs, up to 30 probes 100 ms apart for it to go
// idle, then a join limited to 3 seconds. Logs "svto:%d" and "svend:%s,%s,%d".
class vqSaveWorkerProbe {
public:
    virtual ~vqSaveWorkerProbe() = default;
    virtual bool running() = 0; // ready, "on_mem" and its worker thread busy
    virtual bool idle() = 0;    // its lock taken and no job running
    virtual bool join(double seconds, int32_t& result) = 0;
    virtual void sleepMs(int32_t ms) = 0;
};
void waitForSaveWorker(vqSaveWorkerProbe& worker);

// Appends a formatted text at the end of `buffer`, never past size - 1 characters.
bool reportAppend(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The report text: version, display, system, renderer, magnification, last device, play time,
// ten user flags and the language code; a refresh rate not above 1 counts as 60.
struct vqReportFacts {
    int32_t refreshRate = 0, screenWidth = 0, screenHeight = 0;
    bool screenKnown = false;
    int32_t osMajor = 0, osMinor = 0;
    bool osKnown = false;
    const char* renderer = "GL";
    const char* rendererAsked = "GL";
    float magnification = 1;
    char lastDevice = 'k';
    uint32_t playTimeFrames = 0;
    bool flags[10] = {};
    const char* languageCode = "en";
};
bool formatReport(char* buffer, size_t size, const vqReportFacts& facts);
