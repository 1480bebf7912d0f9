// The scene family's rows of room play run by the event runner on a loaded room, through the
// field's script seam with the field's runner registered: the credits roll loaded, shown as a
// still group, rolled to its stop marker and waited for; the letterbox switched off and on; the
// field's images set by key; and the errors of each.
#include "field/play/test_field.h"

#include <cmath>

#include "field/play/events/field_script_seam.h"
#include "field/script/scene_commands.h"
#include "field/script/test_field_script.h"
#include "game/script/event_reader.h"
#include "ui/draw/font.h"

namespace {

// Two text lines and the stop marker; a group of one line before them.
const char* const roll = "1;Title\n"
                         "g;*group\n"
                         "1;First line\n"
                         "1;Second line\n"
                         "s;*stop\n";

class SceneCommands : public FieldTest {
protected:
    std::vector<znUiFixtureOptions::Entry> entries() const override {
        std::vector<std::string> rows(14, std::string(40, '.'));
        rows.push_back(std::string(40, '#'));
        return {roomEntry(testRoom("scns", rows, {placement(59, 40, 212, "pos1")})),
                {"text", "roll", "txt", roll}};
    }
    void SetUp() override {
        FieldTest::SetUp();
        ASSERT_TRUE(loaded) << recordedError();
        ASSERT_TRUE(enter("scns")) << recordedError();
        live = field.get();
        seam.setField(live);
        registerScriptFamily(familyScene, &scene);
    }
    void TearDown() override {
        registerScriptFamily(familyScene, nullptr);
        seam.setField(nullptr);
        FieldTest::TearDown();
    }
    // The line as section "T" of a reader of its own, run until it is over, has failed or waits;
    // the state it ends in. The field's step is not run.
    int32_t runLine(const std::string& line, int32_t updates = 4) {
        catalog = std::make_unique<znCatalog>();
        reader = std::make_unique<vqEventReader>();
        EXPECT_TRUE(fieldEventCatalog(*catalog, "*[T]\n" + line + "<frez\n"));
        vqScriptSettings settings;
        settings.allocate = 4096;
        reader->attach(&seam, nullptr, vqEventServices());
        EXPECT_TRUE(reader->create(settings, catalog.get(), false) && reader->loadFile("fix", true));
        errorClear();
        EXPECT_TRUE(reader->startSection("T", 2, nullptr));
        for (int32_t i = 0; i < updates && reader->state() != eventFrozen && reader->state() != eventError; ++i)
            reader->update(input, nullptr);
        return reader->state();
    }

    vqField* live = nullptr;
    vqFieldScriptSeam seam;
    vqSceneCommands scene{&live};
    std::unique_ptr<znCatalog> catalog;
    std::unique_ptr<vqEventReader> reader;
    vqInput input;
};

TEST_F(SceneCommands, Refusals) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"<crdL[nothing]", "inv-crdt:nothing"},
        // A name of the 16-byte field: at most 15 bytes.
        {"<crdL[rollrollrollrollr]", "EVER f:fix, s:T, t:crdL"},
        // A group needs a loaded text, and lies within the 32 groups.
        {"<crdG[0]", "EVER f:fix, s:T, t:crdG"},
        {"<crdL[roll]<crdG[32]", "EVER f:fix, s:T, t:crdG"},
        {"<lett[On;0]", "EVER f:fix, s:T, t:lett"},
        {"<lett[of;1]", "EVER f:fix, s:T, t:lett"},
        {"<lett[off;x]", "EVER f:fix, s:T, t:lett"},
        {"<ldIm[M1;mpb01;x]", "EVER f:fix, s:T, t:ldIm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runLine(c.line), eventError) << c.line;
        EXPECT_EQ(recordedError(), c.error) << c.line;
    }
    // Without a loaded field every row fails.
    live = nullptr;
    for (const char* line : {"<crdt[1]", "<lett[off;0]", "<ldIm[V;back;0]"}) {
        EXPECT_EQ(runLine(line), eventError) << line;
        EXPECT_EQ(recordedError(), "nofld") << line;
    }
    // A row of the family that is not room play's is not the runner's.
    vqScriptCommand save;
    save.row = scriptCommandRow("save");
    save.entry = &scriptCommandTable[save.row];
    EXPECT_FALSE(scene.carries(*save.entry));
    errorClear();
    EXPECT_FALSE(scene.runCommand(save, *reader));
    EXPECT_EQ(recordedError(), "nocmd:save");
}

TEST_F(SceneCommands, QuietCases) {
    // Nothing loaded: crdt 1 does not start the roll; other numbers do nothing; "-" ends a group
    // display that is not there.
    for (const char* line : {"<crdt[1]", "<crdt[2]", "<crdt[-1]", "<crdG[-]"}) {
        EXPECT_EQ(runLine(line), eventFrozen) << line << " " << recordedError();
        EXPECT_EQ(field->credits.state, vqCredits::creditsOff) << line;
    }
    // A key that names no image changes nothing.
    for (bool& mark : field->reloadLayer) mark = false;
    field->reloadBack = false;
    EXPECT_EQ(runLine("<ldIm[M3;mpb01;1]<ldIm[v;back;0]"), eventFrozen) << recordedError();
    EXPECT_FALSE(field->reloadBack);
    for (const bool mark : field->reloadLayer) EXPECT_FALSE(mark);
}

