/*
 * Shows a paged manual that the scene owns from init to its destructor. A page asked for in
 * onArguments waits until enter has loaded the file and can clamp it. update then moves through
 * three states: it waits for the fade, reads the buttons, and ignores them while a turn is
 * counted. The pages slide in each of these states, and draw shows them where they are.
 */
#include "app/scenes/menu_scenes.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <new>

namespace {

constexpr int32_t turnLength = 5;
// The manual's pictures: texture 6 holds area 12.
constexpr int32_t pictureSlot = textureFuMap;

} // namespace

vqScene_manual::~vqScene_manual() {
    delete manual;
}

bool vqScene_manual::init() {
    if (!strDup(name, "manual")) return false;
    manual = new (std::nothrow) vqManual;
    if (!manual || !manual->create()) {
        if (!manual) errorSet("** znMEM **");
        // Cleared after the delete, because the destructor deletes the pointer again.
        delete manual;
        manual = nullptr;
        return false;
    }
    return true;
}

bool vqScene_manual::onArguments() {
    // The page count is known only once enter has loaded the file: the page waits for it.
    if (argValue >= 0) requestedPage = argValue;
    return true;
}

bool vqScene_manual::enter(znCatalog& data, vqDraw& context, vqSceneCaption& shownCaption) {
    const float s = services.stretch();
    menuLoadBackImage(backImage, data, context, 1, s);
    context.loadToArea(data, areaMap1, "manframe", s);
    if (context.slotCount > pictureSlot && context.surface(pictureSlot))
        context.loadTexture(data, pictureSlot, "fuManual", s);
    if (!manual || !manual->load(data)) {
        errorSet("ld man");
        return false;
    }
    if (requestedPage >= 0) {
        // The inner max keeps the upper bound at 0 when there are no pages. With 7 pages a request
        // for 9 becomes 6.
        manual->currentPage = std::clamp(requestedPage, 0, std::max(0, manual->pageCount - 1));
        // A request counts for one opening; a later one without a page keeps the page last shown.
        requestedPage = -1;
    }
    manual->currentPage = std::clamp(manual->currentPage, 0, std::max(0, manual->pageCount - 1));
    manual->snapPages();
    state = stateFadeIn;
    counter = 0;
    menuFadeIn(services);
    shownCaption.setWord(10);
    return true;
}

bool vqScene_manual::update(vqInput& input, vqSysRequest&) {
    if (!manual) return false;
    if (state == stateFadeIn) {
        if (menuFadedIn(services)) state = stateReading;
    } else if (state == stateReading) {
        if (input.pressed & (buttonOk | buttonCancel)) {
            // A field event named in the argument goes before the stack: with both present the
            // field is opened and nothing is popped.
            if (argName[0])
                switchToField(argName);
            else if (manager && manager->depth > 0)
                popScenes(1);
            else
                errorSet("inv end manual");
            uiMarkSound(seDlgCancel);
        } else {
            int32_t step = 0;
            // When both directions are pressed in one update, right wins because it is tested
            // last.
            if (input.pressed & buttonLeft) step = -1;
            if (input.pressed & buttonRight) step = 1;
            const int32_t page =
                std::clamp(manual->currentPage + step, 0, std::max(0, manual->pageCount - 1));
            // At either end the clamp gives the same page back, so there is no sound and no turn.
            if (page != manual->currentPage) {
                manual->currentPage = page;
                uiMarkSound(seWindNoise);
                state = stateTurning;
                counter = 0;
            }
        }
    } else if (state == stateTurning) {
        // The update that starts a turn does not count. The fifth one after it returns to reading,
        // and the sixth is the first to see the buttons again.
        if (++counter >= turnLength) state = stateReading;
    }
    // Called outside the states, so pages still on their way keep moving after the turn's five
    // updates are over.
    manual->slidePages();
    return true;
}

bool vqScene_manual::draw(vqDraw& context, const znRectF& view) {
    menuDrawBackImage(backImage, context, view);
    if (manual) manual->draw(context);
    return true;
}

vqScene* makeManualScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeSceneWith<vqScene_manual>(index, sceneManual, setup, services,
                                         [](vqScene_manual& scene) { return scene.init(); });
}
