// The toolbar driven by scripted mouse copies: what shows it, how long it stays, what its buttons
// and rows post, and what it queues. The screen is 320 x 240 at stretch 1, so button n is hit in
// the 10 x 10 square around (314 - 12 (n - 1), 6).
#include "ui/screen/toolbar.h"

#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/sys_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int32_t largest = 4;

class Toolbar : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        largest = 4;
        ASSERT_TRUE(bar.init("Kix", "1.00.0"));
        bar.largestMagnification = [] { return largest; };
        bar.instflip = &instflip;
        // Resting at (100, 100), hidden.
        at(100, 100);
        bar.mode = vqToolbar::modeHidden;
        bar.timer = 0;
    }
    // One update with the mouse at (x, y); `held` and `pressed` of the left button.
    void at(float x, float y, bool held = false, bool pressed = false) {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseHeld = held ? 1 : 0;
        input.mousePressed = pressed ? 1 : 0;
        bar.update(input, request);
    }
    // A press, `holds` updates held, and the release, all at (x, y).
    void click(float x, float y, int holds = 2) {
        at(x, y, true, true);
        for (int i = 0; i < holds; ++i) at(x, y, true);
        at(x, y);
    }
    // Shows the bar by a diagonal move onto (x, y).
    void showAt(float x, float y) {
        at(x - 1, y - 1);
        at(x, y);
        ASSERT_EQ(bar.mode, vqToolbar::modeShown);
    }
    int32_t posted() {
        const int32_t code = request.code;
        request.clear();
        return code;
    }

    znUiFixture ui;
    vqToolbar bar;
    vqInput input;
    vqSysRequest request;
    bool instflip = false;
};

