#pragma once
// The scenes behind the Menu button: the system menu (13), and from it the key and pad
// configuration (10), the language (11) and the manual (12). Each loads the back image, fades in
// with a caption word and returns as it was opened (the system menu back to the field with the
// stack cleared, the others by popping one scene).
//
// They reach the event runner and the last-played time through the record's menu services
// (app/scenes/menu_services.h).

#include "app/scenes/scene_services.h"
#include "engine/data/error.h"
#include "ui/input/input.h"
#include "ui/input/key_config_list.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"
#include "ui/text/manual.h"

#include <cstdint>
#include <new>

struct vqFrame;

// Scene 13, "sysmenu": back to the game, the manual, key configuration, language, to the title
// and quit; the last two ask yes or no first. Section "sysmenu" (every key required, a flag on when
// "yes"): frame (both menus in window frame 0), keyconf, manual, language, to_title (items 2, 1, 3
// and 4; an item whose flag is off is hidden and the cursor skips it).
class vqScene_sysmenu : public vqGameScene {
public:
    explicit vqScene_sysmenu(const vqSceneServices& given) : vqGameScene(given) {}

    enum Item : int32_t {
        itemResume = 0,
        itemManual = 1,
        itemKeys = 2,
        itemLanguage = 3,
        itemTitle = 4,
        itemQuit = 5
    };
    enum Question : int32_t { questionNone = 0, questionTitle = 1, questionQuit = 2 };

    bool init(const znCatalog& catalog);
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    // The top of the question word, above the yes/no menu.
    float questionY() const;

    int32_t question = questionNone;
    bool answered = false; // "yes" was carried out
    vqSelectList menu;
    vqSelectList yesNo;
    vqInputSequence sequence;
    const vqFrame* frame = nullptr;
};

// Scene 10, "keyco": the rows of the game buttons rebound one after the other, for the keyboard
// (F1 assign, F2 back, F3 defaults) or the first pad (up, right, down), confirmed and written to
// "key-user.ini". Section "key-config": tbl_base_x, tbl_base_y, tbl_stride_x (the rows),
// test_key_x and test_key_y (the keyboard picture), test_pad_x and test_pad_y (the pad lamps); an
// x of "none" hides its picture and needs no y.
class vqScene_keyco : public vqGameScene {
public:
    explicit vqScene_keyco(const vqSceneServices& given) : vqGameScene(given) {}

    enum State : int32_t {
        stateFadeIn = 1,
        stateChoose = 10,
        stateAssign = 11,
        stateConfirmKeys = 12,
        stateConfirmPad = 13,
        stateDefaultsKeys = 14,
        stateDefaultsPad = 15,
        stateDone = 16,
    };

    ~vqScene_keyco() override;
    bool init(const znCatalog& catalog, vqInput* inputBindings);
    bool onArguments() override;
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;
    bool leave() override;

    void startAssignment();
    bool applyRows();
    bool applyDefaults();

    bool padMode = false;
    int32_t state = stateFadeIn;
    int32_t counter = 0;
    bool padLampsShown = false, keyPictureShown = false;
    float padX = 0, padY = 0, keyX = 0, keyY = 0;
    vqInput* bindings = nullptr;
    vqKeyConfigList* rows = nullptr; // owned
    const znCatalog* catalog = nullptr;
    int32_t lastCapture = 0; // the pad's "no pad" is marked when it begins, not while it lasts

private:
    void finish(const char* section);
};

// Scene 11, "lang": English or Japanese, written to "region", then the game restarts; back returns
// to the scene that opened it.
class vqScene_lang : public vqGameScene {
public:
    explicit vqScene_lang(const vqSceneServices& given) : vqGameScene(given) {}

    bool init();
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    int32_t markerRow = 0;
    vqSelectList menu;
};

// Scene 12, "manual": the manual's pages turned with left and right; ok or cancel goes to the field
// with argument text 1 as its event when there is one, else back to the scene that opened it. A
// value from 0 to the page count - 1 opens that page; others keep the page last shown.
class vqScene_manual : public vqGameScene {
public:
    enum State : int32_t { stateFadeIn = 0, stateReading = 1, stateTurning = 2 };

    explicit vqScene_manual(const vqSceneServices& given) : vqGameScene(given) {}

    ~vqScene_manual() override;
    bool init();
    bool onArguments() override;
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    vqManual* manual = nullptr; // owned
    int32_t state = stateFadeIn;
    int32_t counter = 0;
    // A page asked for before the manual was loaded: applied once the load knows the page count.
    int32_t requestedPage = -1;
};

// The scene makers of indices 10 to 13.
vqScene* makeKeyConfigScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeLanguageScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeManualScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeSystemMenuScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
