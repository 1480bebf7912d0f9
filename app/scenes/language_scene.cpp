/*
 * Runs a three-row list in which types 0 and 1 pick a language index and type 2 goes back. init
 * builds the list once; enter redoes what can differ between openings: the cursor, whether back
 * can be chosen, and the row of the marker. update turns a confirmed row into a write through
 * regionSet and a restart request, or into a pop of one scene. draw puts the marker and the list
 * at the same top, so the two stay aligned.
 */
#include "app/scenes/menu_scenes.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/error.h"
#include "engine/data/region.h"
#include "engine/data/strings.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <cmath>
#include <new>

namespace {

constexpr int32_t itemBack = 2;
// The cursor image: the marker beside the language in use.
constexpr int32_t cursorArea = areaCursor;

// Both the marker and the list are placed from this value; a change in just one of them would
// shift the marker off its row.
float listTop(const vqSceneServices& services) {
    return 36 * services.stretch();
}

} // namespace

bool vqScene_lang::init() {
    if (!strDup(name, "lang")) return false;
    static const vqSelectItemDef items[] = {{0, 60, 0, 0}, {1, 61, 0, 0}, {itemBack, 30, 0, 0}};
    if (!menu.create(services.font0, alignCentre, 3, 1, nullptr) || !menu.setItems(items, 3)) return false;
    menu.markItem(itemBack);
    // Laying the menu out at enter puts it back in its row.
    menu.centreItemAt(0, services.screenHeight() - 24 * services.stretch(), itemBack);
    return true;
}

bool vqScene_lang::enter(znCatalog& data, vqDraw& context, vqSceneCaption& shownCaption) {
    menuLoadBackImage(backImage, data, context, 0, services.stretch());
    menuFadeIn(services);
    menu.setCursorByType(itemBack);
    menu.markItem(itemBack);
    shownCaption.setWord(11);
    menu.enableItem(itemBack, manager && manager->depth > 0);
    menu.layout();
    // Without a region the language counts as 0. An index other than 1 or 2 puts the marker on row
    // 0, so 3 gives 0.
    const int32_t language = services.region ? services.region->index : 0;
    markerRow = language == 1 ? 1 : language == 2 ? 2 : 0;
    return true;
}

bool vqScene_lang::update(vqInput& input, vqSysRequest& request) {
    menu.update(input);
    int32_t type = 0;
    bool cancelled = false;
    // A cancelled result ends here too: it neither changes the language nor pops the scene.
    if (!menu.result(type, cancelled) || cancelled) return true;
    if (type == 0 || type == 1) {
        znRegion* region = services.region;
        // Taken before regionSet, so that a failed write can put this index back.
        const int32_t previous = region ? region->index : 0;
        // Written even when it is the language in use: the restart reloads every text.
        if (!regionSet(type)) {
            // The file keeps the old language, and so does the game; the player may choose again.
            if (region) region->index = previous;
            uiMarkSound(seDlgError);
            menu.setCursorByType(type);
            return true;
        }
        request.post(vqSysRequest::restart, 0);
        return true;
    }
    if (type == itemBack) return popScenes(1);
    if (type > 3) menu.setCursorByType(0);
    return true;
}

bool vqScene_lang::draw(vqDraw& context, const znRectF& view) {
    menuDrawBackImage(backImage, context, view);
    const float s = services.stretch(), w = services.screenWidth();
    if (const vqFont* font0 = services.font0; font0 && context.areaHasTexture(cursorArea)) {
        const float step = static_cast<float>(font0->cellHeight + font0->spacingY);
        // With a row step of 18, half a cell of 8 and a stretch of 1, row 1 gives 18 + 36 + 8 - 4
        // = 58. The 4 is half the marker's height of 8.
        const float y = step * static_cast<float>(markerRow) + listTop(services) +
                        static_cast<float>(font0->cellHeight / 2) - 4 * s;
        context.putAlpha(std::trunc(w / 2 - 76 * s), std::trunc(y), cursorArea, {0, 16 * s, 152 * s, 24 * s},
                         1.0f);
    }
    const float pad = menu.font ? static_cast<float>(menu.font->framePadX) : 0;
    menu.draw(context, w / 2 - pad, listTop(services));
    return true;
}

vqScene* makeLanguageScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeSceneWith<vqScene_lang>(index, sceneLanguage, setup, services,
                                       [](vqScene_lang& scene) { return scene.init(); });
}
