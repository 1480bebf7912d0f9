/*
 * Runs the debug menu, a panel of toggles and push buttons that sets debug switches and user
 * flags, opens the other debug scenes and exports textures. init scales the button table to the
 * screen, enter loads the toggles from the current game state, and update carries changes back or
 * switches scene. That order matters, because update copies most toggles into the debug flags
 * without checking whether they changed. Helpers shared with the other debug scenes, for back
 * images and surface names, are here as well.
 */
#include "app/scenes/debug_scenes.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/graphics/surface.h"
#include "field/play/field.h"
#include "game/state/flags.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/input/input.h"
#include "ui/screen/ui_services.h"

#include <cstdio>
#include <cstring>
#include <new>

// The position in this table is the button's number, so it must agree with vqScene_dMenu::Item:
// entry 9, "params", is itemParams. The "-" entries hold places that have no Item and no action.
const vqDebugMenuItem debugMenuItems[debugMenuItemCount] = {
    {24, 16, panelToggle, "bgm"},
    {24, 38, panelToggle, "invlnrble"},
    {24, 60, panelToggle, "Field Jump"},
    {24, 82, panelToggle, "Scene Skip"},
    {24, 104, panelPush, "-"},
    {52, 27, panelToggle, "show logs"},
    {52, 49, panelToggle, "show info"},
    {52, 71, panelToggle, "show tch"},
    {52, 93, panelPush, "-"},
    {80, 16, panelPush, "params"},
    {80, 38, panelPush, "user flag"},
    {80, 60, panelPush, "game flag"},
    {80, 82, panelPush, "save"},
    {80, 104, panelPush, "-"},
    {108, 27, panelToggle, "god"},
    {108, 49, panelPush, "stage"},
    {108, 71, panelPush, "BGM test"},
    {136, 16, panelPush, "Integer"},
    {136, 38, panelPush, "export png"},
    {136, 104, panelPush, "CLOSE"},
};

namespace {

constexpr int32_t fieldJumpFlag = 41;
constexpr int32_t sceneSkipFlag = 43;

bool userFlagOn(const vqFlags* flags, int32_t n) {
    return flags && flags->isSet(n);
}

void setUserFlag(vqFlags* flags, int32_t n, bool on) {
    if (!flags) return;
    if (on)
        flags->set(n);
    else
        flags->clear(n);
}

// Where play resumes after a load: the player where it stands, in the current room.
void restartPointAtPlayer(vqField* field) {
    if (!field) return;
    const char* room = nullptr;
    // Without a room name the earlier restart point stays whole, since nothing has been written to
    // it yet.
    if (!field->getRoomName(room) || !room) return;
    vqRestartPoint& r = field->restart;
    r.valid = 1;
    std::snprintf(r.room, sizeof r.room, "%s", room);
    // Clears any label left from an earlier point, so that the point consists of the room and the
    // player's coordinates.
    r.label[0] = '\0';
    r.x = field->player.x;
    r.y = field->player.y;
    r.direction = field->player.direction;
}

} // namespace

const char* debugSurfaceName(int32_t number) {
    static const char* const names[20] = {nullptr,   nullptr,    "mPrts2", "mPrts1",  "FixWall",
                                          "FixCity", "vStage",   "fuMain", "FixPtcl", "mPrts0",
                                          "mAttr",   "notify",   nullptr,  "mpc2",    "dialog",
                                          "item",    "Localize", nullptr,  nullptr,   "Font1"};
    return number >= 0 && number < 20 ? names[number] : nullptr;
}

// Having no back images at all counts as success. A number out of range records an error and keeps
// the current image; the debug scenes ignore the result and carry on with that one.
bool selectBackImage(vqScene& scene, int32_t number) {
    if (!scene.backImage) return true;
    if (number < 0 || number >= scene.backImage->count) {
        errorSet("flimg:%d", number);
        return false;
    }
    scene.backImage->current = number;
    return true;
}

vqScene_dMenu::vqScene_dMenu(const vqSceneServices& given)
    : vqGameScene(given), panel(buttons, debugMenuItemCount, nullptr, 31, 32) {}

bool vqScene_dMenu::init(znPointerSet* pointerSet) {
    if (!strDup(name, "dMenu")) {
        errorSet("** znMEM **");
        return false;
    }
    pointers = pointerSet;
    const float s = services.stretch();
    for (int32_t i = 0; i < debugMenuItemCount; ++i) {
        vqPanelButton& b = buttons[i];
        b = vqPanelButton{};
        b.x = debugMenuItems[i].x * s;
        b.y = debugMenuItems[i].y * s;
        b.left = b.top = b.right = b.bottom = 10 * s;
        b.kind = debugMenuItems[i].kind;
        b.label = debugMenuItems[i].label;
    }
    panel = vqButtonPanel(buttons, debugMenuItemCount, pointerSet, 31, 32);
    return true;
}

