/*
 * Carries out the talk window's calls on a message text, a balloon, faces, a caption and a
 * two-item list, and draws them together. The create method comes first: it sizes the parts from
 * the settings and keeps the catalog and frames that later calls use. Text and balloon share the
 * balloon's text rectangle, which showing rebuilds, a face narrows and the bound text refers to by
 * pointer. Fades advance only through step, while a choice goes from opening through updates to a
 * decision and stays active until it is hidden.
 */
#include "game/script/talk_parts.h"

#include "game/script/event_reader.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"

#include <cstring>

namespace {

// Updates of a face's fade and of the caption's rise.
constexpr int32_t fadeUpdates = 16;

} // namespace

// Null when there are no frames; the drawing calls below pass that on as it is.
const vqFrame* vqPartsTalkWindow::firstFrame() const {
    return frames_ ? frames_->frame(frameNormal) : nullptr;
}

bool vqPartsTalkWindow::create(const vqScriptSettings& settings, vqDraw& context, znCatalog& catalog,
                               const vqEventServices& services) {
    catalog_ = &catalog;
    frames_ = services.frames;
    const float s = services.stretch;
    // The text is made first because the balloon's height and the choices' item height are taken
    // from its font.
    if (!text.create(settings.numX, settings.numY, {0, 96 * s, 8 * s, 108 * s})) return false;
    // A line count outside 1 to numY is ignored, and the text keeps the count it was created with.
    if (settings.lineDef > 0 && settings.lineDef <= settings.numY)
        text.visibleLines = text.defaultVisibleLines = settings.lineDef;
    balloon.init();
    // The width is a setting, but the height comes from the font: three cells and the two gaps
    // between them, so cells of 16 with a spacing of 2 give 52. Without a font it is 0.
    balloon.width = settings.talkWidth;
    // Three lines of font0.
    balloon.height =
        text.font
            ? static_cast<float>(3 * (text.font->cellHeight + text.font->spacingY) - text.font->spacingY)
            : 0;
    balloon.faceWidth = settings.faceWidth;
    balloon.faceMarginLeft = settings.faceMarginLeft;
    balloon.faceMarginRight = settings.faceMarginRight;
    balloon.headOffset = settings.tailOffsetY;
    faces.init();
    faces.context = &context;
    faces.area = areaFaces;
    faces.cellWidth = settings.faceWidth;
    faces.cellHeight = settings.faceHeight;
    // The context, area and cell sizes must be set before this call. On failure the faces are
    // released before giving up.
    if (!faces.create()) {
        faces.release();
        return false;
    }
    if (!choices.create(services.font0.get(), alignLeft, 2, 1, services.listCursor.get())) return false;
    choices.setItemSize(48 * s, text.font ? static_cast<float>(text.font->cellHeight) : 0, 0);
    choices.active = false;
    caption = vqMsgCaption{};
    return true;
}

// ---- The message text.

void vqPartsTalkWindow::textReset() {
    text.reset();
}

bool vqPartsTalkWindow::textAddChar(const char* bytes, int32_t length, int32_t& consumed) {
    // Cleared first, so a refused character reports nothing consumed.
    consumed = 0;
    if (!bytes || length < 1 || length > 4) return false;
    // The part reads a terminated character; the script text goes on after this one.
    char one[5] = {};
    std::memcpy(one, bytes, static_cast<size_t>(length));
    return text.addChar(one, consumed);
}

void vqPartsTalkWindow::textNewLine() {
    // Both limits hold: the lines shown and the lines allocated. With three visible lines the
    // index goes 0, 1, 2; the next new line leaves it at 2 and marks the page full, which
    // textPageFull reports.
    if (text.currentLine < text.visibleLines - 1 && text.currentLine < text.allocatedLines - 1)
        ++text.currentLine;
    else
        text.fullFlag = 1;
}

void vqPartsTalkWindow::textBindToBalloon() {
    // The text keeps a pointer, not a copy, so later changes to the rectangle reach it without
    // binding again. Binding also forces left alignment, so another alignment has to be set
    // afterwards.
    text.anchor = &balloon.textRect;
    text.alignment = alignLeft;
    text.reset();
}

void vqPartsTalkWindow::textSetPosition(float x, float y) {
    text.x = x;
    text.y = y;
}

vqTalkTextShape vqPartsTalkWindow::textShape() {
    vqTalkTextShape shape;
    shape.x = text.placeX();
    shape.y = text.placeY();
    shape.visible = text.measure(shape.alignment);
    return shape;
}

float vqPartsTalkWindow::textLineHeight() {
    return text.font ? static_cast<float>(text.font->cellHeight) : 0;
}

// ---- The balloon.

void vqPartsTalkWindow::balloonPlace(vqBalloonPlace where, vqFieldUnit* speaker) {
    switch (where) {
    case balloonTop:
        balloon.placeTop();
        return;
    case balloonBottom:
        balloon.placeBottom();
        return;
    case balloonNoSpeaker:
        balloon.placeNoSpeaker();
        return;
    case balloonCentre:
        balloon.placeCentre();
        return;
    case balloonSpeaker:
        // Placed beside it by the follow of every update, this one's included.
        balloon.speaker = speaker;
        return;
    }
}

void vqPartsTalkWindow::balloonForget(const vqFieldUnit* unit) {
    // The speaker is held as a bare pointer, so it must be dropped when its unit goes. Other units
    // and null change nothing.
    if (unit && balloon.speaker == unit) balloon.speaker = nullptr;
}

