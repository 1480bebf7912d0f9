/*
 * Opens a real game window on a data package, drives one named interface piece through a number of
 * updates and reads the drawn frame back into memory. open() must succeed first: it builds the
 * window, the pointer set and the game, and publishes this object's metrics and folders through
 * globals. shoot() then runs start(), step() per update, draw() and readFrame(), and save() writes
 * the pixels left in rgba. Some pieces are members of the object and last from shot to shot;
 * others belong to the running game and are reached through its globals, so start() has to reset
 * both kinds.
 */
#include "tools/uishot/ui_shot.h"

#include "app/shell/frame_loop.h"
#include "app/shell/game.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/input/pointer_set.h"
#include "field/play/events/drama_stage.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/profiles/game_profiles.h"
#include "field/world/game_world.h"
#include "game/state/edition.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/letterbox.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/config_values.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <chrono>
#include <cstring>
#include <thread>

// start(), step() and draw() compare these names as plain text. A name added here without a branch
// in each of them passes isPiece() and yields a bare grey frame.
const char* const znUiShot::pieceNames[9] = {"banner", "letterbox", "credits", "numpad", "panel",
                                             "title",  "slots",     "world",   "drama"};

bool znUiShot::isPiece(const std::string& name) {
    for (const char* p : pieceNames)
        if (name == p) return true;
    return false;
}

znUiShot::znUiShot() = default;

znUiShot::~znUiShot() {
    // The panel and the pad were given the address of the pointer set that window_ owns, so they
    // go before it.
    panel.reset();
    pad.reset();
    credits.release();
    // The game's teardown first, while its window and GL context still exist.
    window_.reset();
    // Cleared only while they still point into this object, so a harness that has since put its
    // own members there keeps them.
    if (gScreenMetrics == &metrics_) gScreenMetrics = nullptr;
    if (gProfileFolder == &profileFolder_) gProfileFolder = nullptr;
    if (gSaveFolder == &saveFolder_) gSaveFolder = nullptr;
    catalog_.clear();
}

namespace {

std::string recordedText() {
    // The preset text stands when nothing was recorded, so a failure message does not end in a
    // blank.
    char text[1024] = "no error recorded";
    if (errorRecorded()) errorText(text, sizeof text);
    return text;
}

// The points of the pointer set, all lifted.
void liftAll(znPointerSet& pointers) {
    while (pointers.count() > 0) pointers.removeNearest(pointers.point(0)->x, pointers.point(0)->y);
}

} // namespace

