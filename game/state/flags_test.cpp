/*
 * Tests a set of on/off bits that is described by catalog sections, kept as a small binary record
 * and addressed by number or by name. The base fixture loads one set without storage; the derived
 * one adds an in-memory storage and a second set that keeps its own record there. Results are
 * compared as exact record bytes, log lines and recorded error texts, so a change to one of those
 * formats shows up here. Several tests build on the bits their earlier lines left, so the order of
 * statements matters.
 */
#include "game/state/flags.h"

#include "game/save/memory_records.h"
#include "game/state/state_log.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 20 flags in 3 bytes; flags 10 to 12 named.
const char* const userSection = "version = 3\nflag_num = 20\nname_begin = 10\nname_num = 3\n"
                                "no0010 = door\nno0011 = key\nno0012 = boss\n";
// 16 flags fill exactly 2 bytes, so unlike the user set there are no spare bits after the last
// flag.
const char* const globalSection = "version = 7\nflag_num = 16\nname_begin = 4\nname_num = 2\n"
                                  "no0004 = seen_intro\nno0005 = beat_game\n";

// The set keeps the log pointer it is loaded with and writes to it on later changes, so the log is
// declared before the set and outlives it.
class Flags : public ::testing::Test {
protected:
    void SetUp() override {
        // The extension carries the same version as its main section, which loadExtension
        // requires.
        ASSERT_TRUE(
            stateCatalog(catalog, {{"flgU", userSection},
                                   {"flgU_ext", "version = 3\nname_begin = 15\nname_num = 1\nno0015 = ext\n"},
                                   {"flgG", globalSection},
                                   {"bare", "version = 1\nflag_num = 8\nname_begin = 0\nname_num = 0\n"}}));
        // Without a storage the set has no record of its own, so changes stay in memory.
        ASSERT_TRUE(user.load(catalog, "flgU", nullptr, &log));
    }
    znTestHost host;
    znCatalog catalog;
    vqRecordingStateLog log;
    vqFlags user;
};

// The header is two 32-bit numbers, lowest byte first: the version 3, then the byte count, which
// is 3 because 20 flags need 2 full bytes and half of another.
TEST_F(Flags, StoredFormIsVersionCountThenBitsLowestFirst) {
    ASSERT_TRUE(user.set(2));
    ASSERT_TRUE(user.set(9));
    // Byte 0 comes out as 0x04 and not 0x06: a fresh set reports flag 1 as on without holding its
    // bit, while clearAll stores the bit, hence the 0x02 further down.
    ASSERT_TRUE(user.set(19));
    // Flag 2 is bit 2 of byte 0, flag 9 bit 1 of byte 1, flag 19 bit 3 of byte 2.
    EXPECT_EQ(writtenSlot(user), std::string("\x03\0\0\0\x03\0\0\0\x04\x02\x08", 11));
    user.clearAll();
    EXPECT_EQ(writtenSlot(user), std::string("\x03\0\0\0\x03\0\0\0\x02\0\0", 11))
        << "flag 1 on after a clear";

    vqMemoryRecords io;
    // 0x05 has flags 0 and 2 on. Reading drops bit 0 and adds bit 1, which gives 0x06.
    io.records["r"] = std::string("\x03\0\0\0\x03\0\0\0\x05\x80\xFF", 11);
    ASSERT_TRUE(io.openRead("r"));
    ASSERT_TRUE(user.readSlot(io));
    EXPECT_EQ(user.bits()[0], 0x06) << "flag 0 forced off, flag 1 on";
    EXPECT_EQ(user.bits()[1], 0x80);
    // The last byte covers numbers 16 to 23, so its upper four bits belong to no flag. They are
    // kept as read, and isSet(20) has to refuse by the count because the bit itself is on.
    EXPECT_EQ(user.bits()[2], 0xFF);
    EXPECT_TRUE(user.isSet(15));
    EXPECT_FALSE(user.isSet(0));
    EXPECT_FALSE(user.isSet(20)) << "bits past the count are never set";
    io.close();

    // The bytes written from one set must give an equal set when read into another, spare bits
    // included.
    vqFlags again;
    ASSERT_TRUE(again.load(catalog, "flgU", nullptr, &log));
    io.records["r"] = writtenSlot(user);
    ASSERT_TRUE(io.openRead("r"));
    ASSERT_TRUE(again.readSlot(io));
    EXPECT_EQ(again.bits(), user.bits());
}

