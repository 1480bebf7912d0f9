// The talk window's parts over the headless interface fixture: lines, the text box with its page
// and scroll, the balloon's placement and drawing, the face atlas and the caption's fade.
#include "ui/text/message_parts.h"

#include "engine/data/error.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_png_writer.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/text/test_speakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// One colour all over, w x h.
std::string solidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    znTestPng image;
    image.width = w, image.height = h;
    for (int i = 0; i < w * h; ++i) image.rows.insert(image.rows.end(), {r, g, b, 255});
    return makeTestPng(image);
}

std::vector<uint32_t> codes(const vqMsgLine& line) {
    return std::vector<uint32_t>(line.chars, line.chars + line.count);
}

znRectF bounds(const std::vector<znQueueItem>& items) {
    znRectF r = items.front().destination;
    for (const znQueueItem& i : items)
        r = {std::min(r.left, i.destination.left), std::min(r.top, i.destination.top),
             std::max(r.right, i.destination.right), std::max(r.bottom, i.destination.bottom)};
    return r;
}

TEST(MsgLine, SetCopyMeasureDraw) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqMsgLine line, other, wider;
    ASSERT_TRUE(line.allocate(4));
    ASSERT_TRUE(other.allocate(4));
    ASSERT_TRUE(wider.allocate(5));
    const struct {
        const char* text;
        bool result;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"", true, {}},
        {"ab", true, {'a', 'b'}},
        {"\xE6\x97\xA5z", true, {0xE697A5, 'z'}},
        {"abcd", false, {'a', 'b', 'c', 'd'}}, // exactly full counts as full
        {"abcdef", false, {'a', 'b', 'c', 'd'}},
        {"a\xC0\x80", false, {'a'}},
        {"a\xE6\x97", false, {'a'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line.setText(c.text), c.result) << c.text;
        EXPECT_EQ(codes(line), c.codes) << c.text;
        for (int32_t i = line.count; i < line.capacity; ++i) EXPECT_EQ(line.chars[i], 0u) << c.text;
    }
    EXPECT_FALSE(line.copyFrom(line));
    EXPECT_FALSE(wider.copyFrom(line));
    ASSERT_TRUE(line.setText("ab"));
    ASSERT_TRUE(other.copyFrom(line));
    EXPECT_EQ(codes(other), codes(line));
    EXPECT_TRUE(other.hasWidth(ui.font0));
    other.clear();
    EXPECT_FALSE(other.hasWidth(ui.font0));
    // Width: the advances and the spacing between characters, none after the last.
    ui.font0.spacingX = 2;
    const struct {
        int32_t align;
        float left;
    } aligns[] = {{0, 100}, {1, 100 - 18}, {2, 100 - 9}};
    for (const auto& a : aligns) {
        ui.resetQueues();
        EXPECT_EQ(line.draw(100, 10, ui.font0, a.align), a.left + 20) << a.align;
        const auto glyphs = ui.queueFromArea(areaFont0);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].destination.left, a.left) << a.align;
        EXPECT_EQ(glyphs[1].destination.left, a.left + 10) << a.align;
    }
    vqMsgLine none;
    EXPECT_FALSE(none.allocate(0));
    EXPECT_EQ(recorded(), "** znMEM-z **");
}

class MsgText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        // Rows of 10 + 2 = 12 pixels.
        ui.font0.cellHeight = 10;
        ui.font0.spacingY = 2;
    }
    // Offers the text one character at a time as the runner does, again after a line was full,
    // until the page is; the bytes taken.
    size_t feed(const std::string& text, size_t from = 0) {
        size_t at = from;
        while (at < text.size() && box.fullFlag == 0) {
            int32_t n = 0;
            if (!box.addChar(text.c_str() + at, n)) break;
            at += static_cast<size_t>(n);
        }
        return at;
    }
    std::string lineText(int32_t i) {
        std::string s;
        for (int32_t k = 0; k < box.lines[i].count; ++k) s += static_cast<char>(box.lines[i].chars[k]);
        return s;
    }

    znUiFixture ui;
    vqMsgText box;
};

