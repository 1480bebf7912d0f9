/*
 * Runs the screen that assigns keys or pad buttons, as a state machine that moves one step per
 * update. Init reads the layout and creates the rows, the scene argument picks keyboard or pad,
 * and enter rebuilds the rows from the current bindings and restarts the states. From the choice,
 * update goes back, through capture to a confirmation, or straight to the confirmation for the
 * defaults. The shared bindings are changed and saved only once a confirmation is accepted, by
 * applyRows or applyDefaults, and the outcome picks the closing message.
 */
#include "app/scenes/menu_scenes.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "ui/draw/font.h"
#include "ui/screen/config_values.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/ui_services.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t keyF1 = 112, keyF2 = 113, keyF3 = 114;
// Both waits count updates, not time. A confirmation ignores its answers for 30 updates and reads
// input from the 31st on.
constexpr int32_t confirmWait = 30;
constexpr int32_t doneWait = 20;

// The sections of each moment: keyboard, pad.
struct Sections {
    const char* keys;
    const char* pad;
};
constexpr Sections entering{"KeyCfg_PreSure", "PadCfg_PreSure"};
constexpr Sections assigning{"KeyCfg_Set1", "PadCfg_Set1"};
constexpr Sections firstGroupDone{"KeyCfg_Set2", "PadCfg_Set2"};
constexpr Sections allDone{"KeyCfg_AftSure", "PadCfg_AftSure"};
constexpr Sections defaultsOffered{"KeyCfg_InitSure", "PadCfg_InitSure"};
constexpr const char* keyUsed = "KeyCfg_duplic";
constexpr const char* padUsed = "PadCfg_duplic";
constexpr const char* cancelled = "KeyCfg_Canceled";
constexpr const char* written = "KeyCfg_Applied";
constexpr const char* writeFailed = "KeyCfg_Error";

// A value of the section times the stretch.
bool readNumber(const znTextTable& table, const char* key, float stretch, float& out) {
    const char* value = nullptr;
    if (!table.getCell(value, 1, key)) return false;
    // The text is parsed as an integer before scaling, so "100" at a stretch of 1.5 gives 150.
    // When the key is missing, out keeps its old value.
    out = static_cast<float>(parseIntValue(value)) * stretch;
    return true;
}

// A picture's place: "none" for x hides it and needs no y.
bool readPlace(const znTextTable& table, const char* keyX, const char* keyY, float stretch, bool& shown,
               float& x, float& y) {
    const char* value = nullptr;
    if (!table.getCell(value, 1, keyX)) return false;
    shown = std::strcmp(value, "none") != 0;
    // A hidden picture counts as success and leaves x and y as they were, so callers must test
    // shown before using them.
    if (!shown) return true;
    return readNumber(table, keyX, stretch, x) && readNumber(table, keyY, stretch, y);
}

} // namespace

vqScene_keyco::~vqScene_keyco() {
    // The scene owns the rows; the catalog and the bindings are borrowed pointers and must outlive
    // it.
    delete rows;
}

bool vqScene_keyco::init(const znCatalog& data, vqInput* inputBindings) {
    if (!strDup(name, "keyco")) return false;
    catalog = &data;
    znTextTable table;
    if (!data.loadIni(table, "key-config", true)) return false;
    const float s = services.stretch();
    float x = 0, y = 0, stride = 0;
    // Any missing layout key fails init here, before the rows are allocated.
    if (!readNumber(table, "tbl_base_x", s, x) || !readNumber(table, "tbl_base_y", s, y) ||
        !readNumber(table, "tbl_stride_x", s, stride) ||
        !readPlace(table, "test_key_x", "test_key_y", s, keyPictureShown, keyX, keyY) ||
        !readPlace(table, "test_pad_x", "test_pad_y", s, padLampsShown, padX, padY))
        return false;
    rows = new (std::nothrow) vqKeyConfigList;
    if (!rows || !rows->create(x, y, stride)) {
        if (!rows) errorSet("** znMEM **");
        delete rows;
        // Reset to null so that the destructor does not delete the same list again.
        rows = nullptr;
        return false;
    }
    bindings = inputBindings;
    // Without bindings init fails although the rows exist by now; the destructor frees them.
    return bindings != nullptr;
}

