// The input bindings: the game-button mask from keys and a fake pad, the bindings file read and
// written byte for byte, the key-name table and the button-sequence matcher.
#include "ui/input/input.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "engine/input/pad_input.h"
#include "engine/input/test_pad_host.h"
#include "tests/support/test_host.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input_latch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ok z, cancel x, the arrows, jump c, shot v, menu a, no stop, arm q and w; pad buttons 0, 1, 2,
// 3, 7, none, 4, 5.
vqInput demoBindings() {
    // Key slots run ok, cancel, left, up, right, down, jump, shot, menu, stop, left arm, right
    // arm; pad slots leave out the four directions. 255 is the code of no-use, so stop is bound on
    // neither device. The tests below address slots by these indexes, and the packaged defaults
    // are compared with this set, so a change here has to agree with both.
    vqInput input;
    const uint8_t keys[inputKeyCount] = {'Z', 'X', 37, 38, 39, 40, 'C', 'V', 'A', 255, 'Q', 'W'};
    const uint8_t pads[inputPadCount] = {0, 1, 2, 3, 7, 255, 4, 5};
    for (int32_t i = 0; i < inputKeyCount; ++i) input.keys[i] = keys[i];
    for (int32_t i = 0; i < inputPadCount; ++i) input.padButtons[i] = pads[i];
    return input;
}

// Drives vqInput through the real key tables and a pad input fed by a fake host, with the bindings
// file in a profile folder of the test's own. The key tables, the pad host and gProfileFolder are
// shared by the whole process, so SetUp fills them in and TearDown puts them back.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys recorded by an earlier test would otherwise still count as held.
        clearKeyTables();
        padSetHost(&padHost);
        // The one fake pad has to be in the host before pads.open() runs; step() and the mask
        // cases then write straight into its raw state.
        padHost.pads.resize(1);
        ASSERT_TRUE(pads.open());
        ASSERT_TRUE(profile.setBase("profile"));
        gProfileFolder = &profile;
        inputSetArrowLabels();
    }
    void TearDown() override {
        // The pad input is closed while its host is still set. The host and gProfileFolder are
        // cleared because they point at members of this fixture, which are destroyed right after.
        pads.close();
        padSetHost(nullptr);
        gProfileFolder = nullptr;
        clearKeyTables();
    }
    // Holds exactly these keys, the pad's directions (its x and y axes) and its buttons, then
    // runs one update.
    void step(vqInput& input, std::initializer_list<int32_t> keys, int32_t padX = 0, int32_t padY = 0,
              std::initializer_list<int32_t> buttons = {}) {
        // Emptying the tables lets go of the keys of the previous step, so the list given is the
        // whole keyboard state and not an addition to it.
        clearKeyTables();
        for (const int32_t k : keys) recordInputMessage(true, k);
        znPadRawState& state = padHost.pads[0].state;
        // The raw state persists between polls, so it is reset here; otherwise a button or axis of
        // the last step would stay down.
        state = znPadRawState{};
        state.x = padX;
        state.y = padY;
        for (const int32_t b : buttons) state.buttons[b] = 0x80;
        // The poll has to come after the raw state is filled in and before the update, or the
        // update would work from the pad state of the step before.
        pads.poll();
        input.update(1, &pads, mouse);
    }
    std::string userFile() { return host.readFile("profile/key-user.ini"); }
    void writeUserFile(const std::string& bytes) { host.writeFile("profile/key-user.ini", bytes); }

    // Declared first, so it is constructed before the pads and the profile folder and destroyed
    // after them.
    znTestHost host;
    znFakePadHost padHost;
    znPadInput pads;
    znFolder profile;
    vqMouseState mouse;
};