bool vqScene_dMenu::enter(znCatalog&, vqDraw& context, vqSceneCaption& shownCaption) {
    selectBackImage(*this, 0);
    const vqDebugFlags debug = services.debugFlags ? *services.debugFlags : vqDebugFlags{};
    const struct {
        int32_t item;
        bool on;
    } toggles[] = {
        {itemFieldJump, userFlagOn(services.userFlags, fieldJumpFlag)},
        {itemSceneSkip, userFlagOn(services.userFlags, sceneSkipFlag)},
        {itemShowLogs, debug.showLogs},
        {itemShowInfo, debug.showInfo},
        {itemShowTouch, debug.showTouch},
        {itemBgm, debug.bgm},
        {itemGod, debug.god},
        {itemInvulnerable, debug.invulnerable},
    };
    // Flags may have changed since the last visit, so the buttons are matched to them here. Just
    // the toggled-on bit is altered; the other bits of the button stay.
    for (const auto& t : toggles) {
        uint8_t& bits = buttons[t.item].bits;
        bits = t.on ? (bits | panelToggledOn) : (bits & ~panelToggledOn);
    }
    shownCaption.hide();
    panel.resetButtons();
    drawContext = &context;
    return true;
}

bool vqScene_dMenu::update(vqInput& input, vqSysRequest&) {
    panel.update();
    if (((input.pressed & buttonOk) && (input.held & buttonCancel)) || panel.isReleased(itemClose))
        return switchToField("IN");
    if (panel.isReleased(itemFieldJump)) {
        setUserFlag(services.userFlags, fieldJumpFlag, panel.isToggled(itemFieldJump));
    } else if (panel.isReleased(itemSceneSkip)) {
        setUserFlag(services.userFlags, sceneSkipFlag, panel.isToggled(itemSceneSkip));
    } else if (panel.isReleased(itemParams)) {
        switchScene(sceneDebugParams, false);
    } else if (panel.isReleased(itemBgmTest)) {
        switchScene(sceneDebugBgm, false);
    } else if (panel.isReleased(itemUserFlags)) {
        switchSceneWithArg(sceneDebugFlags, false, 0);
    } else if (panel.isReleased(itemGameFlags)) {
        switchSceneWithArg(sceneDebugFlags, false, 1);
    } else if (panel.isReleased(itemSave)) {
        // Set before the slots scene is opened, so the restart point is already the player's
        // position when that scene starts.
        restartPointAtPlayer(services.field);
        switchSceneWithArg(sceneSlots, false, 1);
    } else if (panel.isReleased(itemExport)) {
        int32_t written = 0, failed = 0;
        if (drawContext) exportTextures(*drawContext, services.profileFolder, written, failed);
    } else if (panel.isReleased(itemInteger)) {
        switchScene(sceneDebugInteger, false);
    } else if (panel.isReleased(itemStage)) {
        switchSceneWithArg(sceneWorld, false, 0);
    } else if (vqDebugFlags* debug = services.debugFlags) {
        // Reached on every update in which no release above was handled, not just when a toggle
        // changes. While the menu runs, the panel therefore overrides these switches, and a value
        // set elsewhere is soon overwritten. One release is handled per update, in the order of
        // the chain.
        debug->showLogs = panel.isToggled(itemShowLogs);
        debug->showInfo = panel.isToggled(itemShowInfo);
        debug->showTouch = panel.isToggled(itemShowTouch);
        debug->bgm = panel.isToggled(itemBgm);
        debug->god = panel.isToggled(itemGod);
        debug->invulnerable = panel.isToggled(itemInvulnerable);
    }
    return true;
}

void vqScene_dMenu::exportTextures(vqDraw& context, znFolder* profileFolder, int32_t& written,
                                   int32_t& failed) {
    written = failed = 0;
    for (int32_t number = 1; number < 20; ++number) {
        const char* surfaceName = debugSurfaceName(number);
        // The slot bound is tested before the surface is asked for. Numbers without a name or a
        // surface are skipped and count neither as written nor as failed.
        const znSurface* surface = surfaceName && number < drawSlotCount ? context.surfacePixels(number) : nullptr;
        if (!surface) continue;
        char file[32];
        std::snprintf(file, sizeof file, "tex%02d-%s", number, surfaceName);
        znStream* stream = nullptr;
        // A file that cannot be created or saved counts as failed and the loop goes on; without a
        // profile folder this happens for each surface found. Number 9 is named "tex09-mPrts0".
        const bool ok = profileFolder && profileFolder->createWrite(stream, "tex", file, "png") &&
                        surface->savePng(*stream);
        // Released whether or not saving worked, so a failed save does not leak the stream.
        if (stream) deleteStream(stream);
        ++(ok ? written : failed);
    }
    logPrintf("tex export:%d ok, %d failed", written, failed);
}

bool vqScene_dMenu::draw(vqDraw& context, const znRectF& view) {
    if (backImage) backImage->draw(context, view, 0, 0);
    vqFont* font1 = services.font1;
    if (!font1) return true;
    panel.draw(context, *font1, services.debugFlags && services.debugFlags->showTouch ? 18 : 0);
    const vqPanelButton& exportButton = buttons[itemExport];
    // Shows the context's memory use in units of 1024 * 1024 bytes: 3145728 appears as "3.00M".
    font1->drawfAligned(alignCentre, exportButton.x, exportButton.y + 12, "%0.2fM",
                        static_cast<double>(context.memoryUse()) / (1024.0 * 1024.0));
    return true;
}

vqScene* makeDebugMenuScene(int32_t, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeInitialisedScene<vqScene_dMenu>(setup, services);
}

// Without ZN_DEBUG_SCENES the answer is a constant false and services goes unread, hence the
// maybe_unused.
bool debugMenuKeyPressed([[maybe_unused]] const vqSceneServices& services) {
#ifdef ZN_DEBUG_SCENES
    return services.keyPressedNow(0x70); // F1
#else
    return false;
#endif
}
