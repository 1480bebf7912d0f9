/*
 * Three editors change game state directly: flags, the goods in the bag and named integers. The
 * flag and integer editors share a number pad set up by initPadScene, while the goods grid and the
 * integer editor also have a close button in a panel of their own. Flags and integers are written
 * as soon as an entry is confirmed; the goods grid works on a copy that enter fills from the bag
 * and leave writes back. The factories at the end run init before handing a scene out, because the
 * constructors leave pads and panels without a pointer set.
 */
#include "app/scenes/debug_scenes.h"

#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "engine/input/pointer_set.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/ui_services.h"

#include <cmath>
#include <new>

namespace {

bool backOut(const vqInput& input) {
    return (input.pressed & buttonOk) && (input.held & buttonCancel);
}

const vqFrame* padFrame(const vqSceneServices& services) {
    return services.frames ? services.frames->frame(1) : nullptr;
}

// The touch areas' colour index of the panels: 18 while "show touch" is on.
int32_t touchColour(const vqSceneServices& services) {
    return services.debugFlags && services.debugFlags->showTouch ? 18 : 0;
}

// The scene's name and a pad frame; false with the error recorded.
bool nameScene(vqScene& scene, const char* name) {
    if (!strDup(scene.name, name)) {
        errorSet("** znMEM **");
        return false;
    }
    return true;
}

void drawBack(const vqScene& scene, vqDraw& context, const znRectF& view) {
    if (scene.backImage) scene.backImage->draw(context, view, 0, 0);
}

void closeButtonAt(vqPanelButton& b, float x, float y, float extent, const char* label) {
    b = vqPanelButton{};
    b.x = x;
    b.y = y;
    b.left = b.top = b.right = b.bottom = extent;
    b.kind = panelPush;
    b.label = label;
}

} // namespace

// ---- The flag editor

vqScene_dFlag::vqScene_dFlag(const vqSceneServices& given) : vqGameScene(given), pad(nullptr, nullptr) {}

// Common to the flag and integer editors. The frame is looked up before the pad is touched, so a
// failure leaves the pad as constructed, and the factory then deletes the scene.
bool initPadScene(vqGameScene& scene, const char* sceneName, vqNumPad& pad, znPointerSet* pointerSet) {
    if (!nameScene(scene, sceneName)) return false;
    const vqFrame* frame = padFrame(scene.services);
    if (!frame) {
        errorSet("%s:frame 1", sceneName);
        return false;
    }
    scene.pointers = pointerSet;
    pad.frame = frame;
    pad.panel.pointers = pointerSet;
    const float s = scene.services.stretch();
    pad.layout(88 * s, 4 * s);
    return true;
}

bool vqScene_dFlag::init(znPointerSet* pointerSet) {
    return initPadScene(*this, "dFlags", pad, pointerSet);
}

// The scene argument picks the set, and flags() looks it up again on each call, so cursor and
// scroll position may come from a set of another size until moveTo has run.
bool vqScene_dFlag::onArguments() {
    gameSet = argValue != 0;
    return true;
}

vqFlags* vqScene_dFlag::flags() const {
    return gameSet ? services.globalFlags : services.userFlags;
}

bool vqScene_dFlag::isOn(int32_t n) const {
    const vqFlags* set = flags();
    return set && n > 0 && n < set->flagCount() && (n == 1 || set->isSet(n));
}

// Wrapping goes to the opposite end and is not a modulo: with 100 flags, row -1 becomes 99, while
// 100 and 250 both become 0. An empty or missing set gives 0.
void vqScene_dFlag::moveTo(int32_t row, bool showInPad) {
    const vqFlags* set = flags();
    const int32_t count = set ? set->flagCount() : 0;
    cursor = count <= 0 ? 0 : row < 0 ? count - 1 : row >= count ? 0 : row;
    // The list scrolls just far enough to show the cursor: with 25 visible rows and top 0, moving
    // to row 30 sets top to 6.
    if (cursor < top) top = cursor;
    if (top < cursor + 1 - visibleRows) top = cursor + 1 - visibleRows;
    if (showInPad) pad.setValue(cursor);
}

