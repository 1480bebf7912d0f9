// The meters: their sections key by key, the flash arithmetic, and what they queue from image
// area 31 through the draw context, as cells and as a bar, on the recording renderer.
#include "field/hud/meter.h"

#include "engine/data/catalog.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"
#include "ui/draw/game_textures.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/screen_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A catalog holding one section "meter_x" (none when the text is empty).
class SectionCatalog {
public:
    // Builds the package in memory, encodes it and imports it through a stream, so the tests go
    // through the same catalog calls as packed data. The bytes and the region are members rather
    // than locals, so they outlast the constructor.
    explicit SectionCatalog(const std::string& text) {
        dpPackage package;
        dpGroup system;
        system.name = "system";
        // Keeps the group filled when the text is empty, so that case still imports and then fails
        // on the absent meter_x section.
        system.entries.push_back({"other", "ini", -1, "type = none\n", ""});
        if (!text.empty()) system.entries.push_back({"meter_x", "ini", -1, text, ""});
        package.groups.push_back(system);
        bytes_ = dpEncode(package);
        region_.index = 0;
        catalog.setRegion(&region_);
        znStream stream;
        ready = stream.openMemory(bytes_.data(), static_cast<int32_t>(bytes_.size())) &&
                catalog.importStream(stream);
    }
    znCatalog catalog;
    bool ready = false;

private:
    std::string bytes_;
    znRegion region_;
};

// The keys every kind but none reads, after the kind's own.
const std::string flashKeys =
    "flash_up = 6\nflash_down = 8\nflsh_ani_wt = 3\nflash_all = yes\nanchor = {right-top,5,7}\n";
// Built from flashKeys, which must stay defined above: strings at namespace scope in one source
// file are initialized in the order of their definitions. The stride of 11 leaves a gap of one
// pixel between cells 10 wide.
const std::string cells =
    "type = capcell\nrc_icon = {0,48,10,58}\nnum_x = 4\nstride_x = 11\nstride_y = 12\n" + flashKeys;
// The icon is 16 x 8 and the bar 96 x 8, which the expected positions further down rely on.
const std::string bars = "type = meter\nrc_icon = {32,48,48,56}\nrc_meter = {48,48,144,56}\n" + flashKeys;

// Removes the key's whole line, newline included, so the neighbouring keys stay intact. A key that
// isn't found leaves the text as it was.
std::string without(std::string text, const std::string& key) {
    const size_t at = text.find(key + " =");
    return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at + 1);
}

// Replaces the line up to its newline, which stays. The key must be present: otherwise the
// position is npos and replace throws std::out_of_range.
std::string with(std::string text, const std::string& key, const std::string& value) {
    const size_t at = text.find(key + " =");
    const size_t end = text.find('\n', at);
    return text.replace(at, end - at, key + " = " + value);
}

TEST(MeterSection, KeysAreReadPerKindAndScaledByTheStretch) {
    znTestHost host;
    // A stretch of 2 tells scaled keys from unscaled ones: the icon's top goes from 48 to 96,
    // while the anchor's 5 stays 5. At a stretch of 1 both would look alike.
    const vqScreenMetrics metrics{320, 240, 2};
    {
        SectionCatalog data(cells);
        ASSERT_TRUE(data.ready);
        vqMeter m;
        ASSERT_TRUE(m.load(data.catalog, "meter_x", metrics)) << recordedError();
        EXPECT_EQ(m.name, "meter_x");
        EXPECT_EQ(m.kind, vqMeter::kindCells);
        EXPECT_EQ(m.icon.left, 0);
        EXPECT_EQ(m.icon.top, 96) << "rectangles are multiplied by the stretch";
        EXPECT_EQ(m.icon.right, 20);
        EXPECT_EQ(m.icon.bottom, 116);
        EXPECT_EQ(m.cellsPerRow, 4) << "the cells per row are not scaled";
        EXPECT_EQ(m.strideX, 22);
        EXPECT_EQ(m.strideY, 24);
        EXPECT_EQ(m.flashUp, 6);
        EXPECT_EQ(m.flashDown, 8);
        EXPECT_EQ(m.flashPeriod, 3);
        EXPECT_TRUE(m.flashAll);
        ASSERT_TRUE(m.anchor.has_value());
        EXPECT_EQ(m.anchor->kind, 2);
        EXPECT_EQ(m.anchor->x, 5) << "anchor offsets are not scaled";
        EXPECT_EQ(m.anchor->y, 7);
        EXPECT_EQ(m.anchor->containerWidth, 320);
        EXPECT_EQ(m.anchor->containerHeight, 240);
    }
    {
        SectionCatalog data(bars);
        vqMeter m;
        ASSERT_TRUE(m.load(data.catalog, "meter_x", metrics)) << recordedError();
        EXPECT_EQ(m.kind, vqMeter::kindBar);
        // The section's {48,48,144,56} doubled gives 96 to 288 across and a bottom of 112.
        EXPECT_EQ(m.bar.left, 96);
        EXPECT_EQ(m.bar.right, 288);
        EXPECT_EQ(m.bar.bottom, 112);
    }
}

