/*
 * Runs a modal choice of language as a small state machine and paints it with plain fills and one
 * font. open() must come first, since it resets the state and computes the rectangles that hit
 * testing and drawing both use. Keys and mouse clicks then end up in clickRadio(), ok() or
 * cancel(), which change the checked radio, the focus and whether OK is enabled. Once ok() takes a
 * choice or cancel() runs, the result is fixed and further input changes neither it nor the
 * choice. The font has to be loaded before open(), because the layout depends on its metrics;
 * loadFontOnOwnTexture() does that on a separate texture.
 */
#include "ui/screen/language_dialog.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/graphics/surface.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"

#include <algorithm>
#include <cmath>

// A radio's number everywhere in the dialog is its position here, not its control id; the ids are
// not in order, as 1070 stands before 1069. Moving an entry moves it on screen and in the key
// order too, and its language value must move with it.
const vqLanguageRadio languageRadios[languageCount] = {
    {1062, "English", "set lang: en", 0},  {1063, "日本語", "set lang: ja", 1},
    {1064, "简体中文", "set lang: cn", 2}, {1065, "Français", "set lang: fr", 3},
    {1066, "Italiano", "set lang: it", 4}, {1067, "Deutsch", "set lang: de", 5},
    {1068, "Español", "set lang: es", 6},  {1070, "Português", "set lang: po", 7},
    {1069, "Русский", "set lang: ru", 8},
};

