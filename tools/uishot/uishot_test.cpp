// The pieces in a real window through the tool's own harness, checked by the frame read back:
// the banner's timeline, the letterbox's bars, the credits' rise and halt, the pad's number, the
// panel's pictures and the menu scenes.
#include "tools/uishot/ui_shot.h"

#include "engine/graphics/surface.h"
#include "engine/platform/host.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/ui_services.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class UiShot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test runs in a process of its own beside the others, and the scenes save slot 1:
        // each keeps its profile, saves and options in a folder of its own.
        folder = ::testing::TempDir() + "uishot-XXXXXX";
        if (mkdtemp(folder.data())) {
            const std::string package = ZN_DATA_PACKAGE;
            hostSetRoots(package.substr(0, package.rfind('/')), folder);
        }
        shot = new znUiShot;
        opened = shot->open(ZN_DATA_PACKAGE);
    }
    static void TearDownTestSuite() {
        delete shot;
        shot = nullptr;
        hostSetRoots("", "");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static inline std::string folder;
    void SetUp() override {
        if (opened) return;
        if (shot->noWindow && !displayRequired()) GTEST_SKIP() << "no window (no display)";
        FAIL() << shot->failure;
    }
    static bool grey(int32_t x, int32_t y) {
        const uint8_t* p = shot->pixel(x, y);
        return p[0] == 128 && p[1] == 128 && p[2] == 128;
    }
    static bool near(int32_t x, int32_t y, int r, int g, int b, int tolerance = 1) {
        const uint8_t* p = shot->pixel(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    }
    // Pixels of a box that are not the grey of the screen.
    static int32_t notGrey(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) n += grey(x, y) ? 0 : 1;
        return n;
    }
    // The first row from the top with anything but grey on it, -1 for none.
    static int32_t firstDrawnRow() {
        for (int32_t y = 0; y < shot->height; ++y)
            if (notGrey(0, y, shot->width, y + 1) > 0) return y;
        return -1;
    }
    // Every pixel of a character's cell is white exactly where its glyph has alpha: drawn at full
    // opacity. Gives the number of glyph pixels.
    static int32_t expectGlyph(const vqFont& font, uint32_t code, int32_t atX, int32_t atY) {
        const vqFontCell* cell = font.find(code);
        EXPECT_NE(cell, nullptr) << code;
        if (!cell) return 0;
        const vqImageArea* area = gDraw->area(font.area);
        const znSurface* surface = gDraw->surfacePixels(area->slot);
        const int32_t cx = (cell->column % font.columnsPerRow) * font.cellWidth,
                      cy = cell->row * font.cellHeight;
        int32_t set = 0;
        for (int32_t y = 0; y < font.cellHeight; ++y)
            for (int32_t x = 0; x < font.charWidth(code); ++x) {
                const bool on = surface->pixel(static_cast<int32_t>(area->x) + cx + x,
                                               static_cast<int32_t>(area->y) + cy + y)[3] == 255;
                set += on ? 1 : 0;
                EXPECT_EQ(near(atX + x, atY + y, 255, 255, 255, 0), on) << code << " at " << x << ", " << y;
            }
        return set;
    }

    static znUiShot* shot;
    static bool opened;
};
znUiShot* UiShot::shot = nullptr;
bool UiShot::opened = false;

// "The Harbour" in font0 at (116, 24): invisible at the start, full from update 30 to 150 (the
// fade is 0.5 s, the show 2 s), gone at 181.
TEST_F(UiShot, TheBannersTimeline) {
    ASSERT_TRUE(shot->shoot("banner", 0)) << shot->failure;
    EXPECT_EQ(notGrey(0, 0, 320, 60), 0) << "at opacity 0";
    for (const int32_t updates : {30, 150}) {
        ASSERT_TRUE(shot->shoot("banner", updates)) << shot->failure;
        EXPECT_GT(expectGlyph(*gFont0, 'T', 116, 24), 10) << updates;
        EXPECT_GT(expectGlyph(*gFont0, 'H', 116 + 32, 24), 10) << updates;
        EXPECT_FALSE(grey(111, 23)) << "the frame's edge by its clear corner, " << updates;
    }
    ASSERT_TRUE(shot->shoot("banner", 90)) << shot->failure;
    ASSERT_TRUE(shot->save(::testing::TempDir() + "/banner.png"));
    ASSERT_TRUE(shot->shoot("banner", 181)) << shot->failure;
    EXPECT_EQ(notGrey(0, 0, 320, 240), 0) << "gone";
}

