/*
 * Turns key, pad and mouse state into one game-button mask per update, and reads and writes the
 * bindings behind it. vqInput::update asks the button source in force, cancels opposite
 * directions, then works out the edges against the mask it kept from the update before. The live
 * source reads gKeyDown and the mouse fields come ready-made, so both latches have to run before
 * update. Bindings pass through a znTextTable both ways: parseConfig turns labels into codes,
 * buildUserFile turns codes back into labels. Arrow keys have a label only after
 * inputSetArrowLabels, so call it before loading or saving.
 */
#include "ui/input/input.h"

#include "engine/data/catalog.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/input/pad_input.h"
#include "ui/input/input_latch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Entry i belongs with vqInput::keys[i] and with bindingNameTable[firstKeyName + i]; a change of
// order has to be made in all three. The pad table below is tied to padButtons and firstPadName in
// the same way.
const uint32_t inputKeyButtons[inputKeyCount] = {buttonOk,    buttonCancel, buttonLeft,    buttonUp,
                                                 buttonRight, buttonDown,   buttonJump,    buttonShot,
                                                 buttonMenu,  buttonStop,   buttonArmLeft, buttonArmRight};
const uint32_t inputPadButtons[inputPadCount] = {buttonOk,   buttonCancel, buttonJump,    buttonShot,
                                                 buttonMenu, buttonStop,   buttonArmLeft, buttonArmRight};

const char* const bindingNameTable[bindingNameCount] = {
    "no-use",  "btnOk",   "btnCancel", "btnJump",   "btnShot", "btnMenu", "btnStop",
    "btnArmL", "btnArmR", "keyOk",     "keyCancel", "keyL",    "keyU",    "keyR",
    "keyD",    "keyJump", "keyShot",   "keyMenu",   "keyStop", "keyArmL", "keyArmR"};

namespace {

constexpr const char* noUse = "no-use";
constexpr const char* userCode = "210119a";
// The file the game writes is about 300 bytes; anything far larger is not one, and is not read
// into memory whole.
constexpr int32_t userFileLimit = 65536;
// Where the names of each part of the bindings begin in bindingNameTable.
constexpr int32_t firstPadName = 1;
// 1 + 8 = 9, the index of "keyOk"; the twelfth key name is then at 20, the last entry of the
// table.
constexpr int32_t firstKeyName = 1 + inputPadCount;

// Labels compare without their trailing blanks: the file's cells are trimmed when read, and "F1 "
// has to come back as F1.
size_t trimmedLength(const char* text) {
    // "F1 " gives 2; a text of blanks alone gives 0, which the callers treat as no label.
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    return n;
}

} // namespace

// clang-format off
vqKeyName keyNameTable[keyNameCount] = {
    {0, 0, "ESC", 27}, {0, 0, "F1 ", 112}, {0, 0, "F2 ", 113}, {0, 0, "F3 ", 114}, {0, 0, "F4 ", 115},
    {0, 0, "F5 ", 116}, {0, 0, "F6 ", 117}, {0, 0, "F7 ", 118}, {0, 0, "F8 ", 119}, {0, 0, "F9 ", 120},
    {0, 0, "F10", 121}, {0, 0, "F11", 122}, {0, 0, "F12", 123},
    {0, 0, "1", 49}, {0, 0, "2", 50}, {0, 0, "3", 51}, {0, 0, "4", 52}, {0, 0, "5", 53}, {0, 0, "6", 54},
    {0, 0, "7", 55}, {0, 0, "8", 56}, {0, 0, "9", 57}, {0, 0, "0", 48}, {0, 0, "-", 189}, {0, 0, "^", 222},
    {0, 0, "|", 220},
    {0, 0, "q", 81}, {0, 0, "w", 87}, {0, 0, "e", 69}, {0, 0, "r", 82}, {0, 0, "t", 84}, {0, 0, "y", 89},
    {0, 0, "u", 85}, {0, 0, "i", 73}, {0, 0, "o", 79}, {0, 0, "p", 80}, {0, 0, "@", 192}, {0, 0, "[", 219},
    {0, 0, "a", 65}, {0, 0, "s", 83}, {0, 0, "d", 68}, {0, 0, "f", 70}, {0, 0, "g", 71}, {0, 0, "h", 72},
    {0, 0, "j", 74}, {0, 0, "k", 75}, {0, 0, "l", 76}, {0, 0, ";", 187}, {0, 0, ":", 186}, {0, 0, "]", 221},
    {0, 0, "z", 90}, {0, 0, "x", 88}, {0, 0, "c", 67}, {0, 0, "v", 86}, {0, 0, "b", 66}, {0, 0, "n", 78},
    {0, 0, "m", 77}, {0, 0, ",", 188}, {0, 0, ".", 190}, {0, 0, "/", 191}, {0, 0, "\\", 226},
    {96, 40, "SPACE", 32}, {0, 32, "SHIF", 16}, {0, 40, "CTRL", 17}, {192, 32, "SHIF", 16},
    {192, 40, "CTRL", 17}, {0, 34, "", 160}, {160, 34, "", 161}, {200, 22, "ENTR", 13},
    {200, 10, "BKSP", 8}, {200, 0, "INS", 45}, {232, 0, "DEL", 46}, {204, 30, "UP", 33},
    {204, 40, "", 37}, {218, 30, "", 38}, {218, 40, "", 40}, {232, 30, "DOWN", 34}, {232, 40, "", 39},
};
// clang-format on

