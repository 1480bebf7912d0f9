/*
 * Tests packing and reading of data packages: the dp helpers build a package in memory, the
 * catalog imports the bytes, and the checks compare what can then be looked up, opened and listed.
 * Most tests go through importBytes() and openText(), and failed imports end in expectEmpty(). The
 * damage tests cut or alter a valid package one place at a time and also watch the largest
 * allocation. Other tests put files in folders through the test host, to check the lookups made
 * while nothing is imported. The recorded error and the word table are global, so tests clear them
 * before relying on them.
 */
#include "engine/data/catalog.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"
#include "tests/support/test_allocation_watch.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {


// Language -1 makes an entry for every language; 0 and up tie it to one language index.
dpEntry entry(const char* name, const char* extension, int32_t language, const std::string& data) {
    dpEntry e;
    e.name = name;
    e.extension = extension;
    e.language = language;
    e.data = data;
    return e;
}

// The previous and key bytes are the starting state of the difference coding. They matter for a
// coded group; the plain layout has no place for them.
dpGroup group(const char* name, std::vector<dpEntry> entries, bool coded = false, uint8_t previous = 0,
              uint8_t key = 0) {
    dpGroup g;
    g.name = name;
    g.entries = std::move(entries);
    g.coded = coded;
    g.previous = previous;
    g.key = key;
    return g;
}

// When the stream does not open, importStream() is never reached, so the clear here gives the same
// empty catalog that a failed import leaves. The local stream may go away after a success because
// the catalog holds its own copy of the data.
bool importBytes(znCatalog& catalog, const std::string& bytes) {
    znStream s;
    if (!s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()))) {
        catalog.clear();
        return false;
    }
    return catalog.importStream(s);
}

// The entry's bytes through a stream, or "<none>" when it does not open.
std::string openText(const znCatalog& catalog, const char* g, const char* name, const char* extension) {
    // Goes through open(), so it follows the catalog while imported and the folders otherwise.
    // "<short>" tells an entry that opened but could not be read whole from one that was not
    // found.
    znStream* s = nullptr;
    if (!catalog.open(s, g, name, extension)) return "<none>";
    int32_t size = 0;
    s->getSize(&size);
    std::string text(static_cast<size_t>(size), '\0');
    const bool ok = s->read(text.data(), 1, text.size());
    deleteStream(s);
    return ok ? text : "<short>";
}

// The lookup passes a null result pointer, which asks only whether a match exists. It uses a name
// that smallPackage() does contain, so anything left of an earlier import would be found.
void expectEmpty(const znCatalog& catalog) {
    EXPECT_FALSE(catalog.imported);
    EXPECT_EQ(catalog.groupCount, 0);
    EXPECT_EQ(catalog.groups, nullptr);
    EXPECT_FALSE(catalog.findEntry(nullptr, "system", "app", "ini"));
}

// Errors are cleared before each test, so a text recorded by an earlier test cannot satisfy or
// break a check.
class Catalog : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
    }
    znTestHost host;
    // A catalog keeps only a pointer to this. Being a fixture member, it outlives the catalogs
    // local to the test bodies. Until a test calls setRegion(), lookups run without a language.
    znRegion region;
};

// A plain and a coded group, small enough that every one-byte length 255 overruns it.
dpPackage smallPackage() {
    // Encodes to 131 bytes: 4 for the group count, 72 for the plain group and 55 for the coded
    // one. The damage tests depend on the total staying below 255, so check them before adding
    // entries here.
    dpPackage p;
    p.groups.push_back(
        group("system", {entry("app", "ini", -1, "name=Kix\n"), entry("cfg", "ini", 1, "x=1")}));
    p.groups.push_back(
        group("text", {entry("words", "txt", 1, "a;b"), entry("words", "txt", -1, "c;d")}, true, 0x10, 0x03));
    return p;
}

