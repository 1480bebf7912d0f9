// The area banner over the headless interface fixture: its timeline, its keys, the saved key and
// what it queues.
#include "ui/screen/area_name.h"

#include "tests/support/test_error.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Each test starts with a loaded banner, no key and the hidden state. Members are destroyed in
// reverse order, so banner goes before ui, whose frame it points at.
class AreaBanner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(banner.load(ui.catalog, ui.frames.frame(frameSubject))) << recordedError();
        ASSERT_TRUE(banner.loadTexts(ui.catalog)) << recordedError();
    }
    znUiFixture ui;
    vqAreaName banner;
};

TEST_F(AreaBanner, TheDemoSection) {
    EXPECT_EQ(banner.anchor.kind, 5) << "center-top";
    EXPECT_EQ(banner.anchor.y, 24);
    // resolveAnchor centres within this width, which puts the middle of the banner at 160.
    EXPECT_EQ(banner.anchor.containerWidth, 320);
    EXPECT_EQ(banner.fadeLength, 30) << "0.5 s";
    EXPECT_EQ(banner.showLength, 120) << "2 s";
}

// With fade 30 and show 120 the banner is visible for 2 x 30 + 120 + 1 updates after the start:
// fading in to full opacity after update 30, full until 150, fading out to 0 at 180, gone at 181.
TEST_F(AreaBanner, Timeline) {
    ASSERT_TRUE(banner.setArea("harbour"));
    ASSERT_TRUE(banner.start());
    // The first column counts updates since start, not since the previous row. At 30 the counter
    // is full but the state changes only with the next update; at 151 the counter is set to 30 and
    // lowered to 29 in the same update.
    const struct {
        int32_t updates;
        int32_t state;
        float opacity;
    } cases[] = {
        {0, vqAreaName::fadingIn, 0},
        {1, vqAreaName::fadingIn, 1 / 30.0f},
        {29, vqAreaName::fadingIn, 29 / 30.0f},
        {30, vqAreaName::fadingIn, 1},
        {31, vqAreaName::showing, 1},
        {150, vqAreaName::showing, 1},
        {151, vqAreaName::fadingOut, 29 / 30.0f},
        {179, vqAreaName::fadingOut, 1 / 30.0f},
        {180, vqAreaName::fadingOut, 0},
        {181, vqAreaName::hidden, 0},
        {400, vqAreaName::hidden, 0},
    };
    // done carries over from row to row, so the rows must stay in ascending order of updates.
    int32_t done = 0;
    for (const auto& c : cases) {
        for (; done < c.updates; ++done) banner.update();
        EXPECT_EQ(banner.state, c.state) << c.updates;
        // The opacity of a hidden banner is not compared, since draw returns before asking for it.
        if (c.state != vqAreaName::hidden) {
            EXPECT_FLOAT_EQ(banner.opacity(), c.opacity) << c.updates;
        }
    }
}

TEST_F(AreaBanner, LengthsOfNothingAndBelowNothing) {
    EXPECT_EQ(secondsToUpdates("0.5"), 30);
    EXPECT_EQ(secondsToUpdates("0.01"), 0) << "less than an update";
    EXPECT_EQ(secondsToUpdates("-3"), 0) << "a negative length would keep its state for ever";
    // strtod reads this as a NaN, which fails the "greater than 0" test just as a negative number
    // does.
    EXPECT_EQ(secondsToUpdates("nan"), 0);
    // strtod finds no number here and returns 0.
    EXPECT_EQ(secondsToUpdates("x"), 0);
    // 1e300 times 60 is far beyond int32, so the upper limit is returned instead of being cast.
    EXPECT_EQ(secondsToUpdates("1e300"), 2147483647);
    // A fade of 0 draws at full opacity and goes straight to showing, and from there straight out.
    banner.fadeLength = 0;
    // Updates 1 and 2 count the two shown steps. The third finds them used up, enters fadingOut
    // with a counter of 0 and hides the banner in the same call.
    banner.showLength = 2;
    ASSERT_TRUE(banner.setArea("forest"));
    ASSERT_TRUE(banner.start());
    EXPECT_FLOAT_EQ(banner.opacity(), 1);
    banner.update();
    EXPECT_EQ(banner.state, vqAreaName::showing);
    banner.update();
    EXPECT_EQ(banner.state, vqAreaName::showing);
    banner.update();
    EXPECT_EQ(banner.state, vqAreaName::hidden);
    // With nothing to show either, one update runs every state.
    banner.showLength = 0;
    // Running out does not clear the key, so the banner can start again without another setArea.
    ASSERT_TRUE(banner.start());
    banner.update();
    EXPECT_EQ(banner.state, vqAreaName::hidden);
}

