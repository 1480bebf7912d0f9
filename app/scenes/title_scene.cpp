/*
 * Runs a three-item menu beside a talking event section, with a save header previewed above it.
 * init prepares the preview box and the list, enter restarts the section, re-arms the list and
 * reads the header of the current slot, and update steps the events before it looks at the menu.
 * The profiles decide what the preview shows and whether continuing works, and previewSlot carries
 * the slot number from enter to draw.
 */
#include "app/scenes/title_scene.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_events.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "field/play/events/event_seam.h"
#include "field/profiles/game_profiles.h"
#include "field/world/world_link.h"
#include "game/script/event_reader.h"
#include "game/state/play_time.h"
#include "game/state/state_draw.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <new>

bool vqScene_auto::init(znCatalog& catalog) {
    if (!preview.loadLayout(catalog, sceneStretch(services))) return false;
    if (!strDup(name, "auto")) return false;
    return makeWordMenu(services, menu, alignCentre, {36, 37, 31}, itemLeave);
}

bool vqScene_auto::enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& shownCaption) {
    const float s = sceneStretch(services);
    loadSceneBackImage(catalog, context, backImage, 0, s);
    sceneSetTalkOrigin(services, 8 * s, 28 * s);
    sceneRestartSection(services, "ThereIsRelay", 1);
    menuFadeIn(services);
    // Re-armed as well: a title entered again (after a restart) would act at once on the choice
    // it was left with.
    menu.setCursor(itemContinue);
    menu.resetCursor();
    menu.markItem(itemLeave);
    menu.layout();
    shownCaption.setWord(7);
    // With no slot chosen the box keeps what it showed last (an empty slot at first).
    vqProfiles* profiles = gameProfiles();
    if (profiles && profiles->currentSlot() >= 0) {
        previewSlot = profiles->currentSlot();
        profiles->readHeader(previewSlot, preview);
    } else {
        // A negative current slot means none is chosen; slot number 0 is then handed to the
        // preview.
        previewSlot = 0;
    }
    return true;
}

bool vqScene_auto::update(vqInput& input, vqSysRequest& request) {
    vqEventExit exit;
    // The section runs for its talk; the exit it may give is not acted on here, as the menu
    // decides where to go.
    sceneUpdateEvents(services, input, request, exit);
    menu.update(input);
    int32_t type = 0;
    bool cancelled = false;
    if (!menu.result(type, cancelled) || cancelled) return true;
    switch (type) {
    case itemContinue: {
        vqProfiles* profiles = gameProfiles();
        // The reload has to succeed before a scene is switched. inField then chooses between the
        // field and the world map, where argument 4 opens modeToRoom, waiting for OK. When the
        // reload fails the player hears the error sound, and the list is re-armed so that another
        // choice can be made.
        if (profiles && profiles->reloadCurrent()) {
            if (services.worldLink && services.worldLink->inField)
                switchToField("IN");
            else
                switchSceneWithArg(sceneWorld, true, 4);
        } else {
            uiMarkSound(seDlgError);
            menu.resetCursor();
        }
        break;
    }
    case itemSlots:
        // Scene value 0 is the slot scene's modeStart.
        switchSceneWithArg(sceneSlots, true, 0);
        break;
    case itemLeave:
        // A depth above 0 means a scene is stacked below to go back to. Without one, the time is
        // saved first and then a restart is requested.
        if (manager && manager->depth > 0) {
            popScenes(1);
        } else {
            if (services.lastTime) services.lastTime->save();
            request.post(vqSysRequest::restart, 0);
        }
        break;
    default:
        menu.setCursor(itemContinue);
        break;
    }
    return true;
}

bool vqScene_auto::draw(vqDraw& context, const znRectF& view) {
    const float s = sceneStretch(services), w = sceneWidth(services);
    if (backImage) backImage->draw(context, view, 0, 0);
    if (services.font0)
        preview.draw({context, *services.font0, services.frames}, w / 2 - 52 * s, 64 * s, previewSlot, false);
    // The menu under the preview box: at 96, or lower where the box (its height from "slothead")
    // would reach the menu's frame there, which then stands 4 pixels below it.
    const float frameTop = menu.frame && menu.frameValid ? menu.frameRect.top - menu.frame->padY : 0;
    // With a stretch of 1 and a frame reaching 8 above the menu's origin, frameTop is -8: a box 40
    // high gives 64 + 40 + 4 + 8 = 116, which wins over 96, while a box 10 high gives 86 and the
    // menu stays at 96.
    menu.draw(context, w / 2, std::max(96 * s, 64 * s + preview.boxHeight + 4 * s - frameTop));
    sceneDrawEventWindows(services, context, view);
    return true;
}

vqScene* makeTitleScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeSceneWith<vqScene_auto>(index, sceneAuto, setup, services, [&](vqScene_auto& scene) {
        return setup.catalog && scene.init(*setup.catalog);
    });
}