// No region is set, so the "words" entry of language 1 is passed over and the second one, "c;d",
// is opened.
TEST_F(Catalog, PlainAndCodedGroupsImport) {
    znCatalog catalog;
    const std::string bytes = dpEncode(smallPackage());
    ASSERT_TRUE(importBytes(catalog, bytes));
    EXPECT_TRUE(catalog.imported);
    ASSERT_EQ(catalog.groupCount, 2);
    EXPECT_STREQ(catalog.groups[1]->name, "text");
    EXPECT_EQ(openText(catalog, "system", "app", "ini"), "name=Kix\n");
    EXPECT_EQ(openText(catalog, "text", "words", "txt"), "c;d");

    // Entry data is followed by a NUL so text entries can be read as strings.
    const znCatalogEntry* e = nullptr;
    ASSERT_TRUE(catalog.findEntry(&e, "system", "app", "ini"));
    EXPECT_EQ(e->size, 9);
    EXPECT_EQ(e->data[e->size], 0);
    EXPECT_FALSE(errorRecorded());
}

// Each plain byte is the previous stored byte minus the stored byte minus the key, modulo 256. For
// AC: 10 - AC = 64, less 03 gives 61, "a". The stored AC then becomes the previous byte: AC - 47 =
// 65, less 03 gives 62, "b".
TEST_F(Catalog, CodedChainVector) {
    // State 0x10, key 0x03: "ab" is stored as AC 47.
    const uint8_t stored[] = {0xAC, 0x47};
    znStream s;
    ASSERT_TRUE(s.openMemory(stored, 2));
    s.setCoding(0x10, 0x03);
    char out[3] = {};
    ASSERT_TRUE(s.readCoded(out, 1, 2));
    EXPECT_STREQ(out, "ab");

    // A whole coded group worked out by hand: name "ab", one entry w.txt (every language) = "hi".
    const uint8_t package[] = {0x01, 0x00, 0x00, 0x00, 'v',  'q',  'g',  'r',  'n',  'n',  'f',  's',
                               0x10, 0x03, 0x0B, 0xA7, 0x42, 0x3E, 0x3B, 0x38, 0x35, 0x33, 0x2F, 0xB5,
                               0xAF, 0x38, 0xBD, 0x46, 0x41, 0x3E, 0x3B, 0x38, 0xCD, 0x61};
    // After the tag and the two state bytes, 0B decodes to 10 - 0B - 03 = 2, the name length, and
    // 33 to 35 - 33 - 03 = -1, the language. Comparing the encoder with these fixed bytes matters
    // because an encoder and a decoder sharing one mistake would still agree with each other.
    const std::string bytes(reinterpret_cast<const char*>(package), sizeof package);
    dpPackage p;
    p.groups.push_back(group("ab", {entry("w", "txt", -1, "hi")}, true, 0x10, 0x03));
    EXPECT_EQ(dpEncode(p), bytes);
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, bytes));
    EXPECT_EQ(openText(catalog, "ab", "w", "txt"), "hi");
}

// The second group must start from its own state bytes. If the state ran on from the end of the
// first group, its name and entries would decode to garbage.
TEST_F(Catalog, TwoCodedGroupsDecodeIndependently) {
    dpPackage p;
    p.groups.push_back(group("one", {entry("e", "txt", -1, "first text")}, true, 0x10, 0x03));
    p.groups.push_back(group("two", {entry("e", "txt", -1, "second text")}, true, 0xC7, 0x5A));
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    EXPECT_EQ(openText(catalog, "one", "e", "txt"), "first text");
    EXPECT_EQ(openText(catalog, "two", "e", "txt"), "second text");

    // The same content under other state bytes is stored differently.
    dpPackage q = p;
    // Only the state bytes of the second group change; its content stays, so a difference in the
    // encoded bytes comes from the coding alone.
    q.groups[1].previous = 0x10;
    q.groups[1].key = 0x03;
    EXPECT_NE(dpEncode(p), dpEncode(q));
    ASSERT_TRUE(importBytes(catalog, dpEncode(q)));
    EXPECT_EQ(openText(catalog, "two", "e", "txt"), "second text");
}