void vqScene_dFlag::toggleCurrent() {
    vqFlags* set = flags();
    if (!set) return;
    if (isOn(cursor))
        set->clear(cursor);
    else
        set->set(cursor);
    // The state is read back after the change, so the sound tells what isOn now reports rather
    // than which call was made.
    uiMarkSound(isOn(cursor) ? seDlgPi0 : seDlgPi1);
}

bool vqScene_dFlag::enter(znCatalog&, vqDraw&, vqSceneCaption& shownCaption) {
    selectBackImage(*this, 0);
    const float s = services.stretch();
    // Must be set before moveTo, which scrolls by it. A height of 240 at stretch 1 gives (240 -
    // 28) / 8 = 26.5, so 26 rows; the lower bound of 1 keeps a row visible on a tiny screen.
    visibleRows =
        std::max(1, static_cast<int32_t>(std::trunc((services.screenHeight() * s - 28 * s) / (8 * s))));
    moveTo(cursor, false);
    shownCaption.setWord(gameSet ? 55 : 54);
    pad.panel.resetButtons();
    return true;
}

bool vqScene_dFlag::update(vqInput& input, vqSysRequest&) {
    if (backOut(input)) {
        uiMarkSound(seDlgPi1);
        return popScenes(1);
    }
    if (input.held & buttonStop) {
        int32_t step = 0;
        if (input.pressed & buttonUp) step = -1;
        if (input.pressed & buttonDown) step = 1;
        if (step) moveTo(cursor + step, true);
        if (input.pressed & buttonOk) toggleCurrent();
    }
    switch (pad.update()) {
    case vqNumPad::resultDigit:
        // The pad is not written back here, because its value is where the row came from. A number
        // past the end moves the cursor to 0 while the pad keeps what was typed.
        moveTo(pad.value(), false);
        break;
    case vqNumPad::resultOk:
        moveTo(pad.value(), false);
        toggleCurrent();
        break;
    case vqNumPad::resultExit:
        return popScenes(1);
    default:
        break;
    }
    return true;
}

bool vqScene_dFlag::draw(vqDraw& context, const znRectF& view) {
    drawBack(*this, context, view);
    const float s = services.stretch();
    const vqFlags* set = flags();
    const int32_t count = set ? set->flagCount() : 0;
    if (vqFont* font1 = services.font1) {
        for (int32_t row = 0; row < visibleRows && top + row < count; ++row)
            font1->drawf(12 * s, 28 * s + static_cast<float>(row) * 8 * s, "%04d %s", top + row,
                         isOn(top + row) ? "@" : "\xE3\x83\xBB"); // U+30FB
    }
    if (cursor >= top && cursor < top + visibleRows)
        context.put(4 * s, 28 * s + static_cast<float>(cursor - top) * 8 * s, areaDebug,
                    {224 * s, 16 * s, 232 * s, 24 * s});
    pad.draw(context, 0, touchColour(services));
    return true;
}

// ---- The goods grid

vqScene_dParam::vqScene_dParam(const vqSceneServices& given)
    : vqGameScene(given), panel(closeButton, 1, nullptr, 31, 32) {}

bool vqScene_dParam::init(znPointerSet* pointerSet) {
    if (!nameScene(*this, "dParams")) return false;
    pointers = pointerSet;
    const float s = services.stretch();
    closeButtonAt(closeButton[0], services.screenWidth() * s - 20 * s, services.screenHeight() * s - 32 * s,
                  8 * s, "close");
    // Replaces the panel made in the constructor, which had no pointer set to read from.
    panel = vqButtonPanel(closeButton, 1, pointerSet, 31, 32);
    return true;
}

bool vqScene_dParam::enter(znCatalog&, vqDraw&, vqSceneCaption& shownCaption) {
    // Emptied before anything can fail: leave takes an empty checks to mean that the bag must not
    // be touched.
    checks.clear();
    const vqGoodsList* equip = services.equip;
    const int32_t size = equip ? static_cast<int32_t>(equip->table.size()) : 0;
    if (size <= 0) {
        errorSet("** znMEM-z **");
        return false;
    }
    checks.assign(static_cast<size_t>(size), 0);
    // Ids index both checks and the equipment table, so ids outside the table are skipped, and 0
    // counts as no goods. Several slots with the same goods end up as one check.
    for (const vqGoodsSlot& slot : equip->slots)
        if (slot.goods && slot.goods->id > 0 && slot.goods->id < size) checks[slot.goods->id] = 1;
    clickLatch = false;
    explanation = "";
    shownCaption.setWord(53);
    panel.resetButtons();
    return true;
}

