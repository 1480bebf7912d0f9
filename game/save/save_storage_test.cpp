/*
 * Checks the save storage's record contract, the bytes it puts in the save folder and how it
 * starts up. A table of small step scripts runs against both modes, so a file per record and one
 * shared image must give the same answers to open, read, write, seek, list and remove. The other
 * tests use the fixture to prepare a storage, write records through it, then compare its answers
 * with the bytes and names found in the folder. At most one record is open at a time, so each open
 * must be closed before the next. The last tests feed the start-up with settings texts, good and
 * bad, and read the demo data's own settings.
 */
#include "game/save/save_storage.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "game/save/test_save.h"
#include "tests/support/test_chunk_bytes.h"
#include "tests/support/test_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One step of a record case. Ops: W open for writing, R open for reading, w write the bytes,
// x write with a negative count, r read `n` bytes (expecting `bytes` when it succeeds), s seek by
// `n`, z size is `n`, S write a short string, T read one (expecting `bytes`), C close, M the last
// open told "missing", L list the records (expecting their names joined by commas), D remove one.
struct Op {
    char op;
    // Holds the record's name, the bytes to write, or the result to compare with, depending on the
    // op.
    std::string arg;
    // Serves as a byte count for r, an offset for s and the expected size for z. The ops that
    // ignore it carry 0.
    int32_t n;
    bool expect;
};

// The steps share one storage, so each depends on what the earlier ones left behind. A script must
// end with no record open, which the runner checks after the last step.
struct RecordCase {
    const char* what;
    std::vector<Op> ops;
};

// Each pair straddles a limit: 15 bytes is the longest short string accepted and 16 is refused,
// while a name of 63 bytes is accepted and 64 refused. They must stand above the table, because it
// copies them while it is being initialised and objects in one source file are initialised in
// order.
const std::string fifteen(15, 'f'), sixteen(16, 's'), name63(63, 'n'), name64(64, 'n');