TEST_F(MsgText, APageOfTwoLinesOfFourScrollsByRows) {
    // Two cells of 16 + 0 hold 32 / 8 = 4 byte-wide characters.
    ASSERT_TRUE(box.create(2, 2, {0, 96, 8, 108}));
    EXPECT_EQ(box.lineCapacity, 4);
    EXPECT_EQ(box.visibleLines, 2);
    EXPECT_EQ(box.boxWidth, 32);
    EXPECT_EQ(box.boxHeight, 2 * 12 - 2);
    EXPECT_TRUE(box.emptyFlag);
    const std::string text = "ab_defghijk";
    EXPECT_EQ(feed(text), 8u) << "the ninth is not taken";
    EXPECT_FALSE(box.emptyFlag);
    EXPECT_EQ(lineText(0), "ab d") << "\"_\" is a blank and one character";
    EXPECT_EQ(lineText(1), "efgh");
    EXPECT_EQ(box.fullFlag, 1);
    int32_t n = 5;
    EXPECT_TRUE(box.addChar("i", n));
    EXPECT_EQ(n, 0) << "offered again while the page is full";
    // 4 pixels an update: -4, -8, then at -12 the lines move up.
    box.scroll();
    EXPECT_EQ(box.scrollY, -4);
    box.scroll();
    EXPECT_EQ(box.scrollY, -8);
    EXPECT_EQ(lineText(0), "ab d");
    box.scroll();
    EXPECT_EQ(box.scrollY, 0);
    EXPECT_EQ(box.fullFlag, 0);
    EXPECT_EQ(lineText(0), "efgh");
    EXPECT_EQ(lineText(1), "");
    EXPECT_EQ(box.currentLine, 1);
    EXPECT_EQ(feed(text, 8), 11u);
    EXPECT_EQ(lineText(1), "ijk") << "the ninth at the start of the last line";
    EXPECT_EQ(box.counter, 3);
    // Refused: nothing, an invalid sequence.
    EXPECT_FALSE(box.addChar("", n));
    EXPECT_FALSE(box.addChar("\xFF", n));
    EXPECT_FALSE(box.addChar("\xE6\x97", n));
    box.reset();
    EXPECT_TRUE(box.emptyFlag);
    EXPECT_EQ(lineText(0), "");
    EXPECT_EQ(box.currentLine, 0);
    // Scrolling does nothing but count while the page has room.
    box.scroll();
    EXPECT_EQ(box.scrollY, 0);
}

TEST_F(MsgText, DrawingTheLinesAndTheIcon) {
    ASSERT_TRUE(box.create(2, 2, {0, 96, 8, 108}));
    box.x = 40, box.y = 30;
    feed("abcdef");
    box.iconShown = true;
    ui.resetQueues();
    box.draw(ui.draw);
    auto glyphs = ui.queueFromArea(areaFont0);
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_EQ(glyphs[0].destination.top, 30);
    EXPECT_EQ(glyphs[4].destination.left, 40);
    EXPECT_EQ(glyphs[4].destination.top, 42);
    // The icon after the current line's text: "ef" ends at 56.
    auto icon = ui.areaSprites(areaDialog);
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0].destination.left, 56);
    EXPECT_EQ(icon[0].destination.top, 42);
    EXPECT_EQ(icon[0].source.left, 0);
    // Its second frame while bit 3 of the counter is set.
    for (int i = 0; i < 8; ++i) box.scroll();
    ui.resetQueues();
    box.draw(ui.draw);
    icon = ui.areaSprites(areaDialog);
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0].source.left, 8);
    // A full page scrolling: line 0 is not drawn, the rest moved up, and no icon.
    feed("ghijk");
    ASSERT_EQ(box.fullFlag, 1);
    box.scroll();
    ui.resetQueues();
    box.draw(ui.draw);
    glyphs = ui.queueFromArea(areaFont0);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].destination.top, 42 - 4);
    EXPECT_TRUE(ui.areaSprites(areaDialog).empty());
    // An anchor gives the place: its middle when centred.
    const znRectF anchor{100, 60, 200, 90};
    box.anchor = &anchor;
    box.alignment = 2;
    int32_t align = -1;
    const znRectF r = box.measure(align);
    EXPECT_EQ(align, 2);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom, 60 + 2 * 12 - 2) << "both lines hold text";
    box.reset();
    EXPECT_EQ(box.measure(align).bottom, 60 - 2) << "no line with text";
}