bool znUiShot::open(const std::string& packagePath) {
    errorInit();
    if (!catalog_.setPackagePath(packagePath.c_str()) || !catalog_.import()) {
        failure = "cannot read the package " + packagePath + ": " + recordedText();
        return false;
    }
    region_.index = 0;
    catalog_.setRegion(&region_);
    znTextTable app;
    const char* name = nullptr;
    int32_t w = 0, h = 0;
    // The checks run left to right and stop at the first failure. A size such as 5000 parses but
    // is refused by the range, so its message may read "no error recorded".
    if (!catalog_.loadIni(app, "app", true) || !app.getCell(name, 1, "name") ||
        !iniGetInt(app, "screenw", w) || !iniGetInt(app, "screenh", h) || w < 1 || h < 1 || w > 4096 ||
        h > 4096) {
        failure = "section app: " + recordedText();
        return false;
    }
    width = w;
    height = h;
    metrics_ = {static_cast<float>(w), static_cast<float>(h), 1.0f};
    gScreenMetrics = &metrics_;
    // The game keeps its profile and save folders beside the program, and plays the edition of
    // "mod", as start-up makes them.
    const char* profile = nullptr;
    const char* save = nullptr;
    const char* edition = nullptr;
    if (!app.getCell(profile, 1, "prof") || !app.getCell(save, 1, "save") ||
        !app.getCell(edition, 1, "mod") || !selectEdition(edition) || !profileFolder_.setBase(profile) ||
        !saveFolder_.setBase(save)) {
        failure = "section app: " + recordedText();
        return false;
    }
    // Published only once both folders have accepted their base, and before game init runs.
    gProfileFolder = &profileFolder_;
    gSaveFolder = &saveFolder_;
    // Game init requires the options; a first run writes the defaults as start-up does.
    writeDefaultOptions();

    window_ = std::make_unique<vqMainWindow>();
    // Copies at most one byte less than the array holds, so a long name is cut; the last byte
    // stays as construction left it.
    std::strncpy(window_->title, name, sizeof window_->title - 1);
    if (!window_->host.create(window_->title, w, h)) {
        // Lets a caller tell a missing display from bad data: the window tests skip on it instead
        // of failing.
        noWindow = true;
        failure = "no window could be opened";
        return false;
    }
    // One client pixel per game pixel, so a click at a button's own coordinates and a pixel read
    // at (x, y) need no conversion.
    window_->magnification = 1;
    window_->clientWidth = w;
    window_->clientHeight = h;
    window_->host.show();
    window_->pointers = std::make_unique<znPointerSet>();
    window_->pointers->init(8);
    window_->pointers->setArea(w, h);
    window_->game = std::make_unique<vqGame>();
    // The game receives a raw pointer; cloud_ keeps ownership, and the destructor drops window_
    // while cloud_ is still alive.
    cloud_.reset(cloudCreate());
    if (!cloud_ || !cloud_->init() ||
        !window_->game->init(*window_, catalog_, 1, *window_->pointers, cloud_.get())) {
        failure = "game init: " + recordedText();
        return false;
    }
    // readFrame() casts the renderer to the OpenGL class without a check, so any other renderer
    // has to be refused here.
    if (!gDraw || !gDraw->openGlInUse) {
        failure = "no OpenGL renderer";
        return false;
    }
    return true;
}

// Called before the piece's own update, so with `from` 10 the point is down for updates 10 and 11
// and gone for update 12. The lift takes the point nearest to (x, y), which is the pressed one as
// long as clicks do not overlap.
void znUiShot::clickScript(float x, float y, int32_t update, int32_t from) {
    znPointerSet& pointers = *window_->pointers;
    if (update == from) pointers.add(x, y);
    if (update == from + 2) pointers.removeNearest(x, y);
}

void znUiShot::start(const std::string& piece) {
    znPointerSet& pointers = *window_->pointers;
    // A shot can end in the middle of a click: "panel" with 10 updates presses at 10 and never
    // reaches the lift at 12. The next piece would otherwise start with that point held down.
    liftAll(pointers);
    const float s = metrics_.stretch;
    if (piece == "banner") {
        // shoot() has already refused a missing banner or table; a table without rows or cells
        // still gives a null key here.
        const znTextTable* table = gAreaName ? gAreaName->table : nullptr;
        const char* first =
            table && table->rowCount > 0 && table->rows[0].cellCount > 0 ? table->rows[0].cells[0] : nullptr;
        gAreaName->setArea(first);
        gAreaName->start();
    } else if (piece == "letterbox") {
        // The game's letterbox outlives a shot, so its progress goes back to 0 for the slide to
        // begin again.
        gField->letterbox.off = false;
        gField->letterbox.progress = 0;
        gField->letterbox.shown = true;
    } else if (piece == "credits") {
        credits.release();
        credits.init();
        credits.create();
        credits.load(catalog_, "credits");
        restartFieldCredits(credits);
    } else if (piece == "numpad") {
        // A new pad drops the digits typed in the last shot. Without gFrames it is built with no
        // frame.
        pad = std::make_unique<vqNumPad>(&pointers, gFrames ? gFrames->frame(frameNoExpand) : nullptr);
        pad->layout(88 * s, 4 * s);
    } else if (isScene(piece)) {
        startScene(piece);
    } else if (piece == "panel") {
        static const char* const labels[5] = {"go", "back", "fast", "slow", "lock"};
        for (int32_t i = 0; i < 5; ++i) {
            vqPanelButton& b = panelButtons[i];
            // Wipes the toggle bits and the disabled state left by the last shot. At a stretch of
            // 1 the buttons come out at x = 40, 100, 160, 220 and 280.
            b = vqPanelButton{};
            b.x = (40 + 60 * static_cast<float>(i)) * s;
            b.y = 120 * s;
            b.left = b.top = b.right = b.bottom = 10 * s;
            b.kind = i == 2 || i == 3 ? panelToggle : panelPush;
            b.label = labels[i];
        }
        panelButtons[3].bits = panelToggledOn;
        panel = std::make_unique<vqButtonPanel>(panelButtons, 5, &pointers, 0, 0);
        panelButtons[4].enable = panelDisabled;
    } else if (piece == "drama" && gDramaStage) {
        gDramaStage->reset();
        gDramaStage->setLayerPicture(2, "dsky", true);
        gDramaStage->setLayerSpeed(2, -1, 0);
        gDramaStage->setLayerPicture(1, "dhill", true);
        // Negative speeds move left: from update 10 to update 30 this layer travels 20 x 2 = 40
        // pixels, the one above it 20.
        gDramaStage->setLayerSpeed(1, -2, 0);
        gDramaStage->setFilter(0, 0, 0.3f, 0.25f);
    }
}