// clang-format off
const RecordCase recordCases[] = {
    {"double open",
     {{'W', "a", 0, true}, {'W', "b", 0, false}, {'R', "a", 0, false}, {'C', "", 0, true}, {'C', "", 0, true},
      {'R', "a", 0, true}, {'W', "a", 0, false}, {'R', "a", 0, false}, {'C', "", 0, true}}},
    {"write on a read record",
     {{'W', "a", 0, true}, {'w', "xy", 0, true}, {'C', "", 0, true}, {'R', "a", 0, true},
      {'w', "z", 0, false}, {'C', "", 0, true}, {'R', "a", 0, true}, {'r', "xy", 2, true}, {'C', "", 0, true}}},
    {"write without a record",
     {{'w', "x", 0, false}, {'S', "x", 0, false}, {'r', "", 1, false}, {'s', "", 0, false},
      {'z', "", 0, false}, {'C', "", 0, true}}},
    {"reads past the end",
     {{'W', "a", 0, true}, {'w', "abc", 0, true}, {'C', "", 0, true}, {'R', "a", 0, true},
      {'r', "", 4, false}, {'r', "abc", 3, true}, {'r', "", 1, false}, {'r', "", 0, true}, {'C', "", 0, true}}},
    {"seek limits",
     {{'W', "a", 0, true}, {'w', "abcdef", 0, true}, {'C', "", 0, true}, {'R', "a", 0, true},
      {'s', "", -1, false}, {'s', "", 6, true}, {'r', "", 1, false}, {'s', "", 1, false}, {'s', "", -6, true},
      {'s', "", 2, true}, {'r', "cd", 2, true}, {'z', "", 6, true}, {'C', "", 0, true}}},
    {"seek back while writing overwrites",
     {{'W', "b", 0, true}, {'w', "1234", 0, true}, {'s', "", -2, true}, {'w', "x", 0, true}, {'s', "", 2, false},
      {'s', "", 1, true}, {'z', "", 4, true}, {'C', "", 0, true}, {'R', "b", 0, true}, {'r', "12x4", 4, true},
      {'C', "", 0, true}}},
    {"short strings of 0 and 15 bytes",
     {{'W', "a", 0, true}, {'S', "", 0, true}, {'S', fifteen, 0, true}, {'C', "", 0, true}, {'R', "a", 0, true},
      {'z', "", 17, true}, {'T', "", 0, true}, {'T', fifteen, 0, true}, {'T', "", 0, false}, {'C', "", 0, true}}},
    {"a short string of 16 bytes spoils the record",
     {{'W', "a", 0, true}, {'w', "old", 0, true}, {'C', "", 0, true}, {'W', "a", 0, true}, {'S', "x", 0, true},
      {'S', sixteen, 0, false}, {'w', "more", 0, false}, {'C', "", 0, false}, {'R', "a", 0, true},
      {'r', "old", 3, true}, {'C', "", 0, true}, {'W', "new", 0, true}, {'S', sixteen, 0, false},
      {'C', "", 0, false}, {'R', "new", 0, false}, {'M', "", 0, true}}},
    {"a length byte of 16 is refused",
     {{'W', "a", 0, true}, {'w', "\x10" + sixteen, 0, true}, {'C', "", 0, true}, {'R', "a", 0, true},
      {'T', "", 0, false}, {'C', "", 0, true}}},
    {"a failed write discards the record",
     {{'W', "a", 0, true}, {'w', "old", 0, true}, {'C', "", 0, true}, {'W', "a", 0, true},
      {'w', "newer", 0, true}, {'x', "", 0, false}, {'C', "", 0, false}, {'R', "a", 0, true},
      {'r', "old", 3, true}, {'C', "", 0, true}}},
    {"a zero-length write appends nothing",
     {{'W', "a", 0, true}, {'w', "", 0, true}, {'S', "", 0, true}, {'C', "", 0, true}, {'R', "a", 0, true},
      {'z', "", 1, true}, {'C', "", 0, true}}},
    {"missing is told apart",
     {{'R', "none", 0, false}, {'M', "", 0, true}, {'W', "a", 0, true}, {'C', "", 0, true},
      {'R', "a", 0, true}, {'M', "", 0, false}, {'C', "", 0, true}, {'R', ".a", 0, false}, {'M', "", 0, false}}},
    {"refused names",
     {{'W', "", 0, false}, {'W', ".hidden", 0, false}, {'W', " lead", 0, false}, {'W', name64, 0, false},
      {'W', "a/b", 0, false}, {'W', "..", 0, false}, {'W', "tab\there", 0, false}, {'W', "\xc3\xa9", 0, false},
      {'W', name63, 0, true}, {'C', "", 0, true}, {'W', "profile 0101-120000 room", 0, true},
      {'C', "", 0, true}, {'R', name63, 0, true}, {'C', "", 0, true}}},
    {"listed and removed",
     {{'L', "", 0, true}, {'W', "a", 0, true}, {'C', "", 0, true}, {'W', "b", 0, true}, {'C', "", 0, true},
      {'W', "profile 0101-120000 c", 0, true}, {'C', "", 0, true}, {'L', "a,b,profile 0101-120000 c", 0, true},
      {'D', "b", 0, true}, {'L', "a,profile 0101-120000 c", 0, true}, {'D', "b", 0, true}, {'R', "b", 0, false},
      {'M', "", 0, true}, {'D', ".b", 0, false}, {'D', "", 0, false}, {'R', "a", 0, true}, {'L', "", 0, false},
      {'D', "a", 0, false}, {'C', "", 0, true}, {'D', "profile 0101-120000 c", 0, true}, {'L', "a", 0, true}}},
};
// clang-format on

class RecordContract : public ::testing::TestWithParam<int32_t>, protected SaveFixture {};

