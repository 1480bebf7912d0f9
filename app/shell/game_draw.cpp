// The drawing of each game state, the error screen and the overlays, and the frame's present.
#include "app/shell/game.h"

#include "app/scenes/scene_table.h"
#include "app/shell/main_window.h"
#include "engine/data/error.h"
#include "engine/data/words.h"
#include "engine/input/pointer_set.h"
#include "game/save/save_storage.h"
#include "game/state/game_state.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/select_list.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <cmath>

// Does nothing while either the toolbar or the draw context is missing, so the states that call it
// need no toolbar check of their own.
void drawToolbar(const znRectF& clip) {
    if (gToolbar && gDraw) gToolbar->draw(*gDraw, clip);
}

void vqGame::resetQueues() {
    if (gDraw && gDraw->ready) gDraw->table.resetQueues();
}

void vqGame::drawLanguageList(const znRectF& view) {
    if (!gDraw) return;
    // splashColor holds alpha first, while fill takes alpha last, hence the index order 1, 2, 3,
    // 0. The default {1, 0, 0, 0} becomes 0, 0, 0, 1: opaque black.
    gDraw->fill(textureBack, {0, 0, metricsWidth(), metricsHeight()}, splashColor[1], splashColor[2],
                splashColor[3], splashColor[0]);
    // The list is placed by its top edge, so half its height is taken off the middle: on a screen
    // 240 high, a list of 60 starts at 120 - 30 = 90.
    if (languageList)
        languageList->draw(*gDraw, metricsWidth() / 2, metricsHeight() / 2 - languageList->totalHeight() / 2);
    drawToolbar(view);
}

void vqGame::drawSavePrepare() {
    if (!gDraw) return;
    gDraw->fill(textureBack, {0, 0, metricsWidth(), metricsHeight()}, splashColor[1], splashColor[2],
                splashColor[3], splashColor[0]);
    gDraw->putCentred(metricsWidth() / 2, metricsHeight() / 2, areaMap2, splashRect);
    // The progress needs bit 0 of splashFlags, the storage and font0; without any one of them only
    // the splash picture shows.
    if ((splashFlags & 1) && gSaveStorage && gFont0) {
        vqScreenSaveTarget target(*gDraw, *gFont0);
        gSaveStorage->drawPrepare(target);
    }
}

void vqGame::drawLoading() {
    if (!gDraw) return;
    gDraw->fill(textureBack, {0, 0, metricsWidth(), metricsHeight()}, 0, 0, 0, 1);
    gDraw->putCentred(metricsWidth() / 2, metricsHeight() / 2, areaMap2, splashRect);
    if (!(splashFlags & 2)) return;
    const float s = metricsStretch();
    for (int32_t i = 0; i < 5; ++i) {
        // One mark for each loading step, 0 to 4. Marks up to and including the current step take
        // the cell at 224, later ones the cell at 216: at step 2, marks 0 to 2 differ from 3 and
        // 4. Cells and positions are in base pixels, so both are scaled by s.
        const float left = (i <= loadingStep ? 224 : 216) * s;
        gDraw->putCentred((16 + 8 * static_cast<float>(i)) * s, 15 * s, areaCursor,
                          {left, 24 * s, left + 8 * s, 32 * s});
    }
}

void vqGame::drawRunning(const znRectF& view, znPointerSet& pointers) {
    if (!gDraw || !gScenes) return;
    // The scene's preDraw has to come before the scenes are drawn; there may be no current scene.
    if (vqScene* scene = gScenes->current()) scene->preDraw(*catalog, *gDraw);
    gScenes->draw(*gDraw, view);
    const float s = metricsStretch();
    // The area count is checked first because areaDebug is used as an index into the areas.
    if (gDebugFlags.showTouch && gDraw->areaCount > areaDebug)
        for (int32_t i = 0; i < pointers.count(); ++i) {
            const znPointerPoint* p = pointers.point(i);
            // Half of the 8-pixel mark is taken off each way, which centres it on the touch point.
            gDraw->put(p->x - 4, p->y - 4, areaDebug, {248, 16, 256, 24});
        }
    if (gDebugFlags.showInfo && gFont1) gFont1->drawf(2 * s, 0, "scns stck:%d", gScenes->depth);
    drawToolbar(view);
    // Shows while the start tick is set, and for as long as the rate stays above 60. The rate is
    // divided as a double to keep the fraction: 90 gives "speed 1.5".
    if ((speedOverlayStart != 0 || speedOverlayRate > 60) && gFont1)
        gFont1->drawfAligned(alignRight, metricsWidth() - 8 * s,
                             metricsHeight() - 8 * s - static_cast<float>(gFont1->cellHeight), "speed %0.1f",
                             static_cast<double>(speedOverlayRate) / 60.0);
}

