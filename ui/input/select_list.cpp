/*
 * Runs a menu of selectable items: where they lie, which one the cursor is on, how a choice or
 * cancel plays out, and how it is drawn. create() makes the items, the setters find them by type
 * and give them labels or boxes, and resetCursor() starts a round of choosing. update() then
 * advances a small state machine from the input, and result() reports once a decided or cancelled
 * state is reached. Items with the text flag get a growing underline, the others the frame cursor,
 * which slides between rectangles. Hidden items are skipped by movement, layout and drawing.
 */
#include "ui/input/select_list.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/data/words.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/ui_services.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Updates that deciding, cancelling and refusing each last before the state moves on.
constexpr int32_t animationLength = 10;
// Matches the division by 6 in drawUnderline(): at this growth the bar has the full width of the
// label.
constexpr int32_t growthFull = 6;

void centreOn(vqSelectItem& item, float x, float y) {
    // An unplaced item has an empty rectangle, so it becomes a point at (x, y), which is enough
    // for a text item whose label is anchored there.
    const znRectF r = item.rect();
    const float w = r.width(), h = r.height();
    item.left = x - w / 2;
    item.right = x + w / 2;
    item.top = y - h / 2;
    item.bottom = y + h / 2;
}

// A fresh item takes (0, 0, width, height); a placed one keeps its centre.
void setSize(vqSelectItem& item, float width, float height, bool freshAtOrigin) {
    // A negative right edge marks an unplaced item, the same test as in rect().
    if (freshAtOrigin && item.right < 0) {
        item.left = 0, item.top = 0, item.right = width, item.bottom = height;
        return;
    }
    const float cx = item.centreX(), cy = item.centreY();
    item.left = cx - width / 2;
    item.right = cx + width / 2;
    item.top = cy - height / 2;
    item.bottom = cy + height / 2;
}

znRectF widened(const znRectF& r, float x, float y) {
    return {r.left - x, r.top - y, r.right + x, r.bottom + y};
}

bool putFrame(vqDraw& context, const vqFrame& frame, const znRectF& destination, float opacity) {
    return context.putFrame(frame.area, frame.outer, frame.inner, destination, opacity);
}

} // namespace

int32_t listBlurCount() {
    // At least 1, so that the counter in update() has a range to wrap in. With exactly 1, half of
    // it is 0 and the frame cursor shows frame B throughout.
    return gListSettings.blurCount < 1 ? 1 : gListSettings.blurCount;
}

int32_t listBlurWait() {
    // At least 1, because the cursor's draw divides by it and a slide starts with this many steps.
    return gListSettings.blurAnimationWait < 1 ? 1 : gListSettings.blurAnimationWait;
}

znRectF vqSelectItem::rect() const {
    if (right < 0) return {};
    return {left, top, right, bottom};
}

float vqSelectItem::centreX() const {
    const znRectF r = rect();
    return (r.left + r.right) / 2;
}

float vqSelectItem::centreY() const {
    const znRectF r = rect();
    return (r.top + r.bottom) / 2;
}

// ---- the frame cursor

void vqListCursor::draw(float x, float y, vqDraw& context) const {
    if (!visible) return;
    const vqFrame* f = counter < listBlurCount() / 2 ? frameA : frameB;
    if (!f) return;
    const float wait = static_cast<float>(listBlurWait());
    const float toX = (to.left + to.right) / 2, toY = (to.top + to.bottom) / 2;
    const float fromX = (from.left + from.right) / 2, fromY = (from.top + from.bottom) / 2;
    // Draws a trail from the target back towards the start, fading with distance. With a wait of 4
    // and 3 steps left, the images lie 0, 1/4 and 1/2 of the way back, at opacities 1, 2/3 and
    // 1/3. update() takes one step away each time, so the trail shrinks until the image on the
    // target is left.
    for (int32_t i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) / wait;
        const float cx = toX + (fromX - toX) * t + x, cy = toY + (fromY - toY) * t + y;
        // The size is blended like the centre, so the frame changes shape gradually between items
        // of different sizes.
        const float w = to.width() + (from.width() - to.width()) * t;
        const float h = to.height() + (from.height() - to.height()) * t;
        const znRectF r = widened({cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}, f->padX, f->padY);
        putFrame(context, *f, r, static_cast<float>(steps - i) / static_cast<float>(steps));
    }
}