// Walks a table of sections, one change at a time, and checks the whole outcome of load: its
// result, the recorded error, the kind, the name and the anchor. A failed load must leave none of
// the section's identity behind, which is why the expected kind defaults to kindNone.
TEST(MeterSection, FailuresPerKey) {
    znTestHost host;
    // Two kinds of error text appear. A missing key or an unreadable value records its own
    // message, which load's later one does not replace. A count out of range or an unknown type
    // records nothing by itself, so the meter's name is what remains.
    const struct {
        const char* what;
        std::string text;
        bool loads;
        std::string error; // "" when the load succeeds
        int32_t kind = vqMeter::kindNone;
    } cases[] = {
        {"none reads only its type", "type = none\nflash_up = -4\n", true, "", vqMeter::kindNone},
        {"unique reads no rectangles", "type = unique\n" + flashKeys, true, "", vqMeter::kindUnique},
        {"capcell", cells, true, "", vqMeter::kindCells},
        {"meter", bars, true, "", vqMeter::kindBar},
        {"the largest flash", with(cells, "flash_up", "32767"), true, "", vqMeter::kindCells},
        {"a flash period of 0 loads", with(cells, "flsh_ani_wt", "0"), true, "", vqMeter::kindCells},
        {"cells per row 0 loads", with(cells, "num_x", "0"), true, "", vqMeter::kindCells},
        {"no section", "", false, "no meter_x.ini"},
        {"an unknown type", "type = round\n", false, "meter_x"},
        {"no type", "flash_up = 3\n", false, "meter_x.ini(type)"},
        {"capcell without rc_icon", without(cells, "rc_icon"), false, "meter_x.ini(rc_icon)"},
        {"capcell without num_x", without(cells, "num_x"), false, "meter_x.ini(num_x)"},
        {"capcell without stride_y", without(cells, "stride_y"), false, "meter_x.ini(stride_y)"},
        {"meter without rc_meter", without(bars, "rc_meter"), false, "meter_x.ini(rc_meter)"},
        {"a rectangle without braces", with(bars, "rc_meter", "48,48,144,56"), false, "ana:48,48,144,56"},
        {"unique without flash_down", without("type = unique\n" + flashKeys, "flash_down"), false,
         "meter_x.ini(flash_down)"},
        {"without flash_all", without(cells, "flash_all"), false, "meter_x.ini(flash_all)"},
        {"without anchor", without(bars, "anchor"), false, "meter_x.ini(anchor)"},
        {"an anchor without braces", with(bars, "anchor", "left-top,1,2"), false, "ana:left-top,1,2"},
        // The flash keys are 16-bit counts: nothing wraps into a negative length.
        {"flash_up of 32768", with(cells, "flash_up", "32768"), false, "meter_x"},
        {"a negative flash_down", with(cells, "flash_down", "-1"), false, "meter_x"},
        {"a flash period of 70000", with(bars, "flsh_ani_wt", "70000"), false, "meter_x"},
        {"a negative flash period", with(bars, "flsh_ani_wt", "-2"), false, "meter_x"},
    };
    for (const auto& c : cases) {
        SectionCatalog data(c.text);
        ASSERT_TRUE(data.ready);
        // An error that already stands is kept, so one left by the previous case would hide the
        // message this case expects.
        errorClear();
        vqMeter m;
        EXPECT_EQ(m.load(data.catalog, "meter_x", vqScreenMetrics{}), c.loads) << c.what;
        EXPECT_EQ(recordedError(), c.error) << c.what;
        EXPECT_EQ(m.kind, c.kind) << c.what;
        EXPECT_EQ(m.name, c.loads ? "meter_x" : "") << c.what;
        // Type none succeeds without reading an anchor, so success alone does not mean there is
        // one.
        EXPECT_EQ(m.anchor.has_value(), c.loads && c.kind != vqMeter::kindNone) << c.what;
    }
}

