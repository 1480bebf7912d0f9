// Frames, the screen log, the pop-up message, the faders and the back image over the headless
// interface fixture.
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "ui/draw/back_image.h"
#include "ui/draw/faders.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The buffer starts zeroed, so the result is an empty string if errorText writes nothing into it;
// passing its size bounds the copy to 1024 bytes.
std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// Compares the four edges exactly, without a tolerance. That suits the values here, which are
// whole numbers a float holds exactly.
bool sameRect(const znRectF& a, const znRectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---- frames

TEST(Frames, DemoFramesAtTheStretch) {
    // Runs the same checks at stretch 1 and 2. At 2 the subject frame's outer rectangle {72, 0,
    // 96, 24} must arrive as {144, 0, 192, 48}, with its pads scaled by the same factor.
    for (const int32_t s : {1, 2}) {
        znUiFixture ui({.stretch = s});
        ASSERT_TRUE(ui.ready) << ui.failure;
        EXPECT_EQ(ui.frames.count, 7);
        const float f = static_cast<float>(s);
        const vqFrame* subject = ui.frames.frame(frameSubject);
        ASSERT_NE(subject, nullptr);
        EXPECT_TRUE(sameRect(subject->outer, {72 * f, 0, 96 * f, 24 * f}));
        EXPECT_TRUE(sameRect(subject->inner, {80 * f, 8 * f, 88 * f, 16 * f}));
        EXPECT_EQ(subject->padX, 6 * f);
        EXPECT_EQ(subject->padY, 2 * f);
        const vqFrame* noexpand = ui.frames.frame(frameNoExpand);
        EXPECT_TRUE(sameRect(noexpand->inner, {32 * f, 8 * f, 40 * f, 16 * f}))
            << "a slot box's frame stretches too";
        EXPECT_EQ(noexpand->padX, 0);
    }
}

// Each row is name = outer = inner = padX = padY. The rows cover a normal frame, an empty one,
// "same" after an empty one, a rectangle of no width and "same" after a full one. An absent frame
// reads back as null while the section as a whole still loads.
TEST(Frames, RowsOfTheSection) {
    // The frame_num line is kept out of this string so that the refused sections below can pair
    // the same rows with another count or cut them at a row's name.
    const std::string rows =
        "normal = {0,0,24,24} = {8,8,16,16} = 4 = 4\nnoexpand = - = x\n"
        "selected = same = - = 1 = 1\nsubject = {72,0,96,24} = - = 6 = 3\n"
        "integer = {0,0,0,24} = - = 4 = 4\nblur0 = {120,0,144,24} = {128,8,136,16} = 2 = 5\n"
        "blur1 = same\n";
    znUiFixture ui({.entries = {{"system", "frames", "ini", "frame_num = 7\n" + rows}}});
    ASSERT_TRUE(ui.ready) << ui.failure;
    EXPECT_NE(ui.frames.frame(frameNormal), nullptr);
    EXPECT_EQ(ui.frames.frame(frameNoExpand), nullptr) << "\"-\"";
    EXPECT_EQ(ui.frames.frame(frameSelected), nullptr) << "\"same\" after an empty row";
    EXPECT_EQ(ui.frames.frame(frameInteger), nullptr) << "no width";
    const vqFrame* blur1 = ui.frames.frame(frameBlur1);
    ASSERT_NE(blur1, nullptr);
    EXPECT_TRUE(sameRect(blur1->outer, {120, 0, 144, 24})) << "\"same\" copies the row before";
    EXPECT_EQ(blur1->padY, 5);
    // A frame drawn is a nine-slice of area 30: corners, edges and the middle tiled.
    ui.resetQueues();
    // The target is 32 x 24 and the frame's corners are 8 x 8. That leaves 32 - 16 = 16 across,
    // two middles of 8, and 24 - 16 = 8 down, one middle.
    ASSERT_TRUE(ui.frames.draw(ui.draw, frameNormal, {10, 10, 42, 34}, 1));
    EXPECT_EQ(ui.queued(textureDialog), 3 * 4)
        << "3 rows (top, one middle, bottom) of 4 pieces (left, 2 middles, right)";
    // Drawing a frame the section left empty reports false rather than reading through the null
    // frame.
    EXPECT_FALSE(ui.frames.draw(ui.draw, frameNoExpand, {0, 0, 40, 40}, 1));

    // Four ways to break the section: a count of 8 over seven rows, the last row missing, a
    // rectangle of three numbers, and a row that stops before its pads.
    const struct {
        std::string section;
    } refused[] = {
        {"frame_num = 8\n" + rows},
        {"frame_num = 7\n" + rows.substr(0, rows.find("blur1"))},
        {"frame_num = 7\n" + rows.substr(0, rows.find("subject")) + "subject = {72,0,96} = - = 6 = 3\n" +
         rows.substr(rows.find("integer"))},
        {"frame_num = 7\n" + rows.substr(0, rows.find("subject")) + "subject = {72,0,96,24} = -\n" +
         rows.substr(rows.find("integer"))},
    };
    for (const auto& r : refused) {
        znUiFixture bad({.entries = {{"system", "frames", "ini", r.section}}});
        EXPECT_FALSE(bad.ready);
        EXPECT_EQ(bad.frames.count, 0);
        EXPECT_EQ(bad.frames.frame(frameNormal), nullptr) << "the table left empty";
    }
    // Repeats the first refused section to check that the fixture's failure text names the file
    // that stopped it.
    znUiFixture bad({.entries = {{"system", "frames", "ini", "frame_num = 8\n" + rows}}});
    EXPECT_EQ(bad.failure, "frames.ini");
}

// ---- the screen log

TEST(ScreenLog, FourPushesIntoThreeSlots) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqScreenLog log;
    // Rows of font1 are 8 + 1: (30 - 1) / 9 = 3 slots.
    ASSERT_TRUE(log.create(30, false, &ui.font1));
    ASSERT_EQ(log.capacity, 3);
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(log.push("line %d", i));
    EXPECT_STREQ(log.lines[0].text, "line 2");
    EXPECT_STREQ(log.lines[1].text, "line 3");
    EXPECT_STREQ(log.lines[2].text, "line 4");
    EXPECT_EQ(log.current, 2);
    EXPECT_EQ(log.scroll, 10);
    EXPECT_EQ(log.lines[2].slide, 32);
    // Drawn: the dim background, then the lines, the first one row lower while it scrolls.
    const auto firstLineTop = [&] {
        // The queues are emptied first so that item 0 is the first character of the top line from
        // this draw and not from an earlier one.
        ui.resetQueues();
        log.draw(100, 20, ui.draw);
        return ui.queue(textureFont1).at(0).destination.top;
    };
    // The scroll is still 10, so the first line is drawn 10 * 9 / 10 = 9 pixels, one full row,
    // below its resting place.
    EXPECT_EQ(firstLineTop(), 20 + 9);
    const auto background = ui.queue(textureDebug);
    ASSERT_EQ(background.size(), 1u);
    // The background reaches 8 beyond the text on each side: from (100 - 8, 20 - 8) to (364, 55),
    // where 55 is 20 plus three rows of 9 plus 8.
    EXPECT_TRUE(sameRect(background[0].destination, {92, 12, 100 + 32 * 8 + 8, 20 + 3 * 9 + 8}));
    EXPECT_FLOAT_EQ(background[0].a, 0.3f);
    for (int i = 0; i < 5; ++i) log.update();
    EXPECT_EQ(firstLineTop(), 20 + 4) << "5 * 9 / 10 = 4.5, truncated";
    for (int i = 0; i < 5; ++i) log.update();
    EXPECT_EQ(firstLineTop(), 20);
    // The slide counts down by one per update alongside the scroll, so after ten updates the text
    // stands 22 to the right of its resting place.
    EXPECT_EQ(ui.queue(textureFont1).at(0).destination.left, 100 + 22) << "line 2's slide: 32 - 10 updates";
    log.clear();
    EXPECT_FALSE(log.lines[0].used);
    EXPECT_EQ(log.current, 0);
    vqScreenLog none;
    // A height of 5 gives (5 - 1) / 9 = 0 slots, so create refuses and records an error. A push on
    // that log must then return false instead of writing to a slot.
    EXPECT_FALSE(none.create(5, false, &ui.font1));
    EXPECT_EQ(recorded(), "** znMEM-z **");
    EXPECT_FALSE(none.push("nothing"));
}