bool vqScene_keyco::onArguments() {
    // Zero means keyboard, any other value pad. It has to be set before enter, which picks the
    // rows and the message by it.
    padMode = argValue != 0;
    return true;
}

bool vqScene_keyco::enter(znCatalog& data, vqDraw& context, vqSceneCaption& shownCaption) {
    const float s = services.stretch();
    menuLoadBackImage(backImage, data, context, 0, s);
    shownCaption.setWord(8);
    const float captionCell = shownCaption.font ? static_cast<float>(shownCaption.font->cellHeight) : 0;
    // The message starts 8 scaled units below the caption text. With a stretch of 2, a caption at
    // y 10 and a cell height of 24, it is placed at x 16, y 50.
    menus().placeTalk(8 * s, shownCaption.y + captionCell + 8 * s);
    menus().startEvent(padMode ? entering.pad : entering.keys, 1);
    if (rows && bindings) rows->build(padMode, bindingsOf(*bindings));
    if (rows) {
        // Capture stays off until the player chooses to assign, even if an earlier visit ended in
        // the middle of one.
        rows->capturing = false;
        rows->currentRow = 0;
    }
    state = stateFadeIn;
    counter = 0;
    lastCapture = 0;
    menuFadeIn(services);
    return rows && bindings;
}

void vqScene_keyco::startAssignment() {
    rows->startCapture();
    menus().startEvent(padMode ? assigning.pad : assigning.keys, 1);
}

bool vqScene_keyco::applyRows() {
    // Starts from the current bindings, so whatever the rows do not write keeps its value. The
    // live set is replaced in one step afterwards, and the result is that of the save.
    vqBindingSet copy = bindingsOf(*bindings);
    if (rows->padMode != padMode || !rows->writeBindings(copy)) errorSet("inv-keycon");
    applyBindings(*bindings, copy);
    return bindings->saveUser();
}

bool vqScene_keyco::applyDefaults() {
    // The defaults go into the live bindings first; the rows are then read back from them, so the
    // list shows what is being saved.
    if (catalog) bindings->loadDefault(*catalog);
    if (rows->padMode == padMode)
        rows->readBindings(bindingsOf(*bindings));
    else
        errorSet("inv-keycon");
    return bindings->saveUser();
}

void vqScene_keyco::finish(const char* section) {
    menus().startEvent(section, 2);
    state = stateDone;
    // The counter is shared with the confirmation wait, so it restarts here to give the closing
    // message its own 20 updates.
    counter = 0;
}

