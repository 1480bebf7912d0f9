/*
 * Exercises znFolder, the free path and file helpers beside it, and the directory walk against
 * real files in a folder supplied by the test host. The fixture points a znFolder at "prof" under
 * that folder; tests then act through the folder and check the outcome from outside, through the
 * host or std::filesystem, so a wrong path or a leftover file shows up. The failure tests swap in
 * failing file steps through hostSetFileSteps, a process-wide hook that has to be taken out again
 * before its object goes out of scope. Throughout, a refused or failed call must leave old files
 * as they were.
 */
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/stream.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The host is declared before the folder, so it is built first and destroyed last. The base is set
// in SetUp, once both exist.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        // A fatal failure here makes gtest skip the test body, so the tests can rely on a base
        // being set.
        ASSERT_TRUE(folder.setBase("prof"));
    }
    znTestHost host;
    znFolder folder;
};

TEST_F(FolderTest, PlainPathComponentTable) {
    struct Case {
        const char* text;
        bool plain;
    };
    // Dots are plain characters, so "..." passes while "." and ".." are refused as whole names.
    // The bytes C3 AF are one UTF-8 letter outside the ASCII set; the hex escape ends at the 'v',
    // which is no hex digit.
    const Case cases[] = {
        {"save", true},  {"key-user", true}, {"main.rect", true}, {"A_b.9", true},         {"...", true},
        {".", false},    {"..", false},      {"", false},         {"a/b", false},          {"/etc", false},
        {"a\\b", false}, {"C:", false},      {"a b", false},      {"na\xC3\xAFve", false}, {"tab\t", false},
        {"~", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPlainPathComponent(c.text), c.plain) << c.text;
    // Null is no component here, although buildPath takes a null group, name or extension as left
    // out.
    EXPECT_FALSE(isPlainPathComponent(nullptr));
}

TEST_F(FolderTest, BuildPathTable) {
    const std::string b = host.path("prof");
    EXPECT_EQ(folder.base(), b);
    struct Case {
        const char *group, *name, *extension;
        std::string expected;
    };
    // A part that is null or empty is left out together with its separator. The extension belongs
    // to the name: without a name it is dropped, so "dlog" with "txt" gives base/dlog and not
    // base/dlog.txt.
    const Case cases[] = {
        {"frame", "main", "rect", b + "/frame/main.rect"},
        {"region", nullptr, nullptr, b + "/region"},
        {"dlog", nullptr, "txt", b + "/dlog"},
        {nullptr, "screensize.bin", nullptr, b + "/screensize.bin"},
        {nullptr, "key-user", "ini", b + "/key-user.ini"},
        {"frame", "main", nullptr, b + "/frame/main"},
        {nullptr, nullptr, nullptr, b},
        {"", "main", "", b + "/main"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(folder.buildPath(out, c.group, c.name, c.extension)) << c.expected;
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(FolderTest, NamesThatEscapeAreRefused) {
    const char* bad[] = {"..", ".", "../prof", "a/b", "/etc/passwd", "C:\\saves", "sub\\x", "a b"};
    // Each bad text is tried in all three positions with the other two valid, so no position can
    // lean on the check of another. The output string must keep its old value on refusal.
    for (const char* text : bad) {
        std::string out = "untouched";
        EXPECT_FALSE(folder.buildPath(out, text, "main", "rect")) << "group " << text;
        EXPECT_FALSE(folder.buildPath(out, "frame", text, "rect")) << "name " << text;
        EXPECT_FALSE(folder.buildPath(out, "frame", "main", text)) << "extension " << text;
        EXPECT_EQ(out, "untouched");
    }
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the recorded text is left open.
    EXPECT_EQ(recordedError().rfind("path-name:", 0), 0u);

    // A base is held to the same rule as a group: one plain component, so even the harmless
    // looking "a/b" is refused.
    znFolder other;
    EXPECT_FALSE(other.setBase("../outside"));
    EXPECT_FALSE(other.setBase("a/b"));
    std::string made;
    EXPECT_FALSE(makeProgramSubfolder(made, ".."));
    EXPECT_FALSE(host.fileExists("../outside"));

    znStream* s = nullptr;
    // Had ".." been accepted, prof/../escape.txt would land directly in the host's folder, which
    // is where the next check looks. The same holds for the name "../escape" below.
    EXPECT_FALSE(folder.createWrite(s, "..", "escape", "txt"));
    EXPECT_EQ(s, nullptr);
    EXPECT_FALSE(host.fileExists("escape.txt"));
    EXPECT_FALSE(folder.replaceFile(nullptr, "../escape", "txt", "x", 1));
    EXPECT_FALSE(host.fileExists("escape.txt"));
}

TEST_F(FolderTest, PathTooLongFailsInsteadOfBeingCut) {
    // Every character is plain, so only the length can be the reason for refusal, and the recorded
    // error has to say so.
    const std::string longName(5000, 'n');
    std::string out;
    EXPECT_FALSE(folder.buildPath(out, nullptr, longName.c_str(), "txt"));
    EXPECT_EQ(recordedError(), "path-len");
    znStream* s = nullptr;
    EXPECT_FALSE(folder.createWrite(s, nullptr, longName.c_str(), "txt"));

    // Well past 259 characters, but inside what the system takes: used as it is.
    const std::string group(200, 'g'), name(200, 'n');
    ASSERT_TRUE(folder.buildPath(out, group.c_str(), name.c_str(), "txt"));
    EXPECT_EQ(out, folder.base() + "/" + group + "/" + name + ".txt");
    // The file name is 204 bytes, and the temporary one adds a dot, ".tmp", the process id, a dash
    // and a number. Both must stay within the usual limit of 255 bytes for one component, so a
    // much longer name could be valid for reading and still fail here.
    ASSERT_TRUE(folder.replaceFile(group.c_str(), name.c_str(), "txt", "long", 4));
    ASSERT_TRUE(folder.openRead(s, group.c_str(), name.c_str(), "txt"));
    char back[4] = {};
    EXPECT_TRUE(s->read(back, 1, 4));
    // The buffer holds no terminating zero, so the length is given.
    EXPECT_EQ(std::string(back, 4), "long");
    deleteStream(s);
}

TEST_F(FolderTest, OpenReadsRegularFilesOnly) {
    host.writeFile("prof/frame/main.rect", "0123456789abcdef");
    znStream* s = nullptr;
    ASSERT_TRUE(folder.openRead(s, "frame", "main", "rect"));
    int32_t size = 0;
    ASSERT_TRUE(s->getSize(&size));
    EXPECT_EQ(size, 16);
    deleteStream(s);

    bool found = false;
    // Two answers come back: the return value tells whether the question could be settled, `found`
    // whether a regular file is there. A missing file is therefore a success with `found` false.
    EXPECT_TRUE(folder.exists(found, "frame", "main", "rect"));
    EXPECT_TRUE(found);
    EXPECT_TRUE(folder.exists(found, "frame", "missing", "rect"));
    EXPECT_FALSE(found);

    // fopen would succeed on a folder: it must not count as a file.
    fs::create_directories(host.path("prof/save/slot1.dat"));
    FILE* f = nullptr;
    EXPECT_FALSE(folder.openFile(f, "save", "slot1", "dat"));
    EXPECT_EQ(f, nullptr);
    EXPECT_TRUE(folder.exists(found, "save", "slot1", "dat"));
    EXPECT_FALSE(found);
    EXPECT_FALSE(folder.openRead(s, "save", "slot1", "dat"));
    EXPECT_EQ(s, nullptr);
    // With no name the path is prof/frame, which exists but is a folder.
    EXPECT_FALSE(folder.openRead(s, "frame", nullptr, nullptr)); // the group folder itself
}

TEST_F(FolderTest, CreateWriteMakesTheGroupFolder) {
    znStream* s = nullptr;
    ASSERT_TRUE(folder.createWrite(s, "frame", "main", "rect"));
    ASSERT_TRUE(s->write("abcd", 1, 4));
    deleteStream(s);
    EXPECT_EQ(host.readFile("prof/frame/main.rect"), "abcd");

    // Without a name the file is named after the group, directly in the base.
    ASSERT_TRUE(folder.createWrite(s, "region", nullptr, nullptr));
    ASSERT_TRUE(s->write("3", 1, 1));
    deleteStream(s);
    EXPECT_EQ(host.readFile("prof/region"), "3");

    // Only one level is made, and a vanished base makes it fail.
    fs::remove_all(host.path("prof"));
    EXPECT_FALSE(folder.createWrite(s, "frame", "main", "rect"));
    EXPECT_EQ(s, nullptr);
}

// Success means that a folder is there afterwards, whether this call made it or not. A null name
// stands for the writable root itself.
TEST_F(FolderTest, MakeProgramSubfolderNeedsAFolderAfterwards) {
    std::string path;
    ASSERT_TRUE(makeProgramSubfolder(path, "save"));
    EXPECT_EQ(path, host.path("save"));
    EXPECT_TRUE(fs::is_directory(path));
    ASSERT_TRUE(makeProgramSubfolder(path, "save")); // already there
    ASSERT_TRUE(makeProgramSubfolder(path, nullptr));
    EXPECT_EQ(path, host.folder());

    host.writeFile("taken", "a file");
    // mkdir reports EEXIST for a file as well as for a folder, so that error alone cannot count as
    // success. Unlike buildPath, a failure here empties the output, which held the root's path
    // from the call before.
    EXPECT_FALSE(makeProgramSubfolder(path, "taken"));
    EXPECT_TRUE(path.empty());
}

TEST_F(FolderTest, ReplaceFileWritesAndReplaces) {
    ASSERT_TRUE(folder.replaceFile("save", "slot1", "dat", "first", 5));
    EXPECT_EQ(host.readFile("prof/save/slot1.dat"), "first");
    ASSERT_TRUE(folder.replaceFile("save", "slot1", "dat", "second!", 7));
    EXPECT_EQ(host.readFile("prof/save/slot1.dat"), "second!");
    // Null data is valid with size 0 and gives an empty file; null with a size above 0 is refused,
    // as the slot3 case of the next test shows.
    ASSERT_TRUE(folder.replaceFile("save", "slot1", "dat", nullptr, 0));
    EXPECT_EQ(host.readFile("prof/save/slot1.dat"), "");
    EXPECT_EQ(host.entries("prof/save"), std::vector<std::string>{"slot1.dat"}); // no temporary left
}

TEST_F(FolderTest, ReplaceFileThatCannotBeWrittenKeepsTheOldFile) {
    ASSERT_TRUE(folder.replaceFile("save", "slot1", "dat", "precious", 8));
    // 64 KiB is sixteen times the limit below, so the write cannot complete, whatever size of
    // pieces it is done in.
    const std::string big(64 * 1024, 'z');
    // A file-size limit makes the write fail halfway, as a full disk would.
    EXPECT_EQ(runWithFileSizeLimit(
                  4096, [&] { return folder.replaceFile("save", "slot1", "dat", big.data(), big.size()); }),
              0);
    EXPECT_EQ(host.readFile("prof/save/slot1.dat"), "precious");
    EXPECT_EQ(host.entries("prof/save"), std::vector<std::string>{"slot1.dat"});

    // A folder in the file's place is refused and left alone.
    fs::create_directories(host.path("prof/save/slot2.dat"));
    // rename cannot put a regular file over a folder, so the replace has to fail and still clean
    // up after itself.
    EXPECT_FALSE(folder.replaceFile("save", "slot2", "dat", "x", 1));
    EXPECT_TRUE(fs::is_directory(host.path("prof/save/slot2.dat")));
    EXPECT_FALSE(folder.replaceFile("save", "slot3", "dat", nullptr, 4));
    EXPECT_FALSE(host.fileExists("prof/save/slot3.dat"));
}

TEST_F(FolderTest, ReplaceFileWithAFailingStepKeepsTheOldFile) {
    ASSERT_TRUE(folder.replaceFile("save", "slot1", "dat", "precious", 8));
    znFailingFileSteps steps;
    hostSetFileSteps(&steps);
    const struct {
        const char* step;
        // A reference, so that setting the countdown in the loop reaches the counter inside
        // `steps`; an atomic could not be copied anyway.
        std::atomic<int32_t>& countdown;
    } cases[] = {{"write", steps.failWriteIn}, {"sync", steps.failSyncIn}, {"rename", steps.failRenameIn}};
    // The cases follow the order of a replace: write, sync, rename. After each one the old content
    // must be intact and the folder must hold no second entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        c.countdown = 1;
        // Cleared so that the ENOSPC of the round before cannot satisfy the check below.
        errno = 0;
        EXPECT_FALSE(folder.replaceFile("save", "slot1", "dat", "newer bytes", 11));
        // Removing the temporary file comes after the failure and may itself change errno, so the
        // first cause has to survive the cleanup.
        EXPECT_EQ(errno, ENOSPC) << "the cause is kept for the caller";
        EXPECT_EQ(host.readFile("prof/save/slot1.dat"), "precious");
        EXPECT_EQ(host.entries("prof/save"), std::vector<std::string>{"slot1.dat"});
    }
    // `steps` is a local object: the hook must not point to it after the test ends. The same
    // replace then succeeds, which shows that the failures left nothing in its way.
    hostSetFileSteps(nullptr);
    EXPECT_TRUE(folder.replaceFile("save", "slot1", "dat", "newer bytes", 11));
    EXPECT_EQ(host.readFile("prof/save/slot1.dat"), "newer bytes");
}

// The permission bits of a path, -1 when it is missing.
int modeOf(const std::string& path) {
    struct stat st {};
    // The mask drops the file type but keeps the set-id and sticky bits along with the
    // permissions, so an unexpected one of those would fail a comparison too.
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The data folder is the player's alone: what the game makes there is 0700 or 0600 under the usual
// umask, and what a former version made with wider modes keeps them and still works.
TEST_F(FolderTest, WhatTheGameMakesIsThePlayersAlone) {
    // The umask belongs to the whole process, so it is saved here and put back at the end. With
    // 022 a file made with 0666 would show as 0644 and a folder made with 0777 as 0755, while 0600
    // and 0700 pass through unchanged; a mode that is too wide is thus visible.
    const mode_t umaskBefore = umask(022);
    znStream* s = nullptr;
    ASSERT_TRUE(folder.createWrite(s, "tex", "tex00-a", "png"));
    deleteStream(s);
    ASSERT_TRUE(folder.replaceFile("frame", "main", "rect", "r", 1));
    ASSERT_TRUE(folder.replaceFile(nullptr, "key-user", "ini", "k", 1));
    std::string made;
    ASSERT_TRUE(makeProgramSubfolder(made, "save"));
    ASSERT_TRUE(replaceFileAtPath(made + "/game.sav", "g", 1));
    // Paths are relative to the writable root: "save" comes from makeProgramSubfolder and so lies
    // beside "prof", not in it.
    const struct {
        const char* path;
        int mode;
    } cases[] = {
        {"prof", 0700},         {"prof/tex", 0700},         {"prof/tex/tex00-a.png", 0600},
        {"prof/frame", 0700},   {"prof/frame/main.rect", 0600}, {"prof/key-user.ini", 0600},
        {"save", 0700},         {"save/game.sav", 0600},
    };
    for (const auto& c : cases) EXPECT_EQ(modeOf(host.path(c.path)), c.mode) << c.path;

    // Made before, wider: the folder keeps its mode and takes new files of the player's; a file
    // written over is the player's from then on.
    fs::create_directories(host.path("prof/old"));
    // chmod sets the mode exactly, whereas the mode given at creation is cut by the umask.
    chmod(host.path("prof/old").c_str(), 0755);
    host.writeFile("prof/old/kept.bin", "before");
    chmod(host.path("prof/old/kept.bin").c_str(), 0644);
    ASSERT_TRUE(folder.replaceFile("old", "new", "bin", "n", 1));
    EXPECT_EQ(modeOf(host.path("prof/old")), 0755);
    EXPECT_EQ(modeOf(host.path("prof/old/new.bin")), 0600);
    EXPECT_EQ(modeOf(host.path("prof/old/kept.bin")), 0644);
    ASSERT_TRUE(folder.openRead(s, "old", "kept", "bin"));
    deleteStream(s);
    ASSERT_TRUE(folder.replaceFile("old", "kept", "bin", "after", 5));
    EXPECT_EQ(host.readFile("prof/old/kept.bin"), "after");
    // The rename puts a newly made file under the old name, so the old 0644 goes away with the old
    // file instead of being carried over.
    EXPECT_EQ(modeOf(host.path("prof/old/kept.bin")), 0600);
    umask(umaskBefore);
}

// A temporary name needs a leading dot, a target that is not empty, and an ending of ".tmp",
// digits, a dash and digits. Only the last such ending is cut: ".a.tmp1-2.tmp3-4" stands for
// "a.tmp1-2", itself a legal file name. These rules must stay in step with the names
// replaceFileAtPath makes.
TEST(ReplaceTempNames, OnlyTheReplacesOwnNamesAreTemporary) {
    const struct {
        const char* name;
        const char* target; // null: not a temporary name
    } cases[] = {
        {".game.sav.tmp123-0", "game.sav"},
        {".profile 0101-120000 room.tmp9-42", "profile 0101-120000 room"},
        {".a.tmp1-2.tmp3-4", "a.tmp1-2"},
        {"game.sav.tmp123-0", nullptr}, // no leading dot: a name of its own
        {".tmp1-2", nullptr},
        {".x.tmp-2", nullptr},
        {".x.tmp1-", nullptr},
        {".x.tmp12", nullptr},
        {".x.tmp1-2a", nullptr},
        {".x.tmpa-2", nullptr},
        {".hidden", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string target;
        EXPECT_EQ(replaceTempTarget(c.name, target), c.target != nullptr) << c.name;
        // The target is checked only for accepted names; what it holds after a refusal is left
        // open.
        if (c.target) {
            EXPECT_EQ(target, c.target) << c.name;
        }
    }
    std::string unused;
    EXPECT_FALSE(replaceTempTarget(nullptr, unused)) << "null name";
}

TEST_F(FolderTest, ReplaceLeavesOnlyItsOwnTemporaryNameWhenKilled) {
    // A replace killed after its write leaves exactly the kind of name replaceTempTarget knows.
    struct Keep : znFailingFileSteps {
        std::string kept;
        int rename(const char* from, const char*) override {
            // The replace removes its temporary file once the rename fails, so this call is where
            // the test can learn the name it used.
            kept = from;
            errno = EIO;
            return -1;
        }
    } keep;
    hostSetFileSteps(&keep);
    EXPECT_FALSE(folder.replaceFile("save", "slot1", "dat", "x", 1));
    hostSetFileSteps(nullptr);
    // replaceTempTarget takes a bare file name, so the folder part is cut off. Without a slash,
    // npos + 1 wraps to 0 and the whole string is kept.
    const std::string base = keep.kept.substr(keep.kept.rfind('/') + 1);
    std::string target;
    EXPECT_TRUE(replaceTempTarget(base.c_str(), target)) << base;
    EXPECT_EQ(target, "slot1.dat");
}

TEST_F(FolderTest, WholeFileReadsTellMissingFromUnreadable) {
    host.writeFile("prof/f.bin", "abcdef");
    fs::create_directories(host.path("prof/dir.bin"));
    const std::string base = folder.base() + "/";
    std::vector<uint8_t> bytes;
    znWholeFile r = readWholeFile(base + "f.bin", 16, bytes);
    EXPECT_EQ(r.outcome, znFileRead::done);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
    // The limit is inclusive: 6 bytes pass a limit of 6 and fail a limit of 5, where fileSize
    // still reports the 6 bytes found.
    r = readWholeFile(base + "f.bin", 6, bytes);
    EXPECT_EQ(r.outcome, znFileRead::done) << "exactly the limit";
    r = readWholeFile(base + "f.bin", 5, bytes);
    EXPECT_EQ(r.outcome, znFileRead::tooLarge);
    EXPECT_EQ(r.fileSize, 6);
    EXPECT_EQ(readWholeFile(base + "none.bin", 16, bytes).outcome, znFileRead::missing);
    r = readWholeFile(base + "dir.bin", 16, bytes);
    EXPECT_EQ(r.outcome, znFileRead::failed) << "a folder in the file's place is not a missing file";
    EXPECT_EQ(r.error, EISDIR);
    // f.bin is a regular file, so nothing can lie below it. The system reports that differently
    // from a missing name, and only the latter may come out as missing.
    EXPECT_EQ(readWholeFile(base + "f.bin/x", 16, bytes).outcome, znFileRead::failed) << "ENOTDIR";
    host.writeFile("prof/empty.bin", "");
    // The fill shows whether a read touched the buffer. The empty file leaves it alone, and f.bin
    // with 6 bytes for 4 places must be turned down by its size before any byte is copied.
    char buffer[4] = {'z', 'z', 'z', 'z'};
    r = readWholeFile(base + "empty.bin", buffer, sizeof buffer);
    EXPECT_EQ(r.outcome, znFileRead::done);
    EXPECT_EQ(r.fileSize, 0);
    r = readWholeFile(base + "f.bin", buffer, sizeof buffer);
    EXPECT_EQ(r.outcome, znFileRead::tooLarge);
    EXPECT_EQ(std::string(buffer, 4), "zzzz") << "nothing read into a buffer too small";
}

TEST_F(FolderTest, RemoveFile) {
    host.writeFile("prof/save/old.dat", "x");
    EXPECT_TRUE(folder.removeFile("save", "old", "dat"));
    EXPECT_FALSE(host.fileExists("prof/save/old.dat"));
    EXPECT_FALSE(folder.removeFile("save", "old", "dat"));
    // prof/save is empty by now, so the C function remove would delete it on POSIX. The call has
    // to refuse folders rather than count on their being full.
    EXPECT_FALSE(folder.removeFile("save", nullptr, nullptr)); // a folder
    EXPECT_TRUE(fs::is_directory(host.path("prof/save")));
}

// Records each path a walk offers and can end the walk early. The callback is static because
// walkDirectory takes a plain function pointer; the object itself travels as the context.
struct Walk {
    std::vector<std::string> offered;
    size_t stopAfter = 0;
    static bool callback(void* context, const char* fullPath) {
        Walk& w = *static_cast<Walk*>(context);
        w.offered.push_back(fullPath);
        // The path is counted before the test, so stopAfter 1 gives 1 < 1 and stops after the
        // first path; 0 means no limit.
        return w.stopAfter == 0 || w.offered.size() < w.stopAfter;
    }
};

TEST_F(FolderTest, WalkDirectoryFiltersByExtension) {
    host.writeFile("w/a.txt", "");
    host.writeFile("w/b.TxT", "");
    host.writeFile("w/c.log", "");
    host.writeFile("w/txt", "");
    host.writeFile("w/d.tar.txt", "");
    host.writeFile("w/sub/e.txt", "");
    const std::string root = host.path("w");

    Walk flat;
    // Case is ignored on both sides: "TXT" finds a.txt and b.TxT. Only what follows the last dot
    // counts, so d.tar.txt matches, and the file called just "txt" has no extension and does not.
    EXPECT_TRUE(walkDirectory(root.c_str(), "TXT", false, Walk::callback, &flat));
    // Directories are listed in no fixed order, so the paths are sorted before they are compared.
    std::sort(flat.offered.begin(), flat.offered.end());
    EXPECT_EQ(flat.offered,
              (std::vector<std::string>{root + "/a.txt", root + "/b.TxT", root + "/d.tar.txt"}));

    Walk deep;
    EXPECT_TRUE(walkDirectory(root.c_str(), "txt", true, Walk::callback, &deep));
    EXPECT_EQ(deep.offered.size(), 4u);
    EXPECT_NE(std::find(deep.offered.begin(), deep.offered.end(), root + "/sub/e.txt"), deep.offered.end());

    Walk all;
    EXPECT_TRUE(walkDirectory(root.c_str(), nullptr, false, Walk::callback, &all));
    // Without a filter the five files directly in w are offered; the folder "sub" is not, so a
    // callback gets files only.
    EXPECT_EQ(all.offered.size(), 5u);

    Walk stop;
    stop.stopAfter = 1;
    // A stop by the callback returns false just as a missing folder does below. A caller that
    // needs to tell them apart must look at its own context.
    EXPECT_FALSE(walkDirectory(root.c_str(), nullptr, true, Walk::callback, &stop));
    EXPECT_EQ(stop.offered.size(), 1u);

    Walk none;
    EXPECT_FALSE(walkDirectory(host.path("missing").c_str(), "txt", false, Walk::callback, &none));
    EXPECT_TRUE(none.offered.empty());
}

} // namespace
