/*
 * Drives the packer through dpMain on small trees written below the test host's folder, then
 * checks the exit code, the message strings and the bytes of out/data.bin. The fixture's helpers
 * write loose files, pack them and list the package back, so a round trip runs from files to
 * package bytes and through the engine's catalog to text. The model tests build packages in memory
 * and hand them straight to dpCheck and dpEncode. Packing and listing share one output path, so a
 * listing needs an earlier pack or a hand-written package there.
 */
#include "engine/data/pack/datapack.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Datapack : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
    }
    std::string tree() const { return host.path("tree"); }
    std::string output() const { return host.path("out/data.bin"); }
    void file(const std::string& relative, const std::string& bytes) {
        host.writeFile("tree/" + relative, bytes);
    }
    void folder(const std::string& relative) { fs::create_directories(host.path("tree/" + relative)); }

    int pack(std::string& out, std::string& err) {
        fs::create_directories(host.path("out"));
        // The strings are named because argv holds only their pointers: a c_str() of a temporary
        // inside the array would dangle before dpMain ran.
        const std::string t = tree(), o = output();
        const char* argv[] = {"datapack", t.c_str(), o.c_str()};
        return dpMain(3, argv, out, err);
    }
    int list(std::string& out, std::string& err) {
        const std::string o = output();
        const char* argv[] = {"datapack", "--list", o.c_str()};
        return dpMain(3, argv, out, err);
    }

    // Every file below the host folder with its bytes.
    std::map<std::string, std::string> snapshot() const {
        // Keys are paths relative to the host folder, such as "out/data.bin". Folders are left
        // out, so the "out" folder that pack() makes does not count as a difference.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(host.folder()))
            if (e.is_regular_file())
                files[fs::relative(e.path(), host.folder()).string()] =
                    host.readFile(fs::relative(e.path(), host.folder()).string());
        return files;
    }

    // Three groups and six entries; the expected counts, sizes and listings below depend on these
    // exact bytes, so a change here must be carried through to them.
    void demoTree() {
        file("system/app.ini", "name = Kix\n");
        file("text/words.txt", "a;all\n");
        file("text/words@ja.txt", "a;\xE6\x97\xA5\n");
        file("text/words@zh-Hans.txt", "a;\xE4\xB8\xAD\n");
        file("text/intro.zneve", "ev");
        file("img/Title.png", "not really a png");
        // The row ends in CR LF, and its two bytes must still come out as 0x10 and 0x03.
        file("coded.ini", "text = 10 03\r\n");
        file("CMakeLists.txt", "# not data\n");
        // Sources the build compiles: neither a group nor a refused nested folder.
        file("src/r01.room", "room r01\n");
        file("src/deeper/notes.txt", "-\n");
    }

    znTestHost host;
};

TEST_F(Datapack, PacksTheTreeAndListsItBack) {
    demoTree();
    std::string out, err;
    ASSERT_EQ(pack(out, err), 0) << err;
    // One entry each in system and img and four in text, where every language of "words" counts as
    // its own entry.
    EXPECT_NE(out.find("3 groups, 6 entries"), std::string::npos) << out;

    dpPackage p;
    std::string error;
    ASSERT_TRUE(dpReadTree(tree(), p, error)) << error;
    // The indexes below rely on groups being ordered by name: img is 0, system 1 and text 2.
    ASSERT_EQ(p.groups.size(), 3u);
    EXPECT_FALSE(p.groups[0].coded);
    EXPECT_TRUE(p.groups[2].coded);
    EXPECT_EQ(p.groups[2].previous, 0x10);
    EXPECT_EQ(p.groups[2].key, 0x03);
    // The written file must equal the encoding of a second, separate read of the tree, so reading
    // has to give the same order both times.
    EXPECT_EQ(host.readFile("out/data.bin"), dpEncode(p));

    out.clear();
    ASSERT_EQ(list(out, err), 0) << err;
    EXPECT_EQ(out, "group img: 1 entry\n"
                   "  *        Title                    png              16\n"
                   "group system: 1 entry\n"
                   "  *        app                      ini              11\n"
                   "group text: 4 entries\n"
                   "  *        intro                    zneve             2\n"
                   "  ja       words                    txt               6\n"
                   "  zh-Hans  words                    txt               6\n"
                   "  *        words                    txt               6\n");
}

TEST_F(Datapack, ListOfABrokenPackageFails) {
    // The length 11 (4 + 7) is given because the literal holds zero bytes; without it the string
    // would end after its first byte.
    host.writeFile("out/data.bin", std::string("\x02\0\0\0garbage", 11));
    std::string out, err;
    EXPECT_EQ(list(out, err), 1);
    EXPECT_NE(err.find("not a readable data package"), std::string::npos) << err;
}