void znUiShot::step(const std::string& piece, int32_t update) {
    if (piece == "banner") {
        gAreaName->update();
    } else if (piece == "letterbox") {
        gField->letterbox.update();
    } else if (piece == "credits") {
        credits.update();
    } else if (piece == "numpad") {
        const int32_t keys[3] = {0, 10, 4}; // "  1", "  0", "  5"
        // All three scripts are called on each update, but their starts at 10, 20 and 30 keep the
        // presses apart, so the pad reads 1, 0, 5 in that order.
        for (int32_t k = 0; k < 3; ++k)
            clickScript(pad->buttons[keys[k]].x, pad->buttons[keys[k]].y, update, 10 * (k + 1));
        pad->update();
    } else if (piece == "panel") {
        clickScript(panelButtons[2].x, panelButtons[2].y, update, 10);
        panel->update();
    } else if (isScene(piece) && gScenes && gInput) {
        // A fresh request per update, dropped afterwards: what a scene asks of the system is not
        // carried out here.
        vqSysRequest request;
        gScenes->update(*gDraw, *gInput, gToolbar, request);
    } else if (piece == "drama" && gDramaStage) {
        gDramaStage->update(nullptr);
    }
}

bool znUiShot::isScene(const std::string& piece) {
    return piece == "title" || piece == "slots" || piece == "world";
}

