#pragma once
// The save slots. Scene 14, "slots": the three slot headers, to start a game from a slot, save
// into one, clear one or copy one onto another; its mode is the scene value. Scene 7, "oprSlot":
// the small menu of the slot scene's copy item, choosing between copy and clear. Each mode starts
// its own event section, and confirmations are asked with a yes/no menu.

#include "app/scenes/scene_services.h"
#include "game/state/slot_header.h"
#include "game/state/state_draw.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"

#include <cstdint>

class vqScene_slots : public vqGameScene {
public:
    explicit vqScene_slots(const vqSceneServices& given) : vqGameScene(given) {}

    enum Mode : int32_t {
        modeStart = 0,
        modeSave = 1,
        modeClear = 2,
        modeCopy = 3,
        modePaste = 4,
        modeCount
    };
    enum Confirm : int32_t { choosing = 0, confirmStart = 1, confirmClear = 2, showingResult = 4 };
    enum Item : int32_t { itemCopy = 3, itemBack = 4 };
    // What updateYesNo gives.
    enum Answer : int32_t { answerYes = 0, answerNo = 1, answerNone = 2 };
    static constexpr int32_t headerCount = 3;

    struct ModeRow {
        int32_t captionWord;
        const char* section;
        int32_t backRect;
    };
    static const ModeRow modeTable[modeCount];

    bool onArguments() override;
    // The name, the headers with their box from "slothead", the slot menu and the yes/no menu.
    bool init(znCatalog& catalog);
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    void refreshSlots();
    void askStartSlot(int32_t slot);
    void askClearSlot(int32_t slot);
    void saveToSlot(int32_t slot);
    void startPaste(int32_t slot);
    void pasteToSlot(int32_t slot);
    int32_t updateYesNo(const vqInput& input);

    int32_t confirm = choosing;
    vqSlotHeader headers[headerCount];
    int32_t mode = modeStart;
    int32_t startSlot = 0;
    int32_t pasteSource = 0;
    int32_t targetSlot = 0;
    int32_t pasteMark = -1;
    int32_t frameCounter = 0;
    vqSelectList slotMenu;
    vqSelectList yesNo;
    vqSceneCaption* shownCaption = nullptr; // the manager's, kept from enter for the paste mode

private:
    // The slot headers' painter over the record's font0, which the scene draws with only when it
    // has one.
    vqStatePainter painter(vqDraw& context) const;
    void updateChoosing(vqInput& input, vqSysRequest& request);
    void updateStart(const vqInput& input);
    void updateClear(const vqInput& input);
    void updateResult(const vqInput& input);
    void goBack(vqSysRequest& request);
    // The slot made current (and "profidx" written), the question's section, the yes/no on "no".
    void ask(int32_t slot, const char* section, int32_t state);
};

class vqScene_oprSlot : public vqGameScene {
public:
    enum Item : int32_t { itemCopy = 0, itemClear = 1, itemBack = 2 };

    explicit vqScene_oprSlot(const vqSceneServices& given) : vqGameScene(given) {}

    bool init();
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    vqSelectList menu;
};

vqScene* makeSlotScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeSlotOperationsScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