// A short read that fills what it can before it fails, as a file read does.
class SpillingRecords : public vqMemoryRecords {
public:
    // When the whole read fails, this goes on byte by byte until the data ends, so the buffer is
    // partly overwritten although the result is false. A set that read straight into its live bits
    // would then be caught with changed flags.
    bool read(void* buffer, int32_t itemSize, int32_t count) override {
        if (vqMemoryRecords::read(buffer, itemSize, count)) return true;
        auto* bytes = static_cast<uint8_t*>(buffer);
        // The product is taken in 64 bits so that a large size and count cannot overflow.
        for (int64_t i = 0; i < static_cast<int64_t>(itemSize) * count; ++i)
            if (!vqMemoryRecords::read(bytes + i, 1, 1)) break;
        return false;
    }
};

TEST_F(Flags, RefusedReadsLeaveTheBitsAlone) {
    const std::string good("\x03\0\0\0\x03\0\0\0\x10\x20\x40", 11);
    // One record with a wrong version, then two with a wrong byte count. Their lengths agree with
    // the counts they state, so only the comparison with the set can refuse them.
    std::vector<std::string> bad = {std::string("\x04\0\0\0\x03\0\0\0\x10\x20\x40", 11),
                                    std::string("\x03\0\0\0\x04\0\0\0\x10\x20\x40\x00", 12),
                                    std::string("\x03\0\0\0\x02\0\0\0\x10\x20", 10)};
    // Cuts of 0 to 10 bytes end in the version, the count or the bits. Those of 9 and 10 have a
    // good header and fail only after some of the bits have been read.
    for (size_t cut = 0; cut < good.size(); ++cut) bad.push_back(good.substr(0, cut));
    // Flags 3 and 17 make the bytes 0x08, 0x00, 0x02, which differ from 0x10, 0x20, 0x40 in each
    // place, so even one copied byte would show.
    user.set(3);
    user.set(17);
    const std::vector<uint8_t> before = user.bits();
    for (const std::string& bytes : bad) {
        SpillingRecords io;
        io.records["r"] = bytes;
        ASSERT_TRUE(io.openRead("r"));
        EXPECT_FALSE(user.readSlot(io)) << bytes.size();
        EXPECT_EQ(user.bits(), before) << bytes.size();
    }
}

TEST_F(Flags, ChangesAtTheEdgesOfTheSet) {
    const int32_t last = user.flagCount() - 1;
    // `changes` says whether the number may be altered at all: 2 up to the last flag, 19 here.
    // Flags 0 and 1 are fixed, and -1 and 20 lie outside the set.
    const struct {
        int32_t n;
        bool changes;
    } cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {last, true}, {last + 1, false}};
    // A changeable flag goes on, off, on and off again, so clear meets a flag that is on. For the
    // other numbers each call returns false and the state stays as it was.
    for (const auto& c : cases) {
        EXPECT_EQ(user.set(c.n), c.changes) << c.n;
        EXPECT_EQ(user.isSet(c.n), c.changes || c.n == 1) << c.n;
        EXPECT_EQ(user.toggle(c.n), c.changes) << c.n;
        EXPECT_EQ(user.isSet(c.n), c.n == 1) << c.n;
        EXPECT_EQ(user.toggle(c.n), c.changes) << c.n;
        EXPECT_EQ(user.clear(c.n), c.changes) << c.n;
        EXPECT_EQ(user.isSet(c.n), c.n == 1) << c.n;
    }
    EXPECT_TRUE(user.isSet(1)) << "flag 1 is on even in fresh bits";
}

