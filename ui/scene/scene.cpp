/*
 * Steps and draws the interface through one current scene at a time, with a shared caption and a
 * steerable pointer beside it. Switches pass through select, which leaves the old scene, stacks
 * its record and marks the new one pending; the next manager update enters it. popScenes takes
 * records back off the stack and hands the stored arguments to the scene again. Nothing can be
 * selected until createScenes has filled the table, because select refuses an empty slot. Drawing
 * follows the scene noted at the start of the last update, so a scene is not drawn between its
 * selection and its enter.
 */
#include "ui/scene/scene.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/data/words.h"
#include "engine/input/pointer_set.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/input/input.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cstring>
#include <new>

const char* const sceneNameTable[sceneCount] = {"auto",     "dBGM",  "dFlags",  "dMenu",   "dParams",
                                                "dInteger", "drama", "oprSlot", "field",   "world",
                                                "keyco",    "lang",  "manual",  "sysmenu", "slots"};

namespace {

// Null counts as short enough. With the limit at 31, a 31-character name passes and a 32-character
// one fails, which leaves room for the terminator in the 32-byte fields.
bool tooLong(const char* text) {
    return text && std::strlen(text) > static_cast<size_t>(sceneNameLimit);
}

// Null gives an empty name. strncpy writes no terminator when the source fills its count, so the
// last byte is set by hand.
void copyName(char (&out)[32], const char* text) {
    out[0] = '\0';
    if (text) std::strncpy(out, text, sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

// A range test, so it depends on the four debug indices 2 to 5 staying consecutive in the enum.
bool debugPointerScene(int32_t index) {
    return index >= sceneDebugFlags && index <= sceneDebugInteger;
}

} // namespace

// ---- the caption

void vqSceneCaption::setWord(int32_t index) {
    // Parks the box just outside the left edge, from where slide brings it in. With a padding of 6
    // and a word 40 wide, fullWidth is 2 * 6 + 40 = 52 and x starts at -52. Without a font the
    // width counts as 0.
    word = index;
    text = wordGet(index);
    const float width = font ? static_cast<float>(std::max(0, font->textWidth(text))) : 0;
    fullWidth = 2 * padX + width;
    x = -fullWidth;
    y = 2 * stretch + padY;
    shown = true;
}

void vqSceneCaption::slide() {
    // The min stops the last step at the padding. From -52 to 6 is 58 in steps of 52 / 12, about
    // 4.33, so the fourteenth step is cut short.
    if (x < padX) x = std::min(padX, x + fullWidth / 12);
}

void vqSceneCaption::draw(vqDraw& context) {
    if (!shown || !font) return;
    const float width = static_cast<float>(std::max(0, font->textWidth(text)));
    // The frame reaches two paddings left of the text but one to the right. At rest x equals padX,
    // so the left edge lies one padding outside the screen.
    if (hasFrame && frames)
        frames->draw(
            context, frameSubject,
            {x - 2 * padX, y - padY, x + width + padX, y + static_cast<float>(font->cellHeight) + padY},
            1.0f);
    font->drawText(x, y, alignLeft, 1.0f, nullptr, text);
}

// ---- the virtual pointer

void vqVirtualPointer::update(const vqInput& input) {
    if (!on) return;
    // The speed applies to each axis separately, and opposite directions held together cancel out.
    const float speed = (input.held & buttonShot) ? 6.0f : 3.0f;
    if (input.held & buttonLeft) x -= speed;
    if (input.held & buttonUp) y -= speed;
    if (input.held & buttonRight) x += speed;
    if (input.held & buttonDown) y += speed;
    // The inner max keeps the upper bound from falling below 0 when the screen size is 0, since
    // clamp requires its low bound not to exceed the high one.
    x = std::clamp(x, 0.0f, std::max(0.0f, screenWidth - 1));
    y = std::clamp(y, 0.0f, std::max(0.0f, screenHeight - 1));
    // The position has already moved, so a held point follows, or is removed, at the new place.
    // The set is addressed by nearness, with no handle kept to the point that was added.
    if (pressed) {
        if (input.released & buttonOk) {
            if (pointers) pointers->removeNearest(x, y);
            pressed = false;
        } else if (pointers) {
            pointers->moveNearest(x, y);
        }
    } else if (input.pressed & buttonOk) {
        if (pointers) pointers->add(x, y);
        pressed = true;
    }
    // Holding keeps the counter at 0, so the picture rests on its first image until the release.
    frames = pressed ? 0 : frames + 1;
}

void vqVirtualPointer::draw(vqDraw& context) const {
    if (!on) return;
    const float s = stretch;
    // The image changes every four counts: 0 to 3 take the one at 152, 4 to 7 the one at 160, 8 to
    // 11 the first again. Source coordinates are scaled by the stretch.
    const float left = ((frames / 4) % 2 == 1) ? 160 : 152;
    context.putCentred(x, y, area, {left * s, 16 * s, (left + 8) * s, 24 * s});
}

void vqVirtualPointer::turnOff() {
    // The point must go before pressed is cleared, because that flag is the sole record that one
    // is held.
    if (pressed && pointers) pointers->removeNearest(x, y);
    pressed = false;
    on = false;
}

// ---- the scene base

vqScene::~vqScene() {
    freeAndNull(name);
}

bool vqScene::enter(znCatalog&, vqDraw&, vqSceneCaption&) {
    return true;
}
bool vqScene::update(vqInput&, vqSysRequest&) {
    return true;
}
bool vqScene::preDraw(znCatalog&, vqDraw&) {
    return true;
}
bool vqScene::draw(vqDraw&, const znRectF&) {
    return true;
}

bool vqScene::setArguments(const char* text, const char* text2, int32_t value) {
    // Both names are checked before either is copied, so a refused call keeps the previous
    // arguments whole.
    for (const char* t : {text, text2})
        if (t && std::strlen(t) >= sizeof argName) {
            errorSet("snov:%s", t);
            return false;
        }
    copyName(argName, text);
    copyName(argName2, text2);
    argValue = value;
    // Runs once all three values are stored, so an override can read them together. Its result
    // does not affect the return value.
    onArguments();
    return true;
}

bool vqScene::takeClick(float& outX, float& outY) {
    const znPointerPoint* first = pointers ? pointers->point(0) : nullptr;
    // The latch clears just here, in a call that finds no point. A scene therefore has to keep
    // calling this between presses, or the next press looks like the old one continuing.
    if (!first) {
        clickLatch = false;
        return false;
    }
    // The position is written for a held point too, although the call then returns false.
    outX = first->x;
    outY = first->y;
    const bool fresh = !clickLatch;
    clickLatch = true;
    return fresh;
}

bool vqScene::switchScene(int32_t index, bool clearStack) {
    return manager && manager->switchScene(index, clearStack);
}
bool vqScene::switchSceneWithArg(int32_t index, bool clearStack, int32_t value) {
    return manager && manager->switchSceneWithArg(index, clearStack, value);
}
bool vqScene::switchToField(const char* text) {
    return manager && manager->switchToField(text);
}
bool vqScene::popScenes(int32_t count) {
    return manager && manager->popScenes(count);
}

// ---- the manager

vqSceneManager::~vqSceneManager() {
    destroyScenes();
}

// Deletes the scenes without calling leave. lastUpdated and the entry are reset along with them,
// so draw and update find no deleted scene, and depth 0 puts the old stack records out of reach.
void vqSceneManager::destroyScenes() {
    for (vqScene*& s : scenes) {
        delete s;
        s = nullptr;
    }
    delete backImage;
    backImage = nullptr;
    entry = vqSceneEntry{};
    depth = 0;
    pending = false;
    lastUpdated = nullptr;
}

bool vqSceneManager::createScenes(const vqSceneMaker (&makers)[sceneCount],
                                  const vqSceneManagerServices& given, vqInput* input, znPointerSet* pointers,
                                  znCatalog& data) {
    // Drops whatever an earlier call built, so the function can be called again on the same
    // manager.
    destroyScenes();
    catalog = &data;
    services = given;
    const vqScreenMetrics* metrics = services.metrics;
    const float stretch = metrics ? metrics->stretch : 1.0f;
    caption = vqSceneCaption{};
    caption.font = services.font0;
    caption.frames = services.frames;
    caption.stretch = stretch;
    // Without the subject frame the paddings stay 0 and hasFrame stays false, and the caption
    // draws its text alone.
    if (const vqFrame* f = services.frames ? services.frames->frame(frameSubject) : nullptr) {
        caption.padX = f->padX;
        caption.padY = f->padY;
        caption.hasFrame = true;
    }
    pointer = vqVirtualPointer{};
    pointer.pointers = pointers;
    pointer.screenWidth = metrics ? metrics->baseWidth : 0;
    pointer.screenHeight = metrics ? metrics->baseHeight : 0;
    pointer.stretch = stretch;
    pointer.x = pointer.screenWidth / 2;
    pointer.y = pointer.screenHeight / 2;
    backImage = new (std::nothrow) vqBackImage;
    if (!backImage) {
        errorSet("** znMEM **");
        return false;
    }
    if (!backImage->load(data)) {
        destroyScenes();
        return false;
    }
    vqSceneSetup setup;
    setup.catalog = &data;
    setup.input = input;
    setup.pointers = pointers;
    for (int32_t i = 0; i < sceneCount; ++i) {
        // Calling an empty std::function throws, so an empty maker is treated like one that
        // returned null.
        vqScene* made = makers[i] ? makers[i](i, setup) : nullptr;
        if (!made) {
            destroyScenes();
            return false;
        }
        // These links are set after the maker returns, so a maker cannot use the back image, the
        // caption or the manager through its scene.
        made->backImage = backImage;
        made->caption = &caption;
        made->manager = this;
        scenes[i] = made;
    }
    return true;
}

bool vqSceneManager::select(int32_t index, bool clearStack) {
    // Checked first, so a refused switch leaves the current scene current and entered.
    if (index < 0 || index >= sceneCount || !scenes[index]) return false;
    // The old record is stacked even when clearStack is set, as the clearing waits for the enter.
    // The result of push is not checked: on a full stack the record is lost and the switch goes
    // on.
    if (entry.scene) {
        entry.scene->leave();
        push(entry);
    }
    // Starts from a blank record so that no name or value of the old scene carries over; the
    // callers fill in the arguments afterwards.
    entry = vqSceneEntry{};
    entry.index = index;
    entry.scene = scenes[index];
    clearStackPending = clearStack;
    pending = true;
    return true;
}

bool vqSceneManager::selectNamed(int32_t index, bool clearStack, const char* text, const char* text2,
                                 int32_t value) {
    // Checked before select, since select already leaves the old scene. The limit matches the one
    // in setArguments, so that check does not refuse a name accepted here.
    for (const char* t : {text, text2})
        if (tooLong(t)) {
            errorSet("overlen: %s", t);
            return false;
        }
    if (!select(index, clearStack)) {
        errorSet("overstk: %d", index);
        return false;
    }
    // The record keeps its own copy of the arguments for popScenes, because the scene object may
    // be given others while this record is stacked.
    entry.value = value;
    copyName(entry.name, text);
    copyName(entry.name2, text2);
    return entry.scene->setArguments(text, text2, value);
}

bool vqSceneManager::switchScene(int32_t index, bool clearStack) {
    return switchSceneWithArg(index, clearStack, 0);
}

bool vqSceneManager::switchSceneWithArg(int32_t index, bool clearStack, int32_t value) {
    if (!select(index, clearStack)) {
        errorSet("overstk: %d", index);
        return false;
    }
    entry.value = value;
    return entry.scene->setArguments(nullptr, nullptr, value);
}

bool vqSceneManager::switchToField(const char* text) {
    return selectNamed(sceneField, true, text, nullptr, 0);
}

bool vqSceneManager::push(const vqSceneEntry& pushed) {
    if (depth >= sceneStackLimit) {
        errorSet("scn stck ovr:%d", pushed.index);
        return false;
    }
    // The newest record sits in slot 0, so the rest shift up one, starting from the far end to
    // avoid overwriting a record before it is copied.
    for (int32_t i = depth; i > 0; --i) stack[i] = stack[i - 1];
    stack[0] = pushed;
    ++depth;
    return true;
}

bool vqSceneManager::pop(vqSceneEntry& out) {
    if (depth <= 0) return false;
    out = stack[0];
    for (int32_t i = 0; i + 1 < depth; ++i) stack[i] = stack[i + 1];
    stack[--depth] = vqSceneEntry{};
    return true;
}

bool vqSceneManager::popScenes(int32_t count) {
    // Checked first, so a short stack never leaves a left scene current and not pending.
    if (count < 0 || count > depth) {
        errorSet("scn stck udr:%d", count);
        return false;
    }
    uiHooks().stopAllSounds();
    // Each record passed on the way is made current and then left in the next round; the last one
    // popped stays. A count of 0 leaves nothing, but the current scene gets its arguments and its
    // enter again.
    for (int32_t i = 0; i < count; ++i) {
        if (entry.scene) entry.scene->leave();
        pop(entry);
    }
    if (entry.scene) entry.scene->setArguments(entry.name, entry.name2, entry.value);
    pending = true;
    return true;
}

void vqSceneManager::update(vqDraw& context, vqInput& input, vqToolbar* toolbar, vqSysRequest& request) {
    pointer.update(input);
    caption.slide();
    // Noted before the scene's update, which may switch to another. The frame then still draws the
    // scene that was stepped, not one awaiting its enter.
    if (entry.scene) lastUpdated = entry.scene;
    if (pending) {
        if (clearStackPending) {
            for (vqSceneEntry& e : stack) e = vqSceneEntry{};
            depth = 0;
        }
        clearStackPending = false;
        if (entry.scene) {
            if (catalog) entry.scene->enter(*catalog, context, caption);
            if (services.screenLog)
                services.screenLog->push("scene[%s]", entry.scene->name ? entry.scene->name : "");
        }
        // Every enter lets go of a point the pointer holds; only the debug scenes keep it on.
        pointer.turnOff();
        pointer.on = debugPointerScene(entry.index);
        // Off in the debug scenes: no mode change, no request, no drawing and no drag there.
        if (toolbar) toolbar->setSceneMode(debugPointerScene(entry.index));
        pending = false;
    }
    // Scenes and faders advance on these two status values alone. The pending enter above and the
    // steps below run under any status.
    const int32_t status = uiHooks().savePlayStatus();
    if (status == 256 || status == 257) {
        if (entry.scene) entry.scene->update(input, request);
        if (services.faderA) services.faderA->update();
        if (services.faderB) services.faderB->update();
    }
    uiHooks().updateSaveStatus();
    if (showLogs() && services.screenLog) services.screenLog->update();
    if (services.popMsg) services.popMsg->countDown();
    if (services.screenFade) services.screenFade->update();
    uiHooks().startMarkedSounds();
}

void vqSceneManager::draw(vqDraw& context, const znRectF& view) {
    if (lastUpdated) lastUpdated->draw(context, view);
    if (services.faderA) services.faderA->draw(context);
    if (services.faderB) services.faderB->draw(context);
    uiHooks().drawPhaseOverlay(context);
    uiHooks().drawSaveStatus(context);
    if (services.screenFade) services.screenFade->draw(context);
    if (services.popMsg) services.popMsg->draw(context);
    caption.draw(context);
    pointer.draw(context);
    // The log is placed at half the base width, so at 160 on a screen 320 wide.
    if (showLogs() && services.screenLog)
        services.screenLog->draw(services.metrics ? services.metrics->baseWidth / 2 : 0, 8, context);
}

bool vqSceneManager::showLogs() const {
    return services.debugFlags && services.debugFlags->showLogs;
}

void vqSceneManager::callResourcesReloaded() {
    // Reaches the scenes that are not current as well, since they stay alive between their enters.
    for (vqScene* s : scenes)
        if (s) s->onResourcesReloaded();
}