bool vqScene_dParam::update(vqInput& input, vqSysRequest&) {
    panel.update();
    if (backOut(input) || panel.isReleased(0)) return popScenes(1);
    float x = 0, y = 0;
    if (takeClick(x, y)) toggleCellAt(x, y);
    return true;
}

// Cells are centred on their drawing position, so half a cell is added to measure from the grid's
// edge. At stretch 1, the point (50, 40) gives 38 across and 16 down: column 2, row 1, id 2 + 12 *
// 1 = 14.
void vqScene_dParam::toggleCellAt(float x, float y) {
    const float s = services.stretch();
    const float c = std::trunc(16 * s);
    if (c <= 0) return;
    const float across = x + c / 2 - std::trunc(20 * s), down = y + c / 2 - std::trunc(32 * s);
    // Tested before the division because the cast truncates towards zero: -1 / 16 would otherwise
    // become column 0 and accept a click beside the grid.
    if (across < 0 || down < 0) return;
    const int32_t column = static_cast<int32_t>(across / c), row = static_cast<int32_t>(down / c);
    // Without this, a click right of the last column would count as a cell of the next row.
    if (column >= columns) return;
    const int64_t id = column + int64_t(columns) * row;
    if (id <= 0 || id >= static_cast<int64_t>(checks.size())) return;
    checks[id] ^= 1;
    const vqGoodsDef& def = services.equip->table[id];
    // Borrows the text of the table entry, so the equipment table must keep that string unchanged
    // while the scene draws it. An undefined entry leaves the previous explanation showing.
    if (def.defined()) explanation = def.text.c_str();
}

void vqScene_dParam::drawCells(vqDraw& context) const {
    const vqGoodsList* equip = services.equip;
    if (!equip) return;
    const float s = services.stretch();
    for (size_t id = 0; id < checks.size(); ++id) {
        const float x = 20 * s + static_cast<float>(id % columns) * 16 * s;
        const float y = 32 * s + static_cast<float>(id / columns) * 16 * s;
        if (checks[id]) context.putCentred(x, y, areaItem1, {0, 32 * s, 16 * s, 48 * s});
        const vqGoodsDef& def = equip->table[id];
        if (def.defined()) context.putCentred(x, y, vqGoodsList::iconImageArea, def.icon);
    }
}

bool vqScene_dParam::draw(vqDraw& context, const znRectF& view) {
    const float s = services.stretch();
    const znRectF nine{32 * s, 32 * s, 64 * s, 64 * s};
    context.putFrame(areaMap2, nine, nine, {0, 0, services.screenWidth() * s, services.screenHeight() * s}, 1.0f);
    if (services.font1) panel.draw(context, *services.font1, touchColour(services));
    if (services.font0) services.font0->drawText(256, 8, alignLeft, 1.0f, nullptr, explanation);
    drawCells(context);
    (void)view;
    return true;
}

bool vqScene_dParam::leave() {
    // Only an enter that made the checks may change the bag.
    vqGoodsList* equip = services.equip;
    if (checks.empty() || !equip) return true;
    // The bag is rebuilt from scratch in ascending id order, so its former arrangement is not
    // kept; id 0 is left out here just as it cannot be checked.
    equip->clearBag();
    for (size_t id = 1; id < checks.size(); ++id)
        if (checks[id]) equip->addById(static_cast<int32_t>(id));
    // Leaves nothing to write back if leave runs again without a new enter.
    checks.clear();
    return true;
}

// ---- The integer editor

vqScene_dInteger::vqScene_dInteger(const vqSceneServices& given)
    : vqGameScene(given), pad(nullptr, nullptr), panel(closeButton, 1, nullptr, 31, 32) {}

