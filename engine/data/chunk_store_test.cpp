/*
 * Checks the chunk store both through its own calls and by comparing whole images, so a stray byte
 * anywhere shows up. Tests allocate an image and then either write records with put and read them
 * back with get, or copy prepared bytes in with load and see how the walks take them. Expected
 * sizes follow from one sum: a chunk takes 24 bytes plus its name and its data. A parameterized
 * suite feeds damaged images to the same calls, and the last tests deal with what lies around the
 * end of the list.
 */
#include "engine/data/chunk_store.h"

#include "engine/data/error.h"
#include "tests/support/test_chunk_bytes.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// googletest builds a new fixture for each test, so no image or open chunk carries over. The host
// is declared before the store, so it is constructed first and destroyed last.
class ChunkStoreTest : public ::testing::Test {
protected:
    znTestHost host;
    znChunkStore store;

    // Copies the bytes straight into the image instead of going through writeStore, so the store
    // cursor takes no part. A failed ASSERT here returns from this helper only, not from the test
    // that called it.
    void load(const std::string& bytes, int32_t size) {
        ASSERT_TRUE(store.allocate(size));
        ASSERT_LE(bytes.size(), size_t(size));
        std::memcpy(store.image(), bytes.data(), bytes.size());
    }
    // Returns a copy, so a snapshot taken before an edit stays comparable after it.
    std::string image() const {
        return std::string(reinterpret_cast<const char*>(store.image()), size_t(store.storeSize()));
    }
    // Closes whatever the write gave, as the save storage does.
    bool put(const char* name, const std::string& data) {
        if (!store.beginChunk(name)) return false;
        const bool written = store.write(data.data(), 1, data.size());
        // Closing comes before the write result is looked at. Returning early on a failed write
        // would leave the chunk open, and the next beginChunk or openChunk would be refused.
        const bool closed = store.closeChunk();
        return written && closed;
    }
    // Failures come back as marker texts, so one EXPECT_EQ tells a missing record, an unreadable
    // one and wrong data apart. The chunk is closed even when the read fails.
    std::string get(const char* name) {
        if (!store.openChunk(name)) return "<missing>";
        std::string out(store.openDataSize(), '\0');
        const bool ok = store.read(out.data(), 1, out.size());
        store.closeChunk();
        return ok ? out : "<unreadable>";
    }
};

TEST_F(ChunkStoreTest, ChunkLayoutMatchesTheImageFormat) {
    ASSERT_TRUE(store.allocate(64));
    ASSERT_TRUE(put("flgG", "\x01\x02\x03\x04\x05"));
    int32_t at = -1, total = -1, end = -1;
    ASSERT_TRUE(store.findChunk("flgG", &at, &total));
    EXPECT_EQ(at, 0);
    // The rest field is 16 + 4 + 5 = 25, and the 8 bytes of tag and size before it make 33.
    EXPECT_EQ(total, 33);
    ASSERT_TRUE(store.findEnd(&end));
    EXPECT_EQ(end, 33);
    const std::string expected =
        "QIFF" + u32(25) + "NAME" + u32(4) + "flgG" + "DATA" + u32(5) + "\x01\x02\x03\x04\x05";
    EXPECT_EQ(image(), expected + std::string(64 - 33, '\0'));
    EXPECT_EQ(get("flgG"), "\x01\x02\x03\x04\x05");
}