TEST_F(Flags, EveryChangeIsALogLine) {
    user.set(10);
    // The log follows the calls, not the bits: setting a flag that is already on still adds a
    // line.
    user.set(10);
    user.set(5);
    user.clear(10);
    user.clear(5);
    // A toggle is logged by number even though flag 11 has the name "key", and the sign gives the
    // new state.
    user.toggle(11);
    user.toggle(11);
    // A refused change leaves no line.
    user.set(0);
    user.clearAll();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"flgU:door(10) +", "flgU:door(10) +", "flgU:5 +", "flgU:door(10) -",
                                        "flgU:5 -", "flgU: rev 11 +", "flgU: rev 11 -", "flgU:clear"}));
}

TEST_F(Flags, NamesAndNumbers) {
    // Text of digits only is taken as a number without a check against the flag count, so 40
    // passes in a set of 20. Empty text counts as digits and gives 0. 2147483648 is one more than
    // an int32_t holds and is refused with the same error as an unknown name.
    const struct {
        const char* text;
        bool ok;
        int32_t number;
        const char* recorded;
    } cases[] = {
        {"12", true, 12, ""},
        {"", true, 0, ""},
        {"0040", true, 40, ""},
        {"2147483647", true, 2147483647, ""},
        {"door", true, 10, ""},
        {"boss", true, 12, ""},
        {"Door", false, 0, "inv flg name:Door"},
        {"12a", false, 0, "inv flg name:12a"}, // not digits only: a name, and an unknown one
        {"2147483648", false, 0, "inv flg name:2147483648"},
        {"99999999999999999999", false, 0, "inv flg name:99999999999999999999"},
    };
    for (const auto& c : cases) {
        errorClear();
        log.lines.clear();
        // No case expects -5, so a success that forgot to store its number would be noticed.
        int32_t n = -5;
        EXPECT_EQ(user.parseName(c.text, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.number) << c.text;
        }
        EXPECT_EQ(recordedError(), c.recorded) << c.text;
    }
    // Besides the recorded error, an unknown name leaves a line in the set's log.
    log.lines.clear();
    int32_t n = 0;
    EXPECT_FALSE(user.parseName("ghost", n));
    EXPECT_EQ(log.lines, std::vector<std::string>{"flgU: ERR! ghost"});

    // A set without names records a shorter error that does not quote the text, and still accepts
    // digits.
    vqFlags bare;
    ASSERT_TRUE(bare.load(catalog, "bare", nullptr, &log));
    errorClear();
    EXPECT_FALSE(bare.parseName("door", n));
    EXPECT_EQ(recordedError(), "inv flg name.");
    EXPECT_TRUE(bare.parseName("7", n));

    EXPECT_TRUE(user.idOf("key", n));
    EXPECT_EQ(n, 11);
    // idOf searches the names alone, so digits that parseName would accept are not found.
    EXPECT_FALSE(user.idOf("12", n));
    const char* name = nullptr;
    EXPECT_TRUE(user.nameOf(12, name));
    EXPECT_STREQ(name, "boss");
    EXPECT_FALSE(user.nameOf(13, name));
}

