/*
 * Queues sprites, frames and text for the state's numbers and goods, and serves as the drawing
 * target of the save storage. The positions come from plans made by the state objects, which are
 * given font measures and hand back boxes, text origins and sprite sources; the code here adds the
 * frames, clips and opacities. Frames go through frameAround and sprites through putSprite, so a
 * missing frame and an absent clip are each handled in one place. What surrounds or lies behind is
 * queued before what stands on it.
 */
#include "game/state/state_draw.h"

#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/select_list.h"
#include "ui/screen/screen_metrics.h"

#include <algorithm>

namespace {

// A negative measure counts as zero, so it can't shrink a layout.
float widthInFont(const vqFont& font, const char* text) {
    return static_cast<float>(std::max(0, font.textWidth(text)));
}

// A sprite with an optional clip.
void putSprite(vqDraw& draw, float x, float y, int32_t area, const znRectF& source, const znRectF* clip,
               float alpha) {
    // A null clip means unclipped, so callers can pass their own optional clip straight on.
    if (clip)
        draw.putClippedAlpha(x, y, area, source, *clip, alpha);
    else
        draw.putAlpha(x, y, area, source, alpha);
}

// A frame reaching its padding beyond what it surrounds.
void frameAround(const vqStatePainter& painter, int32_t index, const znRectF& box, float alpha) {
    if (!painter.frames) return;
    const vqFrame* f = painter.frames->frame(index);
    if (!f) return;
    // For a box of 8..48 x 8..24 and a padding of 4 on both axes, the frame covers 4..52 x 4..28.
    painter.frames->draw(painter.draw, index,
                         {box.left - f->padX, box.top - f->padY, box.right + f->padX, box.bottom + f->padY},
                         alpha);
}

} // namespace

void drawNumberView(const vqStatePainter& painter, const vqInteger& integer, const znRectF* clip,
                    int32_t iconArea, float frameAlpha) {
    const vqNumberView& view = integer.view;
    if (view.kind == vqNumberView::text) {
        vqFont& font = painter.font0;
        // The maximum is passed along with the value so that the box can keep one width: for a
        // maximum of 99, an icon of 16, two digits of 8 and a frame padding of 8 give 40, whether
        // the value is 5 or 42.
        const vqNumberTextPlan plan = view.planText(
            integer.value, integer.maximum, [&font](const char* text) { return widthInFont(font, text); },
            static_cast<float>(font.framePadX));
        // Asks for the integer frame first, since frameAround would silently draw nothing for a
        // missing one instead of falling back.
        const bool integerFrame = painter.frames && painter.frames->frame(frameInteger);
        frameAround(painter, integerFrame ? frameInteger : frameSubject, plan.box, frameAlpha);
        // Icon and value stay at opacity 1; `frameAlpha` fades just the frame here, while in the
        // digit branch it fades the digits.
        if (iconArea >= 0) putSprite(painter.draw, plan.box.left, plan.box.top, iconArea, view.icon, clip, 1);
        font.drawText(plan.textX, plan.textY, alignLeft, 1, clip, plan.text);
    } else if (view.kind == vqNumberView::digitSprites && view.counter) {
        // No maximum is involved: the box follows the digits drawn, so its corner, where the icon
        // goes, moves as the value gets longer.
        const vqNumberDigitPlan plan = view.planDigits(integer.value);
        if (iconArea >= 0) putSprite(painter.draw, plan.box.left, plan.box.top, iconArea, view.icon, clip, 1);
        for (int32_t i = 0; i < plan.spriteCount; ++i)
            putSprite(painter.draw, plan.sprites[i].x, plan.sprites[i].y, view.counter->area,
                      plan.sprites[i].source, clip, frameAlpha);
    }
}

void drawIntegers(const vqStatePainter& painter, const vqIntegers& integers, int32_t layer, float frameAlpha,
                  float digitAlpha) {
    for (const auto& item : integers.items) {
        // Kind none is skipped here, before an opacity is chosen for it.
        if (item->view.layer != layer || item->view.kind == vqNumberView::none) continue;
        // drawNumberView has one opacity parameter, so the choice between the frame's and the
        // digits' is made here.
        drawNumberView(painter, *item, nullptr, integers.iconArea,
                       item->view.kind == vqNumberView::text ? frameAlpha : digitAlpha);
    }
}

void drawGoodsList(const vqStatePainter& painter, const vqGoodsList& list, int32_t frameIndex, float scrollY,
                   vqSelectList* selection) {
    // Frames come first and the cursor next, so that icons and texts are queued after both.
    frameAround(painter, frameIndex, list.listRect, 1);
    if (list.explanationShown) frameAround(painter, frameIndex, list.explainRect, 1);
    // The cursor is a frame, which draws unclipped.
    if (selection) selection->drawCursor(painter.draw, list.listRect.left, list.listRect.top);
    vqFont& font = painter.font0;
    // The same padding goes into the cells and into the plan, so that the two agree on where a
    // column's text begins.
    const float padding = static_cast<float>(font.columnPad);
    const auto cells = list.listboxCells(padding);
    for (const vqGoodsCellPlan& cell :
         list.planListbox(cells, scrollY, padding, static_cast<float>(font.cellHeight))) {
        // Clipping to the list cuts a partly scrolled row: an icon at 108 scrolled by 10 runs from
        // 98 to 114 and shows from 108 down.
        putSprite(painter.draw, cell.iconX, cell.iconY, vqGoodsList::iconImageArea, cell.goods->icon,
                  &list.listRect, 1);
        // Goods lacking a name or text, such as a slot read back before its id is defined, show
        // their icon alone.
        if (cell.hasText)
            font.drawText(cell.textX, cell.textY, alignLeft, 1, &list.listRect, cell.goods->text.c_str());
    }
}

void drawGoodsStatus(const vqStatePainter& painter, const vqGoodsList& list, const znRectF* clip) {
    // The icons follow slot order, not id order, and an empty list draws nothing.
    for (const vqGoodsIconPlan& icon : list.planStatus().icons)
        putSprite(painter.draw, icon.x, icon.y, vqGoodsList::iconImageArea, icon.goods->icon, clip, 1);
}

// ---- the save storage's texts

float vqScreenSaveTarget::stretch() {
    return metricsStretch();
}

float vqScreenSaveTarget::screenWidth() {
    return metricsWidth();
}

bool vqScreenSaveTarget::hasMarkerImage() {
    // The count is compared before the lookup, so the area is not asked for when the table is too
    // short to hold it.
    const vqImageArea* dialog = draw_.areaCount > areaDialog ? draw_.area(areaDialog) : nullptr;
    return dialog && dialog->used && draw_.texture(dialog->slot) != nullptr;
}

float vqScreenSaveTarget::lineStep() {
    return static_cast<float>(font_.cellHeight + font_.spacingY);
}

// Goes through the same clamp as the number views, so right-aligned lines don't start beyond their
// edge.
float vqScreenSaveTarget::textWidth(const char* text) {
    return widthInFont(font_, text);
}

// Makes no check for the picture itself; hasMarkerImage is the question to ask first.
void vqScreenSaveTarget::drawMarker(const vqSaveMarkerDraw& marker) {
    draw_.putAlpha(marker.x, marker.y, areaDialog, {marker.left, marker.top, marker.right, marker.bottom}, 1);
}

void vqScreenSaveTarget::drawText(const char* text, float x, float y) {
    font_.drawText(x, y, alignLeft, 1, nullptr, text);
}