TEST(Balloon, Placement) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    znTableSpeakers speakerTable;
    vqFieldUnit* const speaker = reinterpret_cast<vqFieldUnit*>(&speakerTable);
    // 160 x 48 on the 320 x 240 screen; the sprite 24 high with its origin 4 down: head 8.
    const struct {
        const char* name;
        float ux, uy, cameraX, head;
        float centreX, centreY, tailX;
        bool tailBelow;
    } cases[] = {
        {"lower right: above, ending right of it", 250, 200, 0, -1, 194, 144, 250, false},
        {"lower left: starting left of it", 60, 200, 0, -1, 116, 144, 60, false},
        {"in the middle: the screen's middle", 160, 200, 0, -1, 160, 144, 160, false},
        {"upper half: below it", 100, 50, 0, -1, 156, 106, 100, true},
        {"near the top edge, held 16 + 24 from it", 200, 125, 0, 80, 160, 40, 200, false},
        {"near the bottom edge, held 16 + 24 from it", 200, 110, 0, 80, 160, 200, 200, true},
        {"the camera's offset", 350, 200, 100, -1, 194, 144, 250, false},
    };
    for (const auto& c : cases) {
        vqBalloon b;
        b.width = 160, b.height = 48;
        b.init();
        b.headOffset = c.head;
        speakerTable.places[speaker] = {c.ux, c.uy, 24, 4};
        b.speaker = speaker;
        b.placeAtSpeaker(c.cameraX, 0);
        EXPECT_EQ(b.centreX, c.centreX) << c.name;
        EXPECT_EQ(b.centreY, c.centreY) << c.name;
        EXPECT_EQ(b.tailX, c.tailX) << c.name;
        EXPECT_EQ(b.tailBelow, c.tailBelow) << c.name;
        EXPECT_EQ(b.textRect.left, c.centreX - 80) << c.name;
        EXPECT_EQ(b.textRect.bottom, c.centreY + 24) << c.name;
        EXPECT_EQ(b.updates, 1) << c.name;
    }
    // The face moves the text's left past it.
    vqBalloon b;
    b.width = 160, b.height = 48;
    b.init();
    b.faceFlag = true;
    b.faceWidth = 32, b.faceMarginLeft = 4, b.faceMarginRight = 6;
    b.speaker = speaker;
    b.placeAtSpeaker(0, 0);
    EXPECT_EQ(b.textRect.left, b.centreX - 80 + 42);
    // Fixed places clear the speaker, the tail and both flags.
    const struct {
        void (vqBalloon::*place)();
        float y;
    } fixed[] = {{&vqBalloon::placeTop, 40},
                 {&vqBalloon::placeNoSpeaker, 40},
                 {&vqBalloon::placeBottom, 200},
                 {&vqBalloon::placeCentre, 120}};
    for (const auto& f : fixed) {
        (b.*f.place)();
        EXPECT_EQ(b.speaker, nullptr);
        EXPECT_EQ(b.tailX, 0);
        EXPECT_FALSE(b.faceFlag);
        EXPECT_EQ(b.centreX, 160);
        EXPECT_EQ(b.centreY, f.y);
        EXPECT_EQ(b.textRect.top, f.y - 24);
    }
    // Without a speaker, or one the seam has no place for, it only notes its half.
    b.placeBottom();
    b.updates = 0;
    b.placeAtSpeaker(0, 0);
    EXPECT_TRUE(b.tailBelow);
    EXPECT_EQ(b.updates, 1);
    speakerTable.places.clear();
    b.placeTop();
    b.speaker = speaker;
    b.placeAtSpeaker(0, 0);
    EXPECT_FALSE(b.tailBelow);
    EXPECT_EQ(b.centreY, 40);
}