// Height 32, delay 30, opaque black: after 15 updates each bar is 16 high at half opacity.
TEST_F(UiShot, TheLetterboxHalfWayIn) {
    ASSERT_TRUE(shot->shoot("letterbox", 15)) << shot->failure;
    for (const int32_t x : {0, 160, 319}) {
        EXPECT_TRUE(near(x, 0, 64, 64, 64)) << x;
        EXPECT_TRUE(near(x, 15, 64, 64, 64)) << x;
        EXPECT_TRUE(grey(x, 16)) << x;
        EXPECT_TRUE(grey(x, 223)) << x;
        EXPECT_TRUE(near(x, 224, 64, 64, 64)) << x;
        EXPECT_TRUE(near(x, 239, 64, 64, 64)) << x;
    }
    ASSERT_TRUE(shot->shoot("letterbox", 0)) << shot->failure;
    EXPECT_EQ(notGrey(0, 0, 320, 240), 0);
}

// The roll starts below the screen, rises half a pixel an update, and halts once the marker is in
// view (its row at 562 reaches 240 after 644 updates).
TEST_F(UiShot, TheCreditsRiseAndHalt) {
    ASSERT_TRUE(shot->shoot("credits", 0)) << shot->failure;
    EXPECT_EQ(firstDrawnRow(), -1) << "below the screen";
    ASSERT_TRUE(shot->shoot("credits", 300)) << shot->failure;
    const int32_t at300 = firstDrawnRow();
    EXPECT_EQ(at300, 256 - 16 - 150) << "the title picture's top";
    ASSERT_TRUE(shot->shoot("credits", 310)) << shot->failure;
    EXPECT_EQ(firstDrawnRow(), at300 - 5);
    ASSERT_TRUE(shot->shoot("credits", 700)) << shot->failure;
    EXPECT_EQ(shot->credits.state, vqCredits::creditsStopped);
    const std::vector<uint8_t> halted = shot->rgba;
    ASSERT_TRUE(shot->shoot("credits", 900)) << shot->failure;
    EXPECT_TRUE(shot->rgba == halted) << "it stays where it halted";
    EXPECT_FLOAT_EQ(shot->credits.position, 322);
    // "Everyone who played" at 508 - 322, centred: 19 characters of 8.
    EXPECT_GT(expectGlyph(*gFont0, 'E', 160 - 76, 508 - 322 - 8), 10);
}

// Clicks on 1, 0 and 5: the pad shows "+105" in font1 at its box's corner (88, 4) + 8.
TEST_F(UiShot, ThePadShowsWhatWasTyped) {
    ASSERT_TRUE(shot->shoot("numpad", 40)) << shot->failure;
    EXPECT_EQ(shot->pad->value(), 105);
    EXPECT_GT(expectGlyph(*gFont1, '+', 96, 12), 3);
    EXPECT_GT(expectGlyph(*gFont1, '1', 105, 12), 3);
    EXPECT_GT(expectGlyph(*gFont1, '0', 113, 12), 3);
    EXPECT_GT(expectGlyph(*gFont1, '5', 121, 12), 3);
}

