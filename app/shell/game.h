#pragma once
// The game object held by the main window: it runs the game states the frame loop calls (update
// of the current state, its drawing, present) and owns what the frame loop counts per second.
// This is the frame the full game object fills: today it opens the renderer on the window,
// presents a cleared frame, and walks the states straight through to "running".

#include "engine/graphics/rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class vqMainWindow;
class vqCloud;
class znCatalog;
class znPadInput;
class znPointerSet;
class zniDraw;
struct vqMouseState;
class vqSysRequest;

class vqGame {
public:
    vqGame();
    // The teardown: the log steps "end1000." to "end1050." and the bounded wait for the save worker.
    virtual ~vqGame();
    vqGame(const vqGame&) = delete;
    vqGame& operator=(const vqGame&) = delete;

    virtual bool init(vqMainWindow& window, znCatalog& catalog, float magnification, znPointerSet& pointers,
                      vqCloud* cloud);
    virtual bool restart();

    // One update of each state; `done` moves 1 to 2, 2 to 3 and 3 to 4.
    virtual bool updateLanguageList(bool& done, znPadInput* pads, vqMouseState& mouse, vqSysRequest& request);
    virtual bool updateSavePrepare(bool& done);
    virtual bool updateLoading(bool& done);
    virtual bool updateRunning(znPadInput* pads, vqMouseState& mouse, vqSysRequest& request);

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

    // Per-second counters of the frame loop.
    uint32_t rollOverTime = 0;
    int32_t drawsLastSecond = 0, drawsThisSecond = 0;
    int32_t updatesLastSecond = 0, updatesThisSecond = 0;
    // Speed overlay: start tick (0 off) and the rate it shows.
    uint32_t speedOverlayStart = 0;
    int32_t speedOverlayRate = 60;
    bool testFps = false;
    bool debugShowInfo = false;
    // What the report tells; filled by the services that know it.
    uint32_t playTimeFrames = 0;
    char lastDevice = 'k';

protected:
    vqMainWindow* window_ = nullptr;
    std::unique_ptr<zniDraw> draw_;
};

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