// Follows one flash from its first update to its end, with the look set by hand instead of loaded.
// Three cells are checked on the way: 2 lies below both values, 3 between them and 4 above both.
TEST(MeterFlash, RiseOfOneWithFlashUp30AndPeriod4) {
    vqMeter m;
    m.flashUp = 30;
    m.flashPeriod = 4;
    int16_t value = 3, maximum = 5;
    m.bindShort(&value, &maximum);
    // Binding already took 3 as the last value, so this update sees no change and starts nothing.
    m.update();
    EXPECT_EQ(m.flashCounter, 0);
    value = 4;
    // Cell 3 is the one gained: it shows gained while (counter / 4) is odd.
    std::vector<int32_t> gainedAt;
    // These updates take the counter from 29 down to 1; the one after the loop brings it to 0 and
    // ends the flash.
    for (int32_t update = 0; update < 29; ++update) {
        m.update();
        EXPECT_EQ(m.flashCounter, 29 - update) << "30, then 29 in the same update";
        EXPECT_EQ(m.previousValue, 3);
        EXPECT_EQ(m.cellPicture(2), 1);
        EXPECT_EQ(m.cellPicture(4), 0);
        if (m.cellPicture(3) == 2)
            gainedAt.push_back(m.flashCounter);
        else
            EXPECT_EQ(m.cellPicture(3), 1) << m.flashCounter;
    }
    // 29 and 28 divided by 4 give 7, odd; 27 to 24 give 6, even; 23 to 20 give 5, odd again. The
    // first run has two entries instead of four because the flash begins at 29, and 3 to 1 give 0,
    // which is even.
    EXPECT_EQ(gainedAt, (std::vector<int32_t>{29, 28, 23, 22, 21, 20, 15, 14, 13, 12, 7, 6, 5, 4}));
    m.update();
    EXPECT_EQ(m.flashCounter, 0);
    EXPECT_EQ(m.previousValue, 4);
    EXPECT_EQ(m.cellPicture(3), 1);
}