TEST_F(ChunkStoreTest, RewriteMovesTheRecordToTheEnd) {
    ASSERT_TRUE(store.allocate(128));
    std::vector<std::string> names;
    EXPECT_TRUE(store.listChunks(names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(put("a", "first"));
    ASSERT_TRUE(put("b", "bb"));
    ASSERT_TRUE(put("a", "second"));
    // The old "a" of 30 bytes is gone, "b" has moved down to offset 0, and the new "a" starts at
    // 27, right behind it.
    const std::string expected = chunk("b", "bb") + chunk("a", "second");
    EXPECT_EQ(image(), expected + std::string(128 - expected.size(), '\0'));
    EXPECT_EQ(get("a"), "second");
    EXPECT_EQ(get("b"), "bb");
    // Listed in the order of their writes.
    EXPECT_TRUE(store.listChunks(names));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
}

TEST_F(ChunkStoreTest, RemoveClosesTheGapAndZeroesTheRest) {
    ASSERT_TRUE(store.allocate(128));
    ASSERT_TRUE(put("a", "1"));
    ASSERT_TRUE(put("b", "22"));
    ASSERT_TRUE(put("c", "333"));
    ASSERT_TRUE(store.removeChunk("b"));
    const std::string expected = chunk("a", "1") + chunk("c", "333");
    // Comparing up to byte 128 also proves that the bytes freed by moving "c" down were zeroed,
    // not left as a stale copy of its tail.
    EXPECT_EQ(image(), expected + std::string(128 - expected.size(), '\0'));
    EXPECT_FALSE(store.removeChunk("b"));
}

TEST_F(ChunkStoreTest, ReadPastTheDataFailsAndKeepsThePosition) {
    ASSERT_TRUE(store.allocate(64));
    ASSERT_TRUE(put("flgG", "abcde"));
    ASSERT_TRUE(store.openChunk("flgG"));
    EXPECT_TRUE(store.openForReading());
    EXPECT_EQ(store.openDataSize(), 5u);
    char buffer[8] = {};
    // Six bytes are asked of five. The read of "ab" below still starts at the first byte, so a
    // refused read must not move the position.
    EXPECT_FALSE(store.read(buffer, 1, 6));
    EXPECT_FALSE(store.read(buffer, SIZE_MAX, 2)); // the byte count overflows
    ASSERT_TRUE(store.read(buffer, 1, 2));
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Two elements of two bytes need 4, but only 3 are left after "ab". The whole request is
    // refused rather than cut to one element.
    EXPECT_FALSE(store.read(buffer, 2, 2));
    ASSERT_TRUE(store.read(buffer, 1, 3));
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_FALSE(store.read(buffer, 1, 1));
    EXPECT_TRUE(store.closeChunk());
}

TEST_F(ChunkStoreTest, OneChunkOpenAtATime) {
    // The calls before allocate must fail on their own, without an image to look at.
    EXPECT_FALSE(store.beginChunk("a")); // not ready
    EXPECT_FALSE(store.openChunk("a"));
    EXPECT_FALSE(store.closeChunk());
    EXPECT_FALSE(store.findEnd(nullptr));
    ASSERT_TRUE(store.allocate(128));
    EXPECT_FALSE(store.closeChunk());
    EXPECT_FALSE(store.openChunk("missing"));
    ASSERT_TRUE(store.beginChunk("a"));
    // Refused calls must leave the open chunk as it was: the single byte written below still ends
    // up in "a".
    EXPECT_FALSE(store.beginChunk("b"));
    EXPECT_FALSE(store.openChunk("a"));
    char byte = 'x';
    EXPECT_TRUE(store.write(&byte, 0, 1));   // nothing appended, nothing spoiled
    EXPECT_TRUE(store.write(nullptr, 1, 0)); // savers write empty strings so
    EXPECT_EQ(store.openDataSize(), 0u);
    EXPECT_TRUE(store.write(&byte, 1, 1));
    EXPECT_TRUE(store.closeChunk());
    ASSERT_TRUE(store.openChunk("a"));
    EXPECT_FALSE(store.write(&byte, 1, 1)); // opened for reading
    EXPECT_FALSE(store.openChunk("a"));
    EXPECT_TRUE(store.closeChunk());
    EXPECT_EQ(get("a"), "x");
}

TEST_F(ChunkStoreTest, NamesUpTo63Bytes) {
    ASSERT_TRUE(store.allocate(512));
    // 63 is the longest name taken. One byte more is refused by beginChunk, findChunk and
    // openChunk alike, not cut to a name that would match the 63-byte record.
    const std::string longest(63, 'n'), tooLong(64, 'n');
    EXPECT_TRUE(put(longest.c_str(), "ok"));
    EXPECT_EQ(get(longest.c_str()), "ok");
    EXPECT_FALSE(store.beginChunk(tooLong.c_str()));
    EXPECT_FALSE(store.findChunk(tooLong.c_str(), nullptr, nullptr));
    EXPECT_FALSE(store.openChunk(tooLong.c_str()));
    // An empty name is a name like others: it matches the record written with it, not the first
    // chunk in the list.
    EXPECT_TRUE(put("", "empty name"));
    EXPECT_EQ(get(""), "empty name");
}

TEST_F(ChunkStoreTest, RewriteThatDoesNotFitKeepsTheOldRecord) {
    // The image is exactly full: 35 bytes for "a" and 26 for "b" make 61. With the old "a" gone 35
    // bytes are free, enough for ten data bytes but not for eleven.
    const int32_t size = int32_t(chunk("a", "0123456789").size() + chunk("b", "x").size());
    ASSERT_TRUE(store.allocate(size));
    ASSERT_TRUE(put("a", "0123456789"));
    ASSERT_TRUE(put("b", "x"));
    const std::string before = image();
    // One byte more than the room left once the old "a" is gone.
    ASSERT_TRUE(store.beginChunk("a"));
    ASSERT_TRUE(store.write("0123456789A", 1, 11));
    EXPECT_FALSE(store.closeChunk());
    EXPECT_EQ(image(), before);
    EXPECT_EQ(get("a"), "0123456789");
    // The same size fits only because the old record makes room.
    EXPECT_TRUE(put("a", "9876543210"));
    EXPECT_EQ(image(), chunk("b", "x") + chunk("a", "9876543210"));
    // A new name that does not fit changes nothing.
    EXPECT_FALSE(put("c", ""));
    EXPECT_EQ(image(), chunk("b", "x") + chunk("a", "9876543210"));
}

TEST_F(ChunkStoreTest, FailedWriteIsNotCommittedOverTheGoodRecord) {
    ASSERT_TRUE(store.allocate(64));
    ASSERT_TRUE(put("prof", "good"));
    const std::string before = image();
    // 64 data bytes can never fit a 64-byte image once the header and name are counted.
    const std::string big(64, 'z');
    ASSERT_TRUE(store.beginChunk("prof"));
    EXPECT_TRUE(store.write("ne", 1, 2));
    EXPECT_FALSE(store.write(big.data(), 1, big.size()));
    EXPECT_TRUE(store.write("w", 1, 1)); // fits, but the record is already incomplete
    // "ne" and "w" alone would make a 31-byte chunk that fits, so the close must fail because of
    // the refused write between them, not for lack of room.
    EXPECT_FALSE(store.closeChunk());
    EXPECT_EQ(image(), before);
    EXPECT_EQ(get("prof"), "good");
    // The chunk was closed all the same: the next record goes through.
    EXPECT_TRUE(put("prof", "new"));
    EXPECT_EQ(get("prof"), "new");

    ASSERT_TRUE(store.beginChunk("prof"));
    // SIZE_MAX times 2 wraps around in size_t, so the multiplication has to be checked before the
    // product is compared with the room left.
    EXPECT_FALSE(store.write(big.data(), SIZE_MAX, 2));
    EXPECT_FALSE(store.closeChunk());
    EXPECT_EQ(get("prof"), "new");
}

TEST_F(ChunkStoreTest, StoreCursorCopiesInAndOut) {
    ASSERT_TRUE(store.allocate(8));
    EXPECT_TRUE(store.writeStore("abcdef", 6));
    // Six bytes are in and three more would make nine in an image of eight. The refusal leaves the
    // cursor at 6, so "gh" still fits exactly.
    EXPECT_FALSE(store.writeStore("xyz", 3));
    EXPECT_TRUE(store.writeStore("gh", 2));
    store.rewindStore();
    char out[8] = {};
    EXPECT_TRUE(store.readStore(out, 2, 3));
    EXPECT_FALSE(store.readStore(out, 1, 3));
    EXPECT_EQ(std::string(out, 6), "abcdef");
    EXPECT_EQ(store.storeCursor(), 6);
}

TEST_F(ChunkStoreTest, SizeZeroIsRecorded) {
    // Only the first error is kept, so the record is reset here. Otherwise an error from an
    // earlier test in the same process would hide this one.
    errorInit();
    EXPECT_FALSE(store.allocate(0));
    EXPECT_FALSE(store.ready());
    EXPECT_EQ(recordedError(), "** znMEM-z **");
}

// Images as a save file may hold them: every walk fails cleanly and nothing is overwritten.
struct Corrupt {
    // Also becomes the test's name, so it must stay unique among the cases.
    const char* what;
    std::string bytes;
    int32_t size;
};

class CorruptImageTest : public ChunkStoreTest, public ::testing::WithParamInterface<Corrupt> {};

// Several of these images give the damaged chunk the name "x" that is asked for, so a walk that
// matched the name before checking the sizes would wrongly succeed.
TEST_P(CorruptImageTest, WalksFailAndTheImageStays) {
    const Corrupt& c = GetParam();
    load(c.bytes, c.size);
    const std::string before = image();
    int32_t end = 0;
    EXPECT_FALSE(store.findEnd(&end));
    EXPECT_FALSE(store.findChunk("x", nullptr, nullptr));
    EXPECT_FALSE(store.openChunk("x"));
    EXPECT_FALSE(store.removeChunk("x"));
    EXPECT_FALSE(put("x", "data"));
    EXPECT_FALSE(store.chunkOpen());
    EXPECT_EQ(image(), before);
}

// A sound chunk of 24 + 2 + 4 = 30 bytes, so whatever follows it starts at offset 30.
const std::string good = chunk("ok", "1234");

// Several sizes are picked to pass a careless 32-bit sum: 0xFFFFFFF8 + 8 and 0xFFFFFFF0 + 16 both
// wrap to 0. The 64-byte name makes a chunk of 89 bytes that fits its 128-byte image, so only the
// name limit can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Images, CorruptImageTest,
    ::testing::Values(
        Corrupt{"rest past the image", chunk("x", "abc", 200), 64},
        Corrupt{"rest wraps 32 bits", chunk("x", "abc", 0xFFFFFFF8u), 64},
        Corrupt{"rest below the header", chunk("x", "abc", 4), 64},
        Corrupt{"rest disagrees with sizes", chunk("x", "abc", 16 + 1 + 3 + 1) + "\0", 64},
        Corrupt{"name of 64 bytes", chunk(std::string(64, 'x'), "d"), 128},
        Corrupt{"name length huge", chunk("x", "abc", -1, 0xFFFFFFF0u), 64},
        Corrupt{"data size past rest", chunk("x", "abc", -1, -1, 40), 64},
        Corrupt{"data size wraps", chunk("x", "abc", -1, -1, 0xFFFFFFFFu), 64},
        Corrupt{"no NAME tag", "QIFF" + u32(20) + "NAMX" + u32(0) + "DATA" + u32(4) + "abcd", 64},
        Corrupt{"header cut by the image end", good + "QIFF" + u32(16), int32_t(good.size() + 8)},
        Corrupt{"corrupt chunk after a good one", good + chunk("y", "z", 1000), 96}),
    [](const auto& instance) {
        std::string name;
        // googletest takes only letters, digits and underscores in parameter names. The cast
        // matters because isalnum is undefined for negative char values.
        for (const char* p = instance.param.what; *p; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
        return name;
    });

TEST_F(ChunkStoreTest, GoodChunkBeforeACorruptOneIsStillReadable) {
    load(good + chunk("y", "z", 1000), 96);
    EXPECT_EQ(get("ok"), "1234");
    int32_t end = -1, bad = -1;
    EXPECT_FALSE(store.findEnd(&end, &bad));
    EXPECT_EQ(bad, int32_t(good.size())) << "the walk names the chunk it stopped at";
    std::vector<std::string> names;
    EXPECT_FALSE(store.listChunks(names));
    EXPECT_EQ(names, std::vector<std::string>{"ok"}) << "the names before the bad chunk";
}

// Bytes past the end of the list are not records, and must not become records next to a new one.
TEST_F(ChunkStoreTest, LeftoversPastTheEndStayOutOfTheList) {
    // The filler is 26 bytes, as long as the new "c" chunk. Once "c" is written at 26 it ends at
    // 52, exactly where the old "zz" begins, so "zz" would join the list unless the leftovers were
    // cleared.
    const std::string bytes = chunk("a", "1") + std::string(chunk("c", "x").size(), 'J') + chunk("zz", "old");
    load(bytes, 128);
    EXPECT_FALSE(store.findChunk("zz", nullptr, nullptr));
    ASSERT_TRUE(put("c", "x"));
    EXPECT_FALSE(store.findChunk("zz", nullptr, nullptr));
    const std::string expected = chunk("a", "1") + chunk("c", "x");
    EXPECT_EQ(image(), expected + std::string(128 - expected.size(), '\0'));
}

// A 1 to 3 byte tail cannot hold a chunk: it ends the list, so records can still be rewritten.
TEST_F(ChunkStoreTest, ShortTailEndsTheList) {
    for (int32_t tail = 1; tail <= 3; ++tail) {
        SCOPED_TRACE(tail);
        load(good + std::string(size_t(tail), 'Q'), int32_t(good.size()) + tail);
        int32_t end = 0;
        ASSERT_TRUE(store.findEnd(&end));
        EXPECT_EQ(end, int32_t(good.size()));
        EXPECT_FALSE(store.findChunk("missing", nullptr, nullptr));
        EXPECT_EQ(get("ok"), "1234");
        EXPECT_TRUE(put("ok", "4321"));
        EXPECT_EQ(get("ok"), "4321");
        // One byte more than the tail offers: with a tail of 2 the chunk would need 33 bytes in an
        // image of 32.
        EXPECT_FALSE(put("ok", "4321" + std::string(size_t(tail) + 1, '+')));
        EXPECT_EQ(get("ok"), "4321");
        // Exactly filling the image leaves no tail at all.
        EXPECT_TRUE(put("ok", "4321" + std::string(size_t(tail), '+')));
        ASSERT_TRUE(store.findEnd(&end));
        EXPECT_EQ(end, store.storeSize());
    }
}

} // namespace