// Runs the whole table once for each mode. The steps use EXPECT, so after a mismatch the script
// goes on and later failures may only follow from the first; the trace gives the case and the step
// number.
TEST_P(RecordContract, Cases) {
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case.
        fs::remove_all(host.path("save"));
        // The removal above also took the folder that the fixture's constructor had set, so the
        // base is set again before a storage is built on it.
        ASSERT_TRUE(folder.setBase("save"));
        auto storage = prepared(GetParam());
        ASSERT_TRUE(storage);
        vqSaveStorage& io = *storage;
        int32_t index = 0;
        for (const Op& op : c.ops) {
            SCOPED_TRACE(::testing::Message() << "step " << index++ << " " << op.op << " " << op.arg);
            // Negative seek offsets are clamped to 0 before sizing. The 16 spare bytes hold the
            // longest short string, 15 bytes, and its end mark; a read of 4 gets 20 bytes.
            std::string buffer(size_t(std::max(op.n, 0)) + 16, '\0');
            // No record can have this size, so a call that reports success without filling it in
            // fails the comparison.
            int32_t size = -1;
            switch (op.op) {
            case 'W':
                EXPECT_EQ(io.openWrite(op.arg.c_str()), op.expect);
                break;
            case 'R':
                EXPECT_EQ(io.openRead(op.arg.c_str()), op.expect);
                break;
            case 'w':
                // The length comes from the string's size rather than from an end mark, so an
                // empty argument makes a true zero-length write.
                EXPECT_EQ(io.write(op.arg.data(), 1, int32_t(op.arg.size())), op.expect);
                break;
            case 'x':
                // The negative count must fail and spoil the open record: the close that follows
                // is also expected to fail, and the older record must still read "old".
                EXPECT_EQ(io.write("x", 1, -1), op.expect);
                break;
            case 'r':
                EXPECT_EQ(io.read(buffer.data(), 1, op.n), op.expect);
                // After a refused read the buffer's content is left unchecked. The refusal must
                // not move the position either: with "abc" stored, a read of 4 fails and the next
                // read of 3 still gives "abc".
                if (op.expect) {
                    EXPECT_EQ(buffer.substr(0, size_t(op.n)), op.arg);
                }
                break;
            case 's':
                // The offset counts from the current position and must land between 0 and the
                // record's size. In "seek limits" the record has 6 bytes: +6 reaches the end, +1
                // is refused, -6 returns to 0, +2 moves on, and the next two bytes are "cd".
                EXPECT_EQ(io.seek(op.n, 1), op.expect);
                break;
            case 'z':
                EXPECT_EQ(io.size(size), op.expect);
                if (op.expect) {
                    EXPECT_EQ(size, op.n);
                }
                break;
            case 'S':
                // A short string is stored as one length byte and then its bytes. Strings of 0 and
                // 15 bytes therefore take 1 + 16 = 17 bytes, the size that case expects.
                EXPECT_EQ(io.writeShortString(op.arg.c_str()), op.expect);
                break;
            case 'T':
                EXPECT_EQ(io.readShortString(buffer.data()), op.expect);
                if (op.expect) {
                    EXPECT_STREQ(buffer.c_str(), op.arg.c_str());
                }
                break;
            case 'C':
                // Closing with nothing open succeeds. Closing a spoiled write fails, and this is
                // where the caller learns that the old record was kept, or that no new one was
                // made.
                EXPECT_EQ(io.close(), op.expect);
                break;
            case 'M':
                EXPECT_EQ(io.missingRecord(), op.expect);
                break;
            case 'L': {
                std::vector<std::string> names;
                // Listing is refused while a record is open. The order counts as well, since the
                // names are joined as they come and compared as one text.
                EXPECT_EQ(io.listRecords(names), op.expect);
                std::string joined;
                for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
                if (op.expect) {
                    EXPECT_EQ(joined, op.arg);
                }
                break;
            }
            case 'D':
                // Removing a record that does not exist succeeds, so a repeated removal does no
                // harm. A name that breaks the naming rules is refused, and so is a removal while
                // a record is open.
                EXPECT_EQ(io.removeRecord(op.arg.c_str()), op.expect);
                break;
            default:
                // FAIL returns from the test body, so a mistyped op ends the whole run for this
                // mode, not just the case.
                FAIL() << "unknown op";
            }
        }
        EXPECT_FALSE(io.recordOpen());
    }
}

