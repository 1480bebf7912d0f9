/*
 * Runs the game's window: opens it at a whole multiple of the base picture size, places it, feeds
 * host events to the input state and remembers size and position in the profile folder.
 * createMainWindow has to succeed before applyPlacement, which shows the window and from then on
 * lets moves be saved. handleMessage records keys, mouse and pads, and posts the heavier actions
 * into `request`; serveRequest later takes that request and carries it out. Both paths share
 * `magnification`, which also turns window pixels into base coordinates.
 */
#include "app/shell/main_window.h"

#include "app/shell/dialogs.h"
#include "app/shell/game.h"
#include "app/shell/services.h"
#include "app/shell/startup.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/little_endian.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/words.h"
#include "engine/graphics/png_codec.h"
#include "engine/input/pad_input.h"
#include "engine/input/pointer_set.h"
#include "engine/platform/host.h"
#include "engine/platform/window_placement.h"
#include "game/state/cloud.h"
#include "ui/screen/screen_metrics.h"

#include <algorithm>
#include <cstring>
#include <vector>

vqMainWindow* gMainWindow = nullptr;

// A replaceable function pointer: createMainWindow makes its game through it, so another maker has
// to be set before that call.
std::unique_ptr<vqGame> (*vqMainWindow::makeGame)() = [] { return std::make_unique<vqGame>(); };

vqMainWindow::vqMainWindow() : host(windowHost()) {}

// The game goes first, while the window, pads, pointers, timer and cloud it may use still exist.
// The drag test is taken off before the window is destroyed, because the host holds a bare pointer
// to this object.
vqMainWindow::~vqMainWindow() {
    game.reset();
    logPrintf("end1400.");
    if (pads) pads->close();
    pads.reset();
    if (host.handle()) {
        host.setDragTest(nullptr, nullptr);
        host.destroy();
        logPrintf("destroy window");
        logPrintf("destroy menu");
    } else {
        host.destroy();
    }
    pointers.reset();
    timer.reset();
    cloud.reset();
    // Cleared only while it still points here, so a pointer to another window survives.
    if (gMainWindow == this) gMainWindow = nullptr;
}

// The host calls this with the window as `context`. Pixels are divided by the magnification: at 3,
// (150, 60) asks the game about (50, 20). createMainWindow registers it before the game is made,
// hence the null test.
bool vqMainWindow::dragTest(void* context, int32_t x, int32_t y) {
    auto* self = static_cast<vqMainWindow*>(context);
    if (!self->game || self->magnification < 1) return false;
    const float m = static_cast<float>(self->magnification);
    return self->game->isDragArea(static_cast<float>(x) / m, static_cast<float>(y) / m);
}

// The smaller of the two whole quotients, so that both sides fit: a 320 x 240 base on a 1920 x
// 1080 screen gives min(6, 4) = 4. Without metrics or a screen size the answer is 1.
int32_t vqMainWindow::maxMagnification() {
    int32_t w = 0, h = 0;
    if (!gScreenMetrics || !host.screenSize(w, h)) return 1;
    const int32_t bw = static_cast<int32_t>(gScreenMetrics->baseWidth);
    const int32_t bh = static_cast<int32_t>(gScreenMetrics->baseHeight);
    if (bw < 1 || bh < 1) return 1;
    const int32_t m = std::min(w / bw, h / bh);
    // A screen smaller than the game still shows it at 1, never at 0.
    return m < 1 ? 1 : m;
}

// A stored size wins while it lies in 1..largest; one saved on a bigger screen may not fit any
// more and is passed over. Otherwise mode 0 takes the largest, mode 1 half of it rounded up (5
// gives 3, 4 gives 2), and other modes 1.
bool vqMainWindow::chooseMagnification(int32_t mode) {
    const int32_t largest = maxMagnification();
    znStream* stream = nullptr;
    if (gProfileFolder && gProfileFolder->openRead(stream, nullptr, "screensize", "bin")) {
        uint8_t b[4] = {};
        const bool read = stream->read(b, 1, 4);
        deleteStream(stream);
        const int32_t stored = leGetI32(b);
        if (read && stored >= 1 && stored <= largest) {
            magnification = stored;
            return true;
        }
    }
    magnification = mode == 0 ? largest : mode == 1 ? (largest + 1) / 2 : 1;
    return true;
}

