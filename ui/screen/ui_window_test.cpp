// The interface drawn by the real OpenGL renderer in a window: both fonts, a frame, both kinds of
// pop-up, the screen log and the talk window's balloon, checked by the pixels of the back buffer
// against the fonts' own images and the demo pictures.
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_gl_target.h"
#include "engine/platform/gl_window.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/ui_services.h"
#include "ui/text/message_parts.h"
#include "ui/text/test_speakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Frame {
    std::vector<uint8_t> rgba;
    const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * 320 + x) * 4]; }
    bool white(int32_t x, int32_t y) const {
        const uint8_t* p = at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
};

// The cell of `code` in a font's table, as the font draws it.
bool cellOf(const vqFont& font, uint32_t code, int32_t& x, int32_t& y) {
    const vqFontCell* cell = font.find(code);
    if (!cell) return false;
    x = (cell->column % font.columnsPerRow) * font.cellWidth;
    y = cell->row * font.cellHeight;
    return true;
}

// Every pixel of a drawn character is white exactly where its cell in the font's area has alpha.
void expectGlyph(const Frame& frame, znUiFixture& ui, const vqFont& font, uint32_t code, int32_t atX,
                 int32_t atY, const char* what) {
    int32_t cx = 0, cy = 0;
    ASSERT_TRUE(cellOf(font, code, cx, cy)) << what;
    const vqImageArea* area = ui.draw.area(font.area);
    const znSurface* surface = ui.draw.surfacePixels(area->slot);
    int32_t set = 0;
    // Within its advance: the next character begins there.
    const int32_t width = std::min(font.cellWidth, font.charWidth(code));
    for (int32_t y = 0; y < font.cellHeight; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool on = surface->pixel(static_cast<int32_t>(area->x) + cx + x,
                                           static_cast<int32_t>(area->y) + cy + y)[3] == 255;
            set += on ? 1 : 0;
            EXPECT_EQ(frame.white(atX + x, atY + y), on) << what << " at " << x << ", " << y;
        }
    EXPECT_GT(set, 4) << what;
}

// Draws the queues, reads the back buffer and ends the frame.
bool drawAndRead(znUiFixture& ui, Frame& frame) {
    frame.rgba.resize(320 * 240 * 4);
    auto* gl = static_cast<rynOpenGLDraw*>(ui.draw.renderer);
    const bool ok = ui.drawFrame() && gl->readPixels(0, 0, 320, 240, frame.rgba.data());
    gl->endFrame(true);
    return ok;
}

TEST(InterfaceWindow, FontsFramePopUpsAndTheScreenLogInOpenGL) {
    znGlWindow window;
    ZN_REQUIRE_WINDOW(window.create("interface", 320, 240));
    znUiFixture ui({.window = window.handle()});
    ASSERT_TRUE(ui.ready) << ui.failure;
    ui.resetQueues();
    // Text in both fonts: É of the French words, 语 of the Chinese ones, О of the Russian word 14.
    ui.font0.drawText(8, 8, alignLeft, 1, nullptr, "\xC3\x89 \xE8\xAF\xAD");
    ui.font1.drawText(8, 40, alignLeft, 1, nullptr, "\xD0\x9E!");
    // A frame: the "normal" style's cream edge a pixel in from its corner (the corner itself is clear).
    ASSERT_TRUE(ui.frames.draw(ui.draw, frameNormal, {8, 60, 100, 100}, 1));
    // The text pop-up (the demo's: font0, centred 40 above the bottom) past its blinking.
    vqPopMsg text;
    ASSERT_TRUE(text.load(ui.catalog));
    ASSERT_TRUE(text.show("Saved"));
    for (int i = 0; i < 21; ++i) text.countDown();
    text.draw(ui.draw);
    // The icon pop-up at half its opacity, in its third frame.
    vqPopMsg icon;
    icon.iconMode = true;
    icon.anchor = {2, 320, 240, 8, 8}; // right-top
    icon.icon = {0, 32, 16, 48};
    ASSERT_TRUE(icon.show("x"));
    for (int i = 0; i < 60; ++i) icon.countDown();
    icon.draw(ui.draw);
    // The screen log with two lines, settled.
    vqScreenLog log;
    ASSERT_TRUE(log.create(60, false, &ui.font1));
    log.push("scene[field]");
    log.push("fl\xC3\xA9");
    for (int i = 0; i < 40; ++i) log.update();
    log.draw(160, 120, ui.draw);

    Frame frame;
    ASSERT_TRUE(drawAndRead(ui, frame));

    expectGlyph(frame, ui, ui.font0, 0xC389, 8, 8, "É in font0");
    expectGlyph(frame, ui, ui.font0, 0xE8AFAD, 8 + 8 + 8, 8, "语 in font0");
    expectGlyph(frame, ui, ui.font1, 0xD09E, 8, 40, "О in font1");
    const uint8_t* corner = frame.at(9, 61);
    EXPECT_EQ(corner[0], 230);
    EXPECT_EQ(corner[1], 220);
    EXPECT_EQ(corner[2], 190);
    // "Saved" is 40 wide at (140, 184).
    expectGlyph(frame, ui, ui.font0, 'S', 140, 184, "the text pop-up");
    // The icon's third frame: amber (220, 150, 40) at half opacity over the clear colour (0, 0, 8).
    const uint8_t* amber = frame.at(320 - 8 - 16 + 3, 8 + 3);
    EXPECT_NEAR(amber[0], 110, 2);
    EXPECT_NEAR(amber[1], 75, 2);
    EXPECT_NEAR(amber[2], 24, 2);
    // The log's lines over its dim background; the first line at (160, 120).
    expectGlyph(frame, ui, ui.font1, 's', 160, 120, "the first log line");
    expectGlyph(frame, ui, ui.font1, 'f', 160, 129, "the second log line");
    const uint8_t* dim = frame.at(155, 118);
    const uint8_t* outside = frame.at(150, 100);
    EXPECT_EQ(outside[2], 8) << "the clear colour";
    EXPECT_LT(dim[2], outside[2]) << "dimmed by the log's background";
}