// Each row runs one update from a fresh vqInput and checks the mask and the device it ends on, 0
// for the keys and 1 for the pad. A held key that is bound, or Enter, takes the whole update for
// the keyboard; the pad counts only when there is none.
TEST_F(InputTest, TheMaskOfOneUpdate) {
    const struct {
        const char* name;
        std::vector<int32_t> keys;
        int32_t padX, padY;
        std::vector<int32_t> buttons;
        // Rows that expect the device to change start from the other one, so an update that leaves
        // lastDevice alone fails them. Rows with no bound input expect this value back.
        uint8_t deviceBefore;
        uint32_t held;
        uint8_t device;
    } cases[] = {
        {"nothing keeps the device", {}, 0, 0, {}, 1, 0, 1},
        {"ok on its key", {'Z'}, 0, 0, {}, 1, buttonOk, 0},
        {"every bound key",
         {'Z', 'X', 'C', 'V', 'A', 'Q', 'W'},
         0,
         0,
         {},
         1,
         buttonOk | buttonCancel | buttonJump | buttonShot | buttonMenu | buttonArmLeft | buttonArmRight,
         0},
        {"an unbound key is nothing", {'S', 'F'}, 0, 0, {}, 1, 0, 1},
        {"Enter, not bindable, always", {13}, 0, 0, {}, 1, buttonEnter, 0},
        {"left and right cancel", {37, 39}, 0, 0, {}, 0, 0, 0},
        {"left, right and up: up", {37, 39, 38}, 0, 0, {}, 0, buttonUp, 0},
        {"up and down cancel, left stays", {38, 40, 37}, 0, 0, {}, 0, buttonLeft, 0},
        {"pad left and its ok", {}, -1000, 0, {0}, 0, buttonLeft | buttonOk, 1},
        {"pad down, cancel, menu, arms",
         {},
         0,
         1000,
         {1, 7, 4, 5},
         0,
         buttonDown | buttonCancel | buttonMenu | buttonArmLeft | buttonArmRight,
         1},
        {"pad up and down at once cannot be; right and jump, shot",
         {},
         1000,
         0,
         {2, 3},
         0,
         buttonRight | buttonJump | buttonShot,
         1},
        {"a pad button bound to nothing", {}, 0, 0, {6, 23}, 0, 0, 0},
        {"a bound key makes the pad count for nothing", {'X'}, -1000, 0, {0}, 1, buttonCancel, 0},
        {"an unbound key does not", {'S'}, -1000, 0, {0}, 0, buttonLeft | buttonOk, 1},
    };
    for (const auto& c : cases) {
        vqInput input = demoBindings();
        input.lastDevice = c.deviceBefore;
        clearKeyTables();
        znPadRawState& state = padHost.pads[0].state;
        state = znPadRawState{};
        state.x = c.padX, state.y = c.padY;
        for (const int32_t b : c.buttons) state.buttons[b] = 0x80;
        for (const int32_t k : c.keys) recordInputMessage(true, k);
        pads.poll();
        input.update(1, &pads, mouse);
        EXPECT_EQ(input.held, c.held) << c.name;
        // No update came before this one, so the previous mask is empty and whatever is held is
        // also newly pressed.
        EXPECT_EQ(input.pressed, c.held) << c.name;
        EXPECT_EQ(input.lastDevice, c.device) << c.name;
        EXPECT_EQ(input.pads, &pads) << c.name;
    }
    // Enter bound to ok sets both.
    vqInput input = demoBindings();
    // Key slot 0 is ok. Enter sets its own bit whatever the bindings say, so binding it here must
    // add the ok bit and not replace the Enter bit.
    input.keys[0] = 13;
    step(input, {13});
    EXPECT_EQ(input.held, buttonOk | buttonEnter);
    // Without pads, or a closed pad input, the keys alone.
    step(input, {'X'});
    // X is still down in the key tables from the step before, so a null pad input must give the
    // same cancel bit from the keyboard alone.
    input.update(1, nullptr, mouse);
    EXPECT_EQ(input.held, buttonCancel);
}