// Sets the size and centres the window, but neither saves it nor tells the game; setMagnification
// does both. With a 320 x 240 base at 4 on 1920 x 1080, the client is 1280 x 960 at (320, 60).
void vqMainWindow::applyMagnification(int32_t m) {
    magnification = m;
    const float bw = gScreenMetrics ? gScreenMetrics->baseWidth : 0;
    const float bh = gScreenMetrics ? gScreenMetrics->baseHeight : 0;
    clientWidth = static_cast<int32_t>(bw * static_cast<float>(m));
    clientHeight = static_cast<int32_t>(bh * static_cast<float>(m));
    int32_t sw = 0, sh = 0;
    host.screenSize(sw, sh);
    const int32_t x = (sw - clientWidth) / 2, y = (sh - clientHeight) / 2;
    host.setClientSize(clientWidth, clientHeight);
    host.moveTo(x, y);
    logPrintf("mag and center:(%d,%d),%dx%d", x, y, clientWidth, clientHeight);
}

bool vqMainWindow::setMagnification(int32_t m) {
    const int32_t largest = maxMagnification();
    if (m < 1) m = 1;
    if (m > largest) m = largest;
    // Compared after clamping: asking for 9 at the largest size, 4, changes nothing and writes no
    // file.
    if (m == magnification) return false;
    applyMagnification(m);
    if (game) {
        game->presentBlankFrame();
        game->resizeDraw(clientWidth, clientHeight, m);
    }
    if (gProfileFolder) {
        uint8_t bytes[4];
        lePutI32(bytes, m);
        gProfileFolder->replaceFile(nullptr, "screensize", "bin", bytes,
                                    sizeof bytes); // a failure is ignored
    }
    host.show();
    return true;
}

// Counts down and wraps: 3, 2, 1, then the largest again. Where only 1 fits, setMagnification sees
// no change and returns false.
bool vqMainWindow::cycleMagnification() {
    int32_t m = magnification - 1;
    if (m < 1) m = maxMagnification();
    return setMagnification(m);
}

void vqMainWindow::applyIcon() {
    // The package holds the program's icon, the 64-pixel picture of the desktop's icon theme; one
    // above the theme's largest is refused unread. Without it the desktop shows an icon of its own,
    // and start-up goes on.
    static constexpr int32_t largestIcon = 256;
    znStream* stream = nullptr;
    if (!gCatalog || !gCatalog->open(stream, "img", "icon", "png")) {
        logPrintf("win-icon:none");
        return;
    }
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    const bool read = pngReadStraight(*stream, largestIcon, rgba, width, height);
    // Released before the result is looked at, so a picture that fails to read leaves no stream
    // behind.
    deleteStream(stream);
    if (!read || !host.setIcon(rgba.data(), width, height)) logPrintf("win-icon:bad");
}

// False can come from the window, the pointer set or the pads, but only a failed window sets
// `openFailed` and its reason. What was made before a failure stays for the destructor to release.
bool vqMainWindow::createMainWindow(const char* caption, int32_t magnificationMode) {
    // Registering a window class has no counterpart here.
    chooseMagnification(magnificationMode);
    std::strncpy(title, caption ? caption : "", sizeof title - 1);
    cutUtf8Characters(title, 99);
    const int32_t m = magnification;
    const float bw = gScreenMetrics ? gScreenMetrics->baseWidth : 0;
    const float bh = gScreenMetrics ? gScreenMetrics->baseHeight : 0;
    if (!host.create(title, static_cast<int32_t>(bw * static_cast<float>(m)),
                     static_cast<int32_t>(bh * static_cast<float>(m)))) {
        errorSet("mwnd-crt");
        openFailed = true;
        openFailure = host.createFailure();
        return false;
    }
    active = true;
    applyIcon();
    // Also fills clientWidth and clientHeight, which applyPlacement reads later.
    applyMagnification(m);
    host.setDragTest(dragTest, this);

    pads = std::make_unique<znPadInput>();
    mouse = vqMouseState{};
    pointers = std::make_unique<znPointerSet>();
    if (!pointers->init(8)) return false;
    game = makeGame();
    request.clear();
    if (!pads->open()) {
        errorSet("pad-open");
        return false;
    }
    return true;
}