// pour takes a start, by name or number, and a run length. It turns on the first flag of the run
// that is off and returns false when there is none to find. From "4" with length 3, flags 4 and 5
// are on, so 6 is set.
TEST_F(Flags, PourSetsTheFirstOffFlagOfARun) {
    vqFlags global;
    ASSERT_TRUE(global.load(catalog, "flgG", nullptr, &log));
    const int32_t last = global.flagCount() - 1; // 15
    global.set(4);
    global.set(5);
    global.set(last);
    // True does not prove that a bit changed. From "15" with length 2 the search passes flag 15,
    // which is on, and stops at 16, outside the set; from "0" it stops at flag 0, which cannot be
    // set.
    const struct {
        const char* text;
        int32_t count;
        bool result;
        int32_t setsFlag; // -1: none
    } cases[] = {
        {"seen_intro", 2, false, -1}, // 4 and 5 both on
        {"4", 3, true, 6},
        {"1", 1, false, -1}, // flag 1 counts as on
        {"1", 2, true, 2},
        {"4", 0, false, -1},
        {"4", -1, false, -1},
        {"nobody", 1, false, -1},
        {"15", 2, true, -1}, // runs past the set: true, nothing set
        {"0", 1, true, -1},  // flag 0 never starts a run
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = global.bits();
        log.lines.clear();
        EXPECT_EQ(global.pour(c.text, c.count), c.result) << c.text << " " << c.count;
        std::vector<uint8_t> expected = before;
        if (c.setsFlag >= 0) {
            // Flag n is bit n % 8 of byte n / 8, so flag 6 adds 0x40 to byte 0.
            expected[c.setsFlag / 8] |= static_cast<uint8_t>(1 << (c.setsFlag % 8));
            EXPECT_EQ(log.lines.back(), std::string("flgG:pour ") + c.text);
        }
        EXPECT_EQ(global.bits(), expected) << c.text << " " << c.count;
        // Undoes the pour so that each case starts with flags 4, 5 and 15 on.
        if (c.setsFlag >= 0) global.clear(c.setsFlag);
    }
}

TEST_F(Flags, GlobalFlagsByNameOrNumber) {
    vqFlags global;
    ASSERT_TRUE(global.load(catalog, "flgG", nullptr, &log));
    EXPECT_TRUE(setGlobalFlag(global, "beat_game"));
    EXPECT_TRUE(isGlobalFlagSet(global, "5"));
    EXPECT_TRUE(isGlobalFlagSet(global, "1"));
    EXPECT_FALSE(isGlobalFlagSet(global, "0"));
    // The set ends at 15. A number past it reads as off, just like an unknown name.
    EXPECT_FALSE(isGlobalFlagSet(global, "16"));
    EXPECT_FALSE(isGlobalFlagSet(global, "nobody"));
    EXPECT_TRUE(clearGlobalFlag(global, "beat_game"));
    EXPECT_FALSE(isGlobalFlagSet(global, "beat_game"));
    EXPECT_FALSE(setGlobalFlag(global, "nobody"));
}

TEST_F(Flags, LoadingAndTheExtension) {
    // In order: no flag count, a count too small to hold flag 1, a count one above 2 to the 20th,
    // a negative name count, a name range that runs past the largest int32_t, and a name missing
    // from the range. A missing key is reported with its section and key, a bad value with the
    // section alone.
    const struct {
        const char* text;
        const char* recorded;
    } cases[] = {
        {"version = 3\nname_begin = 0\nname_num = 0\n", "flgU.ini(flag_num)"},
        {"version = 3\nflag_num = 1\nname_begin = 0\nname_num = 0\n", "flgs:flgU"},
        {"version = 3\nflag_num = 1048577\nname_begin = 0\nname_num = 0\n", "flgs:flgU"},
        {"version = 3\nflag_num = 8\nname_begin = 0\nname_num = -1\n", "flgs:flgU"},
        {"version = 3\nflag_num = 8\nname_begin = 2147483647\nname_num = 2\nno2147483647 = a\n", "flgs:flgU"},
        {"version = 3\nflag_num = 8\nname_begin = 2\nname_num = 2\nno0002 = a\n", "flgU.ini(no0003)"},
    };
    for (const auto& c : cases) {
        znCatalog other;
        ASSERT_TRUE(stateCatalog(other, {{"flgU", c.text}}));
        errorClear();
        vqFlags flags;
        EXPECT_FALSE(flags.load(other, "flgU", nullptr, &log)) << c.text;
        EXPECT_EQ(recordedError(), c.recorded) << c.text;
        // A failed load leaves an empty set, in which even flag 1 reads as off.
        EXPECT_EQ(flags.flagCount(), 0);
        EXPECT_FALSE(flags.isSet(1));
    }
    errorClear();
    // A null storage is allowed, a null log is not.
    vqFlags flags;
    EXPECT_FALSE(flags.load(catalog, "flgU", nullptr, nullptr)) << "no log";
    EXPECT_EQ(recordedError(), "flgs:flgU");

    int32_t n = 0;
    ASSERT_TRUE(user.loadExtension(catalog));
    EXPECT_TRUE(user.idOf("ext", n));
    EXPECT_EQ(n, 15);
    EXPECT_TRUE(user.idOf("door", n)) << "the old names stay";

    // Version 4 does not match the loaded set's 3. The refusal records the extension's version,
    // adds none of its names and keeps those from before.
    znCatalog other;
    ASSERT_TRUE(
        stateCatalog(other, {{"flgU_ext", "version = 4\nname_begin = 15\nname_num = 1\nno0015 = x\n"}}));
    errorClear();
    EXPECT_FALSE(user.loadExtension(other));
    EXPECT_EQ(recordedError(), "flgextv:4");
    EXPECT_FALSE(user.idOf("x", n));
    EXPECT_TRUE(user.idOf("ext", n));

    std::unique_ptr<vqFlags> fresh;
    user.set(3);
    // loadUserFlags puts a new set into the owner and adds the extension's names as well.
    ASSERT_TRUE(loadUserFlags(fresh, catalog, &log));
    EXPECT_EQ(fresh->name(), "flgU");
    EXPECT_FALSE(fresh->hasStorage());
    EXPECT_TRUE(fresh->idOf("ext", n));
}

