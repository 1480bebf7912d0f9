/*
 * Builds, places and draws the parts of a dialogue: lines of decoded characters, a scrolling text
 * box, a balloon with a tail, a grid of face pictures and a fading caption. Text enters the box
 * one character at a time through addChar, and a full box waits until scroll has moved a row out.
 * The balloon and the faces put their questions to the object set by speakersSet. The faces need
 * init, then a context, area and cell size, then create, before load can copy a picture in and
 * setFace can choose it.
 */
#include "ui/text/message_parts.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/graphics/surface.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"
#include "ui/text/speakers.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace {

// Line sizes and counts are 16-bit fields.
constexpr int32_t largestLine = 32767;

bool putFrame(vqDraw& context, const vqFrame& frame, const znRectF& destination, float opacity) {
    return context.putFrame(frame.area, frame.outer, frame.inner, destination, opacity);
}

// Answers while no other object is set, so speakers() can return a reference without a null test.
// With it setFace fails and placeAtSpeaker leaves the balloon where it is.
class NoSpeakers : public zniSpeakers {
public:
    const char* typeRowName(int32_t, int32_t) override { return nullptr; }
    bool findType(int32_t, const char*, int32_t&, int32_t&) override { return false; }
    bool place(const vqFieldUnit*, vqSpeakerPlace&) override { return false; }
};
NoSpeakers noSpeakers;
zniSpeakers* speakersInUse = nullptr;

} // namespace

zniSpeakers& speakers() {
    return speakersInUse ? *speakersInUse : noSpeakers;
}

// Only the pointer is kept, so the object must outlive its use here; null brings noSpeakers back.
void speakersSet(zniSpeakers* answers) {
    speakersInUse = answers;
}

// ---- one line

bool vqMsgLine::allocate(int32_t places) {
    release();
    if (places > largestLine) {
        errorSet("** znMEM **");
        return false;
    }
    if (places < 0) places = 0;
    if (!zeroAlloc(chars, sizeof(uint32_t) * static_cast<size_t>(places))) return false;
    capacity = static_cast<int16_t>(places);
    return true;
}

void vqMsgLine::release() {
    freeAndNull(chars);
    capacity = 0;
    count = 0;
}

void vqMsgLine::clear() {
    if (chars) std::memset(chars, 0, sizeof(uint32_t) * static_cast<size_t>(capacity));
    count = 0;
}

// A text that fills the line exactly is stored whole and still gives false: three characters into
// three places end at the second capacity test. Bad UTF-8 also gives false and leaves the
// characters before it in the line. Null empties the line and gives true.
bool vqMsgLine::setText(const char* text) {
    clear();
    if (!text) return true;
    for (const char* p = text; *p;) {
        if (count >= capacity) return false;
        uint32_t code = 0;
        int32_t n = 0;
        if (!utf8Char(p, &code, &n)) return false;
        chars[count++] = code;
        p += n;
        if (count >= capacity) return false;
    }
    return true;
}

// Needs equal capacities, since the whole buffer is copied, the zeros after the text included. The
// line's own index stays.
bool vqMsgLine::copyFrom(const vqMsgLine& other) {
    if (&other == this || other.capacity != capacity) return false;
    if (capacity > 0) std::memcpy(chars, other.chars, sizeof(uint32_t) * static_cast<size_t>(capacity));
    count = other.count;
    return true;
}

// Spacing goes between characters, not after the last: three of width 8 with spacing 1 give 8 + 9
// + 9 = 26. A zero code ends the line early.
float vqMsgLine::width(const vqFont& font) const {
    int64_t sum = 0;
    for (int32_t i = 0; i < count && chars[i]; ++i)
        sum += font.charWidth(chars[i]) + (i > 0 ? font.spacingX : 0);
    return static_cast<float>(sum);
}

bool vqMsgLine::hasWidth(const vqFont& font) const {
    return width(font) != 0;
}

// Returns the position after the last character, its spacing included, which the text box uses to
// place its icon.
float vqMsgLine::draw(float x, float y, vqFont& font, int32_t alignment) const {
    const float w = width(font);
    if (alignment == alignRight) x -= w;
    if (alignment == alignCentre) x -= w / 2;
    for (int32_t i = 0; i < count && chars[i]; ++i)
        x = font.drawChar(x, y, chars[i], 1.0f, nullptr) + static_cast<float>(font.spacingX);
    return x;
}

// ---- the text box