// GoogleTest appends the lambda's text to the test name, which must be unique and made of letters,
// digits and underscores. A failure then shows its mode by name instead of by index.
INSTANTIATE_TEST_SUITE_P(Modes, RecordContract,
                         ::testing::Values(vqSaveStorage::modeDisk, vqSaveStorage::modeMemory),
                         [](const auto& test) { return test.param == 1 ? "im_disk" : "on_mem"; });

class SaveStorageTest : public ::testing::Test, protected SaveFixture {};

// The image file holds the chunks back to back and nothing else; a rewritten record moves last.
TEST_F(SaveStorageTest, GoldenImageBytes) {
    auto storage = prepared(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage && storage->preparationFinished());
    ASSERT_TRUE(putRecord(*storage, "flgG", std::string("\x01\x02\x03\x04\x05", 5)));
    // The length is passed because the last byte is zero, and a string built from the bare literal
    // would stop before it.
    ASSERT_TRUE(putRecord(*storage, "lasttime.bin", std::string("\xea\x07\x0c\x18\x17\x3b\x3a\x00", 8)));
    // Replaces the five-byte record with one byte. The new chunk goes behind lasttime.bin, so the
    // golden bytes below start with lasttime.bin although flgG was written first.
    ASSERT_TRUE(putRecord(*storage, "flgG", std::string("\x09", 1)));
    EXPECT_TRUE(storage->changed());
    ASSERT_TRUE(storage->requestSave());
    EXPECT_FALSE(storage->changed()) << "cleared when the image is handed to the job";
    int32_t result = -1;
    // The job writes the file, so the folder may be looked at only after this wait has returned
    // the result.
    ASSERT_TRUE(storage->waitJob(-1, result));
    EXPECT_EQ(result, vqSaveResult::done);
    // rest = 16 + L + D: 16 + 12 + 8 = 36 and 16 + 4 + 1 = 21.
    const std::string golden = std::string("QIFF\x24\0\0\0NAME\x0c\0\0\0lasttime.binDATA\x08\0\0\0", 36) +
                               std::string("\xea\x07\x0c\x18\x17\x3b\x3a\x00", 8) +
                               std::string("QIFF\x15\0\0\0NAME\x04\0\0\0flgGDATA\x01\0\0\0\x09", 29);
    // The file has 44 bytes for lasttime.bin and 29 for flgG, 73 in all, and is not padded to the
    // image's size.
    EXPECT_EQ(saved("game.sav"), golden);
    EXPECT_EQ(files(), std::vector<std::string>{"game.sav"});
    const std::string inImage(reinterpret_cast<const char*>(storage->image().image()), testMemSize);
    // In memory the unused tail must be zero: 512 - 73 = 439 bytes. This also shows that nothing
    // of the longer first flgG chunk stays behind.
    EXPECT_EQ(inImage, golden + std::string(testMemSize - golden.size(), '\0'));

    // In "im_disk" each record is a file of exactly its bytes.
    auto disk = prepared(vqSaveStorage::modeDisk);
    ASSERT_TRUE(putRecord(*disk, "flgG", std::string("\x01\x02\x03\x04\x05", 5)));
    // The bytes are in the folder as soon as the record is closed, with no save request in
    // between.
    EXPECT_EQ(saved("flgG"), std::string("\x01\x02\x03\x04\x05", 5));
    EXPECT_FALSE(disk->changed()) << "nothing waits to be saved in im_disk";
}

// A chunk must fit the image beside the others; a record that does not leaves the old one.
TEST_F(SaveStorageTest, ARecordTooLargeForTheImageKeepsTheOldOne) {
    // A chunk takes 24 bytes plus its name and data. Here a takes 24 + 1 + 50 = 75 and b takes 24
    // + 1 + 20 = 45, so 120 of the 128 bytes are used.
    auto storage = prepared(vqSaveStorage::modeMemory, 128);
    ASSERT_TRUE(putRecord(*storage, "a", std::string(50, 'a')));
    ASSERT_TRUE(putRecord(*storage, "b", std::string(20, 'b')));
    // The chunk would need 24 + 1 + 104 = 129 bytes, one more than the whole image.
    EXPECT_FALSE(putRecord(*storage, "a", std::string(128 - 24, 'A'))) << "past the image";
    // The new chunk needs 85 bytes, and 85 + 45 = 130 is over 128 even with the old a taken out.
    EXPECT_FALSE(putRecord(*storage, "a", std::string(60, 'A'))) << "fits alone, not beside b";
    EXPECT_EQ(getRecord(*storage, "a"), std::string(50, 'a'));
    // The data is 58 bytes, so the chunk is 83 and 83 + 45 = 128. It fits only because the room of
    // the record being replaced counts as free.
    EXPECT_TRUE(putRecord(*storage, "a", std::string(128 - 24 - 1 - 45, 'A'))) << "exactly fills the image";
}