// One vqInput goes through the rows in order, since each edge depends on the mask before it:
// pressed is held without previous, released is previous without held. In the fourth row the mask
// goes from ok and cancel (0x3000) to cancel (0x2000), so released is ok (0x1000) and pressed is
// 0.
TEST_F(InputTest, EdgesAcrossUpdatesAndTheMouse) {
    vqInput input = demoBindings();
    const struct {
        std::vector<int32_t> keys;
        uint32_t held, pressed, released;
    } updates[] = {
        {{'Z'}, buttonOk, buttonOk, 0},
        {{'Z'}, buttonOk, 0, 0},
        {{'Z', 'X'}, buttonOk | buttonCancel, buttonCancel, 0},
        {{'X'}, buttonCancel, 0, buttonOk},
        {{}, 0, 0, buttonCancel},
        {{}, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(updates); ++i) {
        clearKeyTables();
        for (const int32_t k : updates[i].keys) recordInputMessage(true, k);
        input.update(1, nullptr, mouse);
        EXPECT_EQ(input.held, updates[i].held) << i;
        EXPECT_EQ(input.pressed, updates[i].pressed) << i;
        EXPECT_EQ(input.released, updates[i].released) << i;
        // The update ends by making its held mask the previous one. Code that runs after it must
        // take edges from pressed and released, as comparing held with previous finds no
        // difference.
        EXPECT_EQ(input.previous, updates[i].held) << i;
    }
    // A button held while the device changes gives no new edge: the previous mask is the game's.
    step(input, {'Z'});
    step(input, {}, 0, 0, {0});
    EXPECT_EQ(input.held, buttonOk);
    EXPECT_EQ(input.pressed, 0u);
    EXPECT_EQ(input.lastDevice, 1);

    mouse.x = 101;
    mouse.y = 50;
    mouse.held = 5;
    mouse.pressed = 4;
    mouse.released = 2;
    // The first argument divides the mouse position: 101 by 2 gives 50.5, with the half kept, and
    // 50 gives 25. The three button masks pass through as they are.
    input.update(2, nullptr, mouse);
    EXPECT_FLOAT_EQ(input.mouseX, 50.5f);
    EXPECT_FLOAT_EQ(input.mouseY, 25);
    EXPECT_EQ(input.mouseHeld, 5);
    EXPECT_EQ(input.mousePressed, 4);
    EXPECT_EQ(input.mouseReleased, 2);
    // init zeroes everything: key code 0 and pad button 0.
    input.init();
    // After init the slots hold 0 and not 255, the code of no-use, so they are not unbound: pad
    // button 0 is a real button. Bindings have to be loaded or set before the input is used.
    for (const uint8_t k : input.keys) EXPECT_EQ(k, 0);
    for (const uint8_t b : input.padButtons) EXPECT_EQ(b, 0);
    EXPECT_EQ(input.previous, 0u);
    EXPECT_EQ(input.pads, nullptr);
}

TEST(KeyNames, FindByLabel) {
    // Runs before the lookups because the cases include the four arrow labels.
    inputSetArrowLabels();
    const struct {
        const char* label;
        bool found;
        uint32_t code;
    } cases[] = {
        {"no-use", true, 255},
        {"F1", true, 112},
        {"F1 ", true, 112},
        {"F9", true, 120},
        {"F10", true, 121},
        {"F10 ", true, 121},
        {"ESC", true, 27},
        {"SHIF", true, 16},
        {"CTRL", true, 17},
        {"\\", true, 226},
        {"ENTR", true, 13},
        {"UP", true, 33},
        {"DOWN", true, 34},
        {"q", true, 81},
        {"Q", false, 0},
        {"\xE2\x86\x90", true, 37},
        {"\xE2\x86\x91", true, 38},
        {"\xE2\x86\x93", true, 40},
        {"\xE2\x86\x92", true, 39},
        {"", false, 0},
        {" ", false, 0},
        {"F13", false, 0},
        {" F1", false, 0},
        {"no-use ", false, 0},
    };
    // A label may leave out the blank that ends a table row, so "F1" and "F1 " both give 112.
    // Other differences count: "Q" is not "q", and a blank in front or one the row lacks ("no-use
    // ") finds nothing. "UP" and "DOWN" are the page keys 33 and 34; the arrows are found by their
    // arrow signs.
    for (const auto& c : cases) {
        uint32_t code = 9999;
        EXPECT_EQ(findKeyByLabel(c.label, code), c.found) << "[" << c.label << "]";
        if (c.found) {
            EXPECT_EQ(code, c.code) << c.label;
        }
    }
    // The table: 78 rows, the five lines of the picture first (61 keys), then the fixed places.
    EXPECT_STREQ(keyNameTable[60].label, "\\");
    EXPECT_EQ(keyNameTable[61].code, 32u);
    EXPECT_EQ(keyNameTable[61].x, 96);
    EXPECT_EQ(keyNameTable[77].code, 39u);
    EXPECT_EQ(keyNameTable[77].x, 232);
    EXPECT_EQ(keyNameTable[77].y, 40);
    // Labels the file stores: the row's as it stands; none for a key without a row or a label.
    EXPECT_STREQ(keyLabelOfCode(112), "F1 ");
    EXPECT_STREQ(keyLabelOfCode(16), "SHIF");
    EXPECT_STREQ(keyLabelOfCode(255), "no-use");
    // 160 and 161 are the left and right Shift codes of Windows; only the common code 16 has a
    // label. A null label is what saving has to deal with: the save test below uses these same
    // four codes and expects a refusal.
    EXPECT_EQ(keyLabelOfCode(160), nullptr);
    EXPECT_EQ(keyLabelOfCode(161), nullptr);
    EXPECT_EQ(keyLabelOfCode(0), nullptr);
    EXPECT_EQ(keyLabelOfCode(9), nullptr) << "Tab has no row";
}

// The file as the game writes it, with the given value for one key.
std::string userFileWith(const std::string& key, const std::string& value) {
    // The order matters, since loading reads the rows one after another and a refusal keeps those
    // already read. After the code row come the twelve key slots and then the eight pad slots,
    // each in index order.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"code", "210119a"},      {"keyOk", "z"},           {"keyCancel", "x"},
        {"keyL", "\xE2\x86\x90"}, {"keyU", "\xE2\x86\x91"}, {"keyR", "\xE2\x86\x92"},
        {"keyD", "\xE2\x86\x93"}, {"keyJump", "c"},         {"keyShot", "v"},
        {"keyMenu", "a"},         {"keyStop", "no-use"},    {"keyArmL", "q"},
        {"keyArmR", "w"},         {"btnOk", "0"},           {"btnCancel", "1"},
        {"btnJump", "2"},         {"btnShot", "3"},         {"btnMenu", "7"},
        {"btnStop", "no-use"},    {"btnArmL", "4"},         {"btnArmR", "5"}};
    std::string out = "\xEF\xBB\xBF";
    for (size_t i = 0; i < rows.size(); ++i) {
        // An empty value drops the row. The line break goes in front of a row and depends on the
        // index, so the last row has none after it, and a file without its code row starts with an
        // empty line after the byte order mark.
        if (rows[i].first == key && value.empty()) continue;
        if (i) out += "\r\n";
        out += rows[i].first + "=" + (rows[i].first == key ? value : rows[i].second);
    }
    return out;
}