TEST(MeterFlash, CountersOfRisesAndFalls) {
    // One update: the value written before it, then the counter and the previous value expected
    // after it. Repeating a value lets the running flash go on without a new change.
    struct Step {
        int32_t value;
        int32_t counter, previous;
    };
    // The last row mirrors the one above it: -32766 % 7 is -6, and -6 - 32767 is -32773, held at
    // -32767 and then stepped to -32766.
    const struct {
        const char* what;
        int16_t up, down, period;
        std::vector<Step> steps; // from value 5 at rest
    } cases[] = {
        {"flash up 0: a rise shows at once", 0, 4, 2, {{7, 0, 7}, {7, 0, 7}}},
        {"flash down 0: a fall shows at once", 4, 0, 2, {{2, 0, 2}}},
        {"a fall counts up to 0", 4, 3, 2, {{4, -2, 5}, {4, -1, 5}, {4, 0, 4}}},
        // 5 % 3 = 2 keeps the phase of the running flash: 2 + 6 = 8, then 7.
        {"a rise during a rise", 6, 6, 3, {{6, 5, 5}, {7, 7, 5}, {7, 6, 5}}},
        // -5 % 3 = -2, the remainder taking the counter's sign: -2 - 6 = -8, then -7.
        {"a fall during a fall", 6, 6, 3, {{4, -5, 5}, {3, -7, 5}}},
        // 4 % 3 = 1, minus 6.
        {"a fall during a rise", 5, 6, 3, {{6, 4, 5}, {5, -4, 5}}},
        {"a period of 0 counts as 1", 3, 3, 0, {{6, 2, 5}, {6, 1, 5}, {6, 0, 6}}},
        // 32766 % 7 = 6: 6 + 32767 does not fit 16 bits and is held at 32767, then 32766.
        {"a long flash on a running one", 32767, 1, 7, {{6, 32766, 5}, {7, 32766, 5}}},
        {"and downwards, held at -32767", 1, 32767, 7, {{4, -32766, 5}, {3, -32766, 5}}},
    };
    for (const auto& c : cases) {
        vqMeter m;
        m.flashUp = c.up;
        m.flashDown = c.down;
        // A period of 0 is stored unchanged; period() turns it into 1 when it is used, so neither
        // the remainder nor the quotient divides by zero. With 1 the remainder is 0, and a rise of
        // length 3 gives 3, then 2.
        m.flashPeriod = c.period;
        // Set before binding, because bindInt resyncs: the rest state of each case is 5.
        int32_t value = 5, maximum = 9;
        m.bindInt(&value, &maximum);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Written straight to the variable, since the meter reads through its pointer at the
            // next update.
            value = c.steps[i].value;
            m.update();
            EXPECT_EQ(m.flashCounter, c.steps[i].counter) << c.what << ", step " << i;
            EXPECT_EQ(m.previousValue, c.steps[i].previous) << c.what << ", step " << i;
        }
    }
}

// Takes one meter through a 16-bit pair, a 32-bit pair, half a pair and no pair. The sequence
// matters, because each binding has to clear what the one before it left.
TEST(MeterFlash, BindingsResyncAndTheUnboundValue) {
    vqMeter m;
    m.flashUp = m.flashDown = 10;
    int16_t life = 4, most = 8;
    m.bindShort(&life, &most);
    EXPECT_EQ(m.lastValue, 4);
    EXPECT_EQ(m.previousValue, 4);
    EXPECT_TRUE(m.bound());
    life = 8;
    m.update();
    EXPECT_EQ(m.flashCounter, 9);
    life = 2;
    // Called in the middle of a flash with a changed value, so it has to drop the counter as well
    // as take over the 2.
    m.resync();
    EXPECT_EQ(m.flashCounter, 0) << "resync shows the value without a flash";
    EXPECT_EQ(m.previousValue, 2);
    // resync set the last value too; without that, this update would see a fall from 8 to 2 and
    // start a flash.
    m.update();
    EXPECT_EQ(m.flashCounter, 0);

    // Too large for 16 bits, so a read through the old pair could not give the expected numbers.
    int32_t wide = 70000, wideMost = 90000;
    m.bindInt(&wide, &wideMost);
    EXPECT_EQ(m.value16, nullptr) << "a binding clears the other pair";
    EXPECT_EQ(m.boundValue(), 70000);
    EXPECT_EQ(m.boundMaximum(), 90000);
    // The value is still readable as 2 through its own pointer, while bound() asks for both
    // pointers of a pair.
    m.bindShort(&life, nullptr);
    EXPECT_EQ(m.value32, nullptr);
    EXPECT_EQ(m.boundValue(), 2);
    EXPECT_FALSE(m.bound()) << "a pair without its maximum draws nothing";
    m.bindShort(nullptr, nullptr);
    EXPECT_EQ(m.boundValue(), 0);
    EXPECT_EQ(m.lastValue, 0);
    // Unbound, the meter updates against 0.
    m.lastValue = 3;
    m.update();
    // The bound value is 0 and the last value 3, a fall: 0 - 10 is -10, then one step towards zero
    // gives -9.
    EXPECT_EQ(m.flashCounter, -9);
}