// A balloon with a tail, a face and two typed lines with the next-page icon after the second.
TEST(InterfaceWindow, ABalloonWithAFaceAndTwoLinesInOpenGL) {
    znGlWindow window;
    ZN_REQUIRE_WINDOW(window.create("balloon", 320, 240));
    znUiFixture ui({.window = window.handle()});
    ASSERT_TRUE(ui.ready) << ui.failure;
    znTableSpeakers units;
    units.rows[{1, 0}] = "kix";

    vqBalloon balloon;
    balloon.width = 200, balloon.height = 48;
    balloon.init();
    balloon.visible = true;
    balloon.centreX = 160, balloon.centreY = 80;
    balloon.tailX = 120; // above its speaker: the tail at the bottom, pointing down
    vqFaces faces;
    faces.init();
    faces.context = &ui.draw;
    faces.area = 36;
    faces.cellWidth = faces.cellHeight = 32;
    ASSERT_TRUE(faces.create());
    ASSERT_TRUE(faces.load(ui.catalog, "kix"));
    ASSERT_TRUE(faces.setFace(0, "nrml"));
    vqMsgText text;
    ASSERT_TRUE(text.create(10, 2, {0, 96, 8, 108}));
    text.x = 104, text.y = 62;
    for (const char* line : {"Hello", "world"}) {
        for (const char* p = line; *p;) {
            int32_t n = 0;
            ASSERT_TRUE(text.addChar(p, n));
            p += n;
        }
        if (text.currentLine == 0) text.currentLine = 1; // the runner's line break
    }
    text.iconShown = true;

    ui.resetQueues();
    balloon.draw(ui.draw, ui.frames.frame(frameNormal));
    faces.draw(balloon.centreX - balloon.width / 2 + 16 + 4, balloon.centreY, ui.draw);
    text.draw(ui.draw);
    Frame frame;
    ASSERT_TRUE(drawAndRead(ui, frame));

    const auto is = [&](int32_t x, int32_t y, int r, int g, int b) {
        const uint8_t* p = frame.at(x, y);
        return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
    };
    // The frame's cream edge, 6 beyond the balloon across and 2 above, a pixel in from its clear
    // corner; its navy inside.
    EXPECT_TRUE(is(55, 55, 230, 220, 190));
    EXPECT_TRUE(is(200, 70, 20, 30, 70));
    // The two lines, 18 apart, in font0.
    expectGlyph(frame, ui, ui.font0, 'H', 104, 62, "the first line");
    expectGlyph(frame, ui, ui.font0, 'w', 104, 80, "the second line");
    // The next-page icon after "world" (104 + 40), amber, on the second line's row.
    EXPECT_TRUE(is(148, 83, 220, 150, 40));
    EXPECT_TRUE(is(148, 92, 20, 30, 70)) << "below its point, the balloon";
    // The face in its cell, centred at (80, 80): Kix's skin between the eyes (face-kix (16, 16)),
    // his left eye at face pixels 12 and 13 from 14 to 17, dark.
    EXPECT_TRUE(is(80, 80, 240, 196, 150));
    EXPECT_TRUE(is(77, 80, 30, 28, 48));
    // The tail, 16 x 24 centred at (120, 80 + 24 + 12): navy inside its cream edge, the clear colour
    // beside it below the balloon.
    EXPECT_TRUE(is(120, 116, 20, 30, 70));
    EXPECT_TRUE(is(116, 116, 230, 220, 190));
    EXPECT_TRUE(is(113, 116, 0, 0, 8));
    EXPECT_TRUE(is(120, 127, 230, 220, 190)) << "its point";
    EXPECT_TRUE(is(120, 128, 0, 0, 8));
}

} // namespace