// The group header begins at offset 4, behind the group count. Flipping bit 0x20 changes the case
// of one letter, for example "vqgrnnfs" to "Vqgrnnfs", so the loop shows that all eight bytes of
// the tag are compared and that other headers are accepted as plain.
TEST_F(Catalog, AnyOtherHeaderIsPlain) {
    dpPackage p;
    p.groups.push_back(group("system", {entry("app", "ini", -1, "k=v")}));
    const std::string plain = dpEncode(p);
    for (size_t i = 0; i < 8; ++i) {
        std::string bytes = plain;
        bytes.replace(4, 8, "vqgrnnfs");
        bytes[4 + i] ^= 0x20; // one byte off the coded tag
        znCatalog catalog;
        ASSERT_TRUE(importBytes(catalog, bytes)) << i;
        EXPECT_EQ(openText(catalog, "system", "app", "ini"), "k=v") << i;
    }
}

// "words" has its language 1 entry first and "late" has it last. The two orders show that an exact
// language gets no preference: with index 1, "words" gives "ja" but "late" gives "all".
TEST_F(Catalog, LanguagePrecedence) {
    dpPackage p;
    p.groups.push_back(group("text", {entry("words", "txt", 1, "ja"), entry("words", "txt", -1, "all"),
                                      entry("late", "txt", -1, "all"), entry("late", "txt", 1, "ja")}));
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));

    // No language yet: only every-language entries match.
    EXPECT_EQ(catalog.language(), -1);
    EXPECT_EQ(openText(catalog, "text", "words", "txt"), "all");

    catalog.setRegion(&region);
    region.index = 1;
    EXPECT_EQ(openText(catalog, "text", "words", "txt"), "ja");
    EXPECT_EQ(openText(catalog, "text", "late", "txt"), "all"); // the first match in file order wins
    // These languages have no entry of their own, so the search passes the one for language 1 and
    // takes the entry for every language.
    for (int32_t other : {0, 2, 8}) {
        region.index = other;
        EXPECT_EQ(openText(catalog, "text", "words", "txt"), "all") << other;
    }
}

// Finding and opening differ here: findEntry() reports the empty entry, while open() and exists()
// treat it as absent. Code that needs to know of an empty entry has to use findEntry().
TEST_F(Catalog, SizeZeroEntryIsFoundButNotOpened) {
    dpPackage p;
    p.groups.push_back(group("se", {entry("blank", "ogg", -1, "")}));
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    const znCatalogEntry* e = nullptr;
    ASSERT_TRUE(catalog.findEntry(&e, "se", "blank", "ogg"));
    EXPECT_EQ(e->size, 0);
    znStream* s = nullptr;
    EXPECT_FALSE(catalog.openEntry(s, "se", "blank", "ogg"));
    EXPECT_EQ(s, nullptr);
    EXPECT_FALSE(catalog.open(s, "se", "blank", "ogg"));
    EXPECT_FALSE(catalog.exists("se", "blank", "ogg"));
}

// One part of the key is changed at a time, first in case and then to null, so a comparison that
// ignores one of the three parts shows up.
TEST_F(Catalog, LookupsAreCaseSensitive) {
    dpPackage p;
    p.groups.push_back(group("img", {entry("Title", "png", -1, "png bytes")}));
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    EXPECT_TRUE(catalog.exists("img", "Title", "png"));
    EXPECT_FALSE(catalog.exists("img", "Title", "PNG"));
    EXPECT_FALSE(catalog.exists("img", "title", "png"));
    EXPECT_FALSE(catalog.exists("IMG", "Title", "png"));
    EXPECT_FALSE(catalog.exists("img", "Title", nullptr));
    EXPECT_FALSE(catalog.exists("img", nullptr, "png"));
    EXPECT_FALSE(catalog.exists(nullptr, "Title", "png"));
}

// An empty group or entry name is not found even when asked for as "". An empty extension is
// different: the entry can be opened with either null or "" as its extension.
TEST_F(Catalog, NamelessEntriesNeverMatch) {
    dpPackage p;
    p.groups.push_back(group("", {entry("a", "txt", -1, "x")}));
    p.groups.push_back(group("g", {entry("", "txt", -1, "x"), entry("noext", "", -1, "y")}));
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    EXPECT_FALSE(catalog.exists("", "a", "txt"));
    EXPECT_FALSE(catalog.exists("g", "", "txt"));
    EXPECT_EQ(openText(catalog, "g", "noext", nullptr), "y");
    EXPECT_EQ(openText(catalog, "g", "noext", ""), "y");
}