TEST(ScreenLog, LinesAreCutAndTheDayLogGetsTheirText) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready);
    // The day log has to be open before the pushes for their text to reach it, and it is closed
    // before the file is read back.
    logOpen();
    vqScreenLog log;
    ASSERT_TRUE(log.create(240, true, &ui.font1));
    EXPECT_EQ(log.capacity, (240 - 1) / 9);
    // 150 characters are more than a line holds; the first 99 are kept.
    const std::string long150(150, 'x');
    ASSERT_TRUE(log.push("%s", long150.c_str()));
    EXPECT_EQ(std::string(log.lines[0].text), long150.substr(0, 99));
    // A character across byte 99 is dropped whole.
    const std::string kana = std::string(97, 'y') + "\xE3\x81\x82";
    // 97 bytes plus a three-byte character make 100. A plain cut at 99 would keep two bytes of
    // that character and leave broken UTF-8, so the line ends at 97.
    ASSERT_TRUE(log.push("%s", kana.c_str()));
    EXPECT_EQ(std::string(log.lines[1].text), std::string(97, 'y'));
    // The argument itself contains percent signs. It must reach the day log unchanged, which fails
    // if the finished text is used as a format string a second time.
    ASSERT_TRUE(log.push("%s", "100% sure %d"));
    logClose();
    const std::string day = ui.host.readFile("dlog/20260115.txt");
    EXPECT_NE(day.find(",100% sure %d\n"), std::string::npos) << day;
    // The newline directly after the 99th character shows that the day log gets the cut line, not
    // the 150 characters passed in.
    EXPECT_NE(day.find("," + long150.substr(0, 99) + "\n"), std::string::npos);
}