TEST_F(Toolbar, ButtonsAreHitInTheirSquares) {
    const struct {
        float x, y;
        int32_t button;
    } cases[] = {
        {314, 6, 1},    {309, 1, 1},    {318.9f, 10.9f, 1}, {319, 6, 0},  {308.9f, 6, 0},
        {302, 6, 2},    {290, 6, 3},    {278, 6, 4},        {266, 6, 5},  {261, 6, 5},
        {260.9f, 6, 0}, {314, 0.9f, 0}, {314, 11, 0},       {314, -1, 0}, {100, 6, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(bar.hitButton(c.x, c.y), c.button) << c.x << ", " << c.y;
    int32_t row = 0;
    EXPECT_FALSE(bar.hitRow(300, 20, row)) << "no rows open";
    EXPECT_EQ(row, -1);
    bar.rowCount = 2;
    const struct {
        float x, y;
        int32_t row;
    } rows[] = {{240, 16, 0},  {319, 31.9f, 0},  {280, 32, 1}, {280, 47.9f, 1},
                {280, 48, -1}, {239.9f, 20, -1}, {320, 20, -1}};
    for (const auto& c : rows) {
        EXPECT_EQ(bar.hitRow(c.x, c.y, row), c.row >= 0) << c.x << ", " << c.y;
        EXPECT_EQ(row, c.row) << c.x << ", " << c.y;
    }
}

TEST_F(Toolbar, OnlyADiagonalMoveShowsIt) {
    at(150, 100);
    EXPECT_EQ(bar.mode, vqToolbar::modeHidden) << "horizontal";
    at(150, 140);
    EXPECT_EQ(bar.mode, vqToolbar::modeHidden) << "vertical";
    at(151, 141);
    EXPECT_EQ(bar.mode, vqToolbar::modeShown) << "diagonal";
    EXPECT_EQ(bar.timer, 119) << "the move's 120, and this update's step";
    at(170, 141);
    EXPECT_EQ(bar.timer, 118) << "a horizontal move does not restart the timer";
    at(171, 150);
    EXPECT_EQ(bar.timer, 119);
}

// The bar fades over its last 60 updates and hides 120 updates after the last move, even while
// the pointer rests on it.
TEST_F(Toolbar, HidesTwoSecondsAfterTheLastMove) {
    showAt(150, 8); // over the bar, between the title and the buttons
    const struct {
        int32_t after;
        int32_t mode;
        float opacity;
    } cases[] = {
        {0, vqToolbar::modeShown, 1},           {59, vqToolbar::modeShown, 1},
        {60, vqToolbar::modeShown, 59 / 60.0f}, {89, vqToolbar::modeShown, 30 / 60.0f},
        {119, vqToolbar::modeShown, 0},         {120, vqToolbar::modeHidden, 0},
    };
    int32_t done = 0;
    for (const auto& c : cases) {
        for (; done < c.after; ++done) at(150, 8);
        EXPECT_EQ(bar.mode, c.mode) << c.after;
        if (c.mode == vqToolbar::modeShown) {
            EXPECT_FLOAT_EQ(bar.opacity(), c.opacity) << c.after;
        }
    }
    showAt(150, 100);
    EXPECT_FLOAT_EQ(bar.opacity(), 0.5f) << "away from the bar";
    // A press while hidden shows it for the whole 120 updates.
    for (int i = 0; i < 120; ++i) at(150, 100);
    ASSERT_EQ(bar.mode, vqToolbar::modeHidden);
    at(150, 100, true, true);
    EXPECT_EQ(bar.mode, vqToolbar::modeShown);
    EXPECT_EQ(bar.timer, 120);
}

TEST_F(Toolbar, ButtonsPostTheirRequestsOnRelease) {
    const struct {
        float x;
        int32_t code;
    } cases[] = {{314, vqSysRequest::askQuit},
                 {290, vqSysRequest::minimise},
                 {278, vqSysRequest::volumeMixer},
                 {266, vqSysRequest::instflip}}; // answers while hidden, instflip being off
    for (const auto& c : cases) {
        showAt(c.x, 6);
        at(c.x, 6, true, true);
        EXPECT_EQ(bar.mode, vqToolbar::modeHeld) << c.x;
        EXPECT_EQ(bar.heldButton, bar.hitButton(c.x, 6));
        at(c.x, 6, true);
        EXPECT_EQ(posted(), 0) << "nothing while held";
        at(c.x, 6);
        EXPECT_EQ(bar.mode, vqToolbar::modeShown);
        EXPECT_EQ(posted(), c.code) << c.x;
    }
}

TEST_F(Toolbar, APressAbandonedOffTheButtonPostsNothing) {
    showAt(314, 6);
    at(314, 6, true, true);
    ASSERT_EQ(bar.mode, vqToolbar::modeHeld);
    at(300, 6, true); // onto button 2, still held
    EXPECT_EQ(bar.mode, vqToolbar::modeShown) << "abandoned";
    at(314, 6, true); // back onto the quit button: the press is not taken up again
    at(314, 6);
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(bar.mode, vqToolbar::modeShown);
}

TEST_F(Toolbar, TheMagnificationRows) {
    showAt(302, 6);
    click(302, 6);
    EXPECT_EQ(bar.rowCount, 4) << "opened at the press, one row per magnification that fits";
    EXPECT_EQ(posted(), 0) << "button 2 posts nothing";
    at(281, 41); // row 1
    EXPECT_TRUE(bar.overRow);
    EXPECT_EQ(bar.hoveredRow, 1);
    EXPECT_FLOAT_EQ(bar.opacity(), 1);
    at(281, 41, true, true);
    EXPECT_EQ(request.code, vqSysRequest::setMagnification);
    EXPECT_EQ(request.value, 2);
    request.clear();
    EXPECT_EQ(bar.rowCount, 0) << "a row closes them";
    // Button 2 again opens, and a second click closes; another button closes them too.
    click(302, 6);
    EXPECT_EQ(bar.rowCount, 4);
    click(302, 6);
    EXPECT_EQ(bar.rowCount, 0);
    click(302, 6);
    at(314, 6, true, true);
    EXPECT_EQ(bar.rowCount, 0) << "the quit button's press";
    at(314, 6);
    request.clear();
    // Rows that would pass the screen's bottom are left out: 14 fit above 240.
    largest = 20;
    click(302, 6);
    EXPECT_EQ(bar.rowCount, 14);
    int32_t row = 0;
    EXPECT_TRUE(bar.hitRow(280, 16 + 16 * 13, row));
    EXPECT_EQ(row, 13);
    // A press outside the bar and the rows hides it.
    at(100, 150, true, true);
    EXPECT_EQ(bar.mode, vqToolbar::modeHidden);
    EXPECT_EQ(bar.timer, 0);
}

TEST_F(Toolbar, SwitchedOffItChangesNothing) {
    bar.setSceneMode(true);
    EXPECT_EQ(bar.mode, vqToolbar::modeOff);
    at(314, 6);
    at(314, 6, true, true);
    at(314, 6);
    at(200, 200, true, true);
    EXPECT_EQ(bar.mode, vqToolbar::modeOff);
    EXPECT_EQ(bar.timer, 0);
    EXPECT_EQ(posted(), 0);
    ui.resetQueues();
    bar.draw(ui.draw, {0, 0, 320, 240});
    EXPECT_EQ(ui.queued(textureFont1), 0) << "nothing drawn";
    bar.setSceneMode(false);
    EXPECT_EQ(bar.mode, vqToolbar::modeHidden);
}

TEST_F(Toolbar, WhatItDraws) {
    // What one drawing queues on texture 19 (font1's, where the pictures lie).
    const auto drawn = [&] {
        ui.resetQueues();
        bar.draw(ui.draw, {0, 0, 320, 240});
        return ui.queue(textureFont1);
    };
    EXPECT_TRUE(drawn().empty()) << "hidden";
    showAt(314, 6); // hovering the quit button
    const auto q = drawn();
    // The bar: caps of 8 and middles of 88 across 320 (one of 40 left): 6 pieces at opacity 1.
    ASSERT_GE(q.size(), 6u);
    EXPECT_EQ(q[0].source.top, 96);
    EXPECT_EQ(q[0].destination.left, 0);
    EXPECT_EQ(q[5].destination.right, 320);
    EXPECT_FLOAT_EQ(q[0].a, 1);
    // Buttons 1 to 4 (5 only with instflip on), centred on (312 - 12 (n - 1), 8); the hovered quit
    // button's picture lies 12 lower.
    ASSERT_GE(q.size(), 10u);
    const float sources[4][2] = {{116, 56}, {104, 68}, {116, 68}, {104, 44}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(q[6 + n].source.left, sources[n][0]) << n + 1;
        EXPECT_EQ(q[6 + n].source.top, sources[n][1]) << n + 1;
        EXPECT_EQ(q[6 + n].destination.left, 312 - 12 * n - 6) << n + 1;
        EXPECT_EQ(q[6 + n].destination.top, 2) << n + 1;
    }
    // Then "Kix" and "[v1.00.0]" in font1 from (8, 4), one cell apart.
    EXPECT_EQ(q[10].destination.left, 8);
    EXPECT_EQ(q[10].destination.top, 4);
    EXPECT_EQ(q[13].destination.left, 8 + 24 + 8) << "the version's '['";
    EXPECT_EQ(q.size(), 10u + 3u + 9u);

    // Instflip on: button 5 too, whose hovered picture would lie below the image: its own.
    instflip = true;
    showAt(266, 6);
    const auto flip = drawn();
    ASSERT_GE(flip.size(), 11u);
    EXPECT_EQ(flip[10].source.left, 116);
    EXPECT_EQ(flip[10].source.top, 116);
    // Held: the pressed overlay over the held button.
    at(266, 6, true, true);
    const auto held = drawn();
    ASSERT_GE(held.size(), 12u);
    EXPECT_EQ(held[11].source.left, 104);
    EXPECT_EQ(held[11].source.top, 116);
    EXPECT_EQ(held[11].destination.left, held[10].destination.left);
    at(266, 6);
}

TEST_F(Toolbar, TheRowsShowTheirMagnificationAndMarkTheCurrentOne) {
    largest = 3;
    ui.draw.magnification = 2;
    showAt(302, 6);
    click(302, 6);
    ASSERT_EQ(bar.rowCount, 3);
    at(250, 21); // row 0
    ui.resetQueues();
    bar.drawRows(1, ui.draw, {0, 0, 320, 240});
    const auto q = ui.queue(textureFont1);
    // Per row: a bar of 3 pieces over x 240..320 (caps of 8, a middle of 64), then the row's marks.
    std::vector<std::string> marks;
    for (const auto& item : q)
        if (item.source.top >= 80 && item.source.top < 96)
            marks.push_back(std::to_string(static_cast<int>(item.source.left)) + ":" +
                            std::to_string(static_cast<int>(item.destination.left)) + "," +
                            std::to_string(static_cast<int>(item.destination.top)));
    // Row centres (280, 24 + 16 i): the sign at (272, ...), digit i + 1 at (280, ...); the marker
    // only on row 1, magnification 2.
    EXPECT_EQ(marks, (std::vector<std::string>{"0:272,20", "8:280,20", "0:264,36", "0:272,36", "16:280,36",
                                               "0:272,52", "24:280,52"}));
    int hovered = 0;
    for (const auto& item : q) hovered += item.source.top == 112 ? 1 : 0;
    EXPECT_EQ(hovered, 3) << "row 0's bar is the hovered one";
}

} // namespace