TEST_F(Catalog, CountsBelowOneFail) {
    znCatalog catalog;
    // Four zero bytes are a whole package with a group count of 0. It fails with another text than
    // the entry count of 0 below, and the error is cleared in between so that the second text must
    // come from the second import.
    EXPECT_FALSE(importBytes(catalog, std::string(4, '\0')));
    EXPECT_EQ(recordedError(), "** znMEM-z **");
    expectEmpty(catalog);

    dpPackage p;
    p.groups.push_back(group("empty", {}));
    errorClear();
    EXPECT_FALSE(importBytes(catalog, dpEncode(p)));
    EXPECT_EQ(recordedError(), "ctlg-bad");
    expectEmpty(catalog);
}

// Dropping the last byte damages only the data of the last entry, so the import fails after nearly
// everything was read. Neither those new groups nor the ones of the first import may remain.
TEST_F(Catalog, FailedImportKeepsNothingOfAnEarlierOne) {
    znCatalog catalog;
    const std::string good = dpEncode(smallPackage());
    ASSERT_TRUE(importBytes(catalog, good));
    EXPECT_FALSE(importBytes(catalog, good.substr(0, good.size() - 1)));
    expectEmpty(catalog);
}

TEST_F(Catalog, CutShortAtEveryOffsetFails) {
    const std::string bytes = dpEncode(smallPackage());
    // A one-byte length of 255 must run past the end wherever it stands, which holds only while
    // the whole package is shorter than that.
    ASSERT_LT(bytes.size(), 255u);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        errorClear();
        znCatalog catalog;
        // Reset for each cut, so that the limit below measures this import alone. A length has to
        // be checked against the bytes that remain before memory is taken for it.
        largestAllocation = 0;
        EXPECT_FALSE(importBytes(catalog, bytes.substr(0, cut))) << cut;
        expectEmpty(catalog);
        if (allocationsWatched) {
            EXPECT_LE(largestAllocation.load(), 1024u) << cut;
        }
        // A damaged package is recorded so that the start-up failure box can name it.
        if (cut > 0) {
            EXPECT_EQ(recordedError(), "ctlg-bad") << cut;
        }
    }
}

// Each count and length is replaced in turn while the rest of the package stays valid. The encoder
// notes where these fields lie, so the test does not repeat the layout.
TEST_F(Catalog, NegativeAndHugeLengthsFail) {
    const dpPackage p = smallPackage();
    std::vector<dpField> fields;
    const std::string bytes = dpEncode(p, nullptr, &fields);
    ASSERT_EQ(fields.size(), 17u); // the group count, then 2 + 3 per entry in each group
    // The values aim at different slips: negative numbers, INT32_MAX where adding the closing 0
    // byte would overflow, 0x40000000 whose product with a pointer size wraps to 0 in 32 bits, and
    // the package size, which is just too large because the field itself lies inside the package.
    const int32_t wide[] = {
        -1, INT32_MIN, -256, INT32_MAX, INT32_MAX - 1, 0x40000000, static_cast<int32_t>(bytes.size())};
    for (size_t f = 0; f < fields.size(); ++f) {
        std::vector<int32_t> values(std::begin(wide), std::end(wide));
        if (fields[f].width == 1) {
            ASSERT_LT(bytes.size() - fields[f].offset, 0x80u); // so that 0x80 overruns as well
            // A one-byte length cannot be negative or huge, so it gets the largest value and 0x80,
            // which would turn negative if the byte were read as signed.
            values = {0xFF, 0x80};
        }
        for (int32_t v : values) {
            const std::map<size_t, int32_t> overrides{{f, v}};
            errorClear();
            znCatalog catalog;
            largestAllocation = 0;
            EXPECT_FALSE(importBytes(catalog, dpEncode(p, &overrides))) << "field " << f << " = " << v;
            expectEmpty(catalog);
            if (allocationsWatched) {
                EXPECT_LE(largestAllocation.load(), 1024u) << "field " << f << " = " << v;
            }
        }
    }
}