// A caller may treat a missing record as an empty slot, so the flag must be true only when nothing
// has that name, and false when something is there but cannot be read.
TEST_F(SaveStorageTest, DiskRecordsTellMissingFromUnreadable) {
    auto storage = prepared(vqSaveStorage::modeDisk);
    fs::create_directories(savePath("profile0"));
    EXPECT_FALSE(storage->openRead("profile0"));
    EXPECT_FALSE(storage->missingRecord()) << "a folder in the record's place is no empty slot";
    EXPECT_FALSE(storage->openRead("profile1"));
    EXPECT_TRUE(storage->missingRecord());
    // A record larger than 16 MiB is unreadable (a sparse file costs no disk).
    putSaved("profile2", "");
    ASSERT_EQ(truncate(savePath("profile2").c_str(), vqSaveStorage::largestDiskRecord + 1), 0);
    EXPECT_FALSE(storage->openRead("profile2"));
    EXPECT_FALSE(storage->missingRecord());
    // The limit itself is still allowed: one byte more was refused above, and exactly this size
    // opens.
    ASSERT_EQ(truncate(savePath("profile2").c_str(), vqSaveStorage::largestDiskRecord), 0);
    EXPECT_TRUE(storage->openRead("profile2"));
    EXPECT_TRUE(storage->close());
    // Writing over a folder fails and leaves it.
    EXPECT_FALSE(putRecord(*storage, "profile0", "x"));
    EXPECT_TRUE(fs::is_directory(savePath("profile0")));
}

// Write, sync or rename failing under the replace: close fails and the old record stays whole.
TEST_F(SaveStorageTest, DiskWriteFaultsKeepTheOldRecord) {
    auto storage = prepared(vqSaveStorage::modeDisk);
    ASSERT_TRUE(putRecord(*storage, "profile0", "the old record"));
    znFailingFileSteps steps;
    hostSetFileSteps(&steps);
    // Each pass arms one counter, so the write, the sync and the rename fail in turn. Whichever
    // fails, the old bytes must remain and the temporary file must be gone.
    for (std::atomic<int32_t>* countdown : {&steps.failWriteIn, &steps.failSyncIn, &steps.failRenameIn}) {
        *countdown = 1;
        EXPECT_FALSE(putRecord(*storage, "profile0", "a newer record"));
        EXPECT_EQ(saved("profile0"), "the old record");
        EXPECT_EQ(files(), std::vector<std::string>{"profile0"}) << "no temporary file left";
    }
    // The host was given a pointer to a local object, so it must be taken back before the test
    // returns. The loop uses EXPECT, not ASSERT, so a failed check still reaches this line.
    hostSetFileSteps(nullptr);
    EXPECT_TRUE(putRecord(*storage, "profile0", "a newer record"));
    EXPECT_EQ(saved("profile0"), "a newer record");
}

TEST_F(SaveStorageTest, StartRemovesOnlyTheReplacesLeftovers) {
    const std::vector<std::string> leftovers = {".profile0.tmp123-4", ".game.sav.tmp77-0",
                                                ".profile 0101-120000 room.tmp5-12"};
    // Each name misses one part of the pattern of a dot, a valid record name, ".tmp", digits, a
    // dash and digits. In turn they lack the suffix, the leading dot, the last digits and a valid
    // record name; the last is an ordinary record.
    const std::vector<std::string> kept = {".notes", "x.tmp1-2", ".x.tmp1-", ".\xc3\xa9.tmp1-1", "profile0"};
    for (int32_t mode : {vqSaveStorage::modeDisk, vqSaveStorage::modeMemory}) {
        SCOPED_TRACE(mode);
        for (const std::string& name : leftovers) putSaved(name, "half");
        for (const std::string& name : kept) putSaved(name, "keep");
        // Only init has run here, with no start-up update, so the leftovers must already be gone
        // when init returns.
        auto storage = make(mode);
        ASSERT_TRUE(storage);
        std::vector<std::string> expected = kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files(), expected);
    }
}