TEST_F(Datapack, Refusals) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // a trailing '/' makes a folder
        std::string named;                                      // the message names this
    };
    // Each case must fail for its own reason, so `named` holds the path or row expected in the
    // message. "100" is one above the largest byte, FF. In the group listed twice, row 2 must be
    // named, which also means that the one-digit bytes of row 1 are accepted.
    const Case cases[] = {
        {"an empty group", {{"system/app.ini", "k=v"}, {"empty/", ""}}, "tree/empty: empty group"},
        {"an empty name", {{"text/@ja.txt", "x"}}, "text/@ja.txt: empty entry name"},
        {"a name of only an extension", {{"text/.txt", "x"}}, "text/.txt: empty entry name"},
        {"a size-0 entry", {{"se/blank.ogg", ""}}, "se/blank.ogg: empty file"},
        {"an unknown language", {{"text/words@xx.txt", "x"}}, "text/words@xx.txt: unknown language"},
        {"a folder inside a group", {{"img/sub/a.png", "x"}}, "img/sub: folders inside a group"},
        {"a coded group that does not exist",
         {{"text/a.txt", "x"}, {"coded.ini", "txt = 10 03"}},
         "coded.ini row 1"},
        {"one state byte", {{"text/a.txt", "x"}, {"coded.ini", "text = 10"}}, "coded.ini row 1"},
        {"a state byte over FF", {{"text/a.txt", "x"}, {"coded.ini", "text = 100 03"}}, "coded.ini row 1"},
        {"a group listed twice", {{"text/a.txt", "x"}, {"coded.ini", "text = 1 2\ntext = 3 4"}}, "row 2"},
        {"no group at all", {{"readme.txt", "x"}}, "no group folder"},
    };
    for (const Case& c : cases) {
        // Each case starts from a bare tree. Removing "out" as well keeps the check for a missing
        // output from seeing a file of an earlier case.
        fs::remove_all(tree());
        fs::remove_all(host.path("out"));
        folder("");
        for (const auto& [path, bytes] : c.files) {
            if (path.back() == '/')
                folder(path);
            else
                file(path, bytes);
        }
        std::string out, err;
        EXPECT_EQ(pack(out, err), 1) << c.what;
        EXPECT_NE(err.find(c.named), std::string::npos) << c.what << ": " << err;
        // A refused tree must leave no package behind, not even a partial one; pack() has made the
        // folder by then, so only the file is looked for.
        EXPECT_FALSE(fs::exists(output())) << c.what;
    }
}

TEST_F(Datapack, RefusalsOfTheModel) {
    // The language stays at its default of -1, so these are every-language entries.
    const auto entryOf = [](std::string name, std::string extension, std::string data) {
        dpEntry e;
        e.name = std::move(name);
        e.extension = std::move(extension);
        e.data = std::move(data);
        return e;
    };
    // Wraps one entry in one group, so that the value under test is the only thing that can be
    // refused.
    const auto one = [&](std::string group, bool coded, dpEntry e) {
        dpPackage p;
        dpGroup g;
        g.name = std::move(group);
        g.coded = coded;
        g.entries.push_back(std::move(e));
        p.groups.push_back(std::move(g));
        return p;
    };
    // 255 is the largest length that fits the one-byte length fields of a coded group; 256 is the
    // first that does not.
    const std::string long256(256, 'n');
    const std::string long255(255, 'n');
    std::string error;
    EXPECT_FALSE(dpCheck(one("text", true, entryOf(long256, "txt", "x")), error));
    EXPECT_NE(error.find("over 255 bytes"), std::string::npos) << error;
    EXPECT_FALSE(dpCheck(one("text", true, entryOf("a", long256, "x")), error));
    EXPECT_FALSE(dpCheck(one(long256, true, entryOf("a", "txt", "x")), error));
    EXPECT_TRUE(dpCheck(one("text", true, entryOf(long255, long255, "x")), error)) << error;
    // The same 256 bytes pass in a plain group, whose lengths are written in four bytes. The limit
    // belongs to coding, not to names as such.
    EXPECT_TRUE(dpCheck(one("text", false, entryOf(long256, long256, "x")), error)) << error;
    EXPECT_FALSE(dpCheck(one("", false, entryOf("a", "txt", "x")), error));

    dpPackage twice = one("text", false, entryOf("a", "txt", "x"));
    // Copies an element of the vector into that same vector, which push_back allows even when it
    // has to reallocate.
    twice.groups.push_back(twice.groups[0]);
    EXPECT_FALSE(dpCheck(twice, error));
    EXPECT_NE(error.find("a second group"), std::string::npos) << error;
    EXPECT_FALSE(dpCheck(dpPackage{}, error));

    // What a coded group may hold at its limits imports.
    const dpPackage limit = one("text", true, entryOf(long255, long255, "x"));
    const std::string bytes = dpEncode(limit);
    znStream s;
    ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
    znCatalog catalog;
    ASSERT_TRUE(catalog.importStream(s));
    // Finding the entry by its full name and extension shows that a length byte of 0xFF comes back
    // as 255, neither cut short nor taken as negative.
    EXPECT_TRUE(catalog.exists("text", long255.c_str(), long255.c_str()));
}

