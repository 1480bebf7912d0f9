#pragma once
// The game's view of the controls for one logic update: the key and pad bindings of the twelve
// game actions, the game-button mask with its pressed and released edges, the device used last
// and the mouse in game-screen pixels. Every scene, list and message window reads the mask from
// here; only the key configuration and the debug shortcuts read raw keys.
//
// The bindings file "key-user.ini" in the profile folder (and the section "key-default" of the
// package, in the same form): rows of key "=" value, headed by "code" = "210119a"; then keyOk,
// keyCancel, keyL, keyU, keyR, keyD, keyJump, keyShot, keyMenu, keyStop, keyArmL, keyArmR, each a
// label of the key-name table or "no-use"; then btnOk, btnCancel, btnJump, btnShot, btnMenu,
// btnStop, btnArmL, btnArmR, each a pad button number in decimal or "no-use". A file that lacks a
// row, names an unknown label or has another code is refused as a whole. The saved form is that
// of the text table's save: a byte-order mark, 21 rows of "key=value" joined by CR LF, no line end
// after the last. It is written through the profile folder's atomic replace, so a failed write
// keeps the file that was there.

#include <cstdint>

class znCatalog;
class znPadInput;
class znStream;
class znTextTable;
struct vqMouseState;

// The bits of the game-button masks.
enum vqGameButton : uint32_t {
    buttonLeft = 0x1,
    buttonUp = 0x2,
    buttonRight = 0x4,
    buttonDown = 0x8,
    buttonJump = 0x10,
    buttonShot = 0x20,
    buttonStop = 0x40,
    buttonMenu = 0x100,
    buttonArmLeft = 0x400,
    buttonArmRight = 0x800,
    buttonOk = 0x1000,
    buttonCancel = 0x2000,
    buttonEnter = 0x10000,
};

constexpr int32_t inputKeyCount = 12;
constexpr int32_t inputPadCount = 8;
constexpr uint8_t inputUnused = 255;
constexpr int32_t enterKey = 13; // always sets buttonEnter, whatever the bindings

// The game button of each key binding (ok, cancel, left, up, right, down, jump, shot, menu, stop,
// arm left, arm right) and of each pad binding (ok, cancel, jump, shot, menu, stop, arm left, arm
// right).
extern const uint32_t inputKeyButtons[inputKeyCount];
extern const uint32_t inputPadButtons[inputPadCount];

// The key names of the bindings file: "no-use", the eight pad keys, the twelve key keys.
constexpr int32_t bindingNameCount = 21;
extern const char* const bindingNameTable[bindingNameCount];

// A key of the keyboard: its place in the keyboard picture, its label and its virtual-key code.
struct vqKeyName {
    float x, y;
    const char* label;
    uint32_t code;
};
constexpr int32_t keyNameCount = 78;
// The first 61 rows (five lines of the picture) take their places when the key-configuration list
// lays the picture out; the last 17 have fixed places. The arrow keys (37 to 40) get their labels
// from inputSetArrowLabels at game init.
extern vqKeyName keyNameTable[keyNameCount];
void inputSetArrowLabels();

// "no-use" gives 255; otherwise the code of the first row whose label equals `label`, trailing
// blanks of either left out ("F1" finds "F1 "). A key without a label is found by none.
bool findKeyByLabel(const char* label, uint32_t& code);
// The label the file stores for a code: "no-use" for 255, else that of the first row of the code
// as it stands ("F1 "); null when no row has the code or its label is empty.
const char* keyLabelOfCode(uint32_t code);

struct vqInput {
    // ok, cancel, left, up, right, down, jump, shot, menu, stop, arm left, arm right; 255 unused.
    uint8_t keys[inputKeyCount] = {};
    // ok, cancel, jump, shot, menu, stop, arm left, arm right; 255 unused.
    uint8_t padButtons[inputPadCount] = {};
    uint32_t held = 0, pressed = 0, released = 0, previous = 0;
    uint8_t lastDevice = 0; // 0 keyboard, 1 pad
    znPadInput* pads = nullptr;
    uint8_t mouseHeld = 0, mousePressed = 0, mouseReleased = 0;
    float mouseX = 0, mouseY = 0;

    // Every field zero: key code 0 and pad button 0 until a file is parsed.
    void init();
    // One logic update from the button source (the key-down table and the first pad: a bound key
    // held makes the pad count for nothing) and the mouse: opposite directions cancel; the edges
    // against the previous update. The mouse position is divided by the magnification.
    void update(float magnification, znPadInput* padInput, const vqMouseState& mouse);

    // "key-user.ini" of the profile folder; false when it is missing or refused.
    bool loadUser();
    // The same from a stream holding the file's bytes.
    bool loadUserFrom(znStream& stream);
    // Section "key-default" of the package (its missing rows record their lookup error).
    bool loadDefault(const znCatalog& catalog);
    // Writes straight into the bindings; on failure those read so far stay changed.
    bool parseConfig(const znTextTable& table);
    // The file's bytes as saveUser writes them, in an owned buffer (freeAndNull); false, with
    // nothing made, for a key binding without a label.
    bool buildUserFile(char*& bytes, int32_t& size) const;
    // Replaces "key-user.ini"; true only once the whole file is in place.
    bool saveUser() const;
};

// Where the buttons of an update come from. The live source is the bound keys and the first pad; a
// test's input script (ui/input/input_script.h) is the other, chosen at start-up.
class zniButtonSource {
public:
    virtual ~zniButtonSource() = default;
    // The buttons held in this update, before opposite directions cancel; `device` becomes 0 (the
    // keyboard) or 1 (the pad) when they came from one, and is kept otherwise. Asked once by every
    // vqInput::update.
    virtual uint32_t heldButtons(const vqInput& input, znPadInput* pads, uint8_t& device) = 0;
    // While true the frame loop runs exactly one update a displayed frame, so that a scripted run
    // counts the same updates on every display.
    virtual bool oneUpdatePerFrame() const { return false; }
};
// The source in force; inputSetButtonSource(nullptr) restores the live one.
zniButtonSource& inputButtonSource();
void inputSetButtonSource(zniButtonSource* source);
// What the live source gives: the bound keys held (and Enter), else the first pad's.
uint32_t liveButtons(const vqInput& input, znPadInput* pads, uint8_t& device);

// The button sequence the system menu watches for: 16 masks (0 stands for "nothing held" between
// two steps), fed the held mask once per update.
struct vqInputSequence {
    static constexpr int32_t stepCount = 16;
    bool active = false;
    const uint32_t* table = nullptr; // stepCount masks, the scene's
    int32_t position = 0;            // 0..16
    uint32_t lastMask = 0;

    // A repeated mask counts once; the expected one advances; any other restarts at 0 without
    // being tried as the first step. False only when inactive or without a table.
    bool feed(uint32_t mask);
};