namespace {

constexpr float panelWidth = 256, titleHeight = 20, buttonHeight = 20, okWidth = 64, buttonGap = 12;

struct Colour {
    float r, g, b;
};
constexpr Colour screenColour{0.0f, 0.0f, 0.03f}, borderColour{0.45f, 0.48f, 0.56f},
    bodyColour{0.18f, 0.2f, 0.26f}, titleColour{0.13f, 0.27f, 0.55f}, focusColour{0.3f, 0.42f, 0.68f},
    markColour{0.85f, 0.86f, 0.9f}, markInside{0.1f, 0.11f, 0.15f}, faceColour{0.3f, 0.32f, 0.4f};
constexpr float disabledOpacity = 0.35f;

void fill(vqDraw& draw, int32_t slot, const znRectF& r, const Colour& c) {
    draw.fill(slot, r, c.r, c.g, c.b, 1.0f);
}

znRectF inset(const znRectF& r, float by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Right and bottom edges are outside, so a point on the border of two stacked rows belongs to the
// lower one only.
bool inside(const znRectF& r, float x, float y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Meant for radio numbers only: a button's focus value would also come out as column 1.
int32_t columnOf(int32_t radio) {
    return radio < vqLanguageDialog::firstColumnRows ? 0 : 1;
}

int32_t rowOf(int32_t radio) {
    return columnOf(radio) == 0 ? radio : radio - vqLanguageDialog::firstColumnRows;
}

} // namespace

// Everything is reset first, so a dialog that has ended can be opened again without keeping its
// old choice.
void vqLanguageDialog::open(const vqFont& font, float screenWidth, float screenHeight) {
    *this = vqLanguageDialog{};
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    rowHeight_ = static_cast<float>(font.cellHeight + font.spacingY);
    // The title, the static text, five rows of radios and the buttons, with room between.
    const float height =
        titleHeight + 8 + rowHeight_ + 6 + firstColumnRows * rowHeight_ + 10 + buttonHeight + 8;
    // With a row height of 18 the height is 180, so a 320 x 240 screen puts the corner at 32, 30.
    // Truncating keeps it on whole pixels when the spare room is odd.
    const float left = std::trunc((screenWidth - panelWidth) / 2),
                top = std::trunc((screenHeight - height) / 2);
    panel_ = {left, top, left + panelWidth, top + height};
    // The 24 is a margin of 12 on each side, leaving two columns of 116.
    columnWidth_ = (panelWidth - 24) / 2;
    const int32_t label = font.textWidth(cancelText);
    // A negative text width counts as 0, and Cancel is never narrower than OK; the 16 is padding
    // around the label.
    const float cancelWidth = std::max(okWidth, static_cast<float>(label < 0 ? 0 : label) + 16);
    const float buttonsLeft = left + std::trunc((panelWidth - okWidth - buttonGap - cancelWidth) / 2);
    const float buttonsTop = panel_.bottom - 8 - buttonHeight;
    ok_ = {buttonsLeft, buttonsTop, buttonsLeft + okWidth, buttonsTop + buttonHeight};
    cancel_ = {ok_.right + buttonGap, buttonsTop, ok_.right + buttonGap + cancelWidth,
               buttonsTop + buttonHeight};
}

// For radio 6 (column 1, row 1) with the panel at 32, 30 and rows of 18: x = 32 + 12 + 116 = 160
// and y = 58 + 18 + 6 + 18 = 100. The 4 taken off the width keeps the columns apart.
znRectF vqLanguageDialog::radioRect(int32_t radio) const {
    const float x = panel_.left + 12 + static_cast<float>(columnOf(radio)) * columnWidth_;
    const float y = headingY() + rowHeight_ + 6 + static_cast<float>(rowOf(radio)) * rowHeight_;
    return {x, y, x + columnWidth_ - 4, y + rowHeight_};
}

float vqLanguageDialog::labelX(int32_t radio) const {
    return radioRect(radio).left + 18;
}

float vqLanguageDialog::labelY(int32_t radio) const {
    return radioRect(radio).top + 1;
}

// A disabled OK is still reported here; the caller has to check okEnabled_.
int32_t vqLanguageDialog::controlAt(float x, float y) const {
    for (int32_t i = 0; i < languageCount; ++i)
        if (inside(radioRect(i), x, y)) return i;
    if (inside(ok_, x, y)) return focusOk;
    if (inside(cancel_, x, y)) return focusCancel;
    return -1;
}

void vqLanguageDialog::clickRadio(int32_t radio) {
    if (ended_ || radio < 0 || radio >= languageCount) return;
    checked_ = radio;
    focus_ = radio;
    okEnabled_ = true;
}

// Can be called without going through the button, so it checks for a choice itself instead of
// relying on okEnabled_.
void vqLanguageDialog::ok() {
    if (ended_) return;
    // Clicks keep one radio checked at most, so the first checked in the procedure's order is it.
    if (checked_ < 0) {
        errorBox("%s", noChoiceText);
        return;
    }
    logPrintf("%s", languageRadios[checked_].logText);
    result_ = languageRadios[checked_].language;
    ended_ = true;
}

// result_ already holds this value while the dialog is open, so callers need ended() to tell a
// cancel from no answer yet.
void vqLanguageDialog::cancel() {
    if (ended_) return;
    result_ = cancelled;
    ended_ = true;
}

void vqLanguageDialog::moveFocus(int32_t to) {
    if (to < focusOk)
        clickRadio(to); // a radio group checks the radio the arrows land on
    else
        focus_ = to;
}

// Checking the focused radio also enables OK, which is why Return on a freshly opened dialog
// accepts radio 0 at once.
void vqLanguageDialog::press() {
    if (focus_ == focusCancel) {
        cancel();
        return;
    }
    if (focus_ < focusOk) clickRadio(focus_);
    if (okEnabled_) ok();
}

// Returning the current focus means that the key leads nowhere.
int32_t vqLanguageDialog::neighbour(int32_t key) const {
    const int32_t lastOfFirst = firstColumnRows - 1, last = languageCount - 1;
    if (focus_ == focusOk || focus_ == focusCancel) {
        const bool isOk = focus_ == focusOk;
        if (key == dialogKeyUp) return isOk ? lastOfFirst : last;
        if (key == dialogKeyLeft) return focusOk;
        if (key == dialogKeyRight) return focusCancel;
        return focus_;
    }
    const bool first = columnOf(focus_) == 0;
    switch (key) {
    case dialogKeyUp:
        return rowOf(focus_) > 0 ? focus_ - 1 : focus_;
    case dialogKeyDown:
        if (focus_ == lastOfFirst) return focusOk;
        if (focus_ == last) return focusCancel;
        // Both column ends were handled above, so the next number is still in the same column.
        return focus_ + 1;
    case dialogKeyLeft:
        return first ? focus_ : focus_ - firstColumnRows;
    case dialogKeyRight:
        // The second column is one row shorter: from radio 4, 4 + 5 = 9 would be focusOk, so it is
        // held at radio 8.
        return first ? std::min(focus_ + firstColumnRows, last) : focus_;
    default:
        return focus_;
    }
}

void vqLanguageDialog::keyDown(int32_t key) {
    if (ended_) return;
    switch (key) {
    case dialogKeyUp:
    case dialogKeyDown:
    case dialogKeyLeft:
    case dialogKeyRight:
        // The comparison matters: moving to the same radio would check it, so Up on the first
        // radio would make a choice.
        if (const int32_t to = neighbour(key); to != focus_) moveFocus(to);
        break;
    case dialogKeyReturn:
    case dialogKeyZ:
    case dialogKeySpace:
        press();
        break;
    case dialogKeyEscape:
    case dialogKeyX:
        cancel();
        break;
    default:
        break;
    }
}

void vqLanguageDialog::pressMouse(float x, float y) {
    pressed_ = controlAt(x, y);
}

void vqLanguageDialog::releaseMouse(float x, float y) {
    const int32_t control = controlAt(x, y);
    const bool same = control >= 0 && control == pressed_;
    // Forgotten on every release, so a later release without its own press cannot count as a
    // click.
    pressed_ = -1;
    if (!same || ended_) return;
    if (control < focusOk)
        clickRadio(control);
    else if (control == focusCancel)
        cancel();
    else if (okEnabled_)
        ok();
}

void vqLanguageDialog::draw(vqDraw& d, vqFont& font, int32_t slot, const char* caption) const {
    // Painted from back to front: each inset fill leaves a rim of the one before it as a border.
    fill(d, slot, {0, 0, screenWidth_, screenHeight_}, screenColour);
    fill(d, slot, panel_, borderColour);
    fill(d, slot, inset(panel_, 1), bodyColour);
    const znRectF title{panel_.left + 1, panel_.top + 1, panel_.right - 1, panel_.top + titleHeight};
    fill(d, slot, title, titleColour);
    font.drawText(captionX(), captionY(), alignLeft, 1.0f, &title, caption ? caption : "");
    font.drawText(headingX(), headingY(), alignLeft, 1.0f, nullptr, heading);
    for (int32_t i = 0; i < languageCount; ++i) {
        const znRectF row = radioRect(i);
        if (focus_ == i) fill(d, slot, row, focusColour);
        // The mark is 10 x 10; an inset of 1 leaves its frame, and an inset of 3 a 4 x 4 dot when
        // checked.
        const znRectF mark{row.left + 3, row.top + 4, row.left + 13, row.top + 14};
        fill(d, slot, mark, markColour);
        fill(d, slot, inset(mark, 1), markInside);
        if (checked_ == i) fill(d, slot, inset(mark, 3), markColour);
        font.drawText(labelX(i), labelY(i), alignLeft, 1.0f, nullptr, languageRadios[i].label);
    }
    // The opacity applies to the label only, so a disabled OK keeps its normal face.
    const struct {
        const znRectF& box;
        const char* text;
        int32_t control;
        float border;
        float opacity;
    } buttons[] = {{ok_, okText, focusOk, 2, okEnabled_ ? 1.0f : disabledOpacity},
                   {cancel_, cancelText, focusCancel, 1, 1.0f}};
    for (const auto& b : buttons) {
        // The default button's border is the thicker one.
        fill(d, slot, b.box, borderColour);
        fill(d, slot, inset(b.box, b.border), focus_ == b.control ? focusColour : faceColour);
        font.drawText((b.box.left + b.box.right) / 2, b.box.top + 2, alignCentre, b.opacity, nullptr, b.text);
    }
}

bool loadFontOnOwnTexture(vqDraw& draw, znCatalog& catalog, const char* name, vqFont& font, int32_t slot,
                          int32_t area) {
    // Must come first, as the stretch and alphaMask used below belong to the font.
    if (!font.load(catalog, name, &draw, area)) return false;
    // This image only supplies the size; the pixels are loaded into the area by name further down.
    znSurface image;
    if (!catalog.loadImage(image, name)) return false;
    const int32_t width = image.width * font.stretch, height = image.height * font.stretch;
    const float s = static_cast<float>(font.stretch);
    // Room for every character the dialog draws, the caption's included.
    static constexpr int32_t queue = 512;
    // The order counts: the texture must exist before the area is laid on it, and the area before
    // the image goes in. The first failure skips the remaining steps, and nothing done so far is
    // undone here.
    return draw.createTextureSized(slot, queue, width, height) &&
           draw.setAreaRect(area, slot, 0, 0, static_cast<float>(width), static_cast<float>(height)) &&
           (font.alphaMask ? draw.loadToAreaMasked(catalog, area, name, s)
                           : draw.loadToArea(catalog, area, name, s)) &&
           font.loadTable(catalog, name);
}