// ---- items

bool vqSelectList::create(vqFont* listFont, int32_t listAlignment, int32_t n, int32_t columnCount,
                          vqListCursor* cursorShared) {
    // Releases the items of an earlier create() while the old count still matches the old array.
    clear();
    font = listFont;
    alignment = listAlignment;
    columns = columnCount;
    listCursor = cursorShared;
    // A count of zero or less fails in the same way as a failed allocation, leaving the list
    // empty.
    items = n > 0 ? new (std::nothrow) vqSelectItem[static_cast<size_t>(n)] : nullptr;
    if (!items) {
        errorSet(n > 0 ? "** znMEM **" : "** znMEM-z **");
        errorSet("vcm");
        clear();
        return false;
    }
    count = n;
    // Types start out equal to the indices, so the setters that look up by type can address item i
    // as i until other types are given.
    for (int32_t i = 0; i < n; ++i) items[i].type = i;
    cursor = 0;
    state = choosing;
    // Until an item is marked for it, the cancel button is refused.
    cancelItem = -1;
    cancelMode = false;
    return true;
}

void vqSelectList::clear() {
    // The texts belong to the items and must go before the array does. The null pointer and zero
    // count afterwards make a second call harmless.
    for (int32_t i = 0; i < count; ++i) freeAndNull(items[i].text);
    delete[] items;
    items = nullptr;
    count = 0;
}

void vqSelectList::dropText(vqSelectItem& item) {
    freeAndNull(item.text);
}

bool vqSelectList::setItems(const vqSelectItemDef* definitions, int32_t number) {
    // Checked before anything changes, so a refused call leaves the items as they were. Fewer
    // definitions than items are allowed, and the remaining items are not touched.
    if (number < 0 || number > count || (number > 0 && !definitions)) return false;
    for (int32_t i = 0; i < number; ++i) {
        vqSelectItem& item = items[i];
        dropText(item);
        item.word = definitions[i].word;
        item.state = vqSelectItem::enabled;
        item.textFlag = true;
        centreOn(item, definitions[i].x, definitions[i].y);
        item.type = definitions[i].type;
    }
    measureFrame();
    return true;
}

void vqSelectList::layout() {
    if (!font || count == 0) return;
    // Rounded up so that no item is left over: 7 items in 3 columns give 3 a column. Hidden items
    // count here but take no place below, so the last columns may come out short.
    const int32_t perColumn = columns > 1 ? (count + columns - 1) / columns : count;
    const float step = static_cast<float>(font->spacingY + font->cellHeight);
    const float pad = static_cast<float>(font->framePadX);
    float x = pad, y = 0, widest = 0;
    int32_t shownCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        vqSelectItem& item = items[i];
        if (!item.shown()) continue;
        if (shownCount != 0 && shownCount % perColumn == 0) {
            // A new column begins two pads after the start of the list plus the farthest label
            // edge so far. With a pad of 8 and a first column 40 wide, that edge is 48 and the
            // next column starts at 64.
            y = 0;
            x = 2 * pad + widest;
        }
        centreOn(item, x, y);
        if (item.hasLabel()) {
            // The width is added to the right of x, so the spacing of the columns fits
            // left-aligned labels.
            const float edge = x + labelWidth(item);
            if (edge > widest) widest = edge;
        }
        y += step;
        ++shownCount;
    }
    measureFrame();
}

vqSelectItem* vqSelectList::itemOfType(int32_t type) {
    // The first match wins; if two items share a type, the later one cannot be reached by it.
    for (int32_t i = 0; i < count; ++i)
        if (items[i].type == type) return &items[i];
    return nullptr;
}

bool vqSelectList::setItemRect(float x, float y, int32_t type, float width, float height) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    dropText(*item);
    setSize(*item, width, height, true);
    item->state = vqSelectItem::enabled;
    item->word = -1;
    centreOn(*item, x, y);
    // The item's type goes back to its index, so later lookups must use the index and not the type
    // passed here.
    item->type = static_cast<int32_t>(item - items);
    return true;
}