// ---- the pop-up message

TEST(PopMsg, TextBlinksThenStaysAndLongTextsAreRefused) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqPopMsg pop;
    ASSERT_TRUE(pop.load(ui.catalog));
    EXPECT_FALSE(pop.iconMode);
    EXPECT_EQ(pop.fontChoice, 0);
    EXPECT_EQ(pop.anchor.kind, 6) << "center-bottom";
    ASSERT_TRUE(pop.show("Saved"));
    std::vector<bool> drawn;
    // Drawing comes before counting down, so entry i of the list belongs to timer 120 - i.
    for (int i = 0; i < 24; ++i) {
        ui.resetQueues();
        pop.draw(ui.draw);
        drawn.push_back(ui.queued(textureDialog) > 0);
        pop.countDown();
    }
    // Timer 120 down: drawn when below 100 or (timer / 2) odd.
    const std::vector<bool> expected = {false, true, true, false, false, true, true, false,
                                        false, true, true, false, false, true, true, false,
                                        false, true, true, false, false, true, true, true};
    EXPECT_EQ(drawn, expected);
    // Placed at the anchor: centred, 40 above the bottom; "Saved" is 5 x 8 wide, 16 high.
    ui.resetQueues();
    // After the 24 countdowns above the timer is 96, past the blinking, so this draw is sure to
    // queue the text.
    pop.draw(ui.draw);
    EXPECT_EQ(ui.queue(textureDialog)[0].destination.left, 160 - 20);
    EXPECT_EQ(ui.queue(textureDialog)[0].destination.top, 240 - 40 - 16);

    // 63 bytes is the longest text accepted and 64 the shortest refused. A refused show must
    // change neither the text nor the timer, which stands at 120 - 30 = 90.
    const std::string sixtyThree(63, 'a');
    ASSERT_TRUE(pop.show(sixtyThree.c_str()));
    EXPECT_EQ(pop.timer, 120);
    for (int i = 0; i < 30; ++i) pop.countDown();
    EXPECT_FALSE(pop.show(std::string(64, 'b').c_str()));
    EXPECT_EQ(std::string(pop.text), sixtyThree) << "the notice goes on";
    EXPECT_EQ(pop.timer, 90);
    // More countdowns than the 90 left, so this also checks that counting past the end does not
    // bring the message back.
    for (int i = 0; i < 200; ++i) pop.countDown();
    ui.resetQueues();
    pop.draw(ui.draw);
    EXPECT_EQ(ui.queued(textureDialog), 0) << "over";
}