// The meters drawn from the demo picture in area 31.
class MeterDraw : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use the fixture's
    // draw context without checking it again. The queues are emptied last, so a test begins with
    // nothing queued.
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(loadTextureImages(ui.draw, ui.catalog));
        ui.resetQueues();
    }
    // The catalog ends with this function, and the meter can be returned because its look is held
    // in fields of its own. A failure is reported with EXPECT, since an ASSERT needs a function
    // that returns void.
    vqMeter loaded(const std::string& text) {
        SectionCatalog data(text);
        vqMeter m;
        EXPECT_TRUE(m.load(data.catalog, "meter_x", ui.metrics)) << recordedError();
        return m;
    }
    // The sprites from area 31, their sources relative to the area.
    std::vector<znQueueItem> sprites() const {
        std::vector<znQueueItem> items = ui.queueFromArea(vqMeter::area);
        const vqImageArea* a = ui.draw.area(vqMeter::area);
        for (znQueueItem& item : items) {
            // Moving opposite edges by the same amount keeps widths and heights, and makes the
            // edges comparable with the numbers written in the section.
            item.source.left -= a->x, item.source.right -= a->x;
            item.source.top -= a->y, item.source.bottom -= a->y;
        }
        return items;
    }
    // Reads the picture number from the source's left edge: 0, 10 and 20 become 0, 1 and 2. This
    // holds for an rc_icon that starts at 0 and is 10 wide, as in cells.
    std::vector<int32_t> pictures() const {
        std::vector<int32_t> out;
        for (const znQueueItem& s : sprites()) out.push_back(static_cast<int32_t>(s.source.left) / 10);
        return out;
    }

    znUiFixture ui;
};

TEST_F(MeterDraw, CellsInRowsFromTheAnchor) {
    // In the first case cell 4 has column 4 % 4 = 0 and row 4 / 4 = 1, so it returns to x 8 and
    // drops by the stride of 12 from 28 to 40.
    const struct {
        const char* what;
        std::string anchor, perRow;
        int32_t value, maximum;
        std::vector<int32_t> pictures;
        std::vector<std::pair<float, float>> at;
    } cases[] = {
        {"3 of 5 on rows of 4",
         "{left-top,8,28}",
         "4",
         3,
         5,
         {1, 1, 1, 0, 0},
         {{8, 28}, {19, 28}, {30, 28}, {41, 28}, {8, 40}}},
        // The item is 5 x 11 wide: 320 - 8 - 55.
        {"right-top",
         "{right-top,8,28}",
         "10",
         2,
         5,
         {1, 1, 0, 0, 0},
         {{257, 28}, {268, 28}, {279, 28}, {290, 28}, {301, 28}}},
        {"cells per row 0 as 1", "{left-top,8,28}", "0", 1, 3, {1, 0, 0}, {{8, 28}, {8, 40}, {8, 52}}},
        {"a negative value as 0", "{left-top,8,28}", "4", -3, 2, {0, 0}, {{8, 28}, {19, 28}}},
        {"a value above the maximum", "{left-top,8,28}", "4", 9, 2, {1, 1}, {{8, 28}, {19, 28}}},
        {"a negative maximum: nothing", "{left-top,8,28}", "4", 1, -2, {}, {}},
    };
    for (const auto& c : cases) {
        // The anchor and num_x are changed in the section's text, so they pass through the parser
        // on their way to the drawing.
        vqMeter m = loaded(with(with(cells, "anchor", c.anchor), "num_x", c.perRow));
        int16_t value = static_cast<int16_t>(c.value), maximum = static_cast<int16_t>(c.maximum);
        m.bindShort(&value, &maximum);
        ui.resetQueues();
        m.draw(ui.draw);
        const auto s = sprites();
        EXPECT_EQ(pictures(), c.pictures) << c.what;
        // Stops the test on a wrong number of sprites, because the loop below indexes both lists
        // by the same i.
        ASSERT_EQ(s.size(), c.at.size()) << c.what;
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].destination.left, c.at[i].first) << c.what << " " << i;
            EXPECT_EQ(s[i].destination.top, c.at[i].second) << c.what << " " << i;
            EXPECT_EQ(s[i].source.width(), 10);
            // The three pictures lie side by side, so the source's top stays at 48 whichever one
            // is shown.
            EXPECT_EQ(s[i].source.top, 48);
            EXPECT_EQ(s[i].a, 1.0f);
        }
    }
}