bool vqSelectList::setItemSize(float width, float height, int32_t type) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    dropText(*item);
    // There is no centring afterwards, so an unplaced item stays with its corner at (0, 0), while
    // a placed one is resized about its centre.
    setSize(*item, width, height, true);
    item->state = vqSelectItem::enabled;
    item->word = -1;
    item->type = static_cast<int32_t>(item - items);
    return true;
}

bool vqSelectList::setFirstItemBox(float width, float height) {
    vqSelectItem* item = itemOfType(0);
    if (!item) return false;
    dropText(*item);
    setSize(*item, width, height, false);
    item->word = 29;
    item->state = vqSelectItem::enabled;
    item->textFlag = true;
    return true;
}

bool vqSelectList::setItemWord(int32_t type, int32_t wordIndex) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    // The old text has to go, because itemLabel() prefers a text to a word and would keep showing
    // it.
    dropText(*item);
    item->word = wordIndex;
    item->state = vqSelectItem::enabled;
    item->textFlag = true;
    return true;
}

bool vqSelectList::setItemText(int32_t type, const char* itemText) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    dropText(*item);
    // Cleared before the copy is made, so a failed copy leaves the item without any label rather
    // than with the old word. A null text also leaves it without one, but counts as success.
    item->word = -1;
    if (itemText && !strDup(item->text, itemText)) return false;
    item->state = vqSelectItem::enabled;
    item->textFlag = true;
    return true;
}

bool vqSelectList::centreItemAt(float x, float y, int32_t type) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    centreOn(*item, x, y);
    return true;
}

bool vqSelectList::setItemY(float y, int32_t type) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    centreOn(*item, item->centreX(), y);
    return true;
}

bool vqSelectList::enableItem(int32_t type, bool flag) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    // A greyed item is still drawn, faintly, and the cursor can stand on it; choosing it is
    // refused. setItemEnabled() hides the item instead.
    item->state = flag ? vqSelectItem::enabled : vqSelectItem::greyed;
    return true;
}

bool vqSelectList::setItemEnabled(int32_t type, bool flag) {
    vqSelectItem* item = itemOfType(type);
    if (!item) return false;
    item->state = flag ? vqSelectItem::enabled : vqSelectItem::hidden;
    // The cursor must not rest on a hidden item, so it goes to the next shown one, wrapping at the
    // end: from index 2 of 4 it tries 3, 0 and 1. If none is shown, it stays.
    if (cursor >= 0 && cursor < count && !items[cursor].shown())
        for (int32_t k = 1; k < count; ++k) {
            const int32_t next = (cursor + k) % count;
            if (items[next].shown()) {
                cursor = next;
                break;
            }
        }
    return true;
}

bool vqSelectList::markItem(int32_t type) {
    vqSelectItem* item = itemOfType(type);
    // Stored as an index, so a later change of the item's type does not matter. An unknown type
    // turns cancelling off.
    cancelItem = item ? static_cast<int32_t>(item - items) : -1;
    cancelMode = item != nullptr;
    return item != nullptr;
}

// ---- the cursor

bool vqSelectList::setCursor(int32_t index) {
    if (count == 0) {
        errorSet("slst");
        return false;
    }
    // Out-of-range indices are clamped to the first or last item.
    cursor = index < 0 ? 0 : index >= count ? count - 1 : index;
    if (listCursor) {
        const vqSelectItem& item = items[cursor];
        if (item.hasLabel()) {
            listCursor->visible = false;
        } else {
            listCursor->visible = true;
            listCursor->steps = 1;
            listCursor->counter = 0;
            // Start and target are the same and there is one step, so the frame appears in place
            // without a slide.
            listCursor->from = listCursor->to = item.rect();
        }
    }
    return true;
}

void vqSelectList::resetCursor() {
    growth = 0;
    state = choosing;
    timer = 0;
    // Holds back the ok and cancel buttons for this many updates; directions work at once.
    inputDelay = gListSettings.preDelay;
    setCursor(cursor);
}