// The first key is exactly 15 bytes and fits with its zero; the second has 16 and is refused.
TEST_F(AreaBanner, KeysUpTo15Bytes) {
    const struct {
        const char* key;
        bool ok;
        const char* text;
        std::string error;
    } cases[] = {
        {"lighthouse_roof", true, "Lighthouse", ""},
        {"lighthouse_roofs", false, nullptr, "areaov:lighthouse_roofs"},
        {"harbour", true, "The Harbour", ""},
        {"nowhere", true, "nowhere", "areann:nowhere"}, // kept, and shown as the key itself
        {"", true, nullptr, ""},
        {nullptr, true, nullptr, ""},
    };
    for (const auto& c : cases) {
        errorClear();
        // Every row begins with a running banner and a known key, so the checks below show that
        // setArea hides the one and replaces the other, even when it refuses the new key.
        ASSERT_TRUE(banner.setArea("caves"));
        ASSERT_TRUE(banner.start());
        EXPECT_EQ(banner.setArea(c.key), c.ok) << (c.key ? c.key : "none");
        EXPECT_EQ(banner.state, vqAreaName::hidden) << "a new area hides the banner at once";
        EXPECT_EQ(recordedError(), c.error);
        if (c.text) {
            EXPECT_STREQ(banner.text, c.text);
        } else {
            EXPECT_EQ(banner.text, nullptr);
        }
        // A refused key leaves the empty string, not the earlier "caves".
        EXPECT_STREQ(banner.key, c.ok && c.key ? c.key : "");
        // In these rows the text is null exactly when no key was set, so it also tells whether
        // start may succeed.
        EXPECT_EQ(banner.start(), c.text != nullptr) << "only a key starts it";
    }
}

TEST_F(AreaBanner, SavedKeys) {
    // readSlot copies 16 bytes whatever the key's length, so shorter keys are padded with zeros to
    // the full slot.
    const auto bytes = [](const std::string& s) {
        std::string out = s;
        out.resize(vqAreaName::keySize, '\0');
        return out;
    };
    const struct {
        std::string stored;
        const char* key;
        const char* text;
    } cases[] = {
        {bytes("forest"), "forest", "Old Forest"},
        {bytes("somewhere"), "somewhere", "somewhere"}, // not in areas.txt: the key itself
        {bytes(""), "", ""},
        {std::string(16, 'z'), "zzzzzzzzzzzzzzz", "zzzzzzzzzzzzzzz"}, // no zero: byte 15 is taken as one
        {bytes("caves") + "", "caves", "Sunken Caves"},
    };
    for (const auto& c : cases) {
        // The state is set directly because readSlot neither starts nor hides the banner; any
        // change to it would show below.
        banner.state = vqAreaName::showing;
        errorClear();
        ASSERT_TRUE(banner.readSlot(reinterpret_cast<const uint8_t*>(c.stored.data())));
        EXPECT_STREQ(banner.key, c.key);
        // For an empty stored key the text is an empty string, not null as after setArea, because
        // lookUpText points it at key first.
        EXPECT_STREQ(banner.text, c.text);
        EXPECT_EQ(banner.state, vqAreaName::showing) << "the state stays";
        EXPECT_FALSE(errorRecorded()) << "a saved key without text is no error";
    }
    EXPECT_FALSE(banner.readSlot(nullptr)) << "a record that gave no 16 bytes";
    // The last row left "caves", and a null record returns before key is touched.
    EXPECT_STREQ(banner.key, "caves");
}