void inputSetArrowLabels() {
    static const struct {
        uint32_t code;
        const char* label;
    } arrows[] = {{37, "\xE2\x86\x90"}, {38, "\xE2\x86\x91"}, {40, "\xE2\x86\x93"}, {39, "\xE2\x86\x92"}};
    // Until this has run, codes 37 to 40 have empty labels: keyLabelOfCode gives null for them, so
    // buildUserFile fails if an arrow is bound, and parseConfig refuses a file that names one.
    for (vqKeyName& row : keyNameTable)
        for (const auto& a : arrows)
            if (row.code == a.code) row.label = a.label;
}

bool findKeyByLabel(const char* label, uint32_t& code) {
    if (!label) return false;
    if (std::strcmp(label, noUse) == 0) {
        code = inputUnused;
        return true;
    }
    const size_t n = trimmedLength(label);
    if (n == 0) return false;
    for (const vqKeyName& row : keyNameTable) {
        // The lengths are compared first, so "F1" (2) cannot match "F10" (3) by its beginning.
        // Rows that share a label, such as the two "SHIF" rows, also share their code, so taking
        // the first loses nothing.
        if (!row.label || trimmedLength(row.label) != n || std::strncmp(row.label, label, n) != 0) continue;
        code = row.code;
        return true;
    }
    return false;
}

const char* keyLabelOfCode(uint32_t code) {
    if (code == inputUnused) return noUse;
    for (const vqKeyName& row : keyNameTable)
        if (row.code == code) return row.label && trimmedLength(row.label) > 0 ? row.label : nullptr;
    return nullptr;
}

// This clears `previous` too, so a button still held afterwards shows up as pressed again in the
// next update.
void vqInput::init() {
    *this = vqInput{};
}

namespace {

class LiveButtons : public zniButtonSource {
public:
    uint32_t heldButtons(const vqInput& input, znPadInput* pads, uint8_t& device) override {
        return liveButtons(input, pads, device);
    }
};
LiveButtons liveSource;
// Null stands for liveSource. The pointer is not owned: whoever sets a source has to keep it alive
// until another one, or null, is set.
zniButtonSource* sourceInUse = nullptr;

} // namespace

zniButtonSource& inputButtonSource() {
    return sourceInUse ? *sourceInUse : liveSource;
}

void inputSetButtonSource(zniButtonSource* source) {
    sourceInUse = source;
}

uint32_t liveButtons(const vqInput& input, znPadInput* pads, uint8_t& device) {
    uint32_t keyMask = 0;
    // A binding is a byte and gKeyDown has 256 entries, so the index stays in range. Two actions
    // bound to one key both get their bit.
    for (int32_t i = 0; i < inputKeyCount; ++i)
        if (input.keys[i] != inputUnused && gKeyDown[input.keys[i]]) keyMask |= inputKeyButtons[i];
    if (gKeyDown[enterKey]) keyMask |= buttonEnter;
    uint32_t padMask = 0;
    if (pads && pads->isOpen() && pads->padCount() > 0) {
        if (const znPadState* pad = pads->pad(0)) {
            // Directions have no binding on the pad: its low four bits go into the mask as they
            // stand, as buttonLeft, buttonUp, buttonRight and buttonDown.
            padMask = pad->directions & 0xFu;
            for (int32_t i = 0; i < inputPadCount; ++i)
                if (input.padButtons[i] != inputUnused && (pad->buttons & padButtonBit(input.padButtons[i])))
                    padMask |= inputPadButtons[i];
        }
    }
    // The two masks are not merged. Enter alone is enough to shut out the pad, since its bit is in
    // keyMask even when no action is bound to it. With nothing held, `device` keeps its value.
    if (keyMask) {
        device = 0;
        return keyMask;
    }
    if (padMask) device = 1;
    return padMask;
}