TEST_F(MeterDraw, FlashTimelinesOfCells) {
    // Flash up 6, down 8, period 3 (counter / 3 odd for 5..3 and -5..-3).
    const struct {
        const char* what;
        bool flashAll;
        int32_t from, to;
        std::vector<std::vector<int32_t>> frames; // the pictures drawn in each update after the change
    } cases[] = {
        {"a rise alternates gained and full",
         false,
         1,
         3,
         {{1, 2, 2, 0}, {1, 2, 2, 0}, {1, 2, 2, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}}},
        // -8 + 1 = -7: -7 / 3 and -6 / 3 are -2, even, showing the previous value.
        {"a fall alternates full and empty",
         false,
         3,
         1,
         {{1, 1, 1, 0},
          {1, 1, 1, 0},
          {1, 0, 0, 0},
          {1, 0, 0, 0},
          {1, 0, 0, 0},
          {1, 1, 1, 0},
          {1, 1, 1, 0},
          {1, 0, 0, 0}}},
        // With flash all a fall blanks the meter in even phases and shows the new value in odd ones.
        {"flash all", true, 3, 1, {{}, {}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {}, {}, {1, 0, 0, 0}}},
        {"flash all keeps a rise", true, 1, 3, {{1, 2, 2, 0}, {1, 2, 2, 0}, {1, 2, 2, 0}, {1, 1, 1, 0}}},
    };
    for (const auto& c : cases) {
        vqMeter m = loaded(with(cells, "flash_all", c.flashAll ? "yes" : "no"));
        int32_t value = c.from, maximum = 4;
        m.bindInt(&value, &maximum);
        // Changed after binding; set earlier, it would be taken over by the resync and no flash
        // would start.
        value = c.to;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Update comes before draw, so frame 0 already shows the counter after its first step.
            m.update();
            ui.resetQueues();
            m.draw(ui.draw);
            EXPECT_EQ(pictures(), c.frames[i])
                << c.what << ", update " << i << ", counter " << m.flashCounter;
        }
    }
}

TEST_F(MeterDraw, AHugeMaximumEndsWhenTheQueueIsFull) {
    vqMeter m = loaded(cells);
    // Two thousand million cells would keep the loop busy for very long, so the test finishes in
    // reasonable time only if the refused sprite ends it.
    int32_t value = 5, maximum = 2000000000;
    m.bindInt(&value, &maximum);
    errorClear();
    m.draw(ui.draw);
    const znwTexture* t = ui.draw.texture(ui.draw.area(vqMeter::area)->slot);
    // The queue is filled to its last place before a sprite is refused, and that refusal records
    // the error expected below.
    EXPECT_EQ(t->count, t->capacity);
    EXPECT_EQ(recordedError(),
              "vtx-fl:" + std::to_string(t->index) + "(" + std::to_string(t->capacity) + ")");

    // An empty cell picture queues nothing, so nothing could end the walk: nothing is drawn.
    vqMeter empty = loaded(with(cells, "rc_icon", "{0,48,0,58}"));
    empty.bindInt(&value, &maximum);
    // Empties the queue that the first meter filled, so the count of 0 below speaks for this draw
    // alone.
    ui.resetQueues();
    empty.draw(ui.draw);
    EXPECT_EQ(t->count, 0);
}

TEST_F(MeterDraw, KindsAndBindingsThatDrawNothing) {
    int16_t value = 3, maximum = 5;
    // The two kinds stop at different places in draw: none has no anchor and returns at once,
    // while unique has one but matches neither the cell nor the bar branch.
    for (const std::string& text : {std::string("type = none\n"), "type = unique\n" + flashKeys}) {
        vqMeter m = loaded(text);
        m.bindShort(&value, &maximum);
        m.draw(ui.draw);
        EXPECT_TRUE(sprites().empty()) << text;
    }
    vqMeter m = loaded(cells);
    // The section loaded fully, so the missing maximum is the one thing that stops the drawing.
    m.bindShort(&value, nullptr);
    m.draw(ui.draw);
    EXPECT_TRUE(sprites().empty()) << "half a pair";
    vqMeter unloaded;
    // Set by hand without a load, so the kind and the pair are in order and the empty anchor is
    // what draw has to notice before using it.
    unloaded.kind = vqMeter::kindCells;
    unloaded.bindShort(&value, &maximum);
    unloaded.draw(ui.draw);
    EXPECT_TRUE(sprites().empty()) << "no anchor";
}

