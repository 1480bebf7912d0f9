/*
 * Checks the slot header in two groups: its stored bytes, name rules and text formats through
 * in-memory records, and its drawing through the sprites queued by a UI fixture. The record tests
 * share sample as the starting header, with written and readSlotFrom carrying it to bytes and
 * back. The drawing tests set the box size by hand, draw at stretch 1 and compare queued positions
 * with sums worked out from the box's edges.
 */
#include "game/state/slot_header.h"

#include "engine/data/log.h"
#include "engine/data/words.h"
#include "game/save/memory_records.h"
#include "game/state/state_draw.h"
#include "game/state/test_state.h"
#include "ui/draw/game_textures.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The values make mistakes visible: the date parts all differ, and a maximum life of 0xFFFF would
// show a lost unsigned conversion.
vqSlotHeader sample() {
    vqSlotHeader h;
    h.year = 2026;
    h.month = 5;
    h.day = 30;
    h.hour = 7;
    h.minute = 8;
    h.second = 9;
    h.flags = vqSlotHeader::flagInUse;
    h.playFrames = 216000;
    h.life = 3;
    h.maxLife = 0xFFFF;
    h.setName("Moor");
    return h;
}

// False means that either the opening or the read failed; the header is then as read left it.
bool readSlotFrom(vqSlotHeader& h, const std::string& bytes) {
    vqMemoryRecords io;
    io.records["h"] = bytes;
    return io.openRead("h") && h.read(io);
}

// The record is closed before its bytes are taken from the map.
std::string written(const vqSlotHeader& h) {
    vqMemoryRecords io;
    io.openWrite("h");
    EXPECT_TRUE(h.write(io));
    io.close();
    return io.records["h"];
}

TEST(SlotHeader, StoredFormFieldByField) {
    const std::string bytes = written(sample());
    // The explicit lengths keep the zero bytes inside the literals. 216000 is 0x00034BC0, hence C0
    // 4B 03 00, and "Moor" with 60 of the zeros fills the 64-byte name.
    const std::string expected = std::string("\xEA\x07\5\x1E\7\x08\x09\0", 8) + std::string("\1\0\0\0", 4) +
                                 std::string("\xC0\x4B\3\0", 4) + std::string("\3\0\xFF\xFF", 4) + "Moor" +
                                 std::string(60 + 64 + 8, '\0');
    ASSERT_EQ(bytes.size(), 156u);
    EXPECT_EQ(bytes, expected);
    vqSlotHeader back;
    ASSERT_TRUE(readSlotFrom(back, bytes));
    // Writing the header again and comparing bytes covers all the fields at once, including those
    // without a check of their own.
    EXPECT_EQ(written(back), bytes);
    EXPECT_EQ(back.maxLife, 0xFFFF);
    EXPECT_STREQ(back.displayName(), "Moor");
}

TEST(SlotHeader, AReadCutAnywhereClearsTheWholeHeader) {
    const std::string bytes = written(sample());
    // The cuts run from 0 to 155 bytes, so every field is the one that fails at some point. The
    // header starts filled, which shows that old values are cleared too.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        vqSlotHeader h = sample();
        h.boxWidth = 208;
        EXPECT_FALSE(readSlotFrom(h, bytes.substr(0, cut))) << cut;
        EXPECT_EQ(h.flags, 0) << cut;
        EXPECT_EQ(h.year, 0) << cut;
        EXPECT_EQ(h.areaName[0], '\0') << cut;
        EXPECT_EQ(h.boxWidth, 208) << "the layout stays";
    }
}

