// Event files in the script buffer: what loads, what each header, tag and byte does to a load,
// the rows of the reports, the files of the container and the order in which sections are found.
#include "game/script/test_script.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// Each test first makes a catalog holding its files, then loads some of them. load() registers a
// file as resident unless told otherwise, so files loaded one after another add up in the buffer.
class EventFiles : public ::testing::Test {
protected:
    bool make(const vqFiles& files) { return rig.make(files); }
    bool load(const char* name, bool resident = true) { return rig.reader.loadFile(name, resident); }
    std::string sectionName(int32_t i) const { return rig.reader.section(i).name; }
    int32_t offsetOf(int32_t i) const { return rig.reader.section(i).offset; }

    znTestHost host;
    vqScriptRig rig;
};

// The header "*[A]" takes four bytes, so the section starts at 6 after CR LF, at 5 after a single
// line end and at 4 when text follows directly. In "ab*[A]" the offset 6 equals the length of the
// file: a header at the very end is accepted and its section is empty.
TEST_F(EventFiles, SectionsStartAfterTheirHeaderLine) {
    // A header's line ends at CR LF, LF or a lone CR; text on the same line starts the section.
    struct Case {
        const char* text;
        int32_t offset;
    } cases[] = {
        {"*[A]\r\nxy", 6}, {"*[A]\nxy", 5}, {"*[A]\rxy", 5}, {"*[A]xy", 4}, {"ab*[A]", 6},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the offsets relative to an empty buffer.
        vqScriptRig one;
        ASSERT_TRUE(one.make({{"fix", c.text}}));
        ASSERT_TRUE(one.reader.loadFile("fix", true)) << c.text << " " << recordedError();
        ASSERT_EQ(one.reader.sectionCount(), 1) << c.text;
        EXPECT_EQ(one.reader.section(0).offset, c.offset) << c.text;
        EXPECT_STREQ(one.reader.section(0).name, "A");
    }
}

// The report says row 3 although the header is on row 2, as the line end after the header has
// already been counted. Without that line end the header would load, as "ab*[A]" does above.
TEST_F(EventFiles, AHeaderWhoseLineEndIsTheLastByteFails) {
    ASSERT_TRUE(make({{"fix", "x\n*[A]\n"}}));
    EXPECT_FALSE(load("fix"));
    EXPECT_EQ(recordedError(), "fix.zneve[ row 3 ]:-7:sec ad");
}

// After the three bytes of the mark are dropped, 7 bytes remain, and the section starts at 5. The
// next files add one and two bytes, giving 8 and 10, so the third file starts at 8.
TEST_F(EventFiles, AByteOrderMarkIsDroppedAndTinyFilesLoadAsTheyAre) {
    ASSERT_TRUE(make({{"bom", "\xEF\xBB\xBF*[A]\nhi"}, {"one", "x"}, {"two", "\xC3\xA9"}}));
    ASSERT_TRUE(load("bom"));
    EXPECT_EQ(rig.reader.usedLength(), 7);
    EXPECT_EQ(offsetOf(0), 5);
    ASSERT_TRUE(load("one"));
    EXPECT_EQ(rig.reader.usedLength(), 8);
    ASSERT_TRUE(load("two"));
    EXPECT_EQ(rig.reader.usedLength(), 10);
    EXPECT_EQ(rig.reader.residentLength(), 10);
    EXPECT_EQ(rig.reader.container().count, 3);
    EXPECT_EQ(rig.reader.container().rows[2].start, 8);
    EXPECT_STREQ(rig.reader.container().rows[2].fileName, "two.zneve");
    EXPECT_EQ(recordedError(), "");
}

// An empty file and a missing one give the same report, with row 0 because no text was read.
// Neither becomes the current file.
TEST_F(EventFiles, AnEmptyOrMissingFileFails) {
    ASSERT_TRUE(make({{"empty", ""}}));
    EXPECT_FALSE(load("empty"));
    EXPECT_EQ(recordedError(), "empty.zneve[ row 0 ]:-10:ever load");
    errorClear();
    EXPECT_FALSE(load("absent"));
    EXPECT_EQ(recordedError(), "absent.zneve[ row 0 ]:-10:ever load");
    EXPECT_STREQ(rig.reader.currentFile(), "");
}

