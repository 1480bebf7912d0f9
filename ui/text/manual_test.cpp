// The manual's pages: the file read into pages (breaks, pictures, lines and their limits, the
// errors), the pages placed and slid, and what a page draws.
#include "ui/text/manual.h"

#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "tests/support/test_error.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Codes from 0x80 up become '?', so one character of the line is still one character of the result
// and lengths can be compared.
std::string lineText(const vqMsgLine& line) {
    std::string out;
    for (int32_t i = 0; i < line.count; ++i) {
        const uint32_t c = line.chars[i];
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += '?';
    }
    return out;
}

class Manual : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The fixture is checked before create,
    // since create asks for the screen stretch.
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(manual.create());
    }
    // Takes the same path as load from the table form on, but from memory, so no catalog file is
    // needed. The error is cleared first, so that recordedError speaks of this read alone.
    bool read(const std::string& text) {
        errorClear();
        znTextTable table;
        vqManual::setTableForm(table);
        znStream stream;
        if (!stream.openMemory(text.data(), static_cast<int32_t>(text.size())) || !table.load(&stream))
            return false;
        return manual.loadTable(table);
    }

    // Declared before the manual, so it is built first and destroyed last.
    znUiFixture ui;
    vqManual manual;
};

std::string lines(int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) out += "t;line " + std::to_string(i) + "\n";
    return out;
}

TEST_F(Manual, TheFileReadIntoPages) {
    // The 57th character differs from the rest, so that it would show in the comparison if it were
    // kept.
    const std::string l56(56, 'a'), l57 = std::string(56, 'b') + "c";
    const struct {
        const char* name;
        std::string text;
        const char* error; // null: read
        int32_t pages;
        int32_t linesOnFirst;
    } cases[] = {
        {"no page break: one page", lines(3), nullptr, 1, 3},
        {"two breaks", lines(2) + "/\n" + lines(1) + "/\n", nullptr, 3, 2},
        {"comments and one-cell rows are skipped", "//;not a line\n" + lines(1) + "alone\n", nullptr, 1, 1},
        {"a row that only begins with a slash starts no page", "/x\n/x;a line\n" + lines(1), nullptr, 1, 2},
        {"ten lines fit", lines(10), nullptr, 1, 10},
        {"an eleventh fails", lines(11), "man-code ovr", 0, 0},
        {"56 characters", "t;" + l56 + "\n", nullptr, 1, 1},
        {"57 characters are cut", "t;" + l57 + "\n", nullptr, 1, 1},
        {"img without a picture", "img\n", "man-img", 0, 0},
        {"img that does not parse", "img;{1,2}\n", "man-img:{1,2}", 0, 0},
        {"img without braces", "img;1,2,3,4\n", "man-img:1,2,3,4", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text), c.error == nullptr) << recordedError();
        if (c.error) {
            EXPECT_EQ(recordedError(), c.error);
            continue;
        }
        EXPECT_EQ(manual.pageCount, c.pages);
        EXPECT_EQ(manual.pages[0].lineCount, c.linesOnFirst);
    }
    // The cases above only count lines, and a cut line counts like a full one; the stored text has
    // to be read to tell them apart.
    ASSERT_TRUE(read("t;" + l56 + "\n"));
    EXPECT_EQ(lineText(manual.pages[0].lines[0]), l56);
    ASSERT_TRUE(read("t;" + l57 + "\n"));
    EXPECT_EQ(lineText(manual.pages[0].lines[0]), std::string(56, 'b'));

    // Sixteen pages fit; a break to a seventeenth fails.
    std::string sixteen;
    // Fifteen breaks leave the sixteenth page open for the last line; the break added further down
    // is the sixteenth.
    for (int32_t i = 0; i < 15; ++i) sixteen += "t;x\n/\n";
    ASSERT_TRUE(read(sixteen + "t;last\n")) << recordedError();
    EXPECT_EQ(manual.pageCount, 16);
    EXPECT_FALSE(read(sixteen + "/\n"));
    EXPECT_EQ(recordedError(), "page-ov");
    // "/x" rows beyond sixteen pages count nothing.
    std::string slashes;
    for (int32_t i = 0; i < 20; ++i) slashes += "/x\n";
    ASSERT_TRUE(read(slashes));
    EXPECT_EQ(manual.pageCount, 1);
}