TEST(PopMsg, IconFadesOutThroughItsFourFrames) {
    znUiFixture ui(
        {.entries = {{"system", "popmsg", "ini", "layout = {right-top,8,8}\ntype = icon = {0,32,16,48}\n"}}});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqPopMsg pop;
    ASSERT_TRUE(pop.load(ui.catalog));
    ASSERT_TRUE(pop.iconMode);
    ASSERT_TRUE(pop.show("x"));
    // Half of the 120 updates have passed, so the icon's alpha is 60 / 120 = 0.5.
    for (int i = 0; i < 60; ++i) pop.countDown();
    ui.resetQueues();
    pop.draw(ui.draw);
    const auto q = ui.queue(textureDialog);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].a, 0.5f);
    // Timer 60: frame (60 / 2) mod 4 = 2, two icon widths right within area 30 at (512, 0).
    EXPECT_EQ(q[0].source.left, 512 + 32);
    EXPECT_EQ(q[0].source.top, 32);
    // A right-top anchor measures its margin from the right edge to the icon's right side, so the
    // left is 320 - 8 - 16 = 296.
    EXPECT_EQ(q[0].destination.left, 320 - 8 - 16);
    EXPECT_EQ(q[0].destination.top, 8);
    pop.countDown();
    ui.resetQueues();
    pop.draw(ui.draw);
    EXPECT_EQ(ui.queue(textureDialog)[0].source.left, 512 + 16) << "timer 59: frame 29 mod 4 = 1";

    // Three sections that must not load: an icon without its rectangle, no layout row, and an icon
    // rectangle of three numbers.
    for (const char* section : {"layout = {right-top,8,8}\ntype = icon\n", "type = text = font1\n",
                                "layout = {right-top,8,8}\ntype = icon = {0,32,16}\n"}) {
        znUiFixture bad({.entries = {{"system", "popmsg", "ini", section}}});
        vqPopMsg p;
        // Clearing here means the text checked below can only come from this load, not from the
        // fixture or the previous round.
        errorClear();
        EXPECT_FALSE(p.load(bad.catalog)) << section;
        EXPECT_NE(recorded().find("popmsg"), std::string::npos) << section;
    }
    znUiFixture other(
        {.entries = {{"system", "popmsg", "ini", "layout = {centers,0,0}\ntype = banner = x\n"}}});
    vqPopMsg p;
    ASSERT_TRUE(p.load(other.catalog));
    EXPECT_FALSE(p.iconMode) << "another type: text in font0";
    EXPECT_EQ(p.fontChoice, 0);
}

// ---- faders and the screen fade

TEST(Faders, FadeTimelines) {
    znUiFixture ui({.layoutOnly = true});
    ASSERT_TRUE(ui.ready);
    vqFadeImage fader;
    // The last two arguments are the texture slot, 17, and the fade's length in updates, 30.
    fader.init(320, 240, 17, 30);
    fader.fadeOut();
    // Alpha rises by 1/30 per update, so it is 0.5 after the 15th. The state must stay fadingOut
    // through the 29th and change on the 30th.
    for (int i = 1; i <= 30; ++i) {
        fader.update();
        if (i == 15) {
            EXPECT_FLOAT_EQ(fader.alpha, 0.5f);
        }
        if (i < 30) {
            EXPECT_EQ(fader.state, vqFadeImage::fadingOut) << i;
        }
    }
    EXPECT_EQ(fader.state, vqFadeImage::shown) << "on its 30th update";
    EXPECT_EQ(fader.alpha, 1.0f);
    for (int i = 0; i < 10; ++i) fader.update();
    EXPECT_EQ(fader.state, vqFadeImage::shown) << "until something changes it";
    ui.resetQueues();
    fader.draw(ui.draw);
    ASSERT_EQ(ui.queued(textureSystem), 1);
    EXPECT_EQ(ui.queue(textureSystem)[0].a, 1.0f);
    EXPECT_FLOAT_EQ(ui.queue(textureSystem)[0].r, 0.05f);

    fader.fadeIn(); // from shown: alpha 1 down to 0, then off
    std::vector<float> alphas;
    // Update k leaves alpha at (30 - k) / 30, so the first stored value is 29/30 and the thirtieth
    // is 0.
    for (int i = 0; i < 30; ++i) {
        fader.update();
        alphas.push_back(fader.alpha);
    }
    EXPECT_FLOAT_EQ(alphas[0], 29.0f / 30);
    EXPECT_FLOAT_EQ(alphas[29], 0);
    EXPECT_EQ(fader.state, vqFadeImage::off);
    ui.resetQueues();
    fader.draw(ui.draw);
    EXPECT_EQ(ui.queued(textureSystem), 0);

    // A fade of no length ends at once.
    for (const int32_t length : {0, -4}) {
        // A length of 0 or below cannot serve as a divisor for the alpha step, so one update must
        // carry the fader straight to its final state in both directions.
        vqFadeImage instant;
        instant.init(320, 240, 12, length);
        instant.fadeIn();
        instant.update();
        EXPECT_EQ(instant.state, vqFadeImage::off) << length;
        instant.fadeOut();
        instant.update();
        EXPECT_EQ(instant.state, vqFadeImage::shown) << length;
        EXPECT_EQ(instant.alpha, 1.0f);
    }
    // The fields are changed directly to prove that reset restores the default tint and full alpha
    // as well as turning the fader off.
    fader.red = 0.7f;
    fader.alpha = 0.2f;
    fader.state = vqFadeImage::shown;
    fader.reset();
    EXPECT_EQ(fader.state, vqFadeImage::off);
    EXPECT_FLOAT_EQ(fader.red, 0.05f);
    EXPECT_EQ(fader.alpha, 1.0f);
}

