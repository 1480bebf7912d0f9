#include "game/script/game_script.h"

#include "engine/data/error.h"
#include "game/script/event_reader.h"
#include "game/script/talk_parts.h"
#include "game/state/game_state.h"
#include "game/state/integers.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

vqEventReader* gEventReader = nullptr;
vqPartsTalkWindow* gEventTalk = nullptr;

namespace {

vqScriptSeam* gameSeam = nullptr;

// The scripted buttons of the icon row, in its order: left, up, right, down, jump, shot.
constexpr uint32_t iconButtons[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20};
// The icons' cells in the debug image (area 33), 8 x 8 each from its top-left corner.
constexpr float iconCell = 8;

} // namespace

vqGameEventReader::vqGameEventReader() : reader(gEventReader), talk(gEventTalk) {}
vqGameEventReader::~vqGameEventReader() = default;

bool createGameEventReader(vqGameEventReader& owner, znCatalog& catalog, vqDraw& context, bool quicktalk,
                           vqScriptSeam* seam) {
    destroyGameEventReader(owner);
    if (!owner.reader.make() || !owner.talk.make()) {
        errorSet("** znMEM **");
        destroyGameEventReader(owner);
        return false;
    }
    gameSeam = seam;
    if (!gEventReader->init(catalog, quicktalk) ||
        !gEventTalk->create(gEventReader->settings(), context, catalog)) {
        destroyGameEventReader(owner);
        return false;
    }
    refreshGameEventServices();
    return true;
}

void refreshGameEventServices() {
    if (gEventReader) gEventReader->attach(gameSeam, gEventTalk, eventServicesOfGame());
}

void destroyGameEventReader(vqGameEventReader& owner) {
    owner.reader.reset();
    owner.talk.reset();
    gameSeam = nullptr;
}

void drawEventWindows(vqDraw& context, const znRectF&) {
    if (!gEventReader || !gEventTalk) return;
    const int32_t flags = gEventReader->talkFlags();
    gEventTalk->draw(context, (flags & talkShown) != 0);
    if (!(flags & talkNumberView) || !gIntegers || gIntegers->count() == 0 || !gFont0) return;
    const vqStatePainter painter{context, *gFont0, gFrames};
    drawNumberView(painter, *gIntegers->items[0], nullptr, gIntegers->iconArea, 1.0f);
}

void drawEventIcons(float x, float y, vqDraw& context) {
    if (!gEventReader || context.areaCount <= 33) return;
    const float s = metricsStretch();
    const uint32_t held = gEventReader->scriptedInput().held;
    for (int32_t i = 0; i < 6; ++i) {
        const float left = static_cast<float>(i) * iconCell * s;
        context.putAlpha(x + static_cast<float>(i) * 8 * s, y, 33,
                         {left, 0, left + iconCell * s, iconCell * s},
                         (held & iconButtons[i]) ? 1.0f : 0.25f);
    }
}

void drawSkipOverlay(float x, float y) {
    if (!gEventReader || !gFont1) return;
    switch (gEventReader->skipState()) {
    case 1:
        gFont1->drawf(x, y, "skip mem:%s", gEventReader->skipLabel());
        return;
    case 2:
        gFont1->drawf(x, y, "skip ok:%s", gEventReader->skipLabel());
        return;
    default:
        gFont1->drawf(x, y, "skip: -");
        return;
    }
}

void drawScriptSectionOverlay(float x, float bottom) {
    if (!gEventReader || !gFont1) return;
    const vqEventReader& r = *gEventReader;
    const float line = static_cast<float>(gFont1->cellHeight + gFont1->spacingY);
    gFont1->drawf(x, bottom - 2 * line, "sctn[%d]: %s %d / %d", r.sectionCount(), r.mostSectionsFile(),
                  r.mostSections(), vqEventReader::sectionCapacity);
    gFont1->drawf(x, bottom - line, "data[%d]: %s %d / %d", r.usedLength(), r.longestTextFile(),
                  r.longestText(), r.capacity());
}