TEST_F(InputTest, TheBindingsFile) {
    const struct {
        const char* name;
        std::string key, value; // value "" leaves the row out
        bool accepted;
        // -1 means that this array is not checked for the row; refused rows have -1 in both.
        int32_t keyIndex, padIndex; // the binding the value lands in
        uint32_t expected;
    } cases[] = {
        {"as written", "keyOk", "z", true, 0, -1, 'Z'},
        {"another code", "code", "210119b", false, -1, -1, 0},
        {"a code with a blank inside", "code", "210 119a", false, -1, -1, 0},
        {"no code", "code", "", false, -1, -1, 0},
        {"a missing key row", "keyArmR", "", false, -1, -1, 0},
        {"a missing pad row", "btnArmR", "", false, -1, -1, 0},
        {"an unknown label", "keyShot", "F13", false, -1, -1, 0},
        {"no-use", "keyOk", "no-use", true, 0, -1, 255},
        {"F1", "keyOk", "F1", true, 0, -1, 112},
        {"F1 , trimmed to F1", "keyOk", "F1 ", true, 0, -1, 112},
        {"\"F1 \", quoted with its blank", "keyOk", "\"F1 \"", true, 0, -1, 112},
        {"an arrow", "keyJump", "\xE2\x86\x93", true, 6, -1, 40},
        {"keys 160 and 161 have no label: an empty cell", "keyOk", "\"\"", false, -1, -1, 0},
        {"pad 23", "btnOk", "23", true, -1, 0, 23},
        {"pad 24", "btnOk", "24", true, -1, 0, 24},
        {"pad 40", "btnOk", "40", true, -1, 0, 40},
        {"pad 255", "btnOk", "255", true, -1, 0, 255},
        {"pad no-use", "btnCancel", "no-use", true, -1, 1, 255},
        {"pad 300 in a byte", "btnOk", "300", true, -1, 0, 44},
        {"pad text", "btnOk", "x", true, -1, 0, 0},
    };
    // Key and pad rows follow different rules. An unknown key label refuses the file, while a pad
    // value is taken as a number and cut to a byte: 300 becomes 300 - 256 = 44, and text becomes
    // 0, which is pad button 0. Numbers past the last button load too and simply never match.
    for (const auto& c : cases) {
        writeUserFile(userFileWith(c.key, c.value));
        vqInput input;
        // Starting from zeroed slots keeps a binding of the previous row from passing for one that
        // was loaded.
        input.init();
        EXPECT_EQ(input.loadUser(), c.accepted) << c.name;
        if (c.accepted && c.keyIndex >= 0) {
            EXPECT_EQ(input.keys[c.keyIndex], c.expected) << c.name;
        }
        if (c.accepted && c.padIndex >= 0) {
            EXPECT_EQ(input.padButtons[c.padIndex], c.expected) << c.name;
        }
        EXPECT_FALSE(errorRecorded()) << c.name << ": the player's file records nothing";
    }
    // Refused part way: what was read so far stays.
    writeUserFile(userFileWith("keyShot", "F13"));
    // Loading writes into the slots as it goes, so a false result does not mean unchanged
    // bindings. Here slots 0 to 6 come from the file and 7 onward keep the zeros of init.
    vqInput partial;
    partial.init();
    EXPECT_FALSE(partial.loadUser());
    EXPECT_EQ(partial.keys[6], 'C') << "jump was read before shot";
    EXPECT_EQ(partial.keys[7], 0) << "shot and after are not";
    // No file, no profile folder, bytes that are not text, a file far too large.
    fs::remove(host.path("profile/key-user.ini"));
    EXPECT_FALSE(partial.loadUser());
    // The bytes C0 80 are an overlong form of NUL, which UTF-8 does not allow.
    writeUserFile("\xEF\xBB\xBF"
                  "code=210119a\r\nkeyOk=\xC0\x80");
    EXPECT_FALSE(partial.loadUser());
    // The rows in front are a good file, so it is the 70000 bytes added after them that get it
    // refused.
    writeUserFile(userFileWith("keyOk", "z") + "\r\n" + std::string(70000, '#'));
    EXPECT_FALSE(partial.loadUser());
    gProfileFolder = nullptr;
    EXPECT_FALSE(partial.loadUser());
}