// Plans a centred place first and lets the profile folder change that plan. The window is moved
// before it is shown, so it appears where it belongs.
void vqMainWindow::applyPlacement() {
    znWindowFacts facts;
    host.windowRect(facts.window.left, facts.window.top, facts.window.right, facts.window.bottom);
    facts.clientWidth = clientWidth;
    facts.clientHeight = clientHeight;
    if (!host.workArea(facts.workArea.left, facts.workArea.top, facts.workArea.right,
                       facts.workArea.bottom)) {
        int32_t w = 0, h = 0;
        host.screenSize(w, h);
        // Without a work area the whole screen stands in for it.
        facts.workArea = {0, 0, w, h};
    }
    znWindowPlan plan = centerWindow(facts);
    if (gProfileFolder) restoreMainWindowPlacement(*gProfileFolder, facts, plan);
    host.moveTo(plan.position.x, plan.position.y);
    // Not shown yet, so not maximised: this is the normal place, also for a window restored maximised.
    host.windowRect(normalRect.left, normalRect.top, normalRect.right, normalRect.bottom);
    if (plan.restored) logPrintf("show window: start");
    if (plan.maximised)
        host.showMaximised();
    else
        host.show();
    if (plan.restored) logPrintf("show window: end");
    // Set last: until now handleMessage ignores moves, so those of creation and centring cannot
    // overwrite the saved place before it is read.
    placementReady = true;
}

void vqMainWindow::savePlacement() {
    if (!gProfileFolder) return;
    znRect rect;
    if (!host.windowRect(rect.left, rect.top, rect.right, rect.bottom)) return;
    // A maximised window's rectangle is the work area; the place to come back to is the normal one.
    const bool maximised = host.isMaximised();
    if (!maximised) normalRect = rect;
    saveMainWindowPlacement(*gProfileFolder, normalRect, maximised ? znShowMaximised : znShowNormal);
}

bool vqMainWindow::showPopupMenu(int32_t, int32_t) {
    // The one-item menu as a box at the window: its one button is "Exit" (word 58).
    char label[400] = {};
    std::strncpy(label, wordGet(58), sizeof label - 1);
    cutUtf8Characters(label, 99);
    const char* labels[] = {label};
    const int32_t chosen = host.chooseButton(title, "", labels, 1, 0, -1);
    // The box took the click, its release too.
    mouse.buttons &= static_cast<uint8_t>(~2u);
    // The mask clears bit 1 alone: 3 becomes 1, and the other buttons keep their state.
    mouse.wentDown &= static_cast<uint8_t>(~2u);
    // Takes the same path as the window's own close event; another result leaves the game running.
    if (chosen == 0) handleMessage({znWindowEventKind::close});
    return true;
}

// Tries the programs in order and stops at the first that starts.
bool vqMainWindow::openVolumeMixer() {
    static constexpr const char* mixers[] = {"pavucontrol", "pavucontrol-qt", "mate-volume-control", "kmix"};
    for (const char* program : mixers)
        if (host.startProgram(program)) return true;
    return false;
}

// Losing focus stops sound effects for good but only pauses the music, which goes on at the next
// activation. The key tables are cleared both ways, since a key released while another window has
// the focus would otherwise stay down.
void vqMainWindow::setActive(bool on) {
    if (pads && pads->devices()) {
        if (on)
            pads->devices()->acquireAll();
        else
            pads->devices()->unacquireAll();
        // 1 when the devices went the way asked.
        logPrintf(on ? "pad: act[%d]" : "pad: ina[%d]", pads->devices()->isActive() == on ? 1 : 0);
    } else {
        logPrintf("pad: act null!");
    }
    logPrintf(on ? "app: act" : "app: ina");
    active = on;
    // Time spent inactive is not made up by frames that follow.
    if (!on) pacer.reset();
    if (!on) serviceStopAllSoundEffects();
    serviceSetMusicPaused(!on);
    clearKeyTables();
}