int32_t vqSelectList::firstShown(int32_t type, const void* object, bool byObject) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i].shown() && (byObject ? items[i].object == object : items[i].type == type)) return i;
    return -1;
}

bool vqSelectList::resetCursorAt(int32_t index) {
    // Takes the -1 of a failed firstShown() search, and then leaves the cursor and the state as
    // they were.
    if (index < 0) return false;
    cursor = index;
    resetCursor();
    return true;
}

bool vqSelectList::setCursorByType(int32_t type) {
    return resetCursorAt(firstShown(type, nullptr, false));
}

bool vqSelectList::setCursorByObject(const void* object) {
    return resetCursorAt(firstShown(0, object, true));
}

bool vqSelectList::moveCursorToObject(const void* object) {
    const int32_t i = firstShown(0, object, true);
    // Already being there also counts as no move, so repeated calls neither restart the slide nor
    // repeat the sound.
    if (i < 0 || i == cursor) return false;
    const int32_t previousIndex = cursor;
    cursor = i;
    startCursorSlide(previousIndex, false);
    growth = 0;
    uiMarkSound(seDlgSelect);
    return true;
}

void vqSelectList::startCursorSlide(int32_t previousIndex, bool jump) {
    // The current item is the target, so the cursor must have been moved before this is called.
    const vqSelectItem* item = current();
    if (!listCursor || !item) return;
    if (item->textFlag) {
        listCursor->visible = false;
        return;
    }
    listCursor->visible = true;
    listCursor->to = item->rect();
    listCursor->counter = 0;
    // A wrap to the far side of the list, or a previous index out of range, places the frame at
    // once instead of trailing it across the list.
    if (jump || previousIndex < 0 || previousIndex >= count) {
        listCursor->steps = 1;
        listCursor->from = item->rect();
    } else {
        listCursor->steps = listBlurWait();
        listCursor->from = items[previousIndex].rect();
    }
}

// ---- per update

void vqSelectList::update(const vqInput& input) {
    if (count == 0 || !active || cursor < 0 || cursor >= count) return;
    if (growth < growthFull) ++growth;
    ++blink;
    if (listCursor) {
        // Stops at 1, which keeps the one image on the target.
        if (listCursor->steps > 1) --listCursor->steps;
        if (++listCursor->counter >= listBlurCount()) listCursor->counter = 0;
    }
    if (inputDelay > 0) --inputDelay;
    switch (state) {
    case choosing:
        // Cancel is tested before ok, so it wins when both are pressed in the same update.
        if (inputDelay == 0 && (input.pressed & buttonCancel)) {
            if (cancelMode && cancelItem >= 0 && cancelItem < count &&
                items[cancelItem].state == vqSelectItem::enabled) {
                // Cancelling through a marked item is played as choosing it: the cursor jumps
                // there, and result() later gives that item's type, not a cancel.
                setCursor(cancelItem);
                state = deciding;
                uiMarkSound(seDlgCancel);
            } else if (cancelMode && cancelItem < 0) {
                // Cancel mode without a marked item is a real cancel: it ends in the cancelled
                // state and no item is chosen.
                if (listCursor) listCursor->visible = false;
                state = cancelling;
                uiMarkSound(seDlgCancel);
            } else {
                state = refusing;
                uiMarkSound(seDlgError);
            }
            decisionDevice = input.lastDevice;
            timer = 0;
            return;
        }
        // A press here uses up the update even on an item that is neither enabled nor greyed, so
        // directions are not read along with it.
        if (inputDelay == 0 && (input.pressed & (buttonOk | buttonEnter))) {
            const int32_t itemState = items[cursor].state;
            if (itemState == vqSelectItem::enabled) {
                state = deciding;
                uiMarkSound(seDlgOk);
                decisionDevice = input.lastDevice;
            } else if (itemState == vqSelectItem::greyed) {
                state = refusing;
                uiMarkSound(seDlgError);
            }
            timer = 0;
            return;
        }
        if (!directionsLocked) {
            const int32_t before = cursor;
            bool jump = false;
            moveByDirection(input, jump);
            if (cursor != before) startCursorSlide(before, jump);
        }
        return;
    case deciding:
    case cancelling:
        // A second count on top of the one above, so the underline's caps blink twice as fast
        // during these animations.
        ++blink;
        if (++timer >= animationLength) {
            state = state == deciding ? decided : cancelled;
            blink = 0;
        }
        return;
    case refusing:
        ++blink;
        if (++timer >= animationLength) {
            // A refusal ends by itself and choosing resumes. Input is not read until then.
            state = choosing;
            timer = 0;
        }
        return;
    default:
        // Decided and cancelled last until resetCursor(), so result() can be asked at any later
        // update.
        ++timer;
        return;
    }
}