TEST_F(AreaBanner, DrawsTheTextInItsFrameAtTheAnchor) {
    ASSERT_TRUE(banner.setArea("harbour"));
    ui.resetQueues();
    banner.draw(ui.draw);
    EXPECT_EQ(ui.queued(textureDialog), 0) << "hidden";
    ASSERT_TRUE(banner.start());
    // 15 of the 30 fade-in updates give an opacity of 15 / 30, the 0.5 expected of glyphs and
    // frame.
    for (int i = 0; i < 15; ++i) banner.update();
    // Emptied again so that the quads counted below come from this one draw.
    ui.resetQueues();
    banner.draw(ui.draw);
    // "The Harbour" is 11 characters of 8: 88 wide, so it starts at 160 - 44; 24 from the top.
    const auto glyphs = ui.queueFromArea(areaFont0);
    ASSERT_EQ(glyphs.size(), 10u) << "ten glyphs, the blank has none";
    EXPECT_EQ(glyphs[0].destination.left, 116);
    EXPECT_EQ(glyphs[0].destination.top, 24);
    EXPECT_FLOAT_EQ(glyphs[0].a, 0.5f);
    // Frame 3 (padding 6 x 2) around it: from (110, 22) to (210, 42), at the same opacity.
    const auto frame = ui.queueFromArea(areaDialog);
    ASSERT_FALSE(frame.empty());
    // The frame is queued as several quads, so their outer bounds are gathered; the start values
    // lose to the first quad's edges.
    float left = 1e9f, top = 1e9f, right = 0, bottom = 0;
    for (const auto& q : frame) {
        left = std::fmin(left, q.destination.left), top = std::fmin(top, q.destination.top);
        right = std::fmax(right, q.destination.right), bottom = std::fmax(bottom, q.destination.bottom);
        EXPECT_FLOAT_EQ(q.a, 0.5f);
    }
    // The left edge is 116 - 6 and the right 116 + 88 + 6; the bottom is 24 + 2 plus a cell height
    // of 16.
    EXPECT_EQ(left, 110);
    EXPECT_EQ(top, 22);
    EXPECT_EQ(right, 210);
    EXPECT_EQ(bottom, 42);
}

TEST(AreaBannerData, TheTextsOfTheLanguage) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqAreaName banner;
    // The language has to be chosen before loadTexts, which opens the file; a table already loaded
    // would keep its texts.
    ui.region.index = 1; // Japanese
    ASSERT_TRUE(banner.loadTexts(ui.catalog));
    ASSERT_TRUE(banner.setArea("harbour"));
    EXPECT_STREQ(banner.text, "\xE6\xB8\xAF");
}

TEST(AreaBannerData, MissingKeysAndTexts) {
    {
        // position and fade_sec are present and load reads show_sec last, so the error names that
        // key.
        znUiFixture ui(
            {.entries = {{"system", "areaname", "ini", "position = {center-top,0,24}\nfade_sec = 1\n"}}});
        ASSERT_TRUE(ui.ready) << ui.failure;
        vqAreaName banner;
        // A null frame is allowed: draw then puts the text without one.
        EXPECT_FALSE(banner.load(ui.catalog, nullptr));
        EXPECT_EQ(recordedError(), "areaname.ini(show_sec)");
    }
    {
        znUiFixture ui({.entries = {{"text", "areas", "txt", ""}}});
        ASSERT_TRUE(ui.ready) << ui.failure;
        vqAreaName banner;
        // The anchor and the key are filled first, so that the checks below can see release clear
        // them.
        ASSERT_TRUE(banner.load(ui.catalog, nullptr));
        ASSERT_TRUE(banner.setArea("harbour"));
        // With no table loaded, setArea has just recorded "areann:harbour"; clearing it leaves
        // only the error of loadTexts to compare.
        errorClear();
        EXPECT_FALSE(banner.loadTexts(ui.catalog));
        EXPECT_EQ(recordedError(), "areas.txt");
        EXPECT_EQ(banner.table, nullptr);
        EXPECT_EQ(banner.anchor.kind, 0) << "released";
        EXPECT_STREQ(banner.key, "");
    }
    {
        // Not trimmed: a blank before the separator belongs to the key; quotes keep a separator.
        znUiFixture ui({.entries = {{"text", "areas", "txt", "cove =\"Sea = sky\"\n"}}});
        ASSERT_TRUE(ui.ready) << ui.failure;
        vqAreaName banner;
        ASSERT_TRUE(banner.loadTexts(ui.catalog));
        ASSERT_TRUE(banner.setArea("cove "));
        EXPECT_STREQ(banner.text, "Sea = sky");
    }
}

} // namespace