TEST(SlotHeader, NamesOf63BytesAreKept64AreLogged) {
    znTestHost host;
    ASSERT_TRUE(logOpen());
    vqSlotHeader h;
    h.setName(std::string(63, 'a').c_str());
    EXPECT_EQ(std::string(h.areaName), std::string(63, 'a'));
    // One byte more than fits: the name is refused whole, not shortened, and the 63 letters from
    // before are gone.
    h.setName(std::string(64, 'b').c_str());
    EXPECT_EQ(h.areaName[0], '\0');
    h.setName("caf\xC3"); // cut inside a character
    EXPECT_EQ(h.areaName[0], '\0');
    h.setName("");
    h.setName(nullptr);
    // The limit counts bytes, not characters; this one takes three of the 63.
    h.setName("\xE5\xB3\xA0"); // one three-byte character
    EXPECT_STREQ(h.areaName, "\xE5\xB3\xA0");
    logClose();
    const std::string log = host.readFile("dlog/20260115.txt");
    EXPECT_NE(log.find("areana" + std::string(64, 'b') + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("areana\n"), std::string::npos) << "the empty text";
}

TEST(SlotHeader, NamesReadBackAreCutAndShownOnlyAsUtf8) {
    std::string bytes = written(sample());
    // The name starts at byte 20, after 8 of date, 4 of flags, 4 of frames and 2 + 2 of life. With
    // no NUL among the 64, read cuts it to 63.
    bytes.replace(20, 64, std::string(64, 'z'));
    vqSlotHeader h;
    ASSERT_TRUE(readSlotFrom(h, bytes));
    EXPECT_EQ(std::string(h.areaName), std::string(63, 'z'));
    // These bytes are not UTF-8, yet the read succeeds: a bad name costs the slot its label, not
    // its data.
    bytes.replace(20, 3, "\xFF\xFE\0", 3);
    ASSERT_TRUE(readSlotFrom(h, bytes));
    EXPECT_STREQ(h.displayName(), "");
}

TEST(SlotHeader, PlayTimeInWholeSeconds) {
    // The pairs sit on both sides of each carry. INT32_MAX is 9942 hours and 11647 frames, which
    // is 3 minutes and 847 frames, so 14 seconds.
    const struct {
        int32_t frames;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},           {59, "00:00:00"},     {60, "00:00:01"},     {3599, "00:00:59"},
        {3600, "00:01:00"},        {215999, "00:59:59"}, {216000, "01:00:00"}, {216000 * 123, "123:00:00"},
        {INT32_MAX, "9942:03:14"}, {-5, "00:00:00"}};
    for (const auto& c : cases) {
        char text[32];
        vqSlotHeader::formatPlayTime(c.frames, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.frames;
    }
    char date[32];
    sample().formatDate(date, sizeof date);
    // Month and day are padded with spaces, hour and minute with zeros.
    EXPECT_STREQ(date, "2026/ 5/30 07:08");
}

TEST(SlotHeader, LayoutFromSectionSlothead) {
    znCatalog catalog;
    ASSERT_TRUE(stateCatalog(catalog, {{"slothead", "frame_w = 208\nframe_h = 32\n"}}));
    vqSlotHeader h;
    ASSERT_TRUE(h.loadLayout(catalog, 2));
    EXPECT_EQ(h.boxWidth, 416);
    EXPECT_EQ(h.boxHeight, 64);
    // With frame_h missing the load fails although frame_w is there.
    znCatalog missing;
    ASSERT_TRUE(stateCatalog(missing, {{"slothead", "frame_w = 208\n"}}));
    EXPECT_FALSE(h.loadLayout(missing, 1));
}

class SlotHeaderDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(loadTextureImages(ui.draw, ui.catalog)); // area 31: the clock and calendar
        // Starts each test with empty queues, so what is found there comes from its own drawing.
        ui.resetQueues();
    }
    // Font0's glyphs, by their top and left.
    std::vector<znQueueItem> glyphs() const {
        std::vector<znQueueItem> items = ui.queueFromArea(areaFont0);
        // Sorted by line and then from left to right, so the tests don't depend on the order in
        // which texts were queued.
        std::sort(items.begin(), items.end(), [](const znQueueItem& a, const znQueueItem& b) {
            return a.destination.top != b.destination.top ? a.destination.top < b.destination.top
                                                          : a.destination.left < b.destination.left;
        });
        return items;
    }
    // Declared before the painter, which is initialised with references to its members.
    znUiFixture ui;
    vqStatePainter painter{ui.draw, ui.font0, &ui.frames};
};

// A box of 208 x 32 with its top centre at (160, 40): 56..264 x 40..72.
TEST_F(SlotHeaderDraw, InUseShowsNameTimeAndDate) {
    vqSlotHeader h = sample();
    h.boxWidth = 208;
    h.boxHeight = 32;
    h.draw(painter, 160, 40, 1, true);
    // 56 is the middle of the box, (40 + 72) / 2.
    const float middle = 56 - float(ui.font0.cellHeight) / 2;
    const auto text = glyphs();
    ASSERT_FALSE(text.empty());
    auto startsAt = [&](float x, float y) {
        return std::any_of(text.begin(), text.end(), [&](const znQueueItem& g) {
            return g.destination.left == x && g.destination.top == y;
        });
    };
    EXPECT_TRUE(startsAt(60, middle)) << "\"2.\" at the box's left + 4";
    EXPECT_TRUE(startsAt(76 + 12, 44)) << "the play time";
    EXPECT_TRUE(startsAt(76 + 12, 56)) << "the date";
    const float nameWidth = float(ui.font0.textWidth("Moor"));
    EXPECT_TRUE(startsAt(264 - 8 - nameWidth, 44)) << "the name ends 8 before the box's right edge";
    // The clock and the calendar from area 31, 8 x 8 each.
    std::vector<znQueueItem> icons = ui.queueFromArea(areaDialo2);
    ASSERT_EQ(icons.size(), 2u);
    const vqImageArea* area = ui.draw.area(areaDialo2);
    EXPECT_EQ(icons[0].destination.left, 76);
    // 40 + 4 for the line and 4 more that the icon is lowered by; the calendar's line is 12
    // further down, so 60.
    EXPECT_EQ(icons[0].destination.top, 48);
    // A queued source is a position in the texture, so the area's origin is taken off to compare
    // with its own coordinates.
    EXPECT_EQ(icons[0].source.left - area->x, 128);
    EXPECT_EQ(icons[1].destination.top, 60);
    EXPECT_EQ(icons[1].source.left - area->x, 136);
    EXPECT_EQ(icons[1].source.top - area->y, 112);
}

TEST_F(SlotHeaderDraw, FlagsZeroShowTheEmptySlotWordWhateverElseIsSet) {
    vqSlotHeader h = sample();
    h.flags = 0;
    h.boxWidth = 208;
    h.boxHeight = 32;
    h.draw(painter, 160, 40, 0, false);
    EXPECT_TRUE(ui.queueFromArea(areaDialo2).empty());
    const std::string word = wordGet(vqSlotHeader::emptySlotWord);
    const float middle = 56 - float(ui.font0.cellHeight) / 2;
    // Start values beyond both ends, so the first glyph replaces them; with no glyph found, the
    // centre would be far from 160.
    float left = 1e9f, right = 0;
    // The slot number is on the same line, from 60 on; the lower limit keeps it out of the word's
    // extent.
    for (const znQueueItem& g : glyphs())
        if (g.destination.top == middle && g.destination.left > 70) {
            left = std::min(left, g.destination.left);
            right = std::max(right, g.destination.right);
        }
    // A glyph's cell can be wider than its advance, which pushes the measured right edge out,
    // hence the tolerance of one cell.
    EXPECT_NEAR((left + right) / 2, 160, float(ui.font0.cellWidth)) << word << " centred on the box";
}

} // namespace
