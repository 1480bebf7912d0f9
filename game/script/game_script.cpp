/*
 * Builds and frees a script reader together with its talk window, and draws what the pair shows in
 * play and in the debug display. Creation initialises the reader first, because the talk window is
 * made from its settings, and attaches the window and the seam last; a failure on the way leaves
 * both of the owner's slots empty. The drawing functions take the reader as const and keep no
 * state of their own, so they work for whichever reader a scene passes in.
 */
#include "game/script/game_script.h"

#include "engine/data/error.h"
#include "game/script/event_reader.h"
#include "game/script/event_state_draw.h"
#include "game/script/talk_parts.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"

vqEventReader* gEventReader = nullptr;
vqPartsTalkWindow* gEventTalk = nullptr;

namespace {

// The scripted buttons of the icon row, in its order: left, up, right, down, jump, shot.
constexpr uint32_t iconButtons[] = {buttonLeft, buttonUp, buttonRight, buttonDown, buttonJump, buttonShot};
// The icons' cells in the debug image, 8 x 8 each from its top-left corner.
constexpr float iconCell = 8;

} // namespace

vqGameEventReader::vqGameEventReader(vqEventReader*& readerName, vqPartsTalkWindow*& talkName)
    : reader(readerName), talk(talkName) {}
// Defined here, where both owned types are complete, since the header only declares them.
vqGameEventReader::~vqGameEventReader() = default;

bool createGameEventReader(vqGameEventReader& owner, znCatalog& catalog, vqDraw& context, bool quicktalk,
                           vqScriptSeam* seam, const vqEventServices& services) {
    destroyGameEventReader(owner);
    vqEventReader* reader = owner.reader.make(services);
    vqPartsTalkWindow* talk = owner.talk.make();
    if (!reader || !talk) {
        errorSet("** znMEM **");
        destroyGameEventReader(owner);
        return false;
    }
    if (!reader->init(catalog, quicktalk) || !talk->create(reader->settings(), context, catalog, services)) {
        destroyGameEventReader(owner);
        return false;
    }
    reader->attach(seam, talk);
    return true;
}

// The reader was attached to the talk window, so it goes first, while the window still exists.
void destroyGameEventReader(vqGameEventReader& owner) {
    owner.reader.reset();
    owner.talk.reset();
}

void drawEventWindows(const vqEventReader& reader, vqDraw& context, const znRectF&) {
    reader.talkWindow().draw(context, (reader.talkFlags() & talkShown) != 0);
    const vqEventServices& services = reader.services();
    if (!services.font0) return;
    drawEventNumberView(vqStatePainter{context, *services.font0, services.frames.get()}, reader,
                        services.integers.get());
}

void drawEventIcons(const vqEventReader& reader, float x, float y, vqDraw& context) {
    if (context.areaCount <= areaDebug) return;
    const float s = reader.services().stretch;
    const uint32_t held = reader.scriptedInput().held;
    for (int32_t i = 0; i < 6; ++i) {
        // The icon's place in the debug image grows with the stretch just as its place on screen
        // does: at stretch 2, icon 2 is read from 2 * 8 * 2 = 32 and drawn at x + 32.
        const float left = static_cast<float>(i) * iconCell * s;
        context.putAlpha(x + static_cast<float>(i) * 8 * s, y, areaDebug,
                         {left, 0, left + iconCell * s, iconCell * s},
                         (held & iconButtons[i]) ? 1.0f : 0.25f);
    }
}

void drawSkipOverlay(const vqEventReader& reader, vqFont& font, float x, float y) {
    switch (reader.skipState()) {
    case skipArmed:
        font.drawf(x, y, "skip mem:%s", reader.skipLabel());
        return;
    case skipArmedAllowed:
        font.drawf(x, y, "skip ok:%s", reader.skipLabel());
        return;
    default:
        font.drawf(x, y, "skip: -");
        return;
    }
}

void drawScriptSectionOverlay(const vqEventReader& reader, vqFont& font, float x, float bottom) {
    // With cells 16 high, a spacing of 2 and bottom at 240, a line is 18, so the two lines start
    // at 204 and 222.
    const float line = static_cast<float>(font.cellHeight + font.spacingY);
    font.drawf(x, bottom - 2 * line, "sctn[%d]: %s %d / %d", reader.sectionCount(), reader.mostSectionsFile(),
               reader.mostSections(), vqEventReader::sectionCapacity);
    font.drawf(x, bottom - line, "data[%d]: %s %d / %d", reader.usedLength(), reader.longestTextFile(),
               reader.longestText(), reader.capacity());
}