// Generated files go beside the tree: a group of both trees becomes one, a group of the second
// only is added, and an entry in both is refused naming the two files.
TEST_F(Datapack, PacksGeneratedTreesBesideTheFirst) {
    demoTree();
    host.writeFile("gen/img/font0.png", "png bytes");
    host.writeFile("gen/img/font0.fntbl", " AB");
    host.writeFile("gen/music/tune.zmmop", "tune");
    fs::create_directories(host.path("out"));
    // These strings back argv for both runs below, so they have to live to the end of the test.
    const std::string t = tree(), g = host.path("gen"), o = output();
    const char* argv[] = {"datapack", t.c_str(), g.c_str(), o.c_str()};
    std::string out, err;
    ASSERT_EQ(dpMain(4, argv, out, err), 0) << err;
    // The first tree gives 3 groups and 6 entries; the second adds two entries to img and a new
    // group music with one, which makes 4 and 9.
    EXPECT_NE(out.find("4 groups, 9 entries"), std::string::npos) << out;
    out.clear();
    ASSERT_EQ(list(out, err), 0) << err;
    // "Title" comes before "font0" because names are ordered by byte, capitals first. The two
    // font0 entries are then ordered by extension.
    EXPECT_NE(out.find("group img: 3 entries\n"
                       "  *        Title                    png              16\n"
                       "  *        font0                    fntbl             3\n"
                       "  *        font0                    png               9\n"
                       "group music: 1 entry\n"),
              std::string::npos)
        << out;

    host.writeFile("gen/text/words.txt", "a;other\n");
    // The first run left a package here; without removing it the last check could not tell whether
    // the refused run wrote one.
    fs::remove(output());
    out.clear();
    EXPECT_EQ(dpMain(4, argv, out, err), 1);
    EXPECT_NE(err.find("gen/text/words.txt: also in "), std::string::npos) << err;
    EXPECT_NE(err.find("tree/text/words.txt"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(output()));
}

// The command line the README gives, run as written with a tree, one more tree and an output,
// packs both trees into that output.
TEST_F(Datapack, TheReadmeCommandLinePacks) {
    std::FILE* f = std::fopen((testSourceDir() + "/README.md").c_str(), "rb");
    ASSERT_TRUE(f);
    std::string readme;
    char chunk[4096];
    // fread returns fewer bytes than asked for at the end of the file and then 0, which ends the
    // loop.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) readme.append(chunk, n);
    std::fclose(f);
    const size_t at = readme.find("`datapack DATA_DIR");
    ASSERT_NE(at, std::string::npos) << "the README gives the packing command";
    // Takes the text between the two backquotes, leaving out both. The check above must come
    // first: with npos, at + 1 would wrap to 0 and cut from the start of the README.
    const std::string synopsis = readme.substr(at + 1, readme.find('`', at + 1) - at - 1);

    demoTree();
    host.writeFile("gen/music/tune.zmmop", "tune");
    fs::create_directories(host.path("out"));
    // Maps each word of the synopsis to a real argument. A placeholder renamed or added in the
    // README needs a row here, or the test stops at the unknown word.
    const std::map<std::string, std::string> words = {
        {"datapack", "datapack"}, {"DATA_DIR", tree()}, {"[EXTRA_DIR...]", host.path("gen")}, {"OUT", output()}};
    std::vector<std::string> args;
    for (size_t from = 0; from < synopsis.size();) {
        // The last word has no space after it, so find gives npos and min cuts it to the size. For
        // "datapack DATA_DIR" the words span 0 to 8 and 9 to 17, and from = 18 ends the loop.
        const size_t to = std::min(synopsis.find(' ', from), synopsis.size());
        const std::string word = synopsis.substr(from, to - from);
        ASSERT_TRUE(words.count(word)) << "unknown word " << word << " in " << synopsis;
        args.push_back(words.at(word));
        from = to + 1;
    }
    // Pointers are collected only once args is complete, since growing the vector moves its
    // strings and could leave earlier pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::string out, err;
    ASSERT_EQ(dpMain(static_cast<int>(argv.size()), argv.data(), out, err), 0) << synopsis << ": " << err;
    out.clear();
    ASSERT_EQ(list(out, err), 0) << err;
    EXPECT_NE(out.find("group music: 1 entry\n"), std::string::npos) << "the more tree is packed: " << out;
    EXPECT_NE(out.find("group text:"), std::string::npos) << out;
}

TEST_F(Datapack, WritesNothingButItsOutput) {
    demoTree();
    const auto before = snapshot();
    std::string out, err;
    ASSERT_EQ(pack(out, err), 0) << err;
    auto after = snapshot();
    // erase returns 1 only if the package was written. What remains must match the first snapshot,
    // so a changed input or a stray file fails the test.
    ASSERT_EQ(after.erase("out/data.bin"), 1u);
    EXPECT_EQ(after, before);
}

} // namespace