void vqGame::drawError() {
    if (!gDraw || !gFont1) return;
    const float s = metricsStretch(), h = static_cast<float>(gFont1->cellHeight);
    const float w = metricsWidth(), middle = metricsHeight() / 2;
    // The box reaches 4 base pixels beyond the three text rows. With s = 1 and h = 8 it spans 20
    // either side of the middle, and the rows start at -16, -4 and +8, the last ending at +16.
    gDraw->fill(textureDebug, {8 * s, middle - (4 * s + 2 * h), w - 8 * s, middle + (4 * s + 2 * h)}, 0.9f,
                0.1f, 0.1f, 0.5f);
    char time[32] = {}, text[1024] = {};
    errorTime(time, sizeof time);
    errorText(text, sizeof text);
    gFont1->drawText(w / 2, middle - 2 * h, alignCentre, 1.0f, nullptr, wordGet(14));
    gFont1->drawText(w / 2, middle - h / 2, alignCentre, 1.0f, nullptr, time);
    gFont1->drawText(w / 2, middle + h, alignCentre, 1.0f, nullptr, text);
}

void vqGame::drawInfoOverlay(int32_t currentRate) {
    if (!gDraw || !gFont1) return;
    const float s = metricsStretch(), w = metricsWidth(), h = metricsHeight();
    const float* phase = window_ ? window_->phase : nullptr;
    // Without a window phase is null and no marker is drawn.
    for (int32_t i = 0; i < 4 && phase; ++i) {
        // Each marker swings 16 base pixels either side of its centre: with w = 320 and s = 1,
        // from 287 to 319, and 303 at phase 0. Truncating keeps it on whole pixels.
        const float x = std::trunc(std::sin(phase[i]) * 16 * s + w - 16 * s - s / 2);
        gDraw->put(x, std::trunc(h - 8 * s), areaDebug, {224 * s, 24 * s, 225 * s, 32 * s});
    }
    const float x = w - 16 * static_cast<float>(gFont1->byteWidth);
    float y = h - 10 * s;
    const float row = static_cast<float>(gFont1->cellHeight);
    // The rows stack upwards, so y moves up one row before each line is drawn.
    y -= row;
    gFont1->drawf(x, y, "refreDC:%d", window_ ? window_->host.refreshRate() : 0);
    y -= row;
    gFont1->drawf(x, y, "refreCo:%d", drawsLastSecond);
    y -= row;
    gFont1->drawf(x, y, "proc Co:%d/%d", updatesLastSecond, currentRate);
}

void vqGame::drawFps(int32_t updatesPerSecond) {
    if (!gFont1) return;
    const float s = metricsStretch();
    gFont1->drawfAligned(alignRight, metricsWidth() - 8 * s,
                         metricsHeight() - 8 * s - static_cast<float>(gFont1->cellHeight), "FPS: %d",
                         updatesPerSecond);
}

bool vqGame::present(bool noVerticalSync) {
    if (!gDraw || !gDraw->ready) return false;
    // Slot 0 is never drawn.
    constexpr int32_t most = sizeof layerOrder.slots / sizeof layerOrder.slots[0];
    int32_t layers[most];
    int32_t count = 0;
    // Keeps the order of the positive slots and closes the gaps: 3, 0, 5 becomes 3, 5 with a count
    // of 2. The bound on i also keeps count within layers.
    for (int32_t i = 0; i < layerOrder.count && i < most; ++i)
        if (layerOrder.slots[i] > 0) layers[count++] = layerOrder.slots[i];
    return gDraw->table.presentFrame(layers, count, noVerticalSync);
}

bool vqGame::presentBlankFrame() {
    if (!gDraw || !gDraw->ready) return false;
    // Drops whatever was already queued, so that the black fill is all this frame draws.
    resetQueues();
    gDraw->fill(textureSystem, {0, 0, metricsWidth(), metricsHeight()}, 0, 0, 0, 1);
    gDraw->table.uploadSurfaces(false);
    bool ok = gDraw->table.beginFrame();
    // endFrame runs only after a beginFrame that succeeded, and even when the system texture is
    // missing, so a begun frame is closed.
    if (ok) {
        if (znwTexture* t = gDraw->texture(textureSystem)) t->drawQueue();
        ok = gDraw->renderer->endFrame(false);
    }
    // Runs after a failure too, so the black fill does not stay queued for the next frame.
    resetQueues();
    return ok;
}

bool vqGame::resizeDraw(int32_t width, int32_t height, int32_t magnification) {
    if (!gDraw || !gDraw->ready) return false;
    // resize requires this output; callers here learn only whether it succeeded.
    bool changed = false;
    return gDraw->resize(width, height, static_cast<float>(magnification), changed);
}

bool vqGame::isDragArea(float x, float y) {
    // Presses on the buttons reach the game; in the debug scenes nothing drags.
    if (gToolbar && (gToolbar->mode == vqToolbar::modeOff || gToolbar->hitButton(x, y) != 0)) return false;
    // The strip is 16 base pixels high, its lower edge excluded: at a stretch of 3, y from 0 to
    // just under 48. x matters only for the button test.
    return y >= 0 && y < 16.0f * metricsStretch();
}