bool vqMsgText::create(int32_t numX, int32_t numY, const znRectF& icon) {
    release();
    font = gFont0;
    iconArea = areaDialog;
    x = y = 32;
    anchor = nullptr;
    alignment = alignLeft;
    iconSource = icon;
    if (!font) return false;
    // numX counts cells of cellWidth, but the places of a line are counted in byteWidth. With
    // widths 16 and 8, spacing 1 and numX 20, a line gets 20 * 17 / 9 = 37 places.
    const int64_t cell = font->cellWidth + font->spacingX, character = font->byteWidth + font->spacingX;
    const int64_t places = character > 0 && numX > 0 ? numX * cell / character : 0;
    if (numY > largestLine || places > largestLine) {
        errorSet("** znMEM **");
        return false;
    }
    if (numY < 1) {
        errorSet("** znMEM-z **");
        return false;
    }
    lines = new (std::nothrow) vqMsgLine[static_cast<size_t>(numY)];
    if (!lines) {
        errorSet("** znMEM **");
        return false;
    }
    allocatedLines = numY;
    for (int32_t i = 0; i < numY; ++i) {
        lines[i].index = static_cast<int16_t>(i);
        if (!lines[i].allocate(static_cast<int32_t>(places))) {
            release();
            return false;
        }
    }
    lineCapacity = static_cast<int32_t>(places);
    visibleLines = defaultVisibleLines = numY;
    // No spacing follows the last cell, so one is taken off: 20 * 17 - 1 = 339.
    boxWidth = static_cast<int32_t>(numX * cell - font->spacingX);
    boxHeight = numY * (font->cellHeight + font->spacingY) - font->spacingY;
    reset();
    return true;
}

void vqMsgText::release() {
    delete[] lines;
    lines = nullptr;
    allocatedLines = visibleLines = defaultVisibleLines = 0;
    lineCapacity = 0;
    currentLine = 0;
}

void vqMsgText::reset() {
    fullFlag = 0;
    scrollY = 0;
    currentLine = 0;
    emptyFlag = true;
    for (int32_t i = 0; i < allocatedLines; ++i) lines[i].clear();
}

// With room in the current line the character is stored and consumed gives its bytes. When the
// line is full the call still returns true but with consumed 0: it has only moved to the next
// line, or set fullFlag on the last one, and the caller must offer the same character again. False
// means the end of the text, bad UTF-8 or no line to write to.
bool vqMsgText::addChar(const char* text, int32_t& consumed) {
    consumed = 0;
    if (!text || !*text) return false;
    uint32_t code = 0;
    int32_t n = 0;
    if (!utf8Char(text, &code, &n)) return false;
    emptyFlag = false;
    if (!lines || currentLine < 0 || currentLine >= allocatedLines) return false;
    vqMsgLine& line = lines[currentLine];
    if (!line.full()) {
        line.chars[line.count++] = code == '_' ? ' ' : code;
        consumed = n;
        return true;
    }
    if (currentLine >= visibleLines - 1)
        fullFlag = 1;
    else
        ++currentLine;
    return true;
}

float vqMsgText::rowHeight() const {
    return font ? static_cast<float>(font->cellHeight + font->spacingY) : 0;
}

void vqMsgText::scroll() {
    // Counts on every call, scrolling or not, because draw times the icon with it.
    ++counter;
    if (fullFlag != 1) return;
    scrollY -= 4;
    // The rows move up 4 a call; with a row height of 18 the fifth call reaches -20 and completes
    // the scroll.
    if (scrollY > -rowHeight()) return;
    const int32_t last = visibleLines < allocatedLines ? visibleLines - 1 : allocatedLines - 1;
    // The contents move up one line as scrollY returns to 0, so the rows do not jump back down.
    // Clearing fullFlag then lets addChar write into the emptied last line.
    for (int32_t i = 0; i < last; ++i) lines[i].copyFrom(lines[i + 1]);
    if (last >= 0) lines[last].clear();
    scrollY = 0;
    currentLine = last < 0 ? 0 : last;
    fullFlag = 0;
}

// An anchor overrides x and y. It is read anew on each call, so the text follows the rectangle,
// which must stay alive while it is set.
float vqMsgText::placeX() const {
    if (!anchor) return x;
    return alignment == alignLeft    ? anchor->left
           : alignment == alignRight ? anchor->right
                                     : (anchor->left + anchor->right) / 2;
}

float vqMsgText::placeY() const {
    return anchor ? anchor->top : y;
}

