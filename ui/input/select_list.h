#pragma once
// The one menu widget of the game: typed items (a word of the word table, an own text, or a plain
// box) in one or more columns, a cursor moved by the direction buttons, decide, cancel and refuse
// outcomes with their sounds and ten-update animations, a frame around the texts, and a cursor
// drawn as a growing underline with end caps (text items) or as the shared sliding frame cursor
// (box items). Scenes create a list once, update it with the game's input every update, read
// result() and draw it at an origin.
//
// Sounds: dlg_select on every direction press, dlg_ok on a decision, dlg_cancel on a cancel,
// dlg_error on a refusal. The list settings of section "game"
// (sel_pre_delay, blur_num, blur_ani_wt) come from gListSettings; the last two count as at least 1.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class vqFont;
struct vqFrame;
struct vqInput;

struct vqSelectItem {
    enum State : int32_t { hidden = 0, enabled = 1, greyed = 2 };
    int32_t state = hidden;
    // A right edge below 0: no rectangle yet, which counts as (0, 0, 0, 0).
    float left = -1, top = 0, right = -1, bottom = 0;
    int32_t type = 0; // what result() reports
    int32_t word = -1;
    char* text = nullptr;  // owned; wins over the word
    bool textFlag = false; // underline cursor; clear for box items (frame cursor)
    const void* object = nullptr;

    bool shown() const { return state == enabled || state == greyed; }
    bool hasLabel() const { return text || word >= 0; }
    znRectF rect() const;
    float centreX() const;
    float centreY() const;
};

// What setItems places: a type, a word and the centre point.
struct vqSelectItemDef {
    int32_t type;
    int32_t word;
    float x, y;
};

// The frame cursor shared by all lists, sliding from the previous item's rectangle to the current
// one in a fading trail.
class vqListCursor {
public:
    // Frame A below half of blur_num, frame B from there; a missing frame draws nothing.
    void draw(float x, float y, vqDraw& context) const;

    const vqFrame* frameA = nullptr; // "blur0"
    const vqFrame* frameB = nullptr; // "blur1"
    bool visible = false;
    int32_t steps = 1;
    int32_t counter = 0;
    znRectF from, to;
};

class vqSelectList {
public:
    enum State : int32_t {
        choosing = 0,
        deciding = 1,
        decided = 2,
        cancelling = 3,
        cancelled = 4,
        refusing = 5
    };

    vqSelectList() = default;
    ~vqSelectList() { clear(); }
    vqSelectList(const vqSelectList&) = delete;
    vqSelectList& operator=(const vqSelectList&) = delete;

    // n fresh items of types 0..n-1, hidden, and state 0; "** znMEM **" ("** znMEM-z **" for 0),
    // then "vcm", and the list cleared.
    bool create(vqFont* listFont, int32_t listAlignment, int32_t n, int32_t columnCount,
                vqListCursor* cursor);
    void clear();
    // Items 0..number-1 from the definitions (words, enabled, text items, centred on the points,
    // typed as given), then the frame rectangle.
    bool setItems(const vqSelectItemDef* definitions, int32_t number);
    // Text menus: the shown items down the columns (ceil(count / columns) rows each).
    void layout();

    // On the first item of a type; false when none has it.
    bool setItemRect(float x, float y, int32_t type, float width, float height);
    bool setItemSize(float width, float height, int32_t type);
    bool setFirstItemBox(float width, float height);
    bool setItemWord(int32_t type, int32_t wordIndex);
    bool setItemText(int32_t type, const char* itemText);
    bool centreItemAt(float x, float y, int32_t type);
    bool setItemY(float y, int32_t type);
    bool enableItem(int32_t type, bool flag);     // greyed when clear
    bool setItemEnabled(int32_t type, bool flag); // hidden when clear; the cursor moves off it
    bool markItem(int32_t type);                  // the cancel item; none: cancel mode off

    bool setCursor(int32_t index);
    void resetCursor();
    bool setCursorByType(int32_t type);
    bool setCursorByObject(const void* object);
    bool moveCursorToObject(const void* object);
    void startCursorSlide(int32_t previousIndex, bool jump);

    void update(const vqInput& input);
    // Moves by the pressed direction (left, up, right, down, first of them); the jump flag tells
    // that the cursor wrapped round to the far side.
    bool moveByDirection(const vqInput& input, bool& jump);
    // The decided item's type (state 2) or the cancelled flag (state 4); false in every other state.
    bool result(int32_t& type, bool& cancelledOut) const;

    void measureExtent();
    void measureFrame();
    float totalHeight() const;
    float maxWidth() const;
    // The own text, else the word's ("-?-" for a bad index); false with neither.
    bool itemLabel(const vqSelectItem& item, const char*& out) const;
    void followScroll(const znRectF& view, bool jump);
    void draw(vqDraw& context, float x, float y);
    void drawCursor(vqDraw& context, float x, float y);

    // The first item of a type, null when none.
    vqSelectItem* itemOfType(int32_t type);
    vqSelectItem* current() { return cursor >= 0 && cursor < count ? &items[cursor] : nullptr; }

    vqFont* font = nullptr;
    bool active = true;
    vqSelectItem* items = nullptr;
    int32_t count = 0;
    int32_t columns = 1;
    vqListCursor* listCursor = nullptr;
    float scrollX = 0, scrollY = 0;
    float extentRight = 0, extentBottom = 0;
    int32_t cursor = 0;
    int32_t cancelItem = -1;
    bool cancelMode = false;
    int32_t alignment = 0; // 0 left, 1 right, 2 centre
    int32_t growth = 0;    // underline, 0..6
    int32_t state = choosing;
    uint8_t blink = 0;
    int32_t timer = 0;
    int32_t inputDelay = 0;
    bool directionsLocked = false;
    uint8_t decisionDevice = 0;
    const vqFrame* frame = nullptr;
    znRectF frameRect;
    // Clear when no shown item has a text: such a list draws no frame.
    bool frameValid = false;

private:
    // The first shown item of a type, or bound to an object; -1 when none.
    int32_t firstShown(int32_t type, const void* object, bool byObject) const;
    bool resetCursorAt(int32_t index);
    void dropText(vqSelectItem& item);
    float labelWidth(const vqSelectItem& item) const;
    void drawUnderline(vqDraw& context, const vqSelectItem& item, float x, float y);
};

// The list settings with the floors that keep the cursor's trail and counter in range.
int32_t listBlurCount();
int32_t listBlurWait();
