/*
 * Lets the user pick a music piece from a list and hands the choice to the music service in two
 * steps. enter builds the list from the catalog or the music folder and adds an exit row; update
 * then alternates between choosing (phase 0) and waiting (phase 1). A decision requests the new
 * name and a stop, and load and play are requested once the service is idle or the wait has run
 * out. The list lives from a successful enter until leave, and draw marks the row last requested.
 */
#include "app/scenes/debug_scenes.h"

#include "app/scenes/scene_table.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "game/sound/bgm.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/select_list.h"
#include "ui/screen/ui_services.h"

#include <cmath>
#include <new>

void vqScene_dBGM::releaseList() {
    delete list;
    list = nullptr;
    itemCount = 0;
}

bool vqScene_dBGM::enter(znCatalog& catalog, vqDraw&, vqSceneCaption& shownCaption) {
    selectBackImage(*this, 9);
    const float s = services.stretch();
    const float w = services.screenWidth() * s, h = services.screenHeight() * s;
    viewRect = {16 * s, 16 * s, w - 16 * s, h - 16 * s};
    znStringList* pieces = nullptr;
    bool listed = false;
    if (catalog.imported)
        listed = catalog.listBgmEntries(pieces);
    else if (catalog.musicFolder)
        listed = listMusicFiles(*catalog.musicFolder, pieces);
    // A failed listing is recorded but does not end the scene: with no pieces the list still
    // offers the exit row.
    if (!listed) errorSet("no bgm.");
    const int32_t count = pieces ? pieces->count : 0;
    releaseList();
    list = new (std::nothrow) vqSelectList;
    // One row more than there are pieces: with 3 pieces the rows are 0 to 3, and row 3 is the
    // exit, which update recognises as itemCount - 1.
    bool ok = list && list->create(services.font0, alignCentre, count + 1, 1, services.listCursor);
    for (int32_t i = 0; ok && i < count; ++i) ok = list->setItemText(i, pieces->items[i]);
    ok = ok && list->setItemText(count, "= exit =") && list->markItem(count);
    delete pieces;
    if (!ok) {
        releaseList();
        return false;
    }
    itemCount = count + 1;
    list->layout();
    list->setCursor(0);
    if (vqFadeImage* faderA = services.faderA) {
        faderA->reset();
        faderA->hide();
    }
    if (services.faderB) services.faderB->fadeIn();
    shownCaption.hide();
    phase = 0;
    playingRow = -1;
    return true;
}

bool vqScene_dBGM::update(vqInput& input, vqSysRequest&) {
    if (!list) return popScenes(1);
    vqBgm* music = services.music;
    if (phase == 0) {
        list->update(input);
        list->followScroll(viewRect, false);
        int32_t type = 0;
        bool cancelled = false;
        if (!list->result(type, cancelled)) return true;
        if (cancelled || type == itemCount - 1) return popScenes(1);
        const char* piece = nullptr;
        if (!list->itemLabel(list->items[type], piece) || !piece || !music) {
            list->resetCursor();
            return true;
        }
        if (music->isCurrent(piece)) {
            list->resetCursor();
            return true;
        }
        if (!music->requestName(piece)) errorSet("bgmpst:%s", piece);
        music->requestStop(0);
        waitCounter = waitUpdates;
        phase = 1;
        playingRow = type;
        return true;
    }
    // The counter drops before it is tested, so the wait lasts at most 30 updates: the 30th brings
    // it to 0, records the timeout and still goes on to load and play.
    --waitCounter;
    if (waitCounter > 0 && music && music->isBusy()) return true;
    if (waitCounter <= 0) errorSet("bgmtout");
    if (music) {
        music->requestLoad();
        music->requestPlay(0, true);
    }
    phase = 0;
    const int32_t at = list->cursor;
    // The decision left the list out of its choosing state, so it is put back here, with the
    // configured input delay, before phase 0 asks it for a result again.
    list->state = vqSelectList::choosing;
    list->inputDelay = services.listSettings ? services.listSettings->preDelay : 0;
    list->cursor = at;
    return true;
}

bool vqScene_dBGM::draw(vqDraw& context, const znRectF& view) {
    if (backImage) backImage->draw(context, view, 0, 0);
    if (!list) return true;
    const float s = services.stretch();
    const float centre = std::trunc(services.screenWidth() * s / 2);
    vqFont* font0 = services.font0;
    const float lineHeight = font0 ? static_cast<float>(font0->cellHeight) : 16 * s;
    const znRectF bar{0, 16 * s, 152 * s, 24 * s};
    if (playingRow >= 0 && playingRow < list->count) {
        // Row positions are relative to the list; adding the view's top and subtracting scrollY
        // gives the screen position, so the mark scrolls with its row.
        const vqSelectItem& row = list->items[playingRow];
        context.putCentred(centre, viewRect.top + row.top - list->scrollY + lineHeight / 2, areaCursor, bar);
    }
    if (font0 && list->cursor >= 0 && list->cursor < list->count) {
        const vqSelectItem& row = list->items[list->cursor];
        font0->drawf(centre - bar.width() / 2, viewRect.top + row.top - list->scrollY, "%d", list->cursor);
    }
    list->draw(context, centre, viewRect.top);
    return true;
}

bool vqScene_dBGM::leave() {
    releaseList();
    return true;
}

vqScene* makeDebugBgmScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeNamedScene<vqScene_dBGM>(index, setup, services);
}