TEST_F(InputTest, PadNumbersBeyondTheButtonsNeverMatch) {
    vqInput input = demoBindings();
    // With all 24 pad buttons down, a binding that reaches any real button would show up in the
    // mask. 24 is the first number past them, 44 is what a stored 300 loads as, and 255 is no-use.
    std::initializer_list<int32_t> all = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                          12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (const uint8_t n : {uint8_t{24}, uint8_t{40}, uint8_t{44}, uint8_t{255}}) {
        for (uint8_t& b : input.padButtons) b = n;
        step(input, {}, 0, 0, all);
        EXPECT_EQ(input.held, 0u) << int(n);
    }
    for (uint8_t& b : input.padButtons) b = 255;
    // The counterpart of the loop above: 23 is the last real button and still matches, so the
    // empty masks came from the numbers and not from a pad that was not read.
    input.padButtons[0] = 23;
    step(input, {}, 0, 0, {23});
    EXPECT_EQ(input.held, buttonOk);
}

TEST_F(InputTest, TheDefaultsOfThePackage) {
    znUiFixture ui({.layoutOnly = true});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqInput input;
    input.init();
    ASSERT_TRUE(input.loadDefault(ui.catalog));
    // Ties the packaged key-default section to demoBindings(): changing a default in the package
    // means changing that function, and with it the expectations of the other tests here.
    const vqInput expected = demoBindings();
    for (int32_t i = 0; i < inputKeyCount; ++i) EXPECT_EQ(input.keys[i], expected.keys[i]) << i;
    for (int32_t i = 0; i < inputPadCount; ++i) EXPECT_EQ(input.padButtons[i], expected.padButtons[i]) << i;
    // Codes 112 to 123 are F1 to F12.
    for (const uint8_t k : input.keys)
        EXPECT_FALSE(k >= 112 && k <= 123) << "no F-key: F3 is the frame loop's";

    // A row missing from the package's section records its lookup error.
    znUiFixture broken(
        {.entries = {{"system", "key-default", "ini", "code = 210119a\nkeyOk = z\n"}}, .layoutOnly = true});
    ASSERT_TRUE(broken.ready) << broken.failure;
    // Clears what may have been recorded so far, so the text read below can only come from this
    // load. The section stops after keyOk, so keyCancel is the first row found missing and the one
    // named. Unlike the player's own file, a broken package section does record an error.
    errorClear();
    EXPECT_FALSE(input.loadDefault(broken.catalog));
    char text[128] = {};
    errorText(text, sizeof text);
    EXPECT_STREQ(text, "key-default.ini(keyCancel)");
}