void vqPartsTalkWindow::balloonShow() {
    balloon.visible = true;
    balloon.faceFlag = false;
    // Built from the centre and size as they are now, so the place must be set before. Centre 160,
    // 60 with size 200 by 52 gives 60, 34 to 260, 86.
    balloon.textRect = {balloon.centreX - balloon.width / 2, balloon.centreY - balloon.height / 2,
                        balloon.centreX + balloon.width / 2, balloon.centreY + balloon.height / 2};
}

void vqPartsTalkWindow::balloonMakeFaceRoom() {
    // Showing first restores the full rectangle, so repeated calls do not narrow it twice. A face
    // of 40 with margins of 4 moves the left edge by 48.
    balloonShow();
    balloon.faceFlag = true;
    balloon.textRect.left += balloon.faceWidth + balloon.faceMarginLeft + balloon.faceMarginRight;
}

vqTalkBalloonShape vqPartsTalkWindow::balloonShape() {
    vqTalkBalloonShape shape;
    shape.shown = balloon.visible;
    shape.centreX = balloon.centreX;
    shape.centreY = balloon.centreY;
    shape.width = balloon.width;
    shape.height = balloon.height;
    shape.tailBelow = balloon.tailBelow;
    return shape;
}

// ---- The faces.

bool vqPartsTalkWindow::faceLoad(const char* name) {
    return catalog_ && faces.load(*catalog_, name);
}

bool vqPartsTalkWindow::faceSetExpression(const char* expression) {
    if (faces.state != vqFaces::none) return faces.setExpression(expression);
    // No face shown yet: only the expression is kept, for the next face.
    static constexpr const char* words[] = {"nrml", "mout", "nega", "posi"};
    // The position in the list is the stored expression number, so "nega" becomes 2. A null or
    // unknown word changes nothing and returns false.
    for (int32_t i = 0; i < 4; ++i)
        if (expression && std::strcmp(expression, words[i]) == 0) {
            faces.expression = i;
            return true;
        }
    return false;
}

void vqPartsTalkWindow::faceFadeOut() {
    // With no face there is nothing to fade. Otherwise the count restarts, and step removes the
    // face after 16 updates.
    if (faces.state == vqFaces::none) return;
    faces.state = vqFaces::disappearing;
    faces.counter = 0;
}

// Removes the face at once, without the fade.
void vqPartsTalkWindow::faceHide() {
    faces.state = vqFaces::none;
    faces.counter = 0;
}

// ---- The caption and the fades.

void vqPartsTalkWindow::captionShow(const znRectF& icon) {
    caption.visible = true;
    caption.source = icon;
    // Counted down by step, one per update, until it reaches 0.
    caption.fadeStep = fadeUpdates;
}

void vqPartsTalkWindow::step() {
    if (caption.fadeStep > 0) --caption.fadeStep;
    if (faces.state != vqFaces::appearing && faces.state != vqFaces::disappearing) return;
    // The count rises before the comparison, so the sixteenth call ends the fade: an appearing
    // face becomes shown, a disappearing one none.
    if (++faces.counter < fadeUpdates) return;
    faces.state = faces.state == vqFaces::appearing ? vqFaces::shown : vqFaces::none;
    faces.counter = 0;
}

// ---- The choices.

void vqPartsTalkWindow::choiceOpen(const char* first, const char* second, bool framed) {
    choices.setItemText(0, first);
    choices.setItemText(1, second);
    choices.markItem(-1); // no cancel: the list refuses it
    choices.cursor = 0;
    choices.resetCursor();
    choices.frame = framed ? firstFrame() : nullptr;
    choices.active = true;
    // Laid out last, once both texts and the frame are set.
    choices.layout();
}

void vqPartsTalkWindow::choiceUpdate(const vqInput& input) {
    if (choices.active) choices.update(input);
}

bool vqPartsTalkWindow::choiceDecided(int32_t& type) {
    bool cancelled = false;
    // A cancelled result counts as undecided, and an inactive list never decides.
    return choices.active && choices.result(type, cancelled) && !cancelled;
}

vqTalkChoiceShape vqPartsTalkWindow::choiceShape() {
    vqTalkChoiceShape shape;
    shape.widestText = choices.maxWidth();
    // Without a valid frame rectangle the widest text stands in for the width.
    shape.width = choices.frame && choices.frameValid ? choices.frameRect.width() : shape.widestText;
    shape.height = choices.totalHeight();
    if (choices.frame) {
        shape.padX = choices.frame->padX;
        shape.padY = choices.frame->padY;
    }
    return shape;
}

void vqPartsTalkWindow::choicePlace(float x, float y, int32_t alignment) {
    // A new layout is made only when the alignment changes; the position is merely kept for draw,
    // so moving the list costs nothing more.
    if (choices.alignment != alignment) {
        choices.alignment = alignment;
        choices.layout();
    }
    choiceX = x;
    choiceY = y;
}

// ---- Drawing.

void vqPartsTalkWindow::draw(vqDraw& context, bool shown) {
    if (!shown) return;
    balloon.draw(context, firstFrame());
    // The face's middle is the balloon's left edge plus the left margin and half the face: centre
    // 160, width 200, margin 4 and face 40 give 60 + 4 + 20 = 84.
    faces.draw(balloon.centreX - balloon.width / 2 + balloon.faceWidth / 2 + balloon.faceMarginLeft,
               balloon.centreY, context);
    text.draw(context);
    caption.draw(context, firstFrame());
    if (choices.active) choices.draw(context, choiceX, choiceY);
}