bool vqScene_dInteger::init(znPointerSet* pointerSet) {
    if (!initPadScene(*this, "dInteger", pad, pointerSet)) return false;
    const float s = services.stretch();
    closeButtonAt(closeButton[0], 136 * s, 104 * s, 10 * s, "CLOSE");
    panel = vqButtonPanel(closeButton, 1, pointerSet, 31, 32);
    return true;
}

bool vqScene_dInteger::onArguments() {
    pad.setValue(0);
    return true;
}

bool vqScene_dInteger::enter(znCatalog&, vqDraw&, vqSceneCaption& shownCaption) {
    selectBackImage(*this, 0);
    editorOpen = false;
    clickLatch = false;
    shownCaption.setWord(56);
    const vqIntegers* integers = services.integers;
    // The selection survives from one visit to the next, so it is checked against the present list
    // before its value is loaded.
    if (integers && selected >= 0 && selected < integers->count()) {
        pad.setValue(integers->items[static_cast<size_t>(selected)]->value);
        pad.panel.resetButtons();
    }
    panel.resetButtons();
    return true;
}

void vqScene_dInteger::pickAtClick() {
    float x = 0, y = 0;
    const vqIntegers* integers = services.integers;
    if (!takeClick(x, y) || !integers) return;
    const float s = services.stretch();
    for (int32_t i = 0; i < integers->count(); ++i) {
        const float top = 24 * s + 17 * s * static_cast<float>(i);
        // Boxes are 16 high at a pitch of 17, leaving a gap that selects nothing: at stretch 1,
        // row 0 covers y 24 up to 40 and row 1 starts at 41, so y = 40 misses both.
        if (x < 2 * s || x >= 74 * s || y < top || y >= top + 16 * s) continue;
        selected = i;
        editorOpen = true;
        pad.setValue(integers->items[static_cast<size_t>(i)]->value);
        pad.panel.resetButtons();
        uiMarkSound(seDlgPi0);
        return;
    }
}

bool vqScene_dInteger::update(vqInput& input, vqSysRequest&) {
    if (backOut(input)) return popScenes(1);
    // Runs while the pad is open too, so clicking another row moves the pad to that integer and
    // drops the number not yet confirmed.
    pickAtClick();
    // The close button is updated and drawn just while the pad is closed, so it cannot end the
    // scene from behind the pad.
    if (!editorOpen) {
        panel.update();
        if (panel.isReleased(0)) return popScenes(1);
        return true;
    }
    switch (pad.update()) {
    case vqNumPad::resultOk:
        if (services.integers) services.integers->setAt(selected, pad.value());
        editorOpen = false;
        break;
    case vqNumPad::resultExit:
        editorOpen = false;
        break;
    default:
        break;
    }
    return true;
}

bool vqScene_dInteger::draw(vqDraw& context, const znRectF& view) {
    drawBack(*this, context, view);
    const float s = services.stretch();
    const vqIntegers* integers = services.integers;
    vqFont* font1 = services.font1;
    for (int32_t i = 0; integers && i < integers->count(); ++i) {
        const vqInteger& integer = *integers->items[static_cast<size_t>(i)];
        const float top = 24 * s + 17 * s * static_cast<float>(i);
        if (services.frames)
            services.frames->draw(context, 1, {2 * s, top, 74 * s, top + 16 * s},
                                  i == selected ? 1.0f : 0.3f);
        if (font1)
            font1->drawf(10 * s, 28 * s + 17 * s * static_cast<float>(i), "%s: %d", integer.name.c_str(),
                         integer.value);
    }
    if (editorOpen)
        pad.draw(context, 0, touchColour(services));
    else if (font1)
        panel.draw(context, *font1, touchColour(services));
    return true;
}

// Returns null if init fails, which for this scene and the integer editor includes a missing pad
// frame; the goods grid has no pad and does not need it.
vqScene* makeDebugFlagScene(int32_t, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeInitialisedScene<vqScene_dFlag>(setup, services);
}

vqScene* makeDebugParamScene(int32_t, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeInitialisedScene<vqScene_dParam>(setup, services);
}

vqScene* makeDebugIntegerScene(int32_t, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeInitialisedScene<vqScene_dInteger>(setup, services);
}