TEST_F(InputTest, SaveWritesTheExactBytesAndReadsBack) {
    vqInput input = demoBindings();
    // The label is written as the table has it, with its blank, and without quotes. Loading trims
    // it to "F1", which still finds code 112, so the round trip below holds.
    input.keys[0] = 112; // F1, stored "F1 "
    input.keys[9] = 255; // stop
    input.padButtons[7] = 23;
    ASSERT_TRUE(input.saveUser());
    std::string expected = userFileWith("keyOk", "F1 ");
    // The 9 characters of "btnArmR=5" are swapped for the row of pad slot 7, changed to 23 above;
    // userFileWith can vary only one row.
    expected.replace(expected.find("btnArmR=5"), 9, "btnArmR=23");
    EXPECT_EQ(userFile(), expected);
    EXPECT_EQ(userFile().substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(userFile().back(), '\n') << "no line end after the last row";
    size_t breaks = 0;
    // Stepping by 2 moves past the pair just found, so each line end is counted once.
    for (size_t at = 0; (at = userFile().find("\r\n", at)) != std::string::npos; at += 2) ++breaks;
    EXPECT_EQ(breaks, 20u) << "21 rows";

    vqInput back;
    back.init();
    ASSERT_TRUE(back.loadUser());
    for (int32_t i = 0; i < inputKeyCount; ++i) EXPECT_EQ(back.keys[i], input.keys[i]) << i;
    for (int32_t i = 0; i < inputPadCount; ++i) EXPECT_EQ(back.padButtons[i], input.padButtons[i]) << i;

    // A key without a label refuses the save before anything is written.
    for (const uint8_t key : {uint8_t{0}, uint8_t{9}, uint8_t{160}, uint8_t{161}}) {
        vqInput unlabelled = demoBindings();
        // Slot 3 is up, in the middle of the rows. The file must still equal the earlier save, so
        // the missing label has to be noticed before any row reaches the disk.
        unlabelled.keys[3] = key;
        EXPECT_FALSE(unlabelled.saveUser()) << int(key);
        EXPECT_EQ(userFile(), expected) << int(key);
    }
}

TEST_F(InputTest, AFailedReplaceKeepsTheOldFile) {
    vqInput input = demoBindings();
    ASSERT_TRUE(input.saveUser());
    const std::string before = userFile();
    // Makes the new bindings differ from the saved ones, so a file that was replaced after all
    // would not compare equal.
    input.keys[0] = 'X';
    for (const int32_t failing : {0, 1, 2}) {
        // The conditional picks one of the three counters to set, so each round breaks a single
        // step of the save: the write, the sync or the rename. A new object per round keeps the
        // last failure from carrying over.
        znFailingFileSteps steps;
        (failing == 0 ? steps.failWriteIn : failing == 1 ? steps.failSyncIn : steps.failRenameIn) = 1;
        hostSetFileSteps(&steps);
        EXPECT_FALSE(input.saveUser()) << failing;
        // The steps object lives only for this round, so the hook has to be taken off before it
        // goes out of scope.
        hostSetFileSteps(nullptr);
        EXPECT_EQ(userFile(), before) << failing;
        std::vector<std::string> names;
        // Lists the whole folder, so a temporary file left by the failed save would appear as a
        // second name.
        for (const auto& e : fs::directory_iterator(host.path("profile")))
            names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"key-user.ini"}) << "no leftovers";
    }
    gProfileFolder = nullptr;
    EXPECT_FALSE(input.saveUser());
}

