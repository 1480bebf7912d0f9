/*
 * Shows a list of six choices that lead back to the field, on to other scenes or out of the
 * session, with a yes/no list before the choices that end it. init builds both lists once and
 * enables items from the "sysmenu" table, enter resets the state for a new showing, and update and
 * draw work on one list at a time. The field question ties them together: questionNone means the
 * menu is live, another value means the yes/no list is, and it also selects the request that a yes
 * posts.
 */
#include "app/scenes/menu_scenes.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <cstring>
#include <new>

namespace {

// Up, up, down, down, left, right, left, right, each let go before the next; nothing reads how far
// the player got.
constexpr uint32_t sequenceSteps[vqInputSequence::stepCount] = {
    buttonUp,   0, buttonUp,    0, buttonDown, 0, buttonDown,  0,
    buttonLeft, 0, buttonRight, 0, buttonLeft, 0, buttonRight, 0,
};

// The return value tells whether the key has a cell; the setting itself comes back in flag. A
// missing key gives false in both, and the comparison is exact, so "Yes" or "1" reads as off.
bool readFlag(const znTextTable& table, const char* key, bool& flag) {
    const char* value = nullptr;
    flag = false;
    if (!table.getCell(value, 1, key)) return false;
    flag = std::strcmp(value, "yes") == 0;
    return true;
}

} // namespace

bool vqScene_sysmenu::init(const znCatalog& catalog) {
    if (!strDup(name, "sysmenu")) return false;
    znTextTable table;
    if (!catalog.loadIni(table, "sysmenu", true)) return false;
    bool framed = false;
    // A missing key is remembered in ok and fails init at the end, after the lists have been
    // built.
    bool ok = readFlag(table, "frame", framed);
    if (framed) {
        frame = services.frames ? services.frames->frame(frameNormal) : nullptr;
        if (!frame) {
            errorSet("sysmenu frame");
            return false;
        }
    }
    // The 32 and 34 of the last two items are also the words draw shows above the yes/no list, so
    // both places have to change together.
    static const vqSelectItemDef items[] = {{itemResume, 35, 0, 0}, {itemManual, 10, 0, 0},
                                            {itemKeys, 8, 0, 0},    {itemLanguage, 11, 0, 0},
                                            {itemTitle, 32, 0, 0},  {itemQuit, 34, 0, 0}};
    // Type 0 is yes and type 1 is no; update tests for 0, and the cursor is put on 1.
    static const vqSelectItemDef answers[] = {{0, 27, 0, 0}, {1, 28, 0, 0}};
    if (!menu.create(services.font0, alignCentre, 6, 1, nullptr) || !menu.setItems(items, 6) ||
        !yesNo.create(services.font0, alignCentre, 2, 1, nullptr) || !yesNo.setItems(answers, 2))
        return false;
    menu.frame = yesNo.frame = frame;
    menu.markItem(itemResume);
    yesNo.markItem(1);
    sequence.table = sequenceSteps;
    sequence.active = true;
    static const struct {
        const char* key;
        int32_t item;
    } flags[] = {
        {"keyconf", itemKeys}, {"manual", itemManual}, {"language", itemLanguage}, {"to_title", itemTitle}};
    for (const auto& f : flags) {
        bool on = false;
        // readFlag stands to the left of && so that it runs for each key. The other way round, one
        // missing key would leave the later items disabled whatever the table says.
        ok = readFlag(table, f.key, on) && ok;
        menu.setItemEnabled(f.item, on);
    }
    return ok;
}

bool vqScene_sysmenu::enter(znCatalog& data, vqDraw& context, vqSceneCaption& shownCaption) {
    menuLoadBackImage(backImage, data, context, 5, services.stretch());
    question = questionNone;
    answered = false;
    yesNo.setCursorByType(1);
    menu.setCursorByType(itemResume);
    menu.layout();
    yesNo.layout();
    shownCaption.setWord(9);
    menuFadeIn(services);
    uiMarkSound(seDlgQuest);
    sequence.position = 0;
    sequence.lastMask = 0;
    return true;
}

bool vqScene_sysmenu::update(vqInput& input, vqSysRequest& request) {
    int32_t type = 0;
    bool cancelled = false;
    if (question == questionNone) {
        // The held mask is fed in, not the new presses: the 0 steps of the table stand for
        // released buttons, which a mask of presses can't tell from a button kept down.
        sequence.feed(input.held);
        menu.update(input);
        if (!menu.result(type, cancelled) || cancelled) return true;
        switch (type) {
        case itemResume:
            return switchScene(sceneField, true);
        case itemManual:
            return switchSceneWithArg(sceneManual, false, -1);
        case itemKeys:
            // Pad mode when the item was chosen with a pad.
            return switchSceneWithArg(sceneKeyConfig, false, menu.decisionDevice);
        case itemLanguage:
            return switchScene(sceneLanguage, false);
        case itemTitle:
        case itemQuit:
            // The question starts on "no". Returning here keeps the press that chose the item from
            // reaching the yes/no list in the same update.
            yesNo.setCursorByType(1);
            question = type == itemTitle ? questionTitle : questionQuit;
            return true;
        default:
            return true;
        }
    }
    yesNo.update(input);
    // Cancel is not an answer: the question stays up until yes or no is chosen.
    if (!yesNo.result(type, cancelled) || cancelled) return true;
    if (type == 0) {
        // The list stays decided until the request is served: the time is written and the request
        // posted once.
        if (answered) return true;
        answered = true;
        menus().saveLastTime();
        request.post(question == questionTitle ? vqSysRequest::restart : vqSysRequest::quit, 0);
        return true;
    }
    menu.setCursorByType(itemResume);
    question = questionNone;
    return true;
}

// Puts the question one and a half text cells, and the frame padding, above the yes/no list. With
// a screen height of 272, a list 40 high, a cell of 16 and no frame: 232 / 2 is 116, less 8, less
// 16, gives 92.
float vqScene_sysmenu::questionY() const {
    const float h = services.screenHeight();
    const int32_t cell = services.font0 ? services.font0->cellHeight : 0;
    const float pad = frame ? frame->padY : 0;
    return static_cast<float>(static_cast<int32_t>(h - yesNo.totalHeight()) / 2) -
           static_cast<float>(cell / 2) - static_cast<float>(cell) - pad;
}

bool vqScene_sysmenu::draw(vqDraw& context, const znRectF& view) {
    menuDrawBackImage(backImage, context, view);
    const float w = services.screenWidth(), h = services.screenHeight();
    if (question != questionNone && services.font0) {
        const char* text = wordGet(question == questionTitle ? 32 : 34);
        services.font0->drawText(w / 2, questionY(), alignCentre, 1.0f, nullptr, text);
    }
    vqSelectList& shown = question == questionNone ? menu : yesNo;
    const float pad = shown.font ? static_cast<float>(shown.font->framePadX) : 0;
    // Laid out from the frame padding; the centred column sits on that x.
    shown.draw(context, w / 2 - pad, static_cast<float>(static_cast<int32_t>(h - shown.totalHeight()) / 2));
    return true;
}

vqScene* makeSystemMenuScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    // A setup without a catalog counts as a failed init; the test has to come before the pointer
    // is used.
    return makeSceneWith<vqScene_sysmenu>(
        index, sceneSystemMenu, setup, services,
        [&](vqScene_sysmenu& scene) { return setup.catalog && scene.init(*setup.catalog); });
}