TEST(Balloon, FrameAndTail) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqBalloon b;
    b.width = 160, b.height = 48;
    b.init();
    ui.resetQueues();
    b.draw(ui.draw, ui.frames.frame(frameNormal));
    EXPECT_EQ(ui.queued(textureDialog), 0) << "not visible";
    b.visible = true;
    b.centreX = 160, b.centreY = 100, b.tailX = 200;
    const struct {
        bool below;
        float tailTop, sourceLeft;
    } tails[] = {{false, 100 + 24 + 12 - 12, 72}, {true, 100 - 24 - 12 - 12, 88}};
    for (const auto& t : tails) {
        b.tailBelow = t.below;
        ui.resetQueues();
        b.draw(ui.draw, ui.frames.frame(frameNormal));
        auto pieces = ui.areaSprites(areaDialog);
        ASSERT_FALSE(pieces.empty());
        const znQueueItem tail = pieces.back();
        pieces.pop_back();
        // The "normal" frame reaches 6 beyond the balloon at its sides, 2 above and below.
        const znRectF r = bounds(pieces);
        EXPECT_EQ(r.left, 160 - 80 - 6);
        EXPECT_EQ(r.top, 100 - 24 - 2);
        EXPECT_EQ(r.right, 160 + 80 + 6);
        EXPECT_EQ(r.bottom, 100 + 24 + 2);
        EXPECT_EQ(tail.source.left, t.sourceLeft);
        EXPECT_EQ(tail.source.top, 96);
        EXPECT_EQ(tail.source.bottom, 120);
        EXPECT_EQ(tail.destination.left, 200 - 8);
        EXPECT_EQ(tail.destination.top, t.tailTop);
    }
    b.tailX = 0;
    ui.resetQueues();
    b.draw(ui.draw, nullptr);
    EXPECT_TRUE(ui.areaSprites(areaDialog).empty()) << "no frame given, no tail";
}

class Faces : public ::testing::Test {
protected:
    Faces()
        : ui({.entries = {{"img", "face-big", "png", solidPng(256, 224, 50, 150, 70)},
                          {"img", "face-wide", "png", solidPng(160, 32, 90, 90, 100)},
                          {"img", "face-tiny", "png", solidPng(16, 16, 190, 40, 40)},
                          {"img", "face-a", "png", solidPng(128, 128, 1, 2, 3)},
                          {"img", "face-b", "png", solidPng(128, 128, 4, 5, 6)},
                          {"img", "face-c", "png", solidPng(128, 128, 7, 8, 9)},
                          {"img", "face-d", "png", solidPng(128, 128, 10, 11, 12)},
                          {"img", "face-e", "png", solidPng(128, 128, 13, 14, 15)}}}) {}
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        speakerTable.rows[{1, 0}] = "kix";
        speakerTable.rows[{2, 7}] = "big";
        speakerTable.rows[{2, 8}] = "nobody";
    }
    void make(float cell) {
        faces.init();
        faces.context = &ui.draw;
        faces.area = 36;
        faces.cellWidth = faces.cellHeight = cell;
        ASSERT_TRUE(faces.create());
    }
    const uint8_t* atlas(int32_t x, int32_t y) {
        const vqImageArea* a = ui.draw.area(areaFaces);
        return ui.draw.surface(a->slot)->pixel(static_cast<int32_t>(a->x) + x,
                                               static_cast<int32_t>(a->y) + y);
    }

    znUiFixture ui;
    znTableSpeakers speakerTable;
    vqFaces faces;
};