void vqMainWindow::handleMessage(const znWindowEvent& e) {
    switch (e.kind) {
    case znWindowEventKind::moved:
        if (placementReady) savePlacement();
        break;
    case znWindowEventKind::activated:
    case znWindowEventKind::deactivated:
        setActive(e.kind == znWindowEventKind::activated);
        break;
    case znWindowEventKind::close:
    case znWindowEventKind::quit:
        quitPosted = true;
        break;
    case znWindowEventKind::keyDown:
    case znWindowEventKind::keyUp: {
        const bool down = e.kind == znWindowEventKind::keyDown;
        recordInputMessage(down, e.key);
        // Recorded under both codes on press and release alike, so neither is left held.
        if (e.sideKey) recordInputMessage(down, e.sideKey);
        break;
    }
    case znWindowEventKind::systemKeyDown:
        // Taken over by the game; none goes further.
        if (e.key == 13) request.post(vqSysRequest::nextMagnification, 0);
        if (e.key == 115) request.post(vqSysRequest::askQuit, 0);
        break;
    case znWindowEventKind::mouseMove:
        mouse.x = static_cast<int16_t>(e.x);
        mouse.y = static_cast<int16_t>(e.y);
        break;
    case znWindowEventKind::buttonDown:
        // Leaves before anything is recorded, so the game sees no click where the window is
        // dragged.
        if (e.button == 0 && dragTest(this, e.x, e.y)) break; // the host drags the window
        recordMouseButton(mouse, e.button, true);
        mouse.x = static_cast<int16_t>(e.x);
        mouse.y = static_cast<int16_t>(e.y);
        // Held until button 0 is released, so that a release outside the window still arrives
        // here.
        if (e.button == 0) host.captureMouse(true);
        if (e.button == 1) showPopupMenu(e.x, e.y);
        break;
    case znWindowEventKind::buttonUp:
        recordMouseButton(mouse, e.button, false);
        mouse.x = static_cast<int16_t>(e.x);
        mouse.y = static_cast<int16_t>(e.y);
        if (e.button == 0) host.captureMouse(false);
        break;
    case znWindowEventKind::wheel:
        // Counts events, not distance: a wheel value of 3 adds 1.
        if (e.wheel > 0) ++mouse.wheel;
        if (e.wheel < 0) --mouse.wheel;
        break;
    case znWindowEventKind::padDevicesChanged:
        if (pads) pads->refreshDevices();
        break;
    case znWindowEventKind::padButtonDown:
        if (pads) pads->noteButtonDown(e.device, e.button);
        break;
    case znWindowEventKind::none:
        break;
    }
}

// The request is copied and cleared first, so one posted while this one is served is kept for the
// next call. `quit` is only ever set to true here, so the caller must start it at false. The
// result is false only when a restart fails or there is no game.
bool vqMainWindow::serveRequest(bool& quit) {
    const vqSysRequest served = request;
    request.clear();
    switch (served.code) {
    case vqSysRequest::setMagnification:
        setMagnification(served.value);
        break;
    case vqSysRequest::nextMagnification:
        cycleMagnification();
        break;
    case vqSysRequest::restart:
        errorClear();
        return game ? game->restart() : false;
    case vqSysRequest::quit:
        quit = true;
        break;
    case vqSysRequest::askQuit: {
        // Zero-filled and copied one byte short, so the text ends in a null even when the source
        // fills the buffer.
        char caption[400] = {};
        std::strncpy(caption, title, sizeof caption - 1);
        cutUtf8Characters(caption, 31);
        char text[400] = {};
        std::strncpy(text, wordGet(34), sizeof text - 1);
        cutUtf8Characters(text, 99);
        if (hostMessageBox().show(caption, text, znBoxKind::yesNo) == znBoxResult::yes) quit = true;
        break;
    }
    case vqSysRequest::minimise:
        host.minimise();
        break;
    case vqSysRequest::volumeMixer:
        openVolumeMixer();
        break;
    case vqSysRequest::instflip:
        if (timer) timer->instflip = !timer->instflip;
        break;
    case vqSysRequest::report:
        // Emptied first, so that without a game the dialog gets an empty text and not the previous
        // report.
        report[0] = '\0';
        if (game) game->buildReport(report, sizeof report);
        runReportDialog(*this, report);
        break;
    default:
        break;
    }
    return true;
}