void znUiShot::startScene(const std::string& piece) {
    // The game as loading leaves it: its world and the boot room; slot 1 holds a game saved in
    // the room a new game starts in.
    if (!booted_) {
        // The storage prepared first: scenes update only then.
        bool prepared = false;
        // Polls with a pause of a millisecond, so it gives up after 5000 tries, five seconds or a
        // little more.
        for (int32_t i = 0; i < 5000 && !prepared; ++i) {
            window_->game->updateSavePrepare(prepared);
            if (!prepared) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Each step needs the one before it. If one fails, booted_ stays false and the next scene
        // shot tries the whole chain again.
        booted_ = prepared && gWorld && gWorld->loadWorldFile(catalog_) && gField && bootGame(*gField) &&
                  startTitle();
        if (vqProfiles* profiles = gameProfiles(); booted_ && profiles) {
            // saveCurrent() takes no slot, so slot 1 has to be made current first.
            profiles->setCurrentSlot(1);
            profiles->saveCurrent();
        }
    }
    if (!gScenes) return;
    if (piece == "title") {
        gScenes->switchScene(sceneAuto, true);
    } else if (piece == "slots") {
        gScenes->switchSceneWithArg(sceneSlots, true, 0);
    } else if (gWorld) {
        // A room the world does not have is passed over.
        for (const char* room : {"00boot", "00title", "r01"})
            if (vqRoom* r = gWorld->findRoom(room)) r->open();
        gWorld->selectRoomByName("00title");
        gScenes->switchSceneWithArg(sceneWorld, true, 1);
    }
}

void znUiShot::draw(const std::string& piece) {
    // Empties the queues first, so the frame holds this draw alone and nothing from an earlier
    // shot.
    window_->game->resetQueues();
    const float grey = 128.0f / 255.0f;
    // 128 / 255 reads back as exactly 128, which the tests rely on to tell untouched screen from
    // drawn pixels.
    gDraw->fill(textureBack, {0, 0, metrics_.baseWidth, metrics_.baseHeight}, grey, grey, grey, 1);
    if (piece == "banner")
        gAreaName->draw(*gDraw);
    else if (piece == "letterbox")
        gField->letterbox.draw(*gDraw);
    else if (piece == "credits")
        credits.draw(*gDraw, false);
    else if (piece == "numpad")
        pad->draw(*gDraw, 0, 0);
    else if (piece == "panel" && gFont1)
        panel->draw(*gDraw, *gFont1, 0);
    else if (isScene(piece) && gScenes)
        gScenes->draw(*gDraw, {0, 0, metrics_.baseWidth, metrics_.baseHeight});
    else if (piece == "drama" && gDramaStage && gDramaStage->loadPictures(catalog_, *gDraw))
        gDramaStage->draw(*gDraw, {0, 0, metrics_.baseWidth, metrics_.baseHeight});
}

bool znUiShot::readFrame() {
    vqDraw& d = *gDraw;
    const vqLayerOrder& order = window_->game->layerOrder;
    d.table.uploadSurfaces(false);
    if (!d.table.beginFrame()) {
        failure = "the frame could not begin";
        return false;
    }
    // The layer order decides what covers what, not the order in which draw() queued things. Slots
    // without a texture or a queue are skipped.
    for (int32_t i = 0; i < order.count; ++i) {
        znwTexture* t = d.texture(order.slots[i]);
        if (order.slots[i] > 0 && t && t->queue) t->drawQueue();
    }
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Read before endFrame(), and the result kept until after it, so a frame that was begun is
    // also ended when the read fails.
    const bool read = static_cast<rynOpenGLDraw*>(d.renderer)->readPixels(0, 0, width, height, rgba.data());
    d.renderer->endFrame(false);
    if (!read) {
        failure = "the frame could not be read back";
        return false;
    }
    // The window shows no alpha: the picture is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// Counts from the piece's start, not from the last shot: 30 after a shot of 10 runs 30 updates,
// not 20 more. With 0 updates the piece is drawn as start() left it.
bool znUiShot::shoot(const std::string& piece, int32_t updates) {
    if (!window_ || !window_->game || !gDraw || !isPiece(piece)) {
        failure = "nothing to shoot " + piece + " with";
        return false;
    }
    if (piece == "banner" && (!gAreaName || !gAreaName->table)) {
        failure = "the banner has no area names";
        return false;
    }
    start(piece);
    for (int32_t u = 1; u <= updates; ++u) step(piece, u);
    draw(piece);
    return readFrame();
}

bool znUiShot::save(const std::string& path) const {
    znSurface shot;
    // rgba is empty until a shot has got as far as reading its frame, so saving before that fails.
    if (rgba.empty() || !shot.create(width, height, "shot")) return false;
    // One copy for the whole picture: the surface must hold width x height pixels of 4 bytes, with
    // no padding between rows.
    std::memcpy(shot.pixels, rgba.data(), rgba.size());
    znStream out;
    const bool ok = out.openWrite(path.c_str()) && shot.savePng(out);
    out.close();
    return ok;
}