TEST_F(SaveStorageTest, InitFromSectionSave) {
    // The rows cover the edges of each setting. The mode's text must match in case, and mem_size
    // must be a plain positive number that fits int32_t, so 2147483648 is refused as one above the
    // largest value. mem_name must not contain a path.
    struct Case {
        const char* section; // null: no section at all
        int32_t mode;        // 0: init fails
        const char* error;   // part of the recorded error
    } cases[] = {
        {"mode = im_disk\n", vqSaveStorage::modeDisk, ""},
        {"mode = on_mem\nmem_size = 1048576\nmem_name = game.sav\n", vqSaveStorage::modeMemory, ""},
        {"mode = IM_DISK\n", 0, "save(mode):IM_DISK"},
        {"mode = on_mem\nmem_size = 0\nmem_name = game.sav\n", 0, "save(mem_size):0"},
        {"mode = on_mem\nmem_size = -5\nmem_name = game.sav\n", 0, "save(mem_size):-5"},
        {"mode = on_mem\nmem_size = 2147483648\nmem_name = game.sav\n", 0, "save(mem_size):2147483648"},
        {"mode = on_mem\nmem_size = 12k\nmem_name = game.sav\n", 0, "save(mem_size):12k"},
        {"mode = on_mem\nmem_size = 4096\nmem_name = ../game.sav\n", 0, "save(mem_name):../game.sav"},
        {"mode = on_mem\nmem_size = 4096\nmem_name = a/b\n", 0, "save(mem_name):a/b"},
        {"mode = on_mem\nmem_size = 4096\n", 0, "mem_name"},
        {"mem_size = 4096\n", 0, "mode"},
        {nullptr, 0, "no save.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section ? c.section : "none");
        // The error record is set up again for each row, because the check below searches it for
        // this row's text.
        errorInit();
        // Without this the row that has no section would find the save.ini written for the row
        // before it.
        fs::remove_all(host.path("data"));
        if (c.section) host.writeFile("data/system/save.ini", c.section);
        znFolder data;
        ASSERT_TRUE(data.setBase("data"));
        znCatalog catalog;
        catalog.firstFolder = &data;
        vqSaveStorage storage;
        EXPECT_EQ(storage.init(catalog, &folder), c.mode != 0);
        EXPECT_EQ(storage.mode(), c.mode);
        EXPECT_EQ(storage.ready(), c.mode != 0);
        if (c.mode == 0) {
            EXPECT_NE(recordedError().find(c.error), std::string::npos) << recordedError();
        } else {
            // A second init on a ready storage must be refused, even with the same valid settings.
            EXPECT_FALSE(storage.init(catalog, &folder)) << "refused when ready";
        }
        if (c.mode == 0) {
            EXPECT_FALSE(storage.openWrite("flgG"));
        }
    }
}

} // namespace

namespace {

TEST(SaveConfig, TheDemoDataKeepsOneImageOfOneMebibyte) {
    znTestHost host;
    // The folder "data" is looked up under the program folder, so that is pointed at the source
    // tree while the real settings are read. It goes back to the test host's folder afterwards.
    hostSetProgramFolder(testSourceDir());
    znFolder data;
    ASSERT_TRUE(data.setBase("data"));
    znCatalog catalog;
    catalog.firstFolder = &data;
    vqSaveConfig config;
    EXPECT_TRUE(readSaveConfig(catalog, config));
    hostSetProgramFolder(host.folder());
    EXPECT_EQ(config.mode, vqSaveStorage::modeMemory);
    EXPECT_EQ(config.memSize, 1048576);
    EXPECT_EQ(config.memName, "game.sav");
}

} // namespace