void vqMsgText::draw(vqDraw& context) {
    if (!font || !lines) return;
    const float px = placeX(), py = placeY(), row = rowHeight();
    float afterCurrent = px;
    const int32_t shown = visibleLines < allocatedLines ? visibleLines : allocatedLines;
    for (int32_t i = 0; i < shown; ++i) {
        if (fullFlag == 1 && i == 0) continue; // scrolling out
        const float end = lines[i].draw(px, py + scrollY + static_cast<float>(i) * row, *font, alignment);
        if (i == currentLine) afterCurrent = end;
    }
    if (iconShown && fullFlag == 0) {
        znRectF source = iconSource;
        // This bit flips every 8 calls of scroll: for counts 0 to 7 the source is used as it is,
        // for 8 to 15 it is shifted right by its own width.
        if (counter & 8) {
            const float w = source.width();
            source.left += w;
            source.right += w;
        }
        context.put(afterCurrent, py + static_cast<float>(currentLine) * row, iconArea, source);
    }
}

znRectF vqMsgText::measure(int32_t& alignmentOut) const {
    alignmentOut = alignment;
    const float px = placeX(), py = placeY();
    int32_t n = 0;
    const int32_t shown = visibleLines < allocatedLines ? visibleLines : allocatedLines;
    for (int32_t i = 0; font && i < shown; ++i) n += lines[i].hasWidth(*font) ? 1 : 0;
    const float spacing = font ? static_cast<float>(font->spacingY) : 0;
    return {px, py, px, py + static_cast<float>(n) * rowHeight() - spacing};
}

// ---- the balloon

void vqBalloon::init() {
    tailArea = areaDialog;
    visible = false;
    faceWidth = faceMarginLeft = faceMarginRight = 0;
    placeNoSpeaker();
}

void vqBalloon::setTextRect() {
    textRect = {centreX - width / 2, centreY - height / 2, centreX + width / 2, centreY + height / 2};
}

// Forgets the speaker, so a later placeAtSpeaker keeps this position, and sets tailX to 0, which
// draw reads as no tail.
void vqBalloon::placeAt(float px, float py) {
    speaker = nullptr;
    tailX = 0;
    tailBelow = false;
    faceFlag = false;
    centreX = px;
    centreY = py;
    setTextRect();
}

void vqBalloon::placeNoSpeaker() {
    placeTop();
}

void vqBalloon::placeTop() {
    placeAt(metricsWidth() / 2, 40 * metricsStretch());
}

void vqBalloon::placeBottom() {
    placeAt(metricsWidth() / 2, metricsHeight() - 40 * metricsStretch());
}

void vqBalloon::placeCentre() {
    placeAt(metricsWidth() / 2, metricsHeight() / 2);
}

void vqBalloon::placeAtSpeaker(float cameraX, float cameraY) {
    const float W = metricsWidth(), H = metricsHeight();
    vqSpeakerPlace place;
    if (!speaker || !speakers().place(speaker, place)) {
        // Without a place the centre stays as it was; only the side of the tail is chosen, by the
        // half of the screen the balloon is in.
        tailBelow = centreY >= H / 2;
        ++updates;
        return;
    }
    const float sx = place.x - cameraX, sy = place.y - cameraY;
    const float s = metricsStretch(), hw = width / 2, hh = height / 2;
    // The first value puts the box's right edge 8 s + 16 past the speaker, the second its left
    // edge as far before. With W 320, s 1 and hw 80, a speaker at 250 gives centre 194 and one at
    // 60 gives 116; at 160 the values 104 and 216 both fail their tests and the centre is 160.
    const float endingRight = sx + 8 * s + 16 - hw, startingLeft = sx - 8 * s - 16 + hw;
    centreX = endingRight >= W / 2 ? endingRight : startingLeft <= W / 2 ? startingLeft : W / 2;
    tailX = sx;
    // A headOffset of -1 asks for the offset to be derived from the sprite: height 48 and originY
    // 10 give 24 - 10 = 14.
    const float head =
        headOffset == -1 ? static_cast<float>(place.spriteHeight / 2) - place.originY : headOffset;
    // A speaker in the lower half gets the balloon above, otherwise below; the gap of 24 s is the
    // height of the tail. With sy 180, hh 24, s 1 and head 14 the centre is 180 - 62 = 118. The
    // clamp keeps the box 16 s from the screen edge on that side.
    if (sy >= H / 2) {
        tailBelow = false;
        centreY = sy - (hh + 24 * s + head);
        if (centreY < 16 * s + hh) centreY = 16 * s + hh;
    } else {
        tailBelow = true;
        centreY = sy + hh + 24 * s + head;
        if (centreY > H - (16 * s + hh)) centreY = H - (16 * s + hh);
    }
    setTextRect();
    // Must follow setTextRect, which rewrites the whole rectangle and would undo the room made for
    // the face.
    if (faceFlag) textRect.left += faceWidth + faceMarginLeft + faceMarginRight;
    ++updates;
}