// Adds a storage and a set to be loaded with it. The set keeps using the storage after the load,
// so the storage is declared first and is destroyed last.
class GlobalRecord : public Flags {
protected:
    vqMemoryRecords storage;
    vqFlags global;
};

TEST_F(GlobalRecord, WrittenOnlyWhenABitChanges) {
    ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log));
    EXPECT_TRUE(storage.records.empty()) << "a missing record is no error and is not written";
    EXPECT_TRUE(global.set(5));
    // Flag 5 is bit 5 of byte 0, hence 0x20, after version 7 and a count of 2 bytes.
    EXPECT_EQ(storage.records["flgG"], std::string("\x07\0\0\0\x02\0\0\0\x20\0", 10));
    // Emptied so that a later write would show as a new entry.
    storage.records.clear();
    // True means that the flag may be changed, not that its bit did. The record is written only in
    // the second case.
    EXPECT_TRUE(global.set(5));
    EXPECT_TRUE(global.clear(9));
    EXPECT_TRUE(storage.records.empty()) << "nothing changed";
    EXPECT_TRUE(global.clear(5));
    EXPECT_EQ(storage.records["flgG"], std::string("\x07\0\0\0\x02\0\0\0\0\0", 10));

    vqFlags later;
    global.set(12);
    ASSERT_TRUE(later.load(catalog, "flgG", &storage, &log));
    EXPECT_TRUE(later.isSet(12)) << "global progress comes back at the next start";
}

// The memory image is loaded after game init: what init read was the empty image.
TEST_F(GlobalRecord, ReadAgainOnceTheStorageHasLoadedWhatWasSaved) {
    ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log));
    EXPECT_FALSE(global.isSet(5));
    // Stands for saved data that arrives after the load. reloadSaved then runs the hook that load
    // left in the storage, and the set reads its record again.
    storage.records["flgG"] = std::string("\x07\0\0\0\x02\0\0\0\x20\0", 10);
    storage.reloadSaved();
    EXPECT_TRUE(global.isSet(5)) << "the saved bits";
    // Reading forces flag 1 on in memory, so a write back would have turned 0x20 into 0x22.
    EXPECT_TRUE(storage.records["flgG"] == std::string("\x07\0\0\0\x02\0\0\0\x20\0", 10)) << "not rewritten";
    storage.records["flgG"] = std::string("\x07\0\0\0\x02\0\0\0\x40\0", 10);
    storage.reloadSaved();
    EXPECT_FALSE(global.isSet(6)) << "the hook runs once";

    // A set released (or loaded anew) leaves no hook behind.
    ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log));
    global.release();
    storage.reloadSaved();
    EXPECT_EQ(global.flagCount(), 0);
}

