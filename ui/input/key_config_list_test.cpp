// The key-configuration list over the demo fonts: the rows of each mode and their places, the
// capture of keys and pad buttons with the group rule and the slide, the bindings written back, and
// what it draws: key caps, labels, words, the pad lamps and the keyboard picture with lit keys.
#include "ui/input/key_config_list.h"

#include "engine/data/error.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/test_menu_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float baseX = 12, baseY = 70, stride = 96;
constexpr int32_t keyArea = 38, cursorArea = 32;

class KeyConfigList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(list.create(baseX, baseY, stride));
    }
    // The sprites of an area whose source is the rectangle given (the area's own pixels).
    std::vector<znQueueItem> spritesOf(int32_t area, const znRectF& source) const {
        std::vector<znQueueItem> out;
        for (const znQueueItem& item : ui.areaSprites(area))
            if (item.source.left == source.left && item.source.top == source.top &&
                item.source.right == source.right && item.source.bottom == source.bottom)
                out.push_back(item);
        return out;
    }

    znUiFixture ui;
    znMenuInput keys{true};
    vqKeyConfigList list;
};

TEST_F(KeyConfigList, RowsOfEachModeAndTheirPlaces) {
    const vqBindingSet bindings = bindingsOf(keys.input);
    list.build(false, bindings);
    // Every action but stop: ok, cancel, the four directions, jump, shot, menu, arm left, arm right.
    ASSERT_EQ(list.rowCount, 11);
    const int32_t words[] = {51, 52, 41, 42, 43, 44, 45, 46, 50, 47, 48};
    const int32_t bindingOf[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    const float step = 16 + 2; // font0's cell height and line spacing
    const float places[11][2] = {{0, 0},
                                 {0, step},
                                 {stride, 0},
                                 {stride, step},
                                 {stride, 2 * step},
                                 {stride, 3 * step},
                                 {2 * stride, 0},
                                 {2 * stride, step},
                                 {2 * stride, 2 * step},
                                 {2 * stride, 3 * step},
                                 {2 * stride, 4 * step}};
    for (int32_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.rows[i].word, words[i]);
        EXPECT_EQ(list.rows[i].binding, bindingOf[i]);
        EXPECT_EQ(list.rows[i].code, bindings.keys[bindingOf[i]]);
        EXPECT_EQ(list.rows[i].x, places[i][0]);
        EXPECT_EQ(list.rows[i].y, places[i][1]);
    }
    EXPECT_EQ(list.currentRow, -1);
    EXPECT_EQ(list.slideTarget, -stride);
    // Pad mode: ok, cancel, jump, shot, menu, arm left, arm right; an unbound action has no row.
    vqBindingSet padded = bindings;
    padded.pads[3] = inputUnused; // shot
    list.build(true, padded);
    ASSERT_EQ(list.rowCount, 6);
    const int32_t padWords[] = {51, 52, 45, 50, 47, 48};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(list.rows[i].word, padWords[i]) << i;
    EXPECT_EQ(list.rows[2].x, stride) << "jump starts the second column";
    EXPECT_EQ(list.rows[5].x, stride) << "only rows from the seventh on form the third column";
}