TEST(Faders, FlashesAndTheScreenFade) {
    znUiFixture ui({.layoutOnly = true});
    ASSERT_TRUE(ui.ready);
    vqScreenFade fade(320, 240);
    // Three flashes of 10 updates: visible while the counter is at most 5, 6 of every 10.
    fade.startFlash(3, 10, 1, 1, 0.5f, 0.75f);
    int visible = 0, updates = 0;
    // The limit of 100 keeps a flash that never ends from hanging the test; the checks after the
    // loop then fail instead. With 6 visible updates in each of 3 flashes, 18 draws are expected.
    while (fade.mode != vqScreenFade::none && updates < 100) {
        ui.resetQueues();
        fade.draw(ui.draw);
        visible += ui.queued(textureField);
        fade.update();
        ++updates;
    }
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(visible, 18);
    // A period of 0 or less ends too: each update ends one flash.
    for (const int32_t period : {0, -3}) {
        vqScreenFade bad(320, 240);
        bad.startFlash(3, period, 1, 1, 1, 1);
        int n = 0;
        while (bad.mode != vqScreenFade::none && n < 100) bad.update(), ++n;
        EXPECT_EQ(n, 3) << period;
    }
    // A fade of 20 starts at the full alpha and falls to 0, then ends.
    fade.startFade(20, 0, 0, 0, 0.8f);
    std::vector<float> alphas;
    // Drawing before updating samples both ends of the fade: 20 steps give 21 values, 0.8 * (20 -
    // i) / 20, so entry 10 is 0.4. The last is still drawn, at alpha 0, before the mode becomes
    // none.
    for (int i = 0; i < 25 && fade.mode != vqScreenFade::none; ++i) {
        ui.resetQueues();
        fade.draw(ui.draw);
        alphas.push_back(ui.queue(textureField).at(0).a);
        fade.update();
    }
    ASSERT_EQ(alphas.size(), 21u);
    EXPECT_FLOAT_EQ(alphas[0], 0.8f);
    EXPECT_FLOAT_EQ(alphas[10], 0.4f);
    EXPECT_FLOAT_EQ(alphas[20], 0);
    fade.startFade(0, 0, 0, 0, 1);
    ui.resetQueues();
    fade.draw(ui.draw);
    EXPECT_EQ(ui.queued(textureField), 0) << "no length draws nothing";
    fade.update();
    EXPECT_EQ(fade.mode, vqScreenFade::none);
}

// ---- the back image