void vqBalloon::draw(vqDraw& context, const vqFrame* frame) const {
    if (!visible) return;
    const float hw = width / 2, hh = height / 2, s = metricsStretch();
    if (frame)
        putFrame(context, *frame,
                 {centreX - hw - frame->padX, centreY - hh - frame->padY, centreX + hw + frame->padX,
                  centreY + hh + frame->padY},
                 1);
    if (tailX == 0) return;
    // False means the balloon is above the speaker, so the tail hangs from its bottom edge. Being
    // 24 s high and centred 12 s beyond the edge, it just touches the box.
    if (!tailBelow)
        context.putCentred(tailX, centreY + hh + 12 * s, tailArea, {72 * s, 96 * s, 88 * s, 120 * s});
    else
        context.putCentred(tailX, centreY - hh - 12 * s, tailArea, {88 * s, 96 * s, 104 * s, 120 * s});
}

// ---- the faces

void vqFaces::init() {
    release();
    context = nullptr;
    area = 0;
    state = none;
    counter = 0;
    cellWidth = cellHeight = 0;
    expression = 0;
}

bool vqFaces::create() {
    release();
    const vqImageArea* a = context ? context->area(area) : nullptr;
    if (!a || !a->used || !context->surfaceHoldsPixels(a->slot)) return false;
    const int32_t cw = static_cast<int32_t>(cellWidth), ch = static_cast<int32_t>(cellHeight);
    // Whole cells only: an area 256 wide with cells of 48 gives 5 columns, and the rest is unused.
    columns = cw > 0 ? static_cast<int32_t>(a->width) / cw : 0;
    rows = ch > 0 ? static_cast<int32_t>(a->height) / ch : 0;
    const int64_t cells = static_cast<int64_t>(columns) * rows;
    if (!zeroAlloc(grid, static_cast<size_t>(cells))) {
        release();
        return false;
    }
    entries = new (std::nothrow) vqFaceEntry[static_cast<size_t>(cells)];
    if (!entries) {
        errorSet("** znMEM **");
        release();
        return false;
    }
    // One entry per cell is enough, because load refuses a face smaller than a cell.
    capacity = static_cast<int32_t>(cells);
    return true;
}

const vqFaceEntry* vqFaces::find(const char* faceName) const {
    if (!faceName) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].name && std::strcmp(entries[i].name, faceName) == 0) return &entries[i];
    return nullptr;
}

// Takes the first free block, searching from the top row and from the left, and marks it used at
// once; a caller that fails afterwards has to free the cells itself.
bool vqFaces::findFreeCells(int32_t width, int32_t height, int32_t& column, int32_t& row) {
    if (width < 1 || height < 1 || !grid) return false;
    for (int32_t r = 0; r + height <= rows; ++r)
        for (int32_t c = 0; c + width <= columns; ++c) {
            bool free = true;
            for (int32_t y = 0; y < height && free; ++y)
                for (int32_t x = 0; x < width && free; ++x) free = grid[(r + y) * columns + c + x] == 0;
            if (!free) continue;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) grid[(r + y) * columns + c + x] = 1;
            column = c;
            row = r;
            return true;
        }
    return false;
}

bool vqFaces::load(znCatalog& catalog, const char* faceName) {
    if (!faceName) return false;
    if (find(faceName)) return true;
    if (count >= capacity) {
        errorSet("fcov");
        return false;
    }
    const vqImageArea* a = context ? context->area(area) : nullptr;
    if (!a || !a->used || !context->surfaceHoldsPixels(a->slot)) return false;
    znSurface image;
    const std::string file = std::string("face-") + faceName;
    if (!catalog.loadImage(image, file.c_str())) return false;
    const int32_t s = static_cast<int32_t>(metricsStretch());
    if (s > 1 && !image.scale(static_cast<float>(s))) return false;
    znSurface* target = context->surfacePixels(a->slot);
    if (!target) return false;
    const int32_t cw = static_cast<int32_t>(cellWidth), ch = static_cast<int32_t>(cellHeight);
    // An image smaller than one cell would take none, and the face would show whatever the atlas
    // holds there.
    const int32_t wide = cw > 0 ? image.width / cw : 0, high = ch > 0 ? image.height / ch : 0;
    char* name = nullptr;
    int32_t column = 0, row = 0;
    if (wide < 1 || high < 1 || !findFreeCells(wide, high, column, row)) {
        errorSet("fcNoSpc:%s", faceName);
        return false;
    }
    if (!strDup(name, faceName)) {
        // No entry will own the cells just marked, so they are given back here.
        for (int32_t y = 0; y < high; ++y)
            for (int32_t x = 0; x < wide; ++x) grid[(row + y) * columns + column + x] = 0;
        return false;
    }
    target->blit(image, 0, 0, wide * cw, high * ch, static_cast<int32_t>(a->x) + column * cw,
                 static_cast<int32_t>(a->y) + row * ch, 0);
    target->touch();
    entries[count++] = {name, wide, high, column, row};
    return true;
}