TEST(InputSequence, Feed) {
    // Each direction is followed by 0, so the buttons have to be let go between steps; that is how
    // two ups in a row are told apart from one long up. 16 masks make the whole sequence.
    const uint32_t table[16] = {buttonUp,   0, buttonUp,    0, buttonDown, 0, buttonDown,  0,
                                buttonLeft, 0, buttonRight, 0, buttonLeft, 0, buttonRight, 0};
    const struct {
        const char* name;
        std::vector<uint32_t> masks;
        int32_t position;
    } cases[] = {
        {"the whole sequence",
         {buttonUp, 0, buttonUp, 0, buttonDown, 0, buttonDown, 0, buttonLeft, 0, buttonRight, 0, buttonLeft,
          0, buttonRight, 0},
         16},
        {"held over updates counts once", {buttonUp, buttonUp, buttonUp, 0, 0, buttonUp}, 3},
        {"a wrong mask restarts at 0", {buttonUp, 0, buttonDown}, 0},
        // The wrong mask is not tried as the first step: up after a wrong up does not count.
        {"wrong up at step 4", {buttonUp, 0, buttonUp, 0, buttonUp}, 0},
        {"after a restart, a new start", {buttonUp, 0, buttonDown, 0, buttonUp}, 1},
        {"nothing held first is a wrong step", {0}, 0},
        {"past the end it stays",
         {buttonUp, 0, buttonUp, 0, buttonDown, 0, buttonDown, 0, buttonLeft, 0, buttonRight, 0, buttonLeft,
          0, buttonRight, 0, buttonOk, 0},
         16},
    };
    for (const auto& c : cases) {
        vqInputSequence sequence;
        sequence.active = true;
        sequence.table = table;
        // feed returns true whenever a sequence is active and has a table, also for a wrong mask
        // or past the end, so progress has to be read from position. A mask equal to the last one
        // is ignored: up, up, up, 0, 0, up moves through 1, 2 and 3.
        for (const uint32_t m : c.masks) EXPECT_TRUE(sequence.feed(m)) << c.name;
        EXPECT_EQ(sequence.position, c.position) << c.name;
        // The last mask is kept even when it was wrong or came after the end, since the next call
        // compares against it.
        EXPECT_EQ(sequence.lastMask, c.masks.back()) << c.name;
    }
    vqInputSequence off;
    off.table = table;
    // Both active and a table are needed; with either one absent, feed returns false.
    EXPECT_FALSE(off.feed(buttonUp));
    vqInputSequence noTable;
    noTable.active = true;
    EXPECT_FALSE(noTable.feed(buttonUp));
}

} // namespace