void vqInput::update(float magnification, znPadInput* padInput, const vqMouseState& mouse) {
    pads = padInput;
    uint32_t mask = inputButtonSource().heldButtons(*this, pads, lastDevice);
    // Done before the edges, so a cancelled direction also counts as let go: with left held (0x1),
    // adding right gives 0x5, which becomes 0, and `released` is 0x1. It applies to whatever
    // source gave the mask.
    if ((mask & (buttonLeft | buttonRight)) == (buttonLeft | buttonRight))
        mask &= ~(buttonLeft | buttonRight);
    if ((mask & (buttonUp | buttonDown)) == (buttonUp | buttonDown)) mask &= ~(buttonUp | buttonDown);
    held = mask;
    // Both edges need the old `previous`, so it is overwritten last. From 0x10 to 0x30, `pressed`
    // is 0x20 and `released` is 0.
    pressed = mask & ~previous;
    released = previous & ~mask;
    previous = mask;
    // A magnification that is not a size at all leaves the window's pixels as they are.
    const float m = magnification > 0 ? magnification : 1.0f;
    mouseX = static_cast<float>(mouse.x) / m;
    mouseY = static_cast<float>(mouse.y) / m;
    // Copied as latchMouseButtons left them; no mouse edge is worked out here.
    mouseHeld = mouse.held;
    mousePressed = mouse.pressed;
    mouseReleased = mouse.released;
}

bool vqInput::loadUser() {
    if (!gProfileFolder) return false;
    znStream* stream = nullptr;
    if (!gProfileFolder->openRead(stream, nullptr, "key-user", "ini")) return false;
    const bool ok = loadUserFrom(*stream);
    deleteStream(stream);
    return ok;
}

bool vqInput::loadUserFrom(znStream& stream) {
    znTextTable table;
    table.setConfigForm();
    int32_t size = 0;
    // The order matters: the size is checked before the table loads anything, and the bindings are
    // touched only once the load has succeeded.
    return stream.getSize(&size) && size <= userFileLimit && table.load(&stream) && parseConfig(table);
}

bool vqInput::loadDefault(const znCatalog& catalog) {
    znTextTable table;
    return catalog.loadIni(table, "key-default", true) && parseConfig(table);
}

bool vqInput::parseConfig(const znTextTable& table) {
    const char* value = nullptr;
    // Checked before the first binding is written, so a table with another code leaves the
    // bindings untouched.
    if (!table.getCell(value, 1, "code") || std::strcmp(value, userCode) != 0) return false;
    for (int32_t i = 0; i < inputKeyCount; ++i) {
        uint32_t code = 0;
        if (!table.getCell(value, 1, bindingNameTable[firstKeyName + i]) || !findKeyByLabel(value, code))
            return false;
        // The cast loses nothing: the highest code in keyNameTable is 226, and "no-use" gives 255.
        keys[i] = static_cast<uint8_t>(code);
    }
    for (int32_t i = 0; i < inputPadCount; ++i) {
        if (!table.getCell(value, 1, bindingNameTable[firstPadName + i])) return false;
        // Kept in a byte as read; a number that names no pad button never matches one.
        padButtons[i] = std::strcmp(value, noUse) == 0
                            ? inputUnused
                            : static_cast<uint8_t>(std::strtol(value, nullptr, 10));
    }
    return true;
}

bool vqInput::buildUserFile(char*& bytes, int32_t& size) const {
    const char* labels[inputKeyCount] = {};
    // All labels are looked up before the table is made. A key bound to code 160, for instance,
    // has a row but an empty label, and ends the save here.
    for (int32_t i = 0; i < inputKeyCount; ++i)
        if (!(labels[i] = keyLabelOfCode(keys[i]))) return false;
    znTextTable table;
    table.setConfigForm();
    if (!table.createRows() || !table.setRowPair(0, "code", userCode)) return false;
    for (int32_t i = 0; i < inputKeyCount; ++i)
        if (!table.setRowPair(1 + i, bindingNameTable[firstKeyName + i], labels[i])) return false;
    for (int32_t i = 0; i < inputPadCount; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", padButtons[i]);
        const char* text = padButtons[i] == inputUnused ? noUse : number;
        // Row 0 is the code, rows 1 to 12 the keys and 13 to 20 the pad buttons, which makes the
        // 21 rows of the file.
        if (!table.setRowPair(1 + inputKeyCount + i, bindingNameTable[firstPadName + i], text)) return false;
    }
    return table.encode(bytes, size);
}

bool vqInput::saveUser() const {
    char* bytes = nullptr;
    int32_t size = 0;
    if (!gProfileFolder || !buildUserFile(bytes, size)) return false;
    const bool ok = gProfileFolder->replaceFile(nullptr, "key-user", "ini", bytes, static_cast<size_t>(size));
    // Logged before the buffer is freed, so that errno is still what the failed replace left.
    if (!ok) logPrintf("key-user.ini not saved (errno %d): the old file stays", errno);
    freeAndNull(bytes);
    return ok;
}

bool vqInputSequence::feed(uint32_t mask) {
    if (!active || !table) return false;
    // A finished sequence stays finished, whatever is fed, until its owner sets `position` back.
    // The check also keeps table[position] within the 16 steps.
    if (position >= stepCount) {
        lastMask = mask;
        return true;
    }
    // Because a repeat is swallowed, two equal masks side by side in the table could not both be
    // matched; a 0 has to stand between them.
    if (mask == lastMask) return true;
    lastMask = mask;
    position = mask == table[position] ? position + 1 : 0;
    return true;
}