TEST_F(Faces, LoadingIntoTheAtlas) {
    make(32);
    EXPECT_EQ(faces.columns, 8);
    EXPECT_EQ(faces.rows, 8);
    EXPECT_EQ(faces.capacity, 64);
    // The demo face: four expressions of 32 x 32 in a row.
    ASSERT_TRUE(faces.load(ui.catalog, "kix")) << recorded();
    const vqFaceEntry* kix = faces.find("kix");
    ASSERT_NE(kix, nullptr);
    EXPECT_EQ(kix->width, 4);
    EXPECT_EQ(kix->height, 1);
    EXPECT_EQ(kix->column, 0);
    EXPECT_EQ(kix->row, 0);
    EXPECT_EQ(atlas(16, 16)[0], 240) << "its skin between the eyes, copied in";
    ASSERT_TRUE(faces.load(ui.catalog, "kix"));
    EXPECT_EQ(faces.count, 1) << "loaded twice, one block";
    // The big face takes 8 x 7 cells: none free from row 0 (kix holds four of it), so row 1.
    ASSERT_TRUE(faces.load(ui.catalog, "big")) << recorded();
    EXPECT_EQ(faces.find("big")->row, 1);
    EXPECT_EQ(faces.find("big")->column, 0);
    // Five cells in a row no longer fit: four are left in row 0.
    errorClear();
    EXPECT_FALSE(faces.load(ui.catalog, "wide"));
    EXPECT_EQ(recorded(), "fcNoSpc:wide");
    // An image smaller than a cell takes none, and is refused the same way.
    errorClear();
    EXPECT_FALSE(faces.load(ui.catalog, "tiny"));
    EXPECT_EQ(recorded(), "fcNoSpc:tiny");
    EXPECT_EQ(faces.count, 2);
    errorClear();
    EXPECT_FALSE(faces.load(ui.catalog, "missing"));
    EXPECT_FALSE(recorded().empty()) << "the image loader's message";
    // Cleared: entries and the grid, the pixels left.
    faces.clear();
    EXPECT_EQ(faces.count, 0);
    EXPECT_EQ(faces.find("kix"), nullptr);
    EXPECT_EQ(atlas(16, 16)[0], 240);
    ASSERT_TRUE(faces.load(ui.catalog, "wide"));
    EXPECT_EQ(faces.find("wide")->row, 0);
}

TEST_F(Faces, TheAtlasFull) {
    make(128); // 2 x 2 cells of 128
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(faces.load(ui.catalog, name)) << name;
    errorClear();
    EXPECT_FALSE(faces.load(ui.catalog, "e"));
    EXPECT_EQ(recorded(), "fcov");
    // One entry freed gives its cells back.
    faces.freeEntry(1);
    EXPECT_EQ(faces.find("b"), nullptr);
    EXPECT_STREQ(faces.entries[1].name, "c");
    ASSERT_TRUE(faces.load(ui.catalog, "e"));
    EXPECT_EQ(faces.find("e")->column, 1);
    EXPECT_EQ(faces.find("e")->row, 0);
    // No cell size: an empty grid.
    faces.cellWidth = 0;
    EXPECT_FALSE(faces.create());
    EXPECT_EQ(faces.capacity, 0);
}

