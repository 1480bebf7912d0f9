#pragma once
// The game object over the demo package, headless, for the shell's tests: the draw context on the
// recording renderer, the window on the fake host, a recording platform service, the save folder
// "save" on the test host (the file mode unless asked for the memory image), edition 5.

#include "app/shell/game.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "app/shell/test_quiet_new_game.h"
#include "app/shell/test_shell.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/graphics/test_recording_draw.h"
#include "game/state/cloud_doubles.h"
#include "game/state/edition.h"
#include "ui/draw/draw_context.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input_latch.h"
#include "ui/input/select_list.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

inline std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// The demo game section with one key changed ("" removes it).
inline std::string gameSection(const std::string& key, const std::string& value) {
    std::string s = "splash_prog = yes\nload_prog = yes\nsplash_sec = 2\nsplash_bg = {0.125,0.25,0.5,1}\n"
                    "font0 = font0\nfont1 = font1\nfade_delay = 20\nsel_pre_delay = 8\nblur_ani_wt = 4\n"
                    "blur_num = 3\nsteam = no\nsave_bkup = no\ntest_fps = no\n";
    const size_t at = s.find(key + " = ");
    if (at != std::string::npos) s.erase(at, s.find('\n', at) - at + 1);
    if (!value.empty()) s += key + " = " + value + "\n";
    return s;
}

// The file mode of the save storage: prepared after 30 + 30 updates without a worker.
inline const znUiFixtureOptions::Entry diskSave{"system", "save", "ini", "mode = im_disk\n"};

// A new game that stays in room play (app/shell/test_quiet_new_game.h).
inline const znUiFixtureOptions::Entry quietNewGame{"text", "00title", "zneve", quietNewGameEvents};

class GameRun {
public:
    // `gameBoot`: the boot room plays the game's own start instead of the tests' show-off.
    explicit GameRun(std::vector<znUiFixtureOptions::Entry> entries = {},
                     const std::string& options = "draw = OpenGL\nquicktalk = no\n",
                     bool memorySave = false, bool gameBoot = false) {
        windowSetHost(&windowHost);
        gScreenMetrics = &metrics;
        savedEdition = gameEdition;
        gameEdition = 5;
        saveFolder.setBase("save");
        gSaveFolder = &saveFolder;
        if (!memorySave) entries.insert(entries.begin(), diskSave);
        drawSetRendererMaker([](vqRendererKind kind) -> zniDraw* {
            return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
        });
        if (!options.empty()) host.writeFile("option.ini", options);
        package = znUiFixture::demoPackage(entries, 1, gameBoot);
        region.index = 0;
        region.setFileName("region");
        gRegion = &region;
        profile.setBase("profile");
        gProfileFolder = &profile;
        catalog.setRegion(&region);
        znStream stream;
        imported = stream.openMemory(package.data(), static_cast<int32_t>(package.size())) &&
                   catalog.importStream(stream);
        window = std::make_unique<vqMainWindow>();
        pointers.init(8);
        pointers.setArea(320, 240);
        logOpen();
        game = std::make_unique<vqGame>();
    }
    ~GameRun() {
        game.reset();
        window.reset();
        drawSetRendererMaker(nullptr);
        gScreenMetrics = nullptr;
        gSaveFolder = nullptr;
        gRegion = nullptr;
        gProfileFolder = nullptr;
        gameEdition = savedEdition;
        windowSetHost(nullptr);
        clearKeyTables();
    }
    bool init() { return imported && game->init(*window, catalog, 1, pointers, &cloud); }
    // Runs the save preparation (state 2) or the loading (state 3) until it is done or `limit`
    // updates passed; the updates it took, -1 when one failed. `between` runs after each update.
    int32_t prepare(int32_t limit, void (*between)() = nullptr) { return runState(2, limit, between); }
    int32_t load(int32_t limit) { return runState(3, limit, nullptr); }
    int32_t runState(int32_t state, int32_t limit, void (*between)()) {
        bool done = false;
        int32_t n = 0;
        while (!done && n < limit) {
            if (!(state == 2 ? game->updateSavePrepare(done) : game->updateLoading(done))) return -1;
            ++n;
            if (between) between();
        }
        return n;
    }
    // The file mode's save preparation, loading with the splash time passed, and one running
    // update: the game in room "00boot" with its INTRO begun; false when a state failed.
    bool startPlaying() {
        if (prepare(100) != 60) return false;
        host.clock.hundredNs += 30000000;
        if (load(20) <= 0) return false;
        return game->updateRunning(nullptr, window->mouse, window->request);
    }
    std::string log() {
        logClose();
        const std::string text = host.readFile("dlog/20260115.txt");
        logOpen();
        return text;
    }
    znRecordingDraw& renderer() { return *static_cast<znRecordingDraw*>(gDraw->renderer); }
    std::vector<znQueueItem> queue(int32_t slot) {
        const znwTexture* t = gDraw->texture(slot);
        return t ? std::vector<znQueueItem>(t->queue, t->queue + t->count) : std::vector<znQueueItem>{};
    }
    // Sprites queued from an image area (a source within its rectangle, on its slot).
    std::vector<znQueueItem> queueFromArea(int32_t index) {
        std::vector<znQueueItem> out;
        const vqImageArea* a = gDraw->area(index);
        if (!a || !a->used) return out;
        for (const znQueueItem& item : queue(a->slot))
            if (item.source.left >= a->x && item.source.top >= a->y && item.source.right <= a->x + a->width &&
                item.source.bottom <= a->y + a->height)
                out.push_back(item);
        return out;
    }
    // One update of state 1 with these keys held (and the pads given).
    bool languageUpdate(std::initializer_list<int32_t> keys = {}, znPadInput* pads = nullptr) {
        clearKeyTables();
        for (const int32_t k : keys) recordInputMessage(true, k);
        bool done = false;
        game->updateLanguageList(done, pads, window->mouse, window->request);
        return done;
    }
    // A key pressed for one update and let go the next: whether either finished the list.
    bool tap(int32_t key) {
        const bool first = languageUpdate({key});
        return languageUpdate() || first;
    }
    // Updates with nothing held until one finishes the list; their number, -1 past the limit.
    int32_t waitForDone(int32_t limit) {
        for (int32_t n = 1; n <= limit; ++n)
            if (languageUpdate()) return n;
        return -1;
    }
    vqSelectList& list() { return *game->languageList; }

    znTestHost host;
    znFakeWindowHost windowHost;
    vqRecordingCloud cloud;
    znFolder profile;
    znFolder saveFolder;
    int32_t savedEdition = 0;
    vqScreenMetrics metrics{320, 240, 1};
    znRegion region;
    znCatalog catalog;
    std::string package;
    bool imported = false;
    std::unique_ptr<vqMainWindow> window;
    znPointerSet pointers;
    std::unique_ptr<vqGame> game;
};