bool vqSelectList::moveByDirection(const vqInput& input, bool& jump) {
    jump = false;
    static constexpr uint32_t order[] = {buttonLeft, buttonUp, buttonRight, buttonDown};
    uint32_t direction = 0;
    // One direction counts per update; with several pressed, the first in this order is taken.
    for (const uint32_t d : order)
        if (input.pressed & d) {
            direction = d;
            break;
        }
    if (!direction || cursor < 0 || cursor >= count) return false;
    const float cx = items[cursor].centreX(), cy = items[cursor].centreY();
    // Distances are measured from a point 6 units ahead of the cursor, and an item must lie beyond
    // that point's line to count. Pressing down at (0, 0) with items at (0, 18) and (96, 18)
    // compares 12 with about 96.7 and takes the first.
    const float d = 6 * metricsStretch();
    const bool horizontal = direction == buttonLeft || direction == buttonRight;
    float px = cx, py = cy;
    if (direction == buttonLeft) px -= d;
    if (direction == buttonRight) px += d;
    if (direction == buttonUp) py -= d;
    if (direction == buttonDown) py += d;
    int32_t choice = -1;
    double best = 10000;
    for (int32_t i = 0; i < count; ++i) {
        const vqSelectItem& item = items[i];
        if (!item.shown()) continue;
        const float x = item.centreX(), y = item.centreY();
        const bool beyond = direction == buttonLeft    ? x < cx - d
                            : direction == buttonRight ? x > cx + d
                            : direction == buttonUp    ? y <= cy - d
                                                       : y >= cy + d;
        if (!beyond) continue;
        const double dx = static_cast<double>(x) - px, dy = static_cast<double>(y) - py;
        const double distance = std::sqrt(dx * dx + dy * dy);
        // Strictly less, so of two equally near items the one with the lower index is taken.
        if (distance < best) {
            best = distance;
            choice = i;
        }
    }
    if (choice < 0) {
        // Round to the far side: the item farthest along the pressed axis, nearest across it.
        float largestAlong = 0, smallestAcross = 10000;
        // In a column at y 0, 18 and 36, down from the last item finds nothing beyond, and this
        // search returns the first, 36 away.
        for (int32_t i = 0; i < count; ++i) {
            const vqSelectItem& item = items[i];
            if (!item.shown()) continue;
            const float x = item.centreX(), y = item.centreY();
            const float along = horizontal ? std::fabs(x - cx) : std::fabs(y - cy);
            const float across = horizontal ? std::fabs(y - cy) : std::fabs(x - cx);
            if (along < largestAlong) continue;
            largestAlong = along;
            if (across <= smallestAcross) {
                choice = i;
                smallestAcross = across;
            }
        }
        if (choice >= 0) {
            const float x = items[choice].centreX(), y = items[choice].centreY();
            // A choice lying against the pressed direction is a wrap, which tells
            // startCursorSlide() not to draw a slide.
            jump = direction == buttonLeft    ? x > cx
                   : direction == buttonRight ? x < cx
                   : direction == buttonUp    ? y > cy
                                              : y < cy;
        }
    }
    setCursor(choice < 0 ? 0 : choice);
    growth = 0;
    uiMarkSound(seDlgSelect);
    // True means that a direction was handled, even if the cursor ended where it was; update()
    // therefore compares the index itself.
    return true;
}

