#pragma once
// The rows of the key-configuration scene: one row per configurable game action, its word and its
// key (keyboard mode) or pad button (pad mode), in three columns: ok and cancel (the first group),
// then the directions, then the actions. While assigning, the list takes the next newly pressed
// key or pad button for the current row, refuses one already given in the same group (the group
// starts again), slides one column to the left when the second group begins, and draws each row
// as a key cap with its label beside the action's word.
//
// Beside it, the two pictures of the scene: the keyboard with the key-name table's keys at their
// places, lit while held, and the lamps of the first pad's buttons 0 to 15. Lit caps and lamps come
// from the cursor image (area 32).

#include "ui/input/input.h"

#include <cstdint>

class vqDraw;
class vqFont;
class znPadInput;

// The 20 binding bytes of the input bindings.
struct vqBindingSet {
    uint8_t keys[inputKeyCount] = {};
    uint8_t pads[inputPadCount] = {};
};
vqBindingSet bindingsOf(const vqInput& input);
void applyBindings(vqInput& input, const vqBindingSet& bindings);

// The places of the 78 keys of keyNameTable in the picture: the first 61 in five staggered lines
// 14 apart, the others where the table puts them, all times the integer part of the stretch.
// Worked out from the table's constants each time, so laying out again changes nothing.
struct vqKeyboardPicture {
    float x[keyNameCount] = {};
    float y[keyNameCount] = {};
};
void layoutKeyboardPicture(vqKeyboardPicture& picture);
// Each label centred on its place from the origin, over a lit cap while its key is down.
void drawKeyboardPicture(const vqKeyboardPicture& picture, float originX, vqDraw& context, vqFont& font,
                         float originY);

// One lamp a pad button 0..15, lit while the first pad holds it.
struct vqPadLamps {
    static constexpr int32_t count = 16;
    uint8_t lit[count] = {};
};
// All off, then the buttons the first pad holds (nothing more without a pad).
void latchPadButtons(vqPadLamps& lamps, const znPadInput* pads);
// The lamps from x rightwards, 16 s apart plus the font's column padding, labelled "1" to "9" and
// "a" to "g".
void drawPadButtons(const vqPadLamps& lamps, float x, vqDraw& context, vqFont& font, float y);

struct vqKeyConfigRow {
    int32_t word = 0;
    int32_t binding = 0; // into the key bindings (keyboard mode) or the pad bindings
    uint8_t code = inputUnused;
    float x = 0, y = 0;
};

class vqKeyConfigList {
public:
    static constexpr int32_t rowCapacity = 12;
    // What a capture did.
    enum Capture : int32_t {
        captureNothing = 0,
        captureTaken = 1,
        captureFirstGroup = 2, // the row taken completed the first group
        captureAll = 3,        // and this one completed every row
        captureKeyUsed = -2,
        capturePadUsed = -1,
        captureNoPad = -3,
    };

    vqKeyConfigList();
    ~vqKeyConfigList() { release(); }
    vqKeyConfigList(const vqKeyConfigList&) = delete;
    vqKeyConfigList& operator=(const vqKeyConfigList&) = delete;

    // Twelve rows, font0 and font1, the row step and the keyboard picture; "** znMEM **".
    bool create(float x, float y, float columnStride);
    void release();
    // The rows of a mode, one for each bound action: keyboard ok, cancel, left, up, right, down,
    // jump, shot, menu, arm left, arm right; pad ok, cancel, jump, shot, menu, arm left, arm right
    // (stop is never listed). No current row; the first group is two rows.
    void build(bool pad, const vqBindingSet& bindings);
    void readBindings(const vqBindingSet& bindings);
    // Every binding of the mode unbound first (so stop ends up "no-use"), then the rows' codes.
    bool writeBindings(vqBindingSet& bindings) const;
    // Starts taking codes at row 0.
    void startCapture();
    // The lowest key newly pressed in this update (the key tables), or the lowest button the first
    // pad newly pressed; with none the list slides.
    int32_t captureKey();
    int32_t capturePadButton(const vqInput& input);
    void draw(vqDraw& context) const;

    // The label of a row's code: its pad button + 1, "no-use", or the key-name table's label.
    void keyText(const vqKeyConfigRow& row, char (&out)[16]) const;
    bool hasCurrentRow() const { return currentRow >= 0 && currentRow < rowCount; }

    vqFont* wordFont = nullptr;
    vqFont* keyFont = nullptr;
    float baseX, baseY;
    float rowStep = 0;
    float stride = 0;
    vqKeyConfigRow* rows = nullptr; // owned, rowCapacity
    int32_t rowCount = 0;
    int32_t firstGroup = 2;
    bool capturing = false;
    bool padMode = false;
    float slideTarget = 0, slideX = 0;
    float firstGroupOpacity = 1;
    int32_t currentRow = -1;
    uint8_t counter = 0; // the scene counts the updates: the current cap blinks with bit 3
    vqPadLamps lamps;
    vqKeyboardPicture picture;

private:
    int32_t take(int32_t code, int32_t refusal);
    void slide();
};