TEST_F(Faces, ExpressionsAndDrawing) {
    make(32);
    ASSERT_TRUE(faces.load(ui.catalog, "kix"));
    EXPECT_FALSE(faces.setExpression("mout")) << "no face shown yet";
    EXPECT_FALSE(faces.setFace(7, "nrml")) << "big is not loaded";
    EXPECT_FALSE(faces.setFace(9, "nrml")) << "no such unit type";
    EXPECT_EQ(faces.state, vqFaces::none) << "nothing changed";
    EXPECT_EQ(faces.currentFace, nullptr);
    ASSERT_TRUE(faces.setFace(0, "mout")) << "id 0 is the player's row";
    EXPECT_EQ(faces.state, vqFaces::appearing);
    EXPECT_EQ(faces.counter, 0);
    EXPECT_EQ(faces.expression, 1);
    const struct {
        const char* word;
        bool known;
        int32_t expression;
    } words[] = {{"nrml", true, 0},  {"mout", true, 1}, {"nega", true, 2},  {"posi", true, 3},
                 {"Posi", false, 0}, {"", false, 0},    {"smile", false, 0}};
    for (const auto& w : words) {
        EXPECT_EQ(faces.setExpression(w.word), w.known) << w.word;
        EXPECT_EQ(faces.expression, w.expression) << w.word;
    }
    // Shown stays shown; disappearing comes back as appearing.
    faces.state = vqFaces::shown;
    faces.counter = 9;
    ASSERT_TRUE(faces.setFace(0, "posi"));
    EXPECT_EQ(faces.state, vqFaces::shown);
    EXPECT_EQ(faces.counter, 9);
    faces.state = vqFaces::disappearing;
    ASSERT_TRUE(faces.setFace(0, "nega"));
    EXPECT_EQ(faces.state, vqFaces::appearing);
    // Drawn: the expression's cell, one cell, centred.
    ui.resetQueues();
    faces.draw(100, 80, ui.draw);
    auto cell = ui.areaSprites(areaFaces);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].source.left, 64);
    EXPECT_EQ(cell[0].source.right, 96);
    EXPECT_EQ(cell[0].destination.left, 84);
    EXPECT_EQ(cell[0].destination.top, 64);
    // An expression beyond the face's cells shows its first, not the neighbour's picture.
    faces.expression = 5;
    ui.resetQueues();
    faces.draw(100, 80, ui.draw);
    cell = ui.areaSprites(areaFaces);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0].source.left, 0);
    faces.state = vqFaces::none;
    ui.resetQueues();
    faces.draw(100, 80, ui.draw);
    EXPECT_TRUE(ui.areaSprites(areaFaces).empty());
    // The seam's stand-in, before the shell fills it, knows no unit type.
    speakersSet(nullptr);
    EXPECT_FALSE(faces.setFace(0, "nrml"));
    speakersSet(&speakerTable);
}

TEST(MsgCaption, RisesAsItFadesIn) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqMsgCaption caption;
    caption.source = {0, 0, 64, 16};
    ui.resetQueues();
    caption.draw(ui.draw, ui.frames.frame(frameNormal));
    EXPECT_EQ(ui.queued(textureItem2) + ui.queued(textureDialog), 0) << "not visible";
    caption.visible = true;
    for (const int32_t step : {16, 8, 0}) {
        caption.fadeStep = step;
        ui.resetQueues();
        caption.draw(ui.draw, ui.frames.frame(frameNormal));
        const float a = static_cast<float>(step);
        const auto picture = ui.queueFromArea(areaItem2);
        ASSERT_EQ(picture.size(), 1u) << step;
        EXPECT_EQ(picture[0].destination.left, 160 - 32) << step;
        EXPECT_EQ(picture[0].destination.top, 120 + a - 8) << step;
        EXPECT_FLOAT_EQ(picture[0].a, (16 - a) / 16) << step;
        // The frame: 2 wider each side and 2 lower at the top and bottom, then its padding of 6
        // across and 2 down.
        const auto frame = ui.areaSprites(areaDialog);
        ASSERT_FALSE(frame.empty()) << step;
        const znRectF r = bounds(frame);
        EXPECT_EQ(r.left, 160 - 32 - 2 - 6) << step;
        EXPECT_EQ(r.top, 120 + a - 8 + 2 - 2) << step;
        EXPECT_EQ(r.right, 160 + 32 + 2 + 6) << step;
        EXPECT_EQ(r.bottom, 120 + a + 8 - 2 + 2) << step;
        EXPECT_FLOAT_EQ(frame[0].a, (16 - a) / 16) << step;
    }
}

} // namespace