// Checks the width arithmetic alone, with no section, anchor or drawing. The steps are scale,
// round down to even, raise to 2, then hold to the bar: 53 of 100 on 100 pixels gives 53, then 52.
TEST(MeterBar, FillWidths) {
    const struct {
        float width;
        int32_t shown, maximum, fill;
    } cases[] = {
        {100, 1, 200, 2}, // the minimum for a value above 0
        {100, 3, 100, 2}, // 3 rounds down to an even 2
        {100, 0, 100, 0},
        {100, -4, 100, 0},
        {100, 50, 100, 50},
        {100, 51, 100, 50},
        {100, 53, 100, 52},
        {100, 100, 100, 100},
        {100, 300, 100, 100},      // above the maximum: held to the bar
        {100, 2147483647, 1, 100}, // the product needs more than 32 bits
        {100, 2147483647, 2147483647, 100},
        {100, 5, 0, 0}, // no maximum: no fill
        {100, 5, -3, 0},
        {101, 101, 101, 100}, // an odd width: the whole bar rounds down to even
        {1, 1, 1, 1},         // a bar narrower than the minimum
        {0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        vqMeter m;
        m.bar = {0, 0, c.width, 8};
        // The bound value plays no part here, since barFill takes the shown value as its argument
        // and reads just the maximum from the binding.
        int32_t value = 0, maximum = c.maximum;
        m.bindInt(&value, &maximum);
        EXPECT_EQ(m.barFill(c.shown), c.fill) << c.shown << " of " << c.maximum << " on " << c.width;
    }
}

TEST_F(MeterDraw, BarRowsAndTheFlashOfAFall) {
    // Icon {32,48,48,56}, bar {48,48,144,56} (96 x 8), anchored right-top 8, 28 with flash down 40
    // and period 4: the item is 16 + 96 wide, at 320 - 8 - 112 = 200.
    vqMeter m =
        loaded(with(with(with(bars, "anchor", "{right-top,8,28}"), "flash_down", "40"), "flsh_ani_wt", "4"));
    int16_t value = 50, maximum = 100;
    m.bindShort(&value, &maximum);
    // x is where the sprite lands on the screen; left, top and right are edges of its source
    // within the area.
    struct Sprite {
        float x, left, top, right;
    };
    const auto drawn = [&] {
        ui.resetQueues();
        m.draw(ui.draw);
        std::vector<Sprite> out;
        for (const znQueueItem& s : sprites()) {
            EXPECT_EQ(s.destination.top, 28);
            EXPECT_EQ(s.source.height(), 8);
            out.push_back({s.destination.left, s.source.left, s.source.top, s.source.right});
        }
        return out;
    };
    // The ASSERT leaves this lambda, not the test, so a wrong count is reported and the later
    // stages still run.
    const auto expect = [](const std::vector<Sprite>& got, const std::vector<Sprite>& want,
                           const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << what << " " << i;
            EXPECT_EQ(got[i].left, want[i].left) << what << " " << i;
            EXPECT_EQ(got[i].top, want[i].top) << what << " " << i;
            EXPECT_EQ(got[i].right, want[i].right) << what << " " << i;
        }
    };
    // The bar begins at 200 + 16 = 216. Its rows are 8 high from 48 down, so a source top of 56 is
    // the value, 64 the previous value and 72 the previous value in odd phases.
    const Sprite iconAt{200, 32, 48, 48}, background{216, 48, 48, 144};
    // 50 of 100 on 96 pixels is 48: the rightmost 48 pixels of rows 2 and 1.
    expect(drawn(), {iconAt, background, {216, 96, 64, 144}, {216, 96, 56, 144}}, "at rest");
    // A fill of 24 begins at 144 - 24 = 120 in the source, while the previous value of 50 keeps
    // its 48 pixels from 96.
    value = 25; // 24 pixels
    m.update();
    ASSERT_EQ(m.flashCounter, -39);
    // -39 / 4 = -9, odd: the previous value from row 3.
    expect(drawn(), {iconAt, background, {216, 96, 72, 144}, {216, 120, 56, 144}}, "odd phase");
    // Takes the counter from -39 to -35, and -35 / 4 is -8, even, which moves the previous value
    // back to row 2.
    for (int32_t i = 0; i < 4; ++i) m.update();
    ASSERT_EQ(m.flashCounter, -35);
    expect(drawn(), {iconAt, background, {216, 96, 64, 144}, {216, 120, 56, 144}}, "even phase");
    // Brings the counter to 0, where the previous value becomes 25 and both fills are 24 pixels
    // wide.
    for (int32_t i = 0; i < 35; ++i) m.update();
    expect(drawn(), {iconAt, background, {216, 120, 64, 144}, {216, 120, 56, 144}}, "after the flash");
    value = 0;
    // Without the resync the previous value of 25 would still be drawn.
    m.resync();
    expect(drawn(), {iconAt, background}, "a value of 0");
    // barFill returns 0 for this maximum before it divides by it.
    maximum = 0;
    value = 7;
    m.resync();
    expect(drawn(), {iconAt, background}, "a maximum of 0 draws no fill");
}