// The header line takes 5 bytes, so 11 more make exactly 16 and 12 make 17. The first file is
// loaded as the current one, not as resident, so the switch drops it before the second is
// measured; that is why the report says 17 and nothing is left in use.
TEST_F(EventFiles, AFileThatFillsTheBufferLoadsAndOneByteMoreDoesNot) {
    rig.settings.allocate = 16;
    ASSERT_TRUE(make({{"fits", "*[A]\n0123456789a"}, {"over", "*[A]\n0123456789ab"}}));
    ASSERT_TRUE(load("fits", false)) << recordedError();
    EXPECT_EQ(rig.reader.usedLength(), 16);
    ASSERT_TRUE(rig.reader.switchFile("over") == false);
    EXPECT_EQ(recordedError(), "ever over size(over 17/16)");
    EXPECT_EQ(rig.reader.usedLength(), 0);
}

TEST_F(EventFiles, TagsCutByTheEndOfAFullBufferAreRefusedWithoutReadingPastIt) {
    // Every tag at the very end: the check counts what is left before it compares a code.
    const char* ends[] = {"ab<", "ab<nod", "ab<[x", "ab<jump[x"};
    const char* errors[] = {"-3:check tags", "-4:check tags", "-5:CALLprm", "-5:scrprm"};
    for (int i = 0; i < 4; ++i) {
        // The buffer is made exactly as long as the text, so the text's last byte is also the
        // buffer's last. The four texts end after '<', within a code, within a call's parameter
        // and within a command's parameter, and each has its own report.
        vqScriptRig one(static_cast<int32_t>(std::strlen(ends[i])));
        ASSERT_TRUE(one.make({{"fix", ends[i]}}));
        errorClear();
        EXPECT_FALSE(one.reader.loadFile("fix", true)) << ends[i];
        EXPECT_EQ(recordedError(), std::string("fix.zneve[ row 1 ]:") + errors[i]) << ends[i];
    }
}

// The long name stands on the second row to show that the report gives the row of the header. The
// refused section is not counted, so the one from the first file is still the only one.
TEST_F(EventFiles, SectionNamesOf31BytesLoadAnd32DoNot) {
    const std::string n31(31, 'n'), n32(32, 'n');
    ASSERT_TRUE(make({{"ok", "*[" + n31 + "]\nx"}, {"long", "x\n*[" + n32 + "]\nx"}}));
    ASSERT_TRUE(load("ok"));
    EXPECT_EQ(sectionName(0), n31);
    EXPECT_FALSE(load("long"));
    EXPECT_EQ(recordedError(), "long.zneve[ row 2 ]:-5:sec ad");
    EXPECT_EQ(rig.reader.sectionCount(), 1);
}

// Both files start with the same 512 sections. The switch drops those of the first file, registers
// 512 from the second and fails at the one after them.
TEST_F(EventFiles, The513thSectionFails) {
    std::string text;
    for (int i = 0; i < 512; ++i) text += "*[s" + std::to_string(i) + "]\nx\n";
    std::string over = text + "*[last]\nx";
    ASSERT_TRUE(make({{"full", text}, {"over", over}}));
    ASSERT_TRUE(load("full", false));
    EXPECT_EQ(rig.reader.sectionCount(), 512);
    EXPECT_TRUE(rig.reader.switchFile("over") == false);
    EXPECT_EQ(recordedError(), "max section:512");
    // The sections found before the failure stay.
    EXPECT_EQ(rig.reader.sectionCount(), 512);
    EXPECT_EQ(rig.reader.mostSections(), 512);
}

TEST_F(EventFiles, InvalidUtf8FailsTheLoadAndKeepsWhatWasRegistered) {
    // The literal is split after \xFF because "cd" would otherwise be read as further hex digits
    // of the escape.
    ASSERT_TRUE(make({{"bad", "*[A]\nok\n*[B]\nab\xFF"
                              "cd\n*[C]\nx"}}));
    EXPECT_FALSE(load("bad"));
    EXPECT_EQ(recordedError(), "bad.zneve[ row 4 ]:-10:ever load");
    // A and B stand before the bad byte and stay registered, while C after it was not reached. The
    // length still covers the whole file: 8 bytes for A's part, 11 for B's and 6 for C's.
    EXPECT_EQ(rig.reader.sectionCount(), 2);
    EXPECT_EQ(rig.reader.usedLength(), 25);
}