bool vqScene_keyco::update(vqInput& input, vqSysRequest& request) {
    // Messages and pad lamps advance in every state, including during the fade and the waits.
    menus().updateEvents(input, request);
    if (input.pads && rows) latchPadButtons(rows->lamps, input.pads);
    if (!rows || !bindings) return false;
    switch (state) {
    case stateFadeIn:
        if (!menuFadedIn(services)) return true;
        state = stateChoose;
        // The update that finds the fade finished also reads the choice, so a press in that update
        // is not lost.
        [[fallthrough]];
    case stateChoose: {
        enum { none, assign, back, defaults } choice = none;
        // Later tests override earlier ones: with up and down pressed together, defaults is
        // chosen. The keyboard branch ranks its keys in the same way.
        if (padMode) {
            if (input.pressed & buttonUp) choice = assign;
            if (input.pressed & buttonRight) choice = back;
            if (input.pressed & buttonDown) choice = defaults;
        } else {
            if (services.keyPressedNow(keyF1)) choice = assign;
            if (services.keyPressedNow(keyF2)) choice = back;
            if (services.keyPressedNow(keyF3)) choice = defaults;
        }
        if (choice == none) return true;
        uiMarkSound(seDlgOk);
        if (choice == assign) {
            state = stateAssign;
            startAssignment();
            // Capture itself begins with the next update, which raises this counter to 1 before
            // looking at any input.
            rows->counter = 0;
            rows->capturing = true;
        } else if (choice == back) {
            popScenes(1);
        } else {
            state = padMode ? stateDefaultsPad : stateDefaultsKeys;
            counter = 0;
            menus().startEvent(padMode ? defaultsOffered.pad : defaultsOffered.keys, 2);
        }
        return true;
    }
    case stateAssign: {
        ++rows->counter;
        int32_t result = vqKeyConfigList::captureNothing;
        if (padMode)
            result = rows->capturePadButton(input);
        else if (rows->hasCurrentRow())
            result = rows->captureKey();
        // Without a pad every update gives "no pad": it is refused once, when it begins.
        const bool fresh = result != vqKeyConfigList::captureNoPad || lastCapture != result;
        // Stored after the comparison and on every update, so any other result in between makes
        // the next "no pad" sound again.
        lastCapture = result;
        if (result < 0 && fresh) uiMarkSound(seDlgError);
        if (result > 0) uiMarkSound(seDlgOk);
        // The first group only changes the message; the state stays the same and capture goes on
        // with the remaining rows.
        if (result == vqKeyConfigList::captureFirstGroup) {
            menus().startEvent(padMode ? firstGroupDone.pad : firstGroupDone.keys, 2);
        } else if (result == vqKeyConfigList::captureAll) {
            // Every row is assigned but nothing is saved yet. The counter restarts so that the
            // confirmation waits its full time.
            counter = 0;
            state = padMode ? stateConfirmPad : stateConfirmKeys;
            rows->capturing = false;
            menus().startEvent(padMode ? allDone.pad : allDone.keys, 2);
        } else if (result == vqKeyConfigList::captureKeyUsed) {
            menus().startEvent(keyUsed, 2);
        } else if (result == vqKeyConfigList::capturePadUsed) {
            menus().startEvent(padUsed, 2);
        }
        return true;
    }
    case stateConfirmKeys:
    case stateConfirmPad:
    case stateDefaultsKeys:
    case stateDefaultsPad: {
        if (counter < confirmWait) {
            ++counter;
            return true;
        }
        // The four states share this code; the state tells which device answers and, further down,
        // whether rows or defaults are applied.
        const bool pad = state == stateConfirmPad || state == stateDefaultsPad;
        const bool cancel = pad ? (input.pressed & buttonRight) != 0 : services.keyPressedNow(keyF2);
        const bool apply = pad ? (input.pressed & buttonLeft) != 0 : services.keyPressedNow(keyF1);
        // Cancel is tested first, so it wins when both answers arrive in the same update, and the
        // bindings stay untouched.
        if (cancel) {
            finish(cancelled);
        } else if (apply) {
            const bool defaults = state == stateDefaultsKeys || state == stateDefaultsPad;
            // The bindings are applied and saved before finish runs, because the save result
            // selects the message passed to it.
            finish((defaults ? applyDefaults() : applyRows()) ? written : writeFailed);
        }
        return true;
    }
    case stateDone:
        if (counter < doneWait) {
            ++counter;
            return true;
        }
        // Closing reads the ok and cancel buttons in both modes, unlike the confirmation, which
        // has separate answers for keys and pad.
        if (input.pressed & (buttonOk | buttonCancel)) {
            uiMarkSound(seDlgOk);
            popScenes(1);
        }
        return true;
    default:
        return true;
    }
}

bool vqScene_keyco::draw(vqDraw& context, const znRectF& view) {
    menuDrawBackImage(backImage, context, view);
    menus().drawEventWindows(context, view);
    if (!rows) return false;
    rows->draw(context);
    vqFont* font1 = services.font1;
    // The test pictures need the first font and stay hidden until the fade-in is over; the rows
    // are drawn regardless.
    if (state == stateFadeIn || !font1) return true;
    if (padMode && padLampsShown) drawPadButtons(rows->lamps, padX, context, *font1, padY);
    if (!padMode && keyPictureShown) drawKeyboardPicture(rows->picture, keyX, context, *font1, keyY);
    return true;
}

bool vqScene_keyco::leave() {
    menus().stopEvent();
    return true;
}

vqScene* makeKeyConfigScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeSceneWith<vqScene_keyco>(index, sceneKeyConfig, setup, services, [&](vqScene_keyco& scene) {
        // The catalog is tested before it is dereferenced. A null input is passed on, and init
        // refuses it.
        return setup.catalog && scene.init(*setup.catalog, setup.input);
    });
}
