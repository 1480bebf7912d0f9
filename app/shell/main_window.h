#pragma once
// The main window object: the one window of the program, its input latches, the pending system
// request, the game object and the frame timer. Window events arrive through the window host
// (engine/platform/window_host.h) and go through handleMessage; the frame loop serves the
// request at the start of each displayed frame.

#include "app/shell/frame_loop.h"
#include "engine/platform/window_host.h"
#include "engine/platform/window_placement.h"
#include "ui/screen/sys_request.h"

#include <cstdint>
#include <memory>
#include <string>

class vqGame;
class vqCloud;
class znPadInput;
class znPointerSet;
class znFolder;
class znwSingleInstance;

// Reads the monotonic microseconds the frame pacing uses, and sleeps; tests replace it.
class zniLoopClock {
public:
    virtual ~zniLoopClock() = default;
    virtual uint64_t microseconds() = 0;
    virtual void sleepMicroseconds(uint64_t us) = 0;
};
zniLoopClock& loopClock();
void loopSetClock(zniLoopClock* clock);

class vqMainWindow {
public:
    vqMainWindow();
    ~vqMainWindow(); // the teardown
    vqMainWindow(const vqMainWindow&) = delete;
    vqMainWindow& operator=(const vqMainWindow&) = delete;

    // Makes the window hidden at the chosen magnification, centred, with pads, pointers and the game.
    // When the window itself cannot be made, `openFailure` holds the system's reason.
    bool createMainWindow(const char* caption, int32_t magnificationMode);
    // The program's icon from the package on the window; "win-icon:none" or "win-icon:bad" in the
    // day log when the package has none or one that cannot be read.
    void applyIcon();
    bool chooseMagnification(int32_t magnificationMode);
    void applyMagnification(int32_t m);
    bool setMagnification(int32_t m);
    bool cycleMagnification();
    int32_t maxMagnification();
    bool showPopupMenu(int32_t x, int32_t y);
    bool openVolumeMixer();
    bool serveRequest(bool& quit);
    // The saved place (or the centre), then shows the window; window moves are saved from now on.
    void applyPlacement();

    // One window event by the handler table.
    void handleMessage(const znWindowEvent& event);
    // Dispatches every queued event; false once the quit message came.
    bool pumpMessages();
    // One displayed frame: request, refresh rate, updates by the accumulator, drawing, present.
    bool runFrame(bool& quit);
    // Until a quit (true) or a failing frame (false).
    bool runMainLoop();
    // The part of one update that reads the inputs and runs the game state.
    bool runUpdate();

    // Options and "refrate.bin" (the timer's defaults when missing).
    bool setupFrameTimer();

    zniWindowHost& host;
    int32_t magnification = 1;
    bool active = false;
    bool placementReady = false;
    // The window's place while shown normally: what "frame/main.rect" keeps, also while maximised.
    znRect normalRect;
    bool quitPosted = false;
    int32_t clientWidth = 0, clientHeight = 0;
    char title[100] = {};
    int32_t gameState = 0;
    int32_t lastUpdatedState = 0;
    vqSysRequest request;
    vqMouseState mouse;
    std::unique_ptr<vqFrameTimer> timer;
    std::unique_ptr<vqGame> game;
    std::unique_ptr<znPadInput> pads;
    std::unique_ptr<znPointerSet> pointers;
    std::unique_ptr<vqCloud> cloud; // the platform service, from when it is made
    // Serves "come to the front" from a second start, ten times a second.
    znwSingleInstance* instance = nullptr;
    uint32_t loopStart = 0;
    uint32_t instancePolled = 0; // when the single-instance guard was last asked for requests
    float phase[4] = {1.5707960f, 3.1415920f, 4.7123880f, 0.0f};
    vqFramePacer pacer;
    // Counted for the loop's closing log line.
    uint32_t updateCount = 0, frameCount = 0;
    // The report dialog's text, filled by request 9.
    char report[256] = {};
    bool openFailed = false;
    std::string openFailure;

    // Makes the game object; tests put their own in.
    static std::unique_ptr<vqGame> (*makeGame)();

private:
    static bool dragTest(void* context, int32_t x, int32_t y);
    // Activation of the application: pads, sound, the frame gate and the key tables.
    void setActive(bool on);
    // The steps of one update (runUpdate), in their order.
    void serveRateKey();
    void latchPointerInput();
    void runGameState();
    void countUpdate();
    void savePlacement();
};

// The main window while it exists.
extern vqMainWindow* gMainWindow;