// The panel's pictures, read at (x - 6, y - 6) of each button, where no label lies: the clicked
// toggle turns on at its press and stays on; the disabled button never lights.
TEST_F(UiShot, ThePanelsPictures) {
    const int teal[3] = {30, 110, 120}, toggleOn[3] = {40, 110, 70}, toggleOff[3] = {20, 30, 70},
              disabled[3] = {90, 90, 100};
    const struct {
        int32_t updates;
        const int* colours[5];
    } cases[] = {
        {0, {teal, teal, toggleOff, toggleOn, disabled}}, {10, {teal, teal, toggleOn, toggleOn, disabled}},
        {11, {teal, teal, toggleOn, toggleOn, disabled}}, {12, {teal, teal, toggleOn, toggleOn, disabled}},
        {40, {teal, teal, toggleOn, toggleOn, disabled}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(shot->shoot("panel", c.updates)) << shot->failure;
        for (int32_t i = 0; i < 5; ++i) {
            const int* rgb = c.colours[i];
            EXPECT_TRUE(near(40 + 60 * i - 6, 114, rgb[0], rgb[1], rgb[2]))
                << "button " << i << " after " << c.updates << " updates";
        }
    }
    EXPECT_TRUE(shot->panel->isToggled(2));
}

// The menu scenes over the game with slot 1 saved: the white of text where the preview, the
// headers and the menus lie, the frames of plain and highlighted slot boxes, the room tiles.
TEST_F(UiShot, TheTitleSlotAndWorldScenes) {
    const auto white = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) n += near(x, y, 255, 255, 255, 0) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(shot->shoot("title", 60)) << shot->failure;
    EXPECT_GT(white(4, 64, 212, 96), 50) << "the preview of slot 1";
    EXPECT_GT(white(100, 96, 220, 160), 100) << "the three items";
    ASSERT_TRUE(shot->save(::testing::TempDir() + "/title.png"));

    // Boxes of 208 x 32 centred on 160, tops 42, 78 and 114; slot 1 is current, so highlighted.
    ASSERT_TRUE(shot->shoot("slots", 60)) << shot->failure;
    for (const int32_t top : {42, 78, 114}) EXPECT_GT(white(56, top, 264, top + 32), 50) << top;
    EXPECT_TRUE(near(56, 42 + 16, 160, 155, 145)) << "frame 1's edge, on the box's own";
    EXPECT_TRUE(near(56, 78 + 16, 220, 150, 40)) << "frame 2's edge";
    EXPECT_TRUE(near(52, 42 + 16, 18, 40, 74)) << "the back image beside it";
    ASSERT_TRUE(shot->save(::testing::TempDir() + "/slots.png"));

    // Tiles of 24 x 18: "00boot" plain at the origin, "00title" highlighted at cell (5, 5).
    ASSERT_TRUE(shot->shoot("world", 60)) << shot->failure;
    EXPECT_TRUE(near(0, 9, 200, 180, 120)) << "a plain tile's edge";
    EXPECT_TRUE(near(5 * 24 + 23, 5 * 18 + 12, 220, 150, 40)) << "the highlighted tile's edge";
    EXPECT_TRUE(near(300, 200, 25, 60, 120, 2)) << "the sea";
    ASSERT_TRUE(shot->save(::testing::TempDir() + "/world.png"));
}

// The drama stage: the hills (opaque below their tops) move 2 pixels an update to the left and
// wrap around, the sky 1; the tint lies over both, and nothing of the grey ground shows.
TEST_F(UiShot, TheDramaLayersScrollAndWrap) {
    ASSERT_TRUE(shot->shoot("drama", 10)) << shot->failure;
    const std::vector<uint8_t> first = shot->rgba;
    ASSERT_TRUE(shot->shoot("drama", 30)) << shot->failure;
    const auto at = [](const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
        return &frame[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
    };
    // Row 160 crosses both bumps of the hills near their tops: hill on about 140 pixels, sky between.
    int32_t moved = 0, hill = 0;
    for (int32_t x = 0; x < 320; ++x) {
        const uint8_t* now = at(shot->rgba, x, 160);
        const uint8_t* before = at(first, (x + 40) % 320, 160);
        moved += std::memcmp(now, before, 3) == 0;
        hill += now[1] > now[2]; // green over the blue sky
        EXPECT_FALSE(grey(x, 160)) << x;
        EXPECT_FALSE(grey(x, 5)) << x;
    }
    EXPECT_GT(hill, 100);
    EXPECT_LT(hill, 200);
    EXPECT_EQ(moved, 320) << "the hills moved 40 pixels left, wrapping";
}

} // namespace