bool vqSelectList::result(int32_t& type, bool& cancelledOut) const {
    if (state == decided && cursor >= 0 && cursor < count) {
        // Only the output that applies is written, so the caller must set the cancel flag to false
        // beforehand.
        type = items[cursor].type;
        return true;
    }
    if (state == cancelled) {
        cancelledOut = true;
        return true;
    }
    return false;
}

// ---- measures

void vqSelectList::measureExtent() {
    extentRight = 0, extentBottom = 0;
    for (int32_t i = 0; i < count; ++i) {
        const znRectF r = items[i].rect();
        // The first item sets the starting values, so extents below zero come out right. Hidden
        // items are measured too.
        if (i == 0 || r.right > extentRight) extentRight = r.right;
        if (i == 0 || r.bottom > extentBottom) extentBottom = r.bottom;
    }
}

float vqSelectList::labelWidth(const vqSelectItem& item) const {
    const char* label = nullptr;
    if (!font || !itemLabel(item, label)) return 0;
    const int32_t w = font->textWidth(label);
    return w > 0 ? static_cast<float>(w) : 0;
}

void vqSelectList::measureFrame() {
    // setItems() and layout() call this, but the setters for single items do not, so a label
    // changed through them leaves the box as it was.
    if (!frame || !font) return;
    float least[2] = {10000, 10000}, greatest[2] = {0, 0};
    frameValid = false;
    for (int32_t i = 0; i < count; ++i) {
        const vqSelectItem& item = items[i];
        if (!item.shown() || !item.hasLabel()) continue;
        const float cx = item.centreX(), cy = item.centreY(), w = labelWidth(item);
        // The item's centre is the anchor of its text and not always the middle: a right-aligned
        // label 40 wide at x 100 covers 60 to 100. Vertically the anchor is the top of the text.
        const float left = alignment == alignLeft ? cx : alignment == alignRight ? cx - w : cx - w / 2;
        const float right = alignment == alignLeft ? cx + w : alignment == alignRight ? cx : cx + w / 2;
        const float bottom = cy + static_cast<float>(font->cellHeight);
        if (left < least[0]) least[0] = left;
        if (cy < least[1]) least[1] = cy;
        if (right > greatest[0]) greatest[0] = right;
        if (bottom > greatest[1]) greatest[1] = bottom;
        frameValid = true;
    }
    const float pad = static_cast<float>(font->framePadX);
    // Without a shown label these are just the starting limits, which is why draw() checks
    // frameValid first.
    frameRect = {least[0] - pad, least[1], greatest[0] + pad, greatest[1]};
}

float vqSelectList::totalHeight() const {
    if (!font) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) n += items[i].shown() && items[i].hasLabel() ? 1 : 0;
    // No spacing follows the last line: three lines of height 16 with spacing 2 make 3 * 18 - 2 =
    // 52.
    return static_cast<float>(n * (font->spacingY + font->cellHeight) - font->spacingY);
}

float vqSelectList::maxWidth() const {
    float widest = 0;
    for (int32_t i = 0; i < count; ++i)
        if (items[i].shown() && items[i].hasLabel()) {
            const float w = labelWidth(items[i]);
            if (w > widest) widest = w;
        }
    return widest;
}

bool vqSelectList::itemLabel(const vqSelectItem& item, const char*& out) const {
    if (item.text) {
        out = item.text;
        return true;
    }
    if (item.word < 0) return false;
    out = wordGet(item.word);
    return true;
}

void vqSelectList::followScroll(const znRectF& view, bool jump) {
    const vqSelectItem* item = current();
    if (!item) return;
    const znRectF r = item->rect();
    const auto target = [](float scroll, float low, float high, float size) {
        // Scrolls just far enough to bring the item into view: with a view 100 wide at scroll 0,
        // an item from 110 to 130 gives 30.
        if (high > scroll + size) return high - size;
        if (low < scroll) return low;
        return scroll;
    };
    const float tx = target(scrollX, r.left, r.right, view.width());
    const float ty = target(scrollY, r.top, r.bottom, view.height());
    if (jump) {
        scrollX = tx, scrollY = ty;
        return;
    }
    // Limits the movement of one call, so at stretch 1 a scroll of 30 takes five calls.
    const float most = 6 * metricsStretch();
    const auto toward = [most](float from, float to) {
        const float d = to - from;
        return from + (d > most ? most : d < -most ? -most : d);
    };
    scrollX = toward(scrollX, tx);
    scrollY = toward(scrollY, ty);
}

