/*
 * Checks the digit counter's split, width and sprite positions, and the boxes the number view
 * plans in text and digit mode. The counter cases turn sprites back into text through their place
 * in the strip, so one string comparison covers digits, order and sign. The view cases start from
 * a fresh 320 x 240 screen and use round sizes, so each expected edge can be added up by hand.
 */
#include "game/state/number_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Cells of 8 x 12 starting at (40, 100) in the strip; the minus lies 11 cells right of the 0.
vqDigitCounter counter() {
    vqDigitCounter c;
    c.setup({40, 100, 48, 112}, 8);
    return c;
}

// The strip positions (in cells from the 0) of the sprites drawn for a value.
std::string cellsOf(int32_t value) {
    const vqDigitCounter c = counter();
    vqDigitSprite sprites[vqDigitCounter::places + 1];
    const int32_t n = c.layout(sprites, 200, 0, value);
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
        // Undoes the shift made by the layout: a source left edge of 96 gives (96 - 40) / 8 = 7,
        // the digit 7, and 128 gives 11, the minus sign.
        const float cell = (sprites[i].source.left - 40) / 8;
        out += cell == 11 ? '-' : static_cast<char>('0' + static_cast<int32_t>(cell));
        EXPECT_EQ(sprites[i].source.width(), 8);
        EXPECT_EQ(sprites[i].source.top, 100);
    }
    return out;
}

TEST(DigitCounter, DigitsSignAndTheClamp) {
    const struct {
        int32_t value;
        const char* cells;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000, "1000"},
        {-90210, "-90210"},
        {999999999, "999999999"},
        {1000000000, "999999999"},
        {INT32_MAX, "999999999"},
        {-1000000000, "-999999999"},
        {INT32_MIN, "-999999999"}, // its magnitude does not fit an int32
    };
    const vqDigitCounter c = counter();
    for (const auto& k : cases) {
        EXPECT_EQ(cellsOf(k.value), k.cells) << k.value;
        // The width must count the sign as a place: -90210 has six cells, so 48 pixels.
        EXPECT_EQ(c.width(k.value), 8.0f * static_cast<float>(std::strlen(k.cells))) << k.value;
    }
}

TEST(DigitCounter, SpritesEndAtTheRightOnWholePixels) {
    const vqDigitCounter c = counter();
    vqDigitSprite sprites[vqDigitCounter::places + 1];
    ASSERT_EQ(c.layout(sprites, 100.7f, 10.9f, -7), 2);
    EXPECT_EQ(sprites[0].x, 84) << "100.7 - 16, truncated";
    EXPECT_EQ(sprites[1].x, 92);
    EXPECT_EQ(sprites[0].y, 10);
    // The sign's source lies 11 cells of 8, so 88 pixels, right of the 0; the 7 below lies 56
    // right of it.
    EXPECT_EQ(sprites[0].source.left, 40 + 88);
    EXPECT_EQ(sprites[1].source.left, 40 + 56);
}

class NumberView : public ::testing::Test {
protected:
    void SetUp() override { view.init(320, 240); }
    vqNumberView view;
    // Six pixels a character.
    std::function<float(const char*)> measure = [](const char* s) {
        return 6.0f * static_cast<float>(std::strlen(s));
    };
};

TEST_F(NumberView, TextBoxWidthComesFromTheMaximum) {
    view.setTextMode(1, {0, 0, 16, 12});
    view.anchor.kind = 2; // right-top
    view.anchor.x = 4;
    view.anchor.y = 2;
    const int32_t values[] = {5, 123, -40};
    for (int32_t v : values) {
        const vqNumberTextPlan plan = view.planText(v, 9999, measure, 3);
        // The icon takes 16, the four characters of 9999 take 24 and the padding 3, so the box is
        // 43 wide for every value tried.
        EXPECT_EQ(plan.box.width(), 16 + 24 + 3) << v;
        EXPECT_EQ(plan.box.left, 320 - 4 - 43) << v;
        EXPECT_EQ(plan.box.top, 2) << v;
        EXPECT_EQ(plan.box.height(), 12) << v;
        EXPECT_EQ(plan.text, std::to_string(v));
        EXPECT_EQ(plan.textX, plan.box.right - 6.0f * static_cast<float>(std::to_string(v).size())) << v;
    }
    // -1000 is measured with its sign, five characters of 6 pixels.
    EXPECT_EQ(view.planText(5, -1000, measure, 3).box.width(), 16 + 30 + 3) << "the sign counts";
}

TEST_F(NumberView, DigitBoxFollowsTheValue) {
    view.setDigitMode(2, {0, 0, 16, 12}, {0, 16, 8, 28});
    view.anchor.kind = 1;
    view.anchor.x = 8;
    view.anchor.y = 6;
    const vqNumberDigitPlan zero = view.planDigits(0);
    EXPECT_EQ(zero.box.left, 8);
    EXPECT_EQ(zero.box.width(), 16 + 8);
    ASSERT_EQ(zero.spriteCount, 1);
    EXPECT_EQ(zero.sprites[0].x, 8 + 16) << "right after the icon";
    const vqNumberDigitPlan minus = view.planDigits(-7);
    EXPECT_EQ(minus.box.width(), 16 + 16);
    ASSERT_EQ(minus.spriteCount, 2);
    // The box runs from 8 to 40; the sign stands at 24 and the digit at 32, so the last cell ends
    // exactly on the right edge.
    EXPECT_EQ(minus.sprites[1].x + 8, minus.box.right);
    EXPECT_EQ(minus.sprites[0].y, 6);

    vqNumberView hidden;
    hidden.init(320, 240);
    EXPECT_EQ(hidden.kind, vqNumberView::none);
    EXPECT_EQ(hidden.planDigits(5).spriteCount, 0) << "no counter, nothing drawn";
}

} // namespace