// The steps run from no path through a missing file, a folder of that name and an empty file to a
// good package, all on one catalog. The final success shows that earlier failures leave nothing
// behind that blocks an import.
TEST_F(Catalog, ImportsThePackageFile) {
    znCatalog catalog;
    EXPECT_FALSE(catalog.import()); // no path
    ASSERT_TRUE(catalog.setPackagePath(host.path("data.bin").c_str()));
    EXPECT_FALSE(catalog.import()); // missing: nothing recorded, start-up says so
    EXPECT_FALSE(errorRecorded());

    host.writeFile("data.bin/inside", "x"); // a folder where the file should be
    EXPECT_FALSE(catalog.import());
    ASSERT_TRUE(catalog.setPackagePath(host.path("pkg.bin").c_str()));
    host.writeFile("pkg.bin", "");
    EXPECT_FALSE(catalog.import());
    expectEmpty(catalog);

    host.writeFile("pkg.bin", dpEncode(smallPackage()));
    errorClear();
    ASSERT_TRUE(catalog.import());
    EXPECT_EQ(openText(catalog, "text", "words", "txt"), "c;d");
    EXPECT_EQ(openText(catalog, "system", "app", "ini"), "name=Kix\n");
}

// The "app" text carries a byte order mark, spaces around "=" and CRLF line ends, and the lookup
// must still give "kix" exactly. In "broken", C0 80 is an overlong form that valid UTF-8 does not
// allow, so the entry exists but its table is refused.
TEST_F(Catalog, LoadIni) {
    dpPackage p;
    p.groups.push_back(group("system", {entry("app", "ini", -1, "\xEF\xBB\xBFname = Kix\r\nmod = kix\r\n"),
                                        entry("broken", "ini", -1, "k=\xC0\x80")}));
    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));

    znTextTable t;
    ASSERT_TRUE(catalog.loadIni(t, "app", true));
    EXPECT_EQ(t.separator, '=');
    EXPECT_EQ(t.trim, 1);
    const char* v = nullptr;
    ASSERT_TRUE(t.getCell(v, 1, "mod"));
    EXPECT_STREQ(v, "kix");
    EXPECT_FALSE(t.getCell(v, 1, "save"));
    EXPECT_EQ(recordedError(), "app.ini(save)");

    // With the last argument false the same failed lookup records nothing, which suits keys that
    // may be left out.
    znTextTable unnamed;
    ASSERT_TRUE(catalog.loadIni(unnamed, "app", false));
    errorClear();
    EXPECT_FALSE(unnamed.getCell(v, 1, "save"));
    EXPECT_FALSE(errorRecorded());

    // The table still holds "app" from above, so these checks show that a failed load also empties
    // a table that was in use.
    for (const char* section : {"missing", "broken"}) {
        errorClear();
        EXPECT_FALSE(catalog.loadIni(t, section, true));
        EXPECT_EQ(recordedError(), std::string("no ") + section + ".ini");
        EXPECT_EQ(t.rowCount, 0);
        EXPECT_EQ(t.name, nullptr);
    }
}

// "a" lies in both folders with different text, which shows the order of the search; "b" lies only
// in the second, which shows that the search goes on after a miss.
TEST_F(Catalog, FoldersOnlyWhileNothingIsImported) {
    host.writeFile("first/system/a.ini", "from=first");
    host.writeFile("second/system/a.ini", "from=second");
    host.writeFile("second/system/b.ini", "from=second");
    host.writeFile("music/bgm/song.zmmop", "song");
    znFolder first, second, music;
    ASSERT_TRUE(first.setBase("first"));
    ASSERT_TRUE(second.setBase("second"));
    ASSERT_TRUE(music.setBase("music"));

    znCatalog catalog;
    EXPECT_EQ(openText(catalog, "system", "a", "ini"), "<none>"); // no folder, nothing imported
    catalog.firstFolder = &first;
    catalog.secondFolder = &second;
    catalog.musicFolder = &music;
    EXPECT_EQ(openText(catalog, "system", "a", "ini"), "from=first");
    EXPECT_EQ(openText(catalog, "system", "b", "ini"), "from=second");
    EXPECT_TRUE(catalog.exists("system", "b", "ini"));
    EXPECT_FALSE(catalog.exists("system", "c", "ini"));
    znStream* s = nullptr;
    ASSERT_TRUE(catalog.openBgm(s, "song"));
    deleteStream(s);

    dpPackage p;
    p.groups.push_back(group("system", {entry("a", "ini", -1, "from=package")}));
    // The folders stay set, yet the package now answers alone: "b" is no longer found although its
    // file still exists, and "song" is gone because the package has no "bgm" group.
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    EXPECT_EQ(openText(catalog, "system", "a", "ini"), "from=package");
    EXPECT_EQ(openText(catalog, "system", "b", "ini"), "<none>");
    EXPECT_FALSE(catalog.exists("system", "b", "ini"));
    EXPECT_FALSE(catalog.openBgm(s, "song"));
}