// The check goes by the declared count: jump takes one parameter, so none, two or an unclosed one
// are refused. algn is declared without parameters, so its "[C]" passes unchecked. Tags after "//"
// are checked like others, and a parameter of 63 bytes still passes.
TEST_F(EventFiles, TagsAreCheckedAtLoadWithTheRowOfTheTag) {
    // CR LF, CR and LF each count as one line break.
    struct Case {
        std::string text;
        const char* error; // "" loads
    } cases[] = {
        {"a\nb\r\nc\rd\n<zzzz", "fix.zneve[ row 5 ]:-6:check tags"},
        {"*[A]\nx\n<jump\ny", "fix.zneve[ row 3 ]:-5:scrprm"},
        {"<jump[a;b]", "fix.zneve[ row 1 ]:-5:scrprm"},
        {"x\n<jump[a", "fix.zneve[ row 2 ]:-5:scrprm"},
        {"x\n\n<[ab\n]", "fix.zneve[ row 3 ]:-5:CALLprm"},
        {"// <zzzz is checked too", "fix.zneve[ row 1 ]:-6:check tags"},
        {"<flgf[a;1]", "fix.zneve[ row 1 ]:-6:check tags"},
        {"<algn[C]x", ""},
        {"<oURL", ""},
        {"<trns[a;b;c]<[sec]<cler <nodE", ""},
        {"<jump[" + std::string(63, 'j') + "]", ""},
    };
    for (const Case& c : cases) {
        vqScriptRig one;
        ASSERT_TRUE(one.make({{"fix", c.text}}));
        errorClear();
        EXPECT_EQ(one.reader.loadFile("fix", true), c.error[0] == '\0') << c.text;
        EXPECT_EQ(recordedError(), c.error) << c.text;
    }
}

// One byte more than the longest parameter accepted in the test above.
TEST_F(EventFiles, AParameterOf64BytesFailsTheCheck) {
    ASSERT_TRUE(make({{"fix", "<jump[" + std::string(64, 'j') + "]"}}));
    EXPECT_FALSE(load("fix"));
    EXPECT_EQ(recordedError(), "fix.zneve[ row 1 ]:-5:scrprm");
}

// The limit applies to the name without its extension: 15 characters pass, and the stored file
// name is longer than that. The report shows the bare name here, but the name with its extension
// when the container is full.
TEST_F(EventFiles, NamesOf16BytesAreRefused) {
    ASSERT_TRUE(make({{"abcdefghijklmno", "*[A]\nx"}, {"abcdefghijklmnop", "*[A]\nx"}}));
    ASSERT_TRUE(load("abcdefghijklmno"));
    EXPECT_STREQ(rig.reader.container().rows[0].fileName, "abcdefghijklmno.zneve");
    EXPECT_FALSE(load("abcdefghijklmnop"));
    EXPECT_EQ(recordedError(), "scr cntr push:abcdefghijklmnop");
    EXPECT_STREQ(rig.reader.currentFile(), "");
    EXPECT_EQ(rig.reader.container().count, 1);
}

// B's header was registered before the bad tag on the next row was met, so a failed load can leave
// sections behind.
TEST_F(EventFiles, AFailedLoadForgetsItsName) {
    ASSERT_TRUE(make({{"fix", "*[F]\nx"}, {"bad", "*[B]\n<zzzz"}}));
    ASSERT_TRUE(load("fix"));
    EXPECT_FALSE(rig.reader.switchFile("bad"));
    EXPECT_STREQ(rig.reader.currentFile(), "");
    // Switching to it again loads it again instead of taking the half-registered file.
    errorClear();
    // The same report again proves that the file was read a second time. The count stays at F and
    // B, since the switch drops the B left by the first attempt.
    EXPECT_FALSE(rig.reader.switchFile("bad"));
    EXPECT_EQ(recordedError(), "bad.zneve[ row 2 ]:-6:check tags");
    EXPECT_EQ(rig.reader.sectionCount(), 2);
}

// The resident file takes 8 bytes and keeps them through each switch; roomA adds 9 and roomB 6 in
// the same place. The search starts at 1, the first section after the resident one.
TEST_F(EventFiles, SwitchingDropsTheCurrentFileAndTheSameNameDoesNothing) {
    ASSERT_TRUE(make({{"fix", "*[F]\nfix"}, {"roomA", "*[A]\naaaa"}, {"roomB", "*[B]\nb"}}));
    ASSERT_TRUE(load("fix"));
    ASSERT_TRUE(rig.reader.switchFile("roomA"));
    EXPECT_EQ(rig.reader.usedLength(), 8 + 9);
    EXPECT_EQ(rig.reader.sectionCount(), 2);
    EXPECT_EQ(rig.reader.searchStart(), 1);
    ASSERT_TRUE(rig.reader.startSection("A", 2, nullptr));
    EXPECT_TRUE(rig.reader.switchFile("roomA"));
    EXPECT_EQ(rig.reader.state(), eventRun) << "the same name neither reloads nor stops";
    ASSERT_TRUE(rig.reader.switchFile("roomB"));
    EXPECT_EQ(rig.reader.usedLength(), 8 + 6);
    EXPECT_EQ(rig.reader.sectionCount(), 2);
    EXPECT_STREQ(rig.reader.section(1).name, "B");
    ASSERT_EQ(rig.reader.container().count, 2);
    EXPECT_STREQ(rig.reader.container().rows[1].fileName, "roomB.zneve");
    // The longest text is a record that outlives the file: it stays at roomA's 17 although 14
    // bytes are now in use.
    EXPECT_EQ(rig.reader.longestText(), 17);
    EXPECT_STREQ(rig.reader.longestTextFile(), "roomA");
}