// ---- drawing

void vqSelectList::draw(vqDraw& context, float x, float y) {
    if (!active || count == 0) return;
    if (frame && frameValid) {
        // The box moves with the list's position but not with its scroll; the labels and the
        // cursor follow both.
        const znRectF moved{frameRect.left + x, frameRect.top + y, frameRect.right + x, frameRect.bottom + y};
        putFrame(context, *frame, widened(moved, frame->padX, frame->padY), 1);
    }
    drawCursor(context, x, y);
    if (!font) return;
    for (int32_t i = 0; i < count; ++i) {
        const vqSelectItem& item = items[i];
        const char* label = nullptr;
        if (!item.shown() || !itemLabel(item, label)) continue;
        float cx = item.centreX(), cy = item.centreY();
        if (item.textFlag) {
            // drawUnderline() clamps the anchor in the same way, which keeps the bar in line with
            // its label.
            if (cx < 0) cx = 0;
            if (cy < 0) cy = 0;
        }
        font->drawText(x - scrollX + cx, y - scrollY + cy, alignment,
                       item.state == vqSelectItem::enabled ? 1.0f : 0.4f, nullptr, label);
    }
}

void vqSelectList::drawCursor(vqDraw& context, float x, float y) {
    const vqSelectItem* item = current();
    if (!item) return;
    if (!item->textFlag) {
        if (listCursor) listCursor->draw(x - scrollX, y - scrollY, context);
        return;
    }
    // The underline disappears as soon as a cancel begins, while the labels stay.
    if (item->shown() && state != cancelling && state != cancelled) drawUnderline(context, *item, x, y);
}

void vqSelectList::drawUnderline(vqDraw& context, const vqSelectItem& item, float x, float y) {
    if (!font) return;
    const float s = metricsStretch();
    const bool labelled = item.hasLabel();
    const float width = labelled ? labelWidth(item) : item.rect().width();
    // Grows with each update: a label 50 wide at growth 3 gives 25, made 26 below so that both
    // halves are whole.
    int32_t bar = static_cast<int32_t>(static_cast<float>(growth) * width / 6);
    if (bar % 2 != 0) ++bar;
    const float n = static_cast<float>(bar);
    float cx = item.centreX(), cy = item.centreY();
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    const float drawnX = x - scrollX + cx, drawnY = y - scrollY + cy;
    const int32_t align = labelled ? alignment : alignCentre;
    // The bar is placed by its centre, so it shifts by half its length to grow away from the edge
    // where the text is anchored.
    const float centreX = align == alignLeft ? drawnX + n / 2 : align == alignRight ? drawnX - n / 2 : drawnX;
    const float centreY = drawnY + static_cast<float>(font->cellHeight) / 2;
    // Once an item is chosen, the bar and caps come from the strip 8 units lower in the cursor
    // texture.
    const float down = state == deciding || state == decided ? 8 : 0;
    // Bit 2 flips every four counts, switching the caps between two neighbouring pictures.
    const float blinkShift = (blink & 4) ? 4 : 0;
    // Source places are multiplied by the stretch as well: at 2 the normal strip runs from 48 to
    // 64.
    const float top = (24 + down) * s, bottom = (32 + down) * s;
    const float capGap = 2 * std::trunc(s);
    context.putCentred(centreX, centreY, areaCursor, {0, top, n, bottom});
    context.putCentred(centreX - n / 2 - capGap, centreY, areaCursor,
                       {(168 + blinkShift) * s, top, (172 + blinkShift) * s, bottom});
    context.putCentred(centreX + n / 2 + capGap, centreY, areaCursor,
                       {(176 + blinkShift) * s, top, (180 + blinkShift) * s, bottom});
}