// With language 1 the first group gives "town", "cave" and "void"; "jingle" has another extension
// and "later" stands in a second group of the same name. With language 0 "cave" drops out, leaving
// 2.
TEST_F(Catalog, MusicProjects) {
    dpPackage p;
    p.groups.push_back(group("bgm", {entry("town", "zmmop", -1, "t"), entry("cave", "zmmop", 1, "c"),
                                     entry("jingle", "ogg", -1, "j"), entry("void", "zmmop", -1, "")}));
    p.groups.push_back(group("bgm", {entry("later", "zmmop", -1, "l")}));
    znCatalog catalog;
    int32_t n = -1;
    EXPECT_FALSE(catalog.countBgmEntries(n));
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    catalog.setRegion(&region);
    region.index = 1;
    ASSERT_TRUE(catalog.countBgmEntries(n));
    EXPECT_EQ(n, 3); // the size-0 entry has data and counts; only the first "bgm" group
    znStringList* list = nullptr;
    ASSERT_TRUE(catalog.listBgmEntries(list));
    ASSERT_EQ(list->count, 3);
    EXPECT_STREQ(list->items[0], "town");
    EXPECT_STREQ(list->items[1], "cave");
    // The list belongs to the caller. Its items keep the file order of the entries and leave out
    // the extension.
    delete list;
    region.index = 0;
    ASSERT_TRUE(catalog.countBgmEntries(n));
    EXPECT_EQ(n, 2);
    znStream* s = nullptr;
    ASSERT_TRUE(catalog.openBgm(s, "town"));
    deleteStream(s);
}

// For files the extension is compared without regard to case, unlike lookups in a package, and
// sub-folders are not searched: "a.ZMMOP" counts but "deep/c.zmmop" does not.
TEST_F(Catalog, MusicFilesOfAFolder) {
    host.writeFile("loose/bgm/b.zmmop", "b");
    host.writeFile("loose/bgm/a.ZMMOP", "a");
    host.writeFile("loose/bgm/notes.txt", "n");
    host.writeFile("loose/bgm/deep/c.zmmop", "c");
    znFolder folder;
    ASSERT_TRUE(folder.setBase("loose"));
    int32_t n = 0;
    ASSERT_TRUE(countMusicFiles(folder, n));
    EXPECT_EQ(n, 2);
    znStringList* list = nullptr;
    ASSERT_TRUE(listMusicFiles(folder, list));
    ASSERT_EQ(list->count, 2);
    std::vector<std::string> names{list->items[0], list->items[1]};
    // A folder may list its files in any order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    delete list;
}