TEST_F(SceneCommands, TheRollRisesToItsStopMarkerAndTheWaitEnds) {
    ASSERT_NE(gFont0, nullptr);
    // The first row lies a cell below the screen's bottom, each row one step lower; the stop marker
    // is the fifth row, so the roll halts once it has risen by a cell and four steps.
    const float cell = float(gFont0->cellHeight), step = float(gFont0->cellHeight + gFont0->spacingY);
    const int32_t updates = int32_t(std::ceil(2 * (cell + 4 * step)));
    EXPECT_EQ(runLine("<crdL[roll]<crdt[1]<wtCr", 1), eventWaitCredits);
    ASSERT_TRUE(field->credits.loaded);
    EXPECT_EQ(field->credits.state, vqCredits::creditsScrolling);
    int32_t rolled = 0;
    while (reader->state() == eventWaitCredits && rolled < 10000) {
        field->credits.update();
        ++rolled;
        reader->update(input, nullptr);
    }
    EXPECT_EQ(rolled, updates);
    EXPECT_EQ(reader->state(), eventRun) << "the wait is over";
    reader->update(input, nullptr);
    EXPECT_EQ(reader->state(), eventFrozen) << "the event went on";
    EXPECT_EQ(field->credits.state, vqCredits::creditsStopped);
    // crdt 0 stops it; crdt 1 starts it from the top again.
    EXPECT_EQ(runLine("<crdt[0]"), eventFrozen);
    EXPECT_EQ(field->credits.state, vqCredits::creditsOff);
    EXPECT_EQ(runLine("<crdt[1]"), eventFrozen);
    EXPECT_EQ(field->credits.state, vqCredits::creditsScrolling);
    EXPECT_FLOAT_EQ(field->credits.position, 0);
}

TEST_F(SceneCommands, AGroupShowsStillUntilTheDash) {
    EXPECT_EQ(runLine("<crdL[roll]<crdG[1]"), eventFrozen) << recordedError();
    EXPECT_EQ(field->credits.state, vqCredits::creditsGroup);
    EXPECT_EQ(field->credits.shownGroup, 1);
    ASSERT_EQ(field->credits.groups[1].count, 2) << "the lines after the group row";
    EXPECT_STREQ(field->credits.groups[1].lines[0]->text, "First line");
    EXPECT_EQ(runLine("<crdG[-]"), eventFrozen);
    EXPECT_EQ(field->credits.state, vqCredits::creditsOff);
    EXPECT_EQ(field->credits.shownGroup, -1);
}

TEST_F(SceneCommands, TheLetterboxOffStaysClosedOnOpensAgain) {
    // The bars follow the lock level only while the screen fader is off.
    fader.state = vqFadeImage::off;
    field->context.lockLevel = 1;
    steps(15);
    EXPECT_EQ(field->letterbox.progress, 15) << "an event's lock level shows the bars";
    EXPECT_EQ(runLine("<lett[off;7]"), eventFrozen);
    EXPECT_TRUE(field->letterbox.off);
    steps(3);
    EXPECT_EQ(field->letterbox.progress, 0) << "closed at once and kept closed at lock level 1";
    EXPECT_EQ(runLine("<lett[on;0]"), eventFrozen);
    field->context.lockLevel = 1;
    steps(2);
    EXPECT_FALSE(field->letterbox.off);
    EXPECT_EQ(field->letterbox.progress, 2) << "sliding in from 0 again";
}

TEST_F(SceneCommands, ImagesByKey) {
    for (bool& mark : field->reloadLayer) mark = false;
    field->reloadBack = false;
    EXPECT_EQ(runLine("<ldIm[V;dsky;0]<ldIm[M1;mpb02;1]<ldIm[M2;dhill;2]"), eventFrozen) << recordedError();
    EXPECT_STREQ(field->backImage, "dsky");
    EXPECT_TRUE(field->reloadBack);
    EXPECT_STREQ(field->layers[1].imageName, "mpb02");
    EXPECT_EQ(field->layers[1].imageParam, 1);
    EXPECT_STREQ(field->header.layers[1].image, "mpb02");
    EXPECT_TRUE(field->reloadLayer[1]);
    EXPECT_STREQ(field->layers[2].imageName, "dhill");
    EXPECT_EQ(field->header.layers[2].param, 2);
    EXPECT_TRUE(field->reloadLayer[2]);
    EXPECT_FALSE(field->reloadLayer[0]);
    EXPECT_EQ(runLine("<ldIm[M0;mpt01;1]"), eventFrozen);
    EXPECT_TRUE(field->reloadLayer[0]);
    EXPECT_STREQ(field->layers[0].imageName, "mpt01");
}

} // namespace