TEST_F(KeyConfigList, CaptureKeepsEachGroupFreeOfRepeats) {
    list.build(false, bindingsOf(keys.input));
    list.startCapture();
    // Key presses in turn (0: an update without one), the result and the current row after it.
    const struct {
        int32_t key;
        int32_t result;
        int32_t row;
    } steps[] = {
        {'Z', 1, 1}, {0, 0, 1},    {'Z', -2, 0}, // ok's key again for cancel: refused, the first group again
        {'Z', 1, 1}, {'X', 2, 2},  {'Z', 1, 3},  // ok's key again for left: another group, allowed
        {'J', 1, 4}, {'J', -2, 2},               // repeated in the second group: back to its first row
        {'A', 1, 3}, {'B', 1, 4},  {'C', 1, 5},  {'D', 1, 6},  {'E', 1, 7},
        {'F', 1, 8}, {'G', 1, 9},  {'H', 1, 10}, {'I', 3, 11},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        keys.step({});
        if (s.key) keys.step({s.key});
        EXPECT_EQ(list.captureKey(), s.result);
        EXPECT_EQ(list.currentRow, s.row);
    }
    vqBindingSet written = bindingsOf(keys.input);
    ASSERT_TRUE(list.writeBindings(written));
    // After the refusal the second group started again at left.
    const uint8_t rowsInOrder[] = {'Z', 'X', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(written.keys[list.rows[i].binding], rowsInOrder[i]) << i;
    EXPECT_EQ(written.keys[9], inputUnused) << "stop is never listed, and is written unbound";
    EXPECT_EQ(written.pads[0], keys.input.padButtons[0]) << "the pad bindings are the pad mode's";
}

TEST_F(KeyConfigList, TheSecondGroupSlidesTheListOneColumnLeft) {
    list.build(false, bindingsOf(keys.input));
    list.startCapture();
    keys.step({'Z'});
    list.captureKey();
    keys.step({});
    keys.step({'X'});
    ASSERT_EQ(list.captureKey(), 2);
    // 8 a quiet update, so stride / 8 updates; the first group fades out as it goes.
    int32_t updates = 0;
    while (list.slideX > list.slideTarget && updates < 100) {
        keys.step({});
        EXPECT_EQ(list.captureKey(), 0);
        ++updates;
        EXPECT_FLOAT_EQ(list.firstGroupOpacity, 1 - list.slideX / list.slideTarget);
    }
    EXPECT_EQ(updates, static_cast<int32_t>(stride / 8));
    EXPECT_EQ(list.slideX, -stride);
    EXPECT_EQ(list.firstGroupOpacity, 0);
    // A refusal in the first group slides it back.
    list.currentRow = 1;
    for (int32_t i = 0; i < 12; ++i) list.captureKey();
    EXPECT_EQ(list.slideX, 0);
    EXPECT_EQ(list.firstGroupOpacity, 1);
}

TEST_F(KeyConfigList, PadButtonsAndTheirLabels) {
    list.build(true, bindingsOf(keys.input));
    list.startCapture();
    keys.step({}, {});
    keys.step({}, {5, 9}); // the lowest newly pressed button counts
    EXPECT_EQ(list.capturePadButton(keys.input), 1);
    EXPECT_EQ(list.rows[0].code, 5);
    keys.step({}, {5});
    EXPECT_EQ(list.capturePadButton(keys.input), 0) << "held, not newly pressed";
    keys.step({}, {});
    keys.step({}, {5});
    EXPECT_EQ(list.capturePadButton(keys.input), -1);
    EXPECT_EQ(list.currentRow, 0);
    char text[16];
    list.keyText(list.rows[0], text);
    EXPECT_STREQ(text, "6") << "button 5 reads as the sixth";
    vqKeyConfigRow unbound;
    list.keyText(unbound, text);
    EXPECT_STREQ(text, "no-use") << "not 256";
    // Keyboard labels: the key-name table's, "no-use", and "-?-" for a key without one.
    list.build(false, bindingsOf(keys.input));
    const struct {
        uint8_t code;
        const char* label;
    } labels[] = {{112, "F1 "}, {37, "\xE2\x86\x90"}, {'Z', "z"}, {255, "no-use"}, {9, "-?-"}, {160, "-?-"}};
    for (const auto& l : labels) {
        vqKeyConfigRow row;
        row.code = l.code;
        list.keyText(row, text);
        EXPECT_STREQ(text, l.label) << int(l.code);
    }
    // No pad at all.
    znMenuInput padless(false);
    padless.step();
    EXPECT_EQ(list.capturePadButton(padless.input), -3);
}

TEST_F(KeyConfigList, DrawsCapsLabelsAndWords) {
    list.build(false, bindingsOf(keys.input));
    list.currentRow = 0;
    list.counter = 8; // the current cap blinks with bit 3
    ui.resetQueues();
    list.draw(ui.draw);
    const znRectF cap{104, 0, 128, 8}, blink{104, 8, 128, 16};
    const auto caps = spritesOf(keyArea, cap);
    const auto blinking = spritesOf(keyArea, blink);
    ASSERT_EQ(caps.size(), 10u);
    ASSERT_EQ(blinking.size(), 1u);
    // Row 0: x = base x, the middle of the word's row m = base y + 8, the cap from m - 4.
    EXPECT_EQ(blinking[0].destination.left, baseX);
    EXPECT_EQ(blinking[0].destination.top, baseY + 4);
    // Row 2 (left) at the second column, row 6 (jump) at the third.
    EXPECT_EQ(caps[1].destination.left, baseX + stride);
    EXPECT_EQ(caps[1].destination.top, baseY + 4);
    EXPECT_EQ(caps[5].destination.left, baseX + 2 * stride);
    // The words in font0 from x + 24 + its frame padding (8), at m - 8.
    bool wordPlaced = false;
    for (const znQueueItem& item : ui.queueFromArea(areaFont0))
        wordPlaced = wordPlaced || (item.destination.left == baseX + 32 && item.destination.top == baseY);
    EXPECT_TRUE(wordPlaced);
    // While capturing the rows of the other group are drawn at 1 - the first group's opacity.
    list.capturing = true;
    list.firstGroupOpacity = 0.25f;
    ui.resetQueues();
    list.draw(ui.draw);
    const auto faded = spritesOf(keyArea, cap);
    ASSERT_EQ(faded.size(), 10u);
    EXPECT_FLOAT_EQ(faded[0].a, 0.25f) << "cancel, in the first group";
    EXPECT_FLOAT_EQ(faded[1].a, 0.75f);
}

TEST_F(KeyConfigList, LampsAndTheKeyboardPicture) {
    keys.step({}, {0, 10});
    latchPadButtons(list.lamps, &keys.pads);
    EXPECT_EQ(list.lamps.lit[0], 1);
    EXPECT_EQ(list.lamps.lit[10], 1);
    EXPECT_EQ(list.lamps.lit[1], 0);
    ui.resetQueues();
    drawPadButtons(list.lamps, 20, ui.draw, ui.font1, 190);
    const auto lamps = spritesOf(cursorArea, {240, 0, 256, 16});
    ASSERT_EQ(lamps.size(), 2u);
    EXPECT_EQ(lamps[0].destination.left, 20);
    EXPECT_EQ(lamps[0].destination.top, 190);
    EXPECT_EQ(lamps[1].destination.left, 20 + 10 * (16 + 4)) << "16 a lamp and font1's column padding";
    latchPadButtons(list.lamps, nullptr);
    for (const uint8_t lit : list.lamps.lit) EXPECT_EQ(lit, 0);

    // The picture: the first key of each line where the lines start, 14 apart; fixed places after.
    EXPECT_EQ(list.picture.x[0], 0);
    EXPECT_EQ(list.picture.x[13], 7);
    EXPECT_EQ(list.picture.y[13], 8);
    EXPECT_EQ(list.picture.x[14], 21);
    EXPECT_EQ(list.picture.x[60], 28 + 14 * 10);
    EXPECT_EQ(list.picture.y[60], 32);
    EXPECT_EQ(list.picture.x[61], 96) << "space";
    layoutKeyboardPicture(list.picture);
    EXPECT_EQ(list.picture.x[61], 96) << "laid out again, not multiplied again";
    // Held keys are lit: z (row 50, at x 28 on the fifth line) and space.
    keys.step({'Z', 32});
    ui.resetQueues();
    drawKeyboardPicture(list.picture, 40, ui.draw, ui.font1, 172);
    const auto lit = spritesOf(cursorArea, {224, 0, 240, 8});
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].destination.left, 40 + 28 - 8);
    EXPECT_EQ(lit[0].destination.top, 172 + 32 + 4 - 4);
    EXPECT_EQ(lit[1].destination.left, 40 + 96 - 8);
}

TEST(KeyConfigListAtStretch, PicturePlacesUseTheWholeStretch) {
    znUiFixture ui({.stretch = 2});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqKeyConfigList list;
    ASSERT_TRUE(list.create(24, 140, 192));
    EXPECT_EQ(list.picture.x[13], 14);
    EXPECT_EQ(list.picture.x[61], 192);
    EXPECT_EQ(list.picture.y[77], 80);
}

} // namespace