// The demo sections as the field loads them, drawn and looked at in the frame.
TEST_F(MeterDraw, DemoSections) {
    vqMeter player, gauge, beat;
    ASSERT_TRUE(player.load(ui.catalog, "meter_mpc", ui.metrics)) << recordedError();
    ASSERT_TRUE(gauge.load(ui.catalog, "meter_npc", ui.metrics)) << recordedError();
    ASSERT_TRUE(beat.load(ui.catalog, "meter_beat", ui.metrics)) << recordedError();
    EXPECT_EQ(player.kind, vqMeter::kindCells);
    EXPECT_EQ(gauge.kind, vqMeter::kindBar);
    EXPECT_EQ(beat.kind, vqMeter::kindUnique);

    int32_t life = 3, lifeMost = 5;
    player.bindInt(&life, &lifeMost);
    int16_t npcLife = 30, npcMost = 40;
    gauge.bindShort(&npcLife, &npcMost);
    // Raised after binding, so the next update sees a rise from 3 to 4. The gauge gets no update:
    // its binding already made the previous value equal to the bound one.
    life = 4;
    player.update(); // cell 3 gained in the first, odd phase
    player.draw(ui.draw);
    gauge.draw(ui.draw);
    beat.draw(ui.draw);
    // Five cells for the maximum of 5, then the gauge's icon, background and two fills. The third
    // meter is of the unique kind and adds nothing.
    ASSERT_EQ(sprites().size(), 5u + 4u);
    ASSERT_TRUE(ui.present());
    const auto colour = [&](int32_t x, int32_t y) {
        const uint8_t* p = ui.pixel(x, y);
        return std::vector<int32_t>{p[0], p[1], p[2]};
    };
    // The cells from (8, 28), 11 apart: full red, gained amber, empty showing the grey ground.
    const std::vector<int32_t> ground = colour(4, 4);
    // Samples the middle of a 10-pixel cell: 5 in from its left edge, and 28 + 5 = 33 down.
    EXPECT_EQ(colour(8 + 5, 33), (std::vector<int32_t>{190, 40, 40}));
    EXPECT_EQ(colour(8 + 33 + 5, 33), (std::vector<int32_t>{220, 150, 40}));
    EXPECT_EQ(colour(8 + 44 + 5, 33), ground);
    // The gauge: 30 of 40 on 96 pixels fills 72 from the bar's left at 320 - 8 - 96; the rest
    // shows the background row.
    const int32_t barLeft = 320 - 8 - 96;
    // 10 lies inside the 72 filled pixels and 80 beyond them, so the two samples fall on either
    // side of the fill's end.
    EXPECT_GT(colour(barLeft + 10, 32)[1], 140) << "the green value row";
    EXPECT_LT(colour(barLeft + 80, 32)[1], 100) << "the dark background";
}

} // namespace