void vqFaces::freeEntry(int32_t index) {
    if (index < 0 || index >= count) return;
    vqFaceEntry& e = entries[index];
    for (int32_t y = 0; y < e.height; ++y)
        for (int32_t x = 0; x < e.width; ++x)
            if (grid && e.row + y < rows && e.column + x < columns)
                grid[(e.row + y) * columns + e.column + x] = 0;
    freeAndNull(e.name);
    if (currentFace == &entries[index]) currentFace = nullptr;
    for (int32_t i = index; i + 1 < count; ++i) entries[i] = entries[i + 1];
    // After the shift the last slot still holds a copy of a name pointer; emptying it leaves each
    // name with one owner.
    entries[count - 1] = vqFaceEntry{};
    // The entries after the removed one moved down, so the pointer follows: with entry 2 current
    // and entry 0 freed, it becomes entry 1.
    if (currentFace && currentFace > &entries[index]) --currentFace;
    --count;
}

void vqFaces::clear() {
    for (int32_t i = 0; i < count; ++i) freeAndNull(entries[i].name);
    count = 0;
    if (grid) std::memset(grid, 0, static_cast<size_t>(capacity));
    currentFace = nullptr;
}

void vqFaces::release() {
    // clear walks the entries to free their names, so it has to run before the array is deleted.
    if (entries) clear();
    freeAndNull(grid);
    delete[] entries;
    entries = nullptr;
    capacity = 0;
    count = 0;
    columns = rows = 0;
    currentFace = nullptr;
}

// The index is the column that draw adds within the face. An unknown or null word falls back to 0
// and gives false; while the state is none nothing changes.
bool vqFaces::setExpression(const char* word) {
    if (state == none) return false;
    static constexpr const char* words[] = {"nrml", "mout", "nega", "posi"};
    for (int32_t i = 0; i < 4; ++i)
        if (word && std::strcmp(word, words[i]) == 0) {
            expression = i;
            return true;
        }
    expression = 0;
    return false;
}

// Finds only faces that load has already brought in. False may also mean an unknown word, in which
// case the face is set all the same. The state leaves none before setExpression is called, which
// would otherwise refuse.
bool vqFaces::setFace(int32_t typeId, const char* word) {
    const char* rowName = speakers().typeRowName(typeId != 0 ? 2 : 1, typeId);
    const vqFaceEntry* face = rowName ? find(rowName) : nullptr;
    if (!face) return false;
    currentFace = face;
    if (state == none || state == disappearing) {
        state = appearing;
        counter = 0;
    }
    return setExpression(word);
}

void vqFaces::draw(float x, float y, vqDraw& drawContext) const {
    if (state == none || !currentFace) return;
    // An expression the face has no cell for shows its first.
    const int32_t column = currentFace->column + (expression < currentFace->width ? expression : 0);
    const float left = static_cast<float>(column) * cellWidth,
                top = static_cast<float>(currentFace->row) * cellHeight;
    drawContext.putCentred(x, y, area, {left, top, left + cellWidth, top + cellHeight});
}

// ---- the caption

void vqMsgCaption::draw(vqDraw& context, const vqFrame* frame) const {
    if (!visible) return;
    // At fadeStep 0 the caption is opaque and centred; at 4 its opacity is 12 / 16 = 0.75 and it
    // sits 4 lower; at 16 it is fully transparent.
    const float a = static_cast<float>(fadeStep), s = metricsStretch();
    const float W = metricsWidth(), H = metricsHeight();
    const float cw = source.width(), ch = source.height();
    const float opacity = (16 - a) / 16;
    // Before padding, the frame reaches 2 s beyond the picture at each side and stays 2 s inside
    // it at top and bottom. It shares the picture's offset and opacity, so both fade together.
    if (frame)
        putFrame(context, *frame,
                 {W / 2 - cw / 2 - 2 * s - frame->padX, H / 2 + a - ch / 2 + 2 * s - frame->padY,
                  W / 2 + cw / 2 + 2 * s + frame->padX, H / 2 + a + ch / 2 - 2 * s + frame->padY},
                 opacity);
    context.putCentredClippedAlpha(W / 2, H / 2 + a, area, source, nullptr, opacity);
}