TEST_F(GlobalRecord, AnUnreadableRecordClearsTheSetInMemoryAndKeepsItsBytes) {
    // Each record holds 0x20, flag 5, so bits taken from a refused record would show up in the
    // comparison.
    const std::string bytes[] = {std::string("\x07\0\0\0\x02\0\0\0\x20", 9),      // cut
                                 std::string("\x08\0\0\0\x02\0\0\0\x20\x01", 10), // another version
                                 std::string("\x07\0\0\0\x03\0\0\0\x20\x01\x00", 11)};
    for (const std::string& record : bytes) {
        storage.records["flgG"] = record;
        log.lines.clear();
        // An unreadable record does not fail the load: the set starts cleared, with only flag 1
        // on.
        ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log));
        EXPECT_EQ(global.bits(), (std::vector<uint8_t>{0x02, 0x00}));
        EXPECT_EQ(log.lines, std::vector<std::string>{"flgG:clear"});
        EXPECT_EQ(storage.records["flgG"], record) << "a later start may still read it";
        EXPECT_FALSE(storage.isOpen());
    }
    // Flag 9 is bit 1 of byte 1. Byte 0 holds the 0x02 that the clear stored, and only now are the
    // unreadable bytes replaced.
    global.set(9);
    EXPECT_EQ(storage.records["flgG"], std::string("\x07\0\0\0\x02\0\0\0\x02\x02", 10))
        << "the next change writes";
}

// A re-read that finds no record keeps what is in memory; one that cannot open the record (an
// I/O error, not "missing") clears the set in memory only and leaves the record alone.
TEST_F(GlobalRecord, AMissingRecordKeepsTheBitsAnUnopenableOneClearsThem) {
    ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log));
    ASSERT_TRUE(global.set(3));
    storage.records.clear();
    EXPECT_TRUE(global.readOwnRecord());
    EXPECT_TRUE(global.isSet(3)) << "missing: nothing to take";

    // The records were emptied above, so the set is written out again to have something the failed
    // open must not touch.
    ASSERT_TRUE(global.writeOwnRecord());
    const std::string saved = storage.records["flgG"];
    log.lines.clear();
    // Makes the next open fail although the record exists.
    storage.failOpenIn = 1;
    EXPECT_FALSE(global.readOwnRecord());
    EXPECT_FALSE(global.isSet(3));
    EXPECT_EQ(log.lines, std::vector<std::string>{"flgG:clear"});
    EXPECT_EQ(storage.records["flgG"], saved);
    EXPECT_FALSE(storage.isOpen());
}

TEST_F(GlobalRecord, AFailedCommitIsReported) {
    ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log));
    global.set(4);
    const std::string before = storage.records["flgG"];
    // The close commits the record, so when it fails the old bytes stay. set still returns true
    // because the flag did change in memory; the failure is seen only in the recorded error.
    storage.failCloseIn = 1;
    errorClear();
    EXPECT_TRUE(global.set(6));
    EXPECT_EQ(recordedError(), "flgs:dsw");
    EXPECT_EQ(storage.records["flgG"], before);

    storage.failWriteIn = 2;
    errorClear();
    EXPECT_FALSE(global.writeOwnRecord());
    EXPECT_EQ(recordedError(), "flgs:dsw");
    EXPECT_FALSE(storage.isOpen()) << "closed after a failed write";

    // With the storage already open, writeOwnRecord cannot open it and records a different error
    // from that of a failed write. After the close it works again.
    ASSERT_TRUE(storage.openRead("flgG"));
    errorClear();
    EXPECT_FALSE(global.writeOwnRecord());
    EXPECT_EQ(recordedError(), "gf-flgs:o");
    storage.close();
    EXPECT_TRUE(global.writeOwnRecord());
    EXPECT_FALSE(user.writeOwnRecord()) << "the user flags keep no record";
}

} // namespace