TEST_F(Manual, PicturesAndAReadAgainClearsThePages) {
    // The second picture parses but has equal left and right, so it is accepted with width 0,
    // which draw skips.
    ASSERT_TRUE(read(lines(2) + "img;{0,0,96,48}\n/\nt;x\nimg;{8,8,8,40}\n")) << recordedError();
    EXPECT_EQ(manual.pages[0].picture.width(), 96);
    EXPECT_EQ(manual.pages[0].picture.height(), 48);
    EXPECT_EQ(manual.pages[1].picture.width(), 0) << "an empty picture";
    ASSERT_TRUE(read(lines(1)));
    EXPECT_EQ(manual.pageCount, 1);
    EXPECT_EQ(manual.pages[0].lineCount, 1);
    EXPECT_EQ(manual.pages[0].picture.width(), 0);
    // This page lies past the new pageCount and must be empty all the same, because loadTable
    // clears the whole array.
    EXPECT_EQ(manual.pages[1].lineCount, 0);
}

TEST_F(Manual, TheDemoManualInEachLanguage) {
    // One manual object is loaded again for each index, so every load also has to replace the
    // pages of the one before.
    for (const int32_t language : {0, 1, 8}) {
        SCOPED_TRACE(language);
        ui.region.index = language;
        errorClear();
        ASSERT_TRUE(manual.load(ui.catalog)) << recordedError();
        EXPECT_EQ(manual.pageCount, 7);
        EXPECT_GT(manual.pages[1].picture.width(), 0) << "the second page has a picture";
        for (int32_t p = 0; p < manual.pageCount; ++p) EXPECT_GT(manual.pages[p].lineCount, 0);
    }
}

TEST_F(Manual, PagesSlideToTheCurrentOne) {
    ASSERT_TRUE(read(lines(1) + "/\n" + lines(1) + "/\n" + lines(1)));
    manual.snapPages();
    const float w = 320, h = 240;
    // Exact comparison works here: 160, 456 and 128 are whole numbers that a float holds without
    // rounding.
    EXPECT_EQ(manual.pages[0].centreX, w / 2);
    EXPECT_EQ(manual.pages[1].centreX, w / 2 + (w - 24));
    EXPECT_EQ(manual.pages[0].centreY, 8 + h / 2);
    // Page 0 to 1: both slide left by W - 24 at 32 an update, so ceil(296 / 32) = 10 updates.
    manual.currentPage = 1;
    // The limit of 100 ends the loop if the page does not land on its target.
    int32_t updates = 0;
    while (manual.pages[1].centreX != w / 2 && updates < 100) {
        manual.slidePages();
        ++updates;
    }
    EXPECT_EQ(updates, static_cast<int32_t>(std::ceil((w - 24) / 32)));
    EXPECT_EQ(manual.pages[0].centreX, w / 2 - (w - 24));

    // Drawn: the current page and its neighbours only, each in the page frame with its number.
    manual.currentPage = 0;
    manual.snapPages();
    ui.resetQueues();
    manual.draw(ui.draw);
    // The frame's parts on area 2: as many for each page drawn, two pages (0 and 1) here and
    // three around page 1.
    const size_t twoPages = ui.queueFromArea(areaMap1).size();
    // Without this check, two empty queues would satisfy the ratio at the end.
    ASSERT_GT(twoPages, 0u);
    // Page 0's first line in font0 from the text area's left (24) and top (8 + 120 - 88 = 40).
    bool first = false;
    for (const znQueueItem& item : ui.queueFromArea(areaFont0))
        first = first || (item.destination.left == 24 && item.destination.top == 40);
    EXPECT_TRUE(first);
    manual.currentPage = 1;
    manual.snapPages();
    ui.resetQueues();
    manual.draw(ui.draw);
    // Compares the ratio of three pages to two without knowing how many parts a frame has. With
    // nine parts a page it would be 27 * 2 = 18 * 3.
    EXPECT_EQ(ui.queueFromArea(areaMap1).size() * 2, twoPages * 3);
}

} // namespace