TEST(BackImage, TilesTheRectangleWithTheScroll) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqBackImage back;
    ASSERT_TRUE(back.load(ui.catalog));
    EXPECT_STREQ(back.imageFile, "back");
    EXPECT_EQ(back.count, 10);
    EXPECT_EQ(back.area, 1);
    EXPECT_TRUE(sameRect(back.rects[9], back.rects[8])) << "\"same\"";
    // The image goes into the area whose texture the helper below reads, under the name and area
    // number taken from the loaded section.
    ASSERT_TRUE(ui.draw.loadToArea(ui.catalog, areaMap2, back.imageFile, 1));
    // The return type is deduced as a value, so the caller holds a copy. Two results can therefore
    // be compared although the second call empties the queues.
    const auto tiles = [&](float sx, float sy, const znRectF& d) {
        ui.resetQueues();
        back.draw(ui.draw, d, sx, sy);
        return ui.queue(textureMap2);
    };
    // A 64 x 64 tile over 320 x 240 with scroll (10, 0): the first column is 54 wide, then full
    // tiles, the last column and row clipped.
    auto q = tiles(10, 0, {0, 0, 320, 240});
    // Columns are 54 + 4 x 64 + 10 = 320, six in all; rows are 3 x 64 + 48 = 240, four. Items run
    // row by row, so index 5 ends the first row and index 23 is the bottom right tile.
    ASSERT_EQ(q.size(), 6u * 4u);
    EXPECT_TRUE(sameRect(q[0].source, {10, 0, 64, 64}));
    EXPECT_TRUE(sameRect(q[0].destination, {0, 0, 54, 64}));
    EXPECT_TRUE(sameRect(q[1].destination, {54, 0, 118, 64}));
    EXPECT_TRUE(sameRect(q[5].destination, {310, 0, 320, 64})) << "clipped at the right";
    EXPECT_TRUE(sameRect(q[23].destination, {310, 192, 320, 240})) << "and at the bottom";
    // Scrolls of whole tiles draw as scroll 0; a negative scroll stays within the tile.
    const auto same = [](const std::vector<znQueueItem>& a, const std::vector<znQueueItem>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameRect(a[i].source, b[i].source) || !sameRect(a[i].destination, b[i].destination))
                return false;
        return true;
    };
    // 128 is two tiles and -64 is one tile backwards, so both reduce to a scroll of 0.
    EXPECT_TRUE(same(tiles(128, -64, {0, 0, 320, 240}), tiles(0, 0, {0, 0, 320, 240})));
    // -10 wraps to 64 - 10 = 54, so the first column shows the tile's last 10 pixels, from 54 to
    // 64.
    q = tiles(-10, 0, {0, 0, 320, 240});
    EXPECT_TRUE(sameRect(q[0].source, {54, 0, 64, 64}));
    EXPECT_TRUE(sameRect(q[0].destination, {0, 0, 10, 64})) << "nothing left of the destination";
    // A destination of the rectangle's size: once, at its own corner.
    q = tiles(5, 5, {100, 50, 164, 114});
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(sameRect(q[0].destination, {100, 50, 164, 114}));
    // An inverted, empty or too small rectangle draws nothing (and ends).
    for (const znRectF r : {znRectF{64, 0, 0, 64}, znRectF{}, znRectF{0, 0, 0.5f, 64}}) {
        back.rects[0] = r;
        EXPECT_TRUE(tiles(0, 0, {0, 0, 320, 240}).empty());
    }
    // With ten rectangles the valid indexes are 0 to 9, so 10 is the first one past the end.
    back.current = 10;
    EXPECT_TRUE(tiles(0, 0, {0, 0, 320, 240}).empty()) << "an index outside the list";
}

// In these rows "same" first comes with nothing before it and later after a real rectangle, so
// entry 3 copies entry 2.
TEST(BackImage, SectionRefusals) {
    const std::string names = "normal = same\nmanual = -\ndelete = {0,0,64,64}\ngovaer = same\ncopy = -\n"
                              "sysmenu = -\nred = -\nreverse = -\nspecial = -\nsound = -\n";
    znUiFixture ui({.entries = {{"system", "backimg", "ini", "img_file = back\nrect_num = 10\n" + names}}});
    ASSERT_TRUE(ui.ready);
    vqBackImage back;
    ASSERT_TRUE(back.load(ui.catalog));
    EXPECT_EQ(back.rects[0].width(), 0) << "\"same\" before any rectangle is empty";
    EXPECT_TRUE(sameRect(back.rects[3], {0, 0, 64, 64}));
    // The refused sections have a count of 9, no "sound" row, no img_file, and a first rectangle
    // of three numbers. In the last, substr(14) drops the 14 characters of "normal = same" and its
    // newline so that the row is replaced, not doubled.
    for (const std::string& section :
         {"img_file = back\nrect_num = 9\n" + names,
          "img_file = back\nrect_num = 10\n" + names.substr(0, names.find("sound")),
          "rect_num = 10\n" + names,
          "img_file = back\nrect_num = 10\nnormal = {0,0,64}\n" + names.substr(14)}) {
        znUiFixture bad({.entries = {{"system", "backimg", "ini", section}}});
        vqBackImage b;
        errorClear();
        EXPECT_FALSE(b.load(bad.catalog)) << section;
        // A refused load leaves the object empty, with no count and no image name from the rows
        // read before the error.
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.imageFile, nullptr);
    }
    vqBackImage single;
    // setSingle needs no catalog: it makes a list of one rectangle and switches to area 2.
    ASSERT_TRUE(single.setSingle({0, 0, 32, 32}));
    EXPECT_EQ(single.area, 2);
    EXPECT_EQ(single.count, 1);
}

} // namespace
