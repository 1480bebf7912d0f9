// The letterbox's progress, its section and the two bars it queues, and the colour overlay.
#include "ui/draw/letterbox.h"

#include "tests/support/test_error.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steps of a script: `updates` field updates with the flags as given, then the progress.
struct Step {
    // Updates run one after another with the same flags; the expected progress is compared only
    // after the last of them.
    int32_t updates;
    bool shown, off;
    int32_t progress;
};

// One box runs through all steps of a case, so progress carries over from step to step: 30 updates
// shown reach 30, 10 more not shown fall to 20, and 25 more stop at 0 instead of going to -5.
TEST(Letterbox, Progress) {
    const struct {
        const char* name;
        int32_t delay;
        std::vector<Step> steps;
    } cases[] = {
        {"slides in up to the delay, never past it", 30, {{15, true, false, 15}, {20, true, false, 30}}},
        {"and out down to 0", 30, {{30, true, false, 30}, {10, false, false, 20}, {25, false, false, 0}}},
        {"off closes at once and clears shown", 30, {{20, true, false, 20}, {1, true, true, 0}}},
        {"on again slides in from 0", 30, {{20, true, false, 20}, {1, true, true, 0}, {3, true, false, 3}}},
        {"a delay of 1", 1, {{5, true, false, 1}, {1, false, false, 0}}},
        {"a delay of 0 counts as 1", 0, {{5, true, false, 1}}},
    };
    for (const auto& c : cases) {
        vqLetterbox box;
        box.init();
        // The delay is written straight into the field, past the clamp in load, so the case with 0
        // relies on the lower bound of 1 that update, barHeight and opacity each apply themselves.
        box.delay = c.delay;
        for (const Step& s : c.steps) {
            for (int32_t i = 0; i < s.updates; ++i) {
                // The flags are set again before each update because an update with off set clears
                // shown.
                box.shown = s.shown;
                box.off = s.off;
                box.update();
            }
            EXPECT_EQ(box.progress, s.progress) << c.name;
            if (s.off) {
                EXPECT_FALSE(box.shown) << c.name;
            }
        }
        // The box is checked where its script ends. With progress between 0 and the delay, the
        // height stays within 0 to 32 and the opacity does not exceed the configured alpha.
        EXPECT_GE(box.barHeight(), 0) << c.name;
        EXPECT_LE(box.barHeight(), box.height) << c.name;
        EXPECT_LE(box.opacity(), box.color[0]) << c.name;
    }
}

// Takes the bars through three states on one box: closed, half open and off. Half of a delay of 30
// is 15 updates, which gives an opacity of 15 x 1 / 30 = 0.5.
TEST(Letterbox, AfterHalfItsDelayTheBarsAreHalfHighAtHalfOpacity) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqLetterbox box;
    box.init();
    ASSERT_TRUE(box.load(ui.catalog)) << recordedError();
    ui.resetQueues();
    box.draw(ui.draw);
    EXPECT_EQ(ui.queued(textureField), 0) << "bars of no height are not queued";
    box.shown = true;
    for (int i = 0; i < 15; ++i) box.update();
    ui.resetQueues();
    box.draw(ui.draw);
    const auto bars = ui.queue(textureField);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].destination.top, 0);
    EXPECT_EQ(bars[0].destination.bottom, 16) << "15 x 32 / 30";
    EXPECT_EQ(bars[0].destination.right, 320);
    // The lower bar grows up from the bottom edge: on a screen 240 high it starts at 240 - 16 =
    // 224.
    EXPECT_EQ(bars[1].destination.top, 224);
    EXPECT_EQ(bars[1].destination.bottom, 240);
    for (const auto& b : bars) {
        EXPECT_FLOAT_EQ(b.a, 0.5f);
        EXPECT_EQ(b.r + b.g + b.b, 0) << "black";
    }
    // No update follows, so progress is still 15 and shown is still set; the empty queue comes
    // from the check of off in draw itself.
    box.off = true;
    ui.resetQueues();
    box.draw(ui.draw);
    EXPECT_EQ(ui.queued(textureField), 0) << "off draws nothing";
}

TEST(Letterbox, Section) {
    const struct {
        const char* name;
        std::string section;
        bool ok;
        std::string error;
        int32_t height, delay;
        // The section lists red, green, blue, alpha, while the box stores alpha first:
        // {1,0.5,0,0.25} must end as 0.25 in color[0] and 1 in color[1].
        float alpha, red;
    } cases[] = {
        {"the demo's", "height = 32\ndelay = 30\ncolor = {0,0,0,1}\n", true, "", 32, 30, 1, 0},
        {"a colour", "height = 8\ndelay = 4\ncolor = {1,0.5,0,0.25}\n", true, "", 8, 4, 0.25f, 1},
        {"a colour that does not parse keeps black", "height = 8\ndelay = 4\ncolor = red\n", true,
         "ltbxc:red", 8, 4, 1, 0},
        {"a delay of 0 counts as 1", "height = 8\ndelay = 0\ncolor = {0,0,0,1}\n", true, "", 8, 1, 1, 0},
        {"a negative height as 0", "height = -8\ndelay = -5\ncolor = {0,0,0,1}\n", true, "", 0, 1, 1, 0},
        {"without a delay", "height = 8\ncolor = {0,0,0,1}\n", false, "letterbox", 32, 30, 1, 0},
        {"without a colour", "height = 8\ndelay = 4\n", false, "letterbox", 32, 30, 1, 0},
    };
    for (const auto& c : cases) {
        znUiFixture ui({.entries = {{"system", "letterbox", "ini", c.section}}});
        ASSERT_TRUE(ui.ready) << ui.failure;
        vqLetterbox box;
        // The defaults set here are what a colour that does not parse leaves in place: alpha 1 and
        // red 0.
        box.init();
        EXPECT_EQ(box.load(ui.catalog), c.ok) << c.name;
        EXPECT_EQ(recordedError(), c.error) << c.name;
        // For a failing section only the result and the recorded error are compared; the numbers
        // in its row are not read.
        if (!c.ok) continue;
        EXPECT_EQ(box.height, c.height) << c.name;
        EXPECT_EQ(box.delay, c.delay) << c.name;
        EXPECT_FLOAT_EQ(box.color[0], c.alpha) << c.name;
        EXPECT_FLOAT_EQ(box.color[1], c.red) << c.name;
    }
    znUiFixture ui({.entries = {{"system", "letterbox", "ini", ""}}});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqLetterbox box;
    EXPECT_FALSE(box.load(ui.catalog)) << "no section";
    EXPECT_EQ(recordedError(), "letterbox");
}

TEST(Letterbox, TheColourOverlayStartsClear) {
    const vqOverlayRect overlay = initOverlayRect();
    EXPECT_EQ(overlay.texture, 12);
    EXPECT_EQ(overlay.red + overlay.green + overlay.blue + overlay.alpha, 0);
}

} // namespace