// Resident and current files share the four places.
TEST_F(EventFiles, TheContainerHoldsFourFiles) {
    ASSERT_TRUE(make({{"a", "x"}, {"b", "x"}, {"c", "x"}, {"d", "x"}, {"e", "x"}}));
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(load(name));
    EXPECT_FALSE(load("e"));
    EXPECT_EQ(recordedError(), "scr cntr push:e.zneve");
}

// Loading the resident files starts over: the room loaded before is gone, and the container holds
// fix and explain alone, with nothing in use beyond them.
TEST_F(EventFiles, ResidentFilesAtBoot) {
    ASSERT_TRUE(make({{"fix", "*[F]\nf"}, {"explain", "*[sv_prep_start]\nStarting"}, {"room", "*[R]\nr"}}));
    ASSERT_TRUE(rig.reader.switchFile("room"));
    ASSERT_TRUE(rig.reader.loadResidentFiles());
    EXPECT_EQ(rig.reader.residentLength(), rig.reader.usedLength());
    EXPECT_EQ(rig.reader.residentSectionCount(), 2);
    EXPECT_EQ(rig.reader.container().count, 2);
    char line[64];
    ASSERT_TRUE(rig.reader.copySectionText("sv_prep_start", line, sizeof line, true));
    EXPECT_STREQ(line, "Starting");

    // Both resident files are needed; fix alone is not enough.
    vqScriptRig noExplain;
    ASSERT_TRUE(noExplain.make({{"fix", "*[F]\nf"}}));
    EXPECT_FALSE(noExplain.reader.loadResidentFiles());
}

// What an event started at `label` types in 40 updates.
std::string typedFrom(const vqFiles& files, const char* label) {
    vqScriptRig rig;
    // "?" stands for a file that did not load and "-" for a section that was not found, so neither
    // can be taken for an event that typed nothing.
    if (!rig.make(files) || !rig.reader.loadFile("fix", true) || !rig.reader.switchFile("room")) return "?";
    if (!rig.reader.startSection(label, 2, nullptr)) return "-";
    rig.run(40);
    return rig.talk.typed;
}

// Starting an event searches from the current file's first section, so the room's S wins over the
// resident one. A jump searches forward from the section that is running: from E it meets the
// resident S when that comes after E, and the room's S when the resident one lies behind it.
TEST_F(EventFiles, ANewEventLooksInTheCurrentFileFirstAndAJumpGoesForward) {
    // "S" is in the resident file and in the room.
    const vqFiles after = {{"fix", "*[E]\n<jump[S]\n*[S]\nfix S<nodE"}, {"room", "*[S]\nroom S<nodE"}};
    EXPECT_EQ(typedFrom(after, "S"), "room S");
    EXPECT_EQ(typedFrom(after, "E"), "fix S") << "forward from the resident section";
    const vqFiles before = {{"fix", "*[S]\nfix S<nodE\n*[E]\n<jump[S]"}, {"room", "*[S]\nroom S<nodE"}};
    EXPECT_EQ(typedFrom(before, "E"), "room S") << "forward from E, past the end of the resident file";
    EXPECT_EQ(typedFrom(before, "S"), "room S");
}

// The sections are A, B, A at 0, 1 and 2. The index is both where the search begins and where the
// result is stored, so each call goes on from the one before. Starting at 1 finds the second A,
// and from there B is reached by wrapping around.
TEST_F(EventFiles, SearchesWrapAroundAndStopAtTheSectionCount) {
    ASSERT_TRUE(make({{"fix", "*[A]\na\n*[B]\nb\n*[A]\nc"}}));
    ASSERT_TRUE(load("fix"));
    vqEventSection found;
    int32_t index = 1;
    ASSERT_TRUE(rig.reader.findSection(found, "A", &index, false));
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(rig.reader.findSection(found, "B", &index, false));
    EXPECT_EQ(index, 1) << "wrapped to the start";
    index = 900;
    ASSERT_TRUE(rig.reader.findSection(found, "A", &index, false));
    EXPECT_EQ(index, 0) << "an index beyond the sections searches them all once";
    // Without an index the search finds the first A, whose text starts at offset 5.
    ASSERT_TRUE(rig.reader.findSection(found, "A", nullptr, false));
    EXPECT_EQ(found.offset, 5);
    EXPECT_FALSE(rig.reader.findSection(found, "a", nullptr, false));
    EXPECT_EQ(recordedError(), "");
    // The last argument decides whether a failed search is reported; the one for "a" above left no
    // error.
    EXPECT_FALSE(rig.reader.findSection(found, "C", &index, true));
    EXPECT_EQ(recordedError(), "inv-section: C");
}

