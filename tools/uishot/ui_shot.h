#pragma once
// The harness of the uishot tool and of its window tests: the interface pieces that have no scene
// yet, driven and drawn in a real window. It opens the window at magnification 1 on a data
// package, sets drawing up through game init's own steps, then per shot runs a piece's script for
// a number of updates, unpaced, and draws one frame in the layer order over a grey screen
// (128, 128, 128 on texture 1), reading it back before it is shown.
//
// The pieces and their scripts (the last three are scenes over the game as loading leaves it, with
// slot 1 saved in "00title"; each update is one of the scene manager):
//   banner     the first key of areas.txt is set and started before update 1
//   letterbox  shown from the start
//   credits    the text "credits" loaded and rolling
//   numpad     clicks on 1, 0 and 5 at updates 10, 20 and 30, each held 2 updates
//   panel      two push buttons, two toggles (the second on) and a disabled button; the first
//              toggle clicked at update 10, held 2 updates
//   title      the title menu, slot 1 current
//   slots      the slot scene in start mode
//   world      the world map browsed from "00title", with "00boot", "00title" and "r01" open
//   drama      the drama stage as the demo's cut-scene starts it: the sky and the hills wrapped,
//              scrolling left by 1 and 2 pixels an update, under a blue tint
// Every shot starts its piece afresh.

#include "engine/data/catalog.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "game/state/cloud.h"
#include "ui/input/button_panel.h"
#include "ui/input/num_pad.h"
#include "ui/screen/screen_metrics.h"
#include "ui/text/credits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class vqMainWindow;

class znUiShot {
public:
    znUiShot();
    ~znUiShot();
    znUiShot(const znUiShot&) = delete;
    znUiShot& operator=(const znUiShot&) = delete;

    static const char* const pieceNames[9];
    static bool isPiece(const std::string& name);

    // False with `failure` set; `noWindow` when no window could be opened.
    bool open(const std::string& packagePath);
    // The piece's script for `updates` updates, then one frame into `rgba`.
    bool shoot(const std::string& piece, int32_t updates);
    bool save(const std::string& path) const;
    // A pixel of the last frame (R, G, B, 255).
    const uint8_t* pixel(int32_t x, int32_t y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }

    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool noWindow = false;
    std::string failure;

    // The pieces, as the last shot left them.
    vqCredits credits;
    std::unique_ptr<vqNumPad> pad;
    vqPanelButton panelButtons[5];
    std::unique_ptr<vqButtonPanel> panel;

private:
    static bool isScene(const std::string& piece);
    void start(const std::string& piece);
    void startScene(const std::string& piece);
    void step(const std::string& piece, int32_t update);
    void draw(const std::string& piece);
    bool readFrame();
    // A point pressed on a button before update `from` and lifted before update `from + 2`.
    void clickScript(float x, float y, int32_t update, int32_t from);

    bool booted_ = false;
    znRegion region_;
    znCatalog catalog_;
    vqScreenMetrics metrics_;
    // The platform service the game hands its achievements to (this build's ignoring one).
    std::unique_ptr<vqCloud> cloud_;
    znFolder profileFolder_, saveFolder_;
    std::unique_ptr<vqMainWindow> window_;
};