// The demo tree in data/, packed as the build packs it.
TEST_F(Catalog, DemoPackage) {
    dpPackage p;
    std::string error;
    ASSERT_TRUE(dpReadTree(testSourceDir() + "/data", p, error)) << error;
    ASSERT_TRUE(dpCheck(p, error)) << error;
    // Keeps at least one coded group in the demo data, so that the checks below cover both kinds
    // of group.
    bool anyCoded = false;
    for (const dpGroup& g : p.groups) anyCoded = anyCoded || g.coded;
    EXPECT_TRUE(anyCoded);

    znCatalog catalog;
    ASSERT_TRUE(importBytes(catalog, dpEncode(p)));
    znTextTable app;
    ASSERT_TRUE(catalog.loadIni(app, "app", true));
    // A key missing from section "app" is reported by name here; the values of some of them are
    // checked further down.
    const char* keys[] = {"name",    "mutex",   "mapping", "mod",      "prof",     "save",
                          "screenw", "screenh", "def_mag", "catrihex", "lang_init"};
    for (const char* key : keys) {
        const char* v = nullptr;
        EXPECT_TRUE(app.getCell(v, 1, key)) << key;
    }
    // These values must each be usable as a single path component, so a separator in one of them
    // fails the test.
    for (const char* key : {"mutex", "mapping", "prof", "save"}) {
        const char* v = nullptr;
        ASSERT_TRUE(app.getCell(v, 1, key));
        EXPECT_TRUE(isPlainPathComponent(v)) << key << " = " << v;
    }
    const char* v = nullptr;
    ASSERT_TRUE(app.getCell(v, 1, "mod"));
    EXPECT_STREQ(v, "kix");
    ASSERT_TRUE(app.getCell(v, 1, "lang_init"));
    EXPECT_STREQ(v, "dialog") << "a first start asks for the language in the dialog of nine";

    // The word table in every language: the same count, multi-byte text where it is expected.
    catalog.setRegion(&region);
    // The first language sets the count and the others must equal it. Words are fetched by number,
    // so a table with a line more or less would shift or lose texts in that language alone.
    int32_t count = -1;
    for (int32_t lang = 0; lang < languageCount; ++lang) {
        region.index = lang;
        znStream* s = nullptr;
        ASSERT_TRUE(catalog.open(s, "text", "words", "txt")) << lang;
        ASSERT_TRUE(wordsLoad(s)) << lang;
        deleteStream(s);
        if (count < 0) count = gWordTable.count;
        EXPECT_EQ(gWordTable.count, count) << lang;
        // Word 61 is the same three characters in every language, nine bytes of UTF-8, so it shows
        // both that the numbering has not shifted and that multi-byte text survives.
        EXPECT_STREQ(wordGet(61), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E") << lang;
    }
    region.index = 1;
    znStream* s = nullptr;
    ASSERT_TRUE(catalog.open(s, "text", "words", "txt"));
    ASSERT_TRUE(wordsLoad(s));
    deleteStream(s);
    // If the lookup ignored the language, this would still be the English word.
    EXPECT_STRNE(wordGet(1), "Cancel");

    // The interface shows words by number: captions, menu items, command names, key actions.
    region.index = 0;
    // wordsLoad() fills one global table, which holds language 1 at this point, so language 0 has
    // to be loaded again before its words are compared.
    ASSERT_TRUE(catalog.open(s, "text", "words", "txt"));
    ASSERT_TRUE(wordsLoad(s));
    deleteStream(s);
    // A line inserted into or removed from the word file moves all later words, and this table
    // then names the numbers that went wrong. Numbers left out here are not checked.
    const struct {
        int32_t index;
        const char* english;
    } shown[] = {
        {2, "Start"},          {3, "Save"},
        {4, "Copy"},           {5, "Clear"},
        {7, "Title"},          {9, "System"},
        {13, "Not in use"},    {14, "An error occurred"},
        {16, "Enter"},         {19, "Items"},
        {20, "Save"},          {21, "Map"},
        {22, "Equipment"},     {23, "System"},
        {27, "Yes"},           {28, "No"},
        {30, "Back"},          {32, "Back to title"},
        {34, "Quit the game"}, {35, "Back to the game"},
        {37, "Save slots"},    {39, "Game saved"},
        {41, "Left"},          {42, "Up"},
        {43, "Right"},         {44, "Down"},
        {45, "Jump"},          {46, "Shot"},
        {50, "Menu"},          {51, "OK"},
        {52, "Cancel"},        {53, "Goods"},
        {54, "User flags"},    {55, "Game flags"},
        {56, "Integers"},      {58, "Exit"},
        {60, "English"},
    };
    for (const auto& word : shown) EXPECT_STREQ(wordGet(word.index), word.english) << word.index;
    // The table is global and would otherwise stay filled for the tests that run after this one.
    gWordTable.clear();
    EXPECT_FALSE(errorRecorded()) << recordedError();
}

} // namespace