// A line ends at a line break, at a tag or at the end of the text. The 64-byte buffer takes 62
// characters, while 63 are refused as too long although a NUL would still fit.
TEST_F(EventFiles, SectionTextsAreTheirFirstLine) {
    ASSERT_TRUE(make({{"explain", "*[a]\nSaving...\r\nsecond\n*[b]\nup to<nodE\n*[c]\n" +
                                      std::string(62, 'x') + "\n*[d]\n" + std::string(63, 'y') +
                                      "\n*[e]\n"
                                      "end"}}));
    ASSERT_TRUE(load("explain"));
    char line[64];
    ASSERT_TRUE(rig.reader.copySectionText("a", line, sizeof line, true));
    EXPECT_STREQ(line, "Saving...");
    ASSERT_TRUE(rig.reader.copySectionText("b", line, sizeof line, true));
    EXPECT_STREQ(line, "up to");
    ASSERT_TRUE(rig.reader.copySectionText("c", line, sizeof line, true));
    EXPECT_EQ(std::string(line), std::string(62, 'x'));
    ASSERT_TRUE(rig.reader.copySectionText("e", line, sizeof line, true));
    EXPECT_STREQ(line, "end");
    // With the last argument false, a missing section returns false and leaves no error.
    EXPECT_FALSE(rig.reader.copySectionText("zz", line, sizeof line, false));
    EXPECT_EQ(recordedError(), "");
    EXPECT_FALSE(rig.reader.copySectionText("d", line, sizeof line, true));
    EXPECT_EQ(recordedError(), "scrtxtov:d");
    errorClear();
    EXPECT_FALSE(rig.reader.copySectionText("zz", line, sizeof line, true));
    EXPECT_EQ(recordedError(), "inv-section: zz");
}

// A stretch of 2 doubles the sizes, so a talk width of 256 becomes 512 and a right margin of 6
// becomes 12, while the number of cells and the buffer size stay as written. The word "auto" is
// stored as -1.
TEST_F(EventFiles, InitReadsSectionScript) {
    const char* script = "num_x = 16\nnum_y = 3\nline_def = 3\ntalk_w = 256\ntail_ofy = auto\nface_w = 32\n"
                         "face_h = 32\nface_mgn_l = 4\nface_mgn_r = 6\nallocate = 4096\n";
    znCatalog catalog;
    ASSERT_TRUE(scriptCatalog(catalog, {{"fix", "*[A]\nx"}}, {{"script", script}}));
    vqEventReader reader;
    vqEventServices services;
    services.stretch = 2;
    // The services are attached before init because the stretch is needed while the settings are
    // read. Loading needs neither a seam nor a talk window, so both are null.
    reader.attach(nullptr, nullptr, services);
    ASSERT_TRUE(reader.init(catalog, true)) << recordedError();
    EXPECT_EQ(reader.capacity(), 4096);
    EXPECT_EQ(reader.settings().numX, 16);
    EXPECT_EQ(reader.settings().talkWidth, 512);
    EXPECT_EQ(reader.settings().tailOffsetY, -1);
    EXPECT_EQ(reader.settings().faceMarginRight, 12);
    EXPECT_TRUE(reader.loadFile("fix", true));

    // A buffer size of zero and one that is far too large are refused with the same report.
    struct Bad {
        std::string text;
        const char* error;
    } bad[] = {
        {withLine(script, "allocate = 4096", "allocate = 0"), "event reader( mem 2 )"},
        {withLine(script, "allocate = 4096", "allocate = 99999999"), "event reader( mem 2 )"},
    };
    for (const Bad& b : bad) {
        znCatalog other;
        ASSERT_TRUE(scriptCatalog(other, {}, {{"script", b.text}}));
        errorClear();
        vqEventReader refused;
        EXPECT_FALSE(refused.init(other, false));
        EXPECT_EQ(recordedError(), b.error);
    }
    znCatalog missing;
    // Leaving out a single key is enough to make init fail; there is no default for face_h.
    ASSERT_TRUE(scriptCatalog(missing, {}, {{"script", withLine(script, "face_h = 32\n", "")}}));
    vqEventReader refused;
    EXPECT_FALSE(refused.init(missing, false));
}

} // namespace
