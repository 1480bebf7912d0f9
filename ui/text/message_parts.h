#pragma once
// The parts of the talk window that the event reader assembles, feeds character by character,
// places and draws every frame:
// - vqMsgLine, one line of packed characters (UTF-8 bytes big-endian in a u32, as the fonts take
//   them; a code 0 ends the line early);
// - vqMsgText, the box of text lines in font0 that scrolls up a line by 4 pixels an update when
//   its page is full, with the "next page" icon of the dialog image (area 30);
// - vqBalloon, the speech-balloon frame with a tail pointing at the speaker (tails in area 30:
//   (72, 96)-(88, 120) pointing down, (88, 96)-(104, 120) pointing up);
// - vqFaces, an atlas of face images ("face-<name>" of group "img") in image area 36, each face a
//   row of cells, one cell an expression ("nrml", "mout", "nega", "posi");
// - vqMsgCaption, a centred picture of area 34 in a frame that rises into place as it fades in.
// Units are reached through the speaker seam (speakers.h). Coordinates are base pixels; sizes of
// cells and pictures are surface pixels (base pixels x stretch).

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>

class vqDraw;
class vqFont;
class znCatalog;
struct vqFrame;
struct vqFieldUnit;

class vqMsgLine {
public:
    vqMsgLine() = default;
    ~vqMsgLine() { release(); }
    vqMsgLine(const vqMsgLine&) = delete;
    vqMsgLine& operator=(const vqMsgLine&) = delete;

    // Room for `places` characters, cleared; "** znMEM **" ("** znMEM-z **" for 0).
    bool allocate(int32_t places);
    void release();
    void clear();
    // Each well-formed character one code until the text ends or the line is full; false for an
    // invalid sequence or when the line filled up (also exactly).
    bool setText(const char* text);
    // False for the line itself or one of another capacity.
    bool copyFrom(const vqMsgLine& other);
    // The characters' class widths and the spacing between them add up to something.
    bool hasWidth(const vqFont& font) const;
    // Alignment 1 ends the line at x, 2 centres it on x; the x after the line.
    float draw(float x, float y, vqFont& font, int32_t alignment) const;
    bool full() const { return count >= capacity; }

    int16_t index = 0;
    int16_t capacity = 0;
    uint32_t* chars = nullptr; // owned, `capacity` codes
    int16_t count = 0;

private:
    float width(const vqFont& font) const;
};

class vqMsgText {
public:
    vqMsgText() = default;
    ~vqMsgText() { release(); }
    vqMsgText(const vqMsgText&) = delete;
    vqMsgText& operator=(const vqMsgText&) = delete;

    // num_x full cells of font0 a line, num_y lines, the icon's first frame in area 30.
    bool create(int32_t numX, int32_t numY, const znRectF& icon);
    void release();
    void reset();
    // One character of `text`: its bytes in `consumed`, or 0 when its line is full (the next line
    // becomes current, or on the last visible line the page is full) so it is offered again. False
    // for an empty text or an invalid sequence. "_" is stored as a blank.
    bool addChar(const char* text, int32_t& consumed);
    // Once an update while the event runs.
    void scroll();
    void draw(vqDraw& context);
    // The text's place (left = right = its x), top and the bottom of the lines that hold text.
    znRectF measure(int32_t& alignmentOut) const;
    // x and y, or the anchor's by the alignment.
    float placeX() const;
    float placeY() const;
    float rowHeight() const;

    int32_t iconArea = areaDialog;
    int32_t lineCapacity = 0;
    float scrollY = 0;
    int32_t visibleLines = 0, defaultVisibleLines = 0, allocatedLines = 0;
    int32_t currentLine = 0;
    vqMsgLine* lines = nullptr; // owned
    vqFont* font = nullptr;
    const znRectF* anchor = nullptr; // left, top and right used
    float x = 32, y = 32;
    int32_t alignment = 0;
    znRectF iconSource;
    uint16_t counter = 0;
    bool iconShown = false;
    int32_t fullFlag = 0;
    bool emptyFlag = true;
    int32_t boxWidth = 0, boxHeight = 0;
};

class vqBalloon {
public:
    void init();
    // Script positions "none" and "over": the top of the screen; "under": its bottom; "center": its
    // middle. Each leaves no speaker and no tail.
    void placeNoSpeaker();
    void placeTop();
    void placeBottom();
    void placeCentre();
    // Every update: beside the speaker, above it in the lower half of the screen and below it in
    // the upper half, its tail at the speaker; (cameraX, cameraY) is the view's origin.
    void placeAtSpeaker(float cameraX, float cameraY);
    void draw(vqDraw& context, const vqFrame* frame) const;

    int32_t tailArea = areaDialog;
    bool visible = false;
    float tailX = 0; // 0: no tail
    float centreX = 0, centreY = 0;
    znRectF textRect;
    bool tailBelow = false; // 0 above its speaker (tail at the bottom, pointing down)
    bool faceFlag = false;
    uint8_t updates = 0;
    float width = 0, height = 0;
    float headOffset = -1; // "tail_ofy"; -1 from the speaker's sprite
    float faceWidth = 0, faceMarginLeft = 0, faceMarginRight = 0;
    const vqFieldUnit* speaker = nullptr;

private:
    void placeAt(float x, float y);
    void setTextRect();
};

struct vqFaceEntry {
    char* name = nullptr; // owned
    int32_t width = 0, height = 0;
    int32_t column = 0, row = 0;
};

class vqFaces {
public:
    enum State : int32_t { none = 0, appearing = 1, shown = 2, disappearing = 3 };
    vqFaces() = default;
    ~vqFaces() { release(); }
    vqFaces(const vqFaces&) = delete;
    vqFaces& operator=(const vqFaces&) = delete;

    void init();
    // The grid of area 36 in cells of the cell size.
    bool create();
    // Already loaded: true. "fcov" when every entry is taken; "fcNoSpc:%s" when the image has no
    // whole cell or no free block holds it. The image comes from the game's catalog.
    bool load(znCatalog& catalog, const char* faceName);
    const vqFaceEntry* find(const char* faceName) const;
    bool findFreeCells(int32_t width, int32_t height, int32_t& column, int32_t& row);
    // Frees the entries and empties the grid; the pixels stay for later loads to overwrite.
    void clear();
    void release();
    void freeEntry(int32_t index);
    bool setExpression(const char* word);
    // The face named like the unit-type row (the player's for id 0, an npc's otherwise).
    bool setFace(int32_t typeId, const char* word);
    void draw(float x, float y, vqDraw& context) const;

    vqDraw* context = nullptr;
    int32_t area = areaFaces;
    int32_t state = none;
    int32_t counter = 0;
    float cellWidth = 0, cellHeight = 0;
    uint8_t* grid = nullptr; // owned, 1 = used
    int32_t columns = 0, rows = 0, capacity = 0;
    int32_t count = 0;
    vqFaceEntry* entries = nullptr; // owned, `capacity` of them
    const vqFaceEntry* currentFace = nullptr;
    int32_t expression = 0;
};

class vqMsgCaption {
public:
    // At opacity (16 - a) / 16 and a pixels below the screen's middle (a the fade step), so it
    // rises into place as it fades in.
    void draw(vqDraw& context, const vqFrame* frame) const;

    bool visible = false;
    znRectF source;
    int32_t fadeStep = 0; // 16 down to 0
    int32_t area = areaItem2;
};
