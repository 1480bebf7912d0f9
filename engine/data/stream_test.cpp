/*
 * Checks the byte stream over memory blocks and real files: bounds, partial reads, coded reads,
 * ownership and failed opens. Most of the memory tests view a fixed block of ten bytes, while the
 * file tests go through the host's folder. Expected values cover the position as well as the
 * result, because a refused call should leave the stream where it was. SetUp() resets the error
 * record before each test, so errorRecorded() speaks only for the test at hand.
 */
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The sanitizer reserves
// a vast address range, which does not fit with the address space cap set further down.
#define ZN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZN_TEST_ASAN 1
#endif
#endif

namespace {

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { errorInit(); }
    znTestHost host;
    // Each value equals its index, so a byte read back shows the offset it came from.
    const uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

// The length is independent of the bytes that follow, which lets a test claim more than it
// supplies. It is laid out low byte first: 3 becomes 03 00 00 00.
std::vector<uint8_t> lengthPrefixed(int32_t length, const std::string& bytes) {
    std::vector<uint8_t> out;
    out.reserve(4 + bytes.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i)));
    for (const char c : bytes) out.push_back(static_cast<uint8_t>(c));
    return out;
}

// Each row starts a fresh stream at `from`, performs one operation and compares both the result
// and the final position. Position 10, just past the last byte, is valid to seek to but not to
// read from.
TEST_F(StreamTest, MemoryEdgeTable) {
    enum Op { seekStart, seekHere, seekEnd, read1 };
    struct Case {
        int32_t from;
        Op op;
        int32_t offset;
        bool ok;
        int32_t position;
    };
    // The last two rows need 64-bit sums: 10 plus INT32_MAX would overflow an int32, and 10 plus
    // INT32_MIN must come out negative and be refused.
    const Case cases[] = {
        {3, seekEnd, 0, true, 10},
        {3, seekStart, 11, false, 3},
        {0, seekHere, -1, false, 0},
        {3, seekStart, 10, true, 10},
        {3, seekStart, -1, false, 3},
        {5, seekHere, 5, true, 10},
        {5, seekHere, 6, false, 5},
        {5, seekEnd, -10, true, 0},
        {5, seekEnd, 1, false, 5},
        {10, read1, 0, false, 10},
        {9, read1, 0, true, 10},
        {0, seekEnd, INT32_MIN, false, 0},
        {10, seekHere, INT32_MAX, false, 10},
    };
    for (const Case& c : cases) {
        znStream s;
        ASSERT_TRUE(s.openMemory(ten, 10));
        ASSERT_TRUE(s.seek(0, c.from));
        uint8_t byte = 0;
        bool ok = false;
        switch (c.op) {
        case seekStart:
            ok = s.seek(0, c.offset);
            break;
        case seekHere:
            ok = s.seek(1, c.offset);
            break;
        case seekEnd:
            ok = s.seek(2, c.offset);
            break;
        case read1:
            ok = s.read(&byte, 1, 1);
            break;
        }
        EXPECT_EQ(ok, c.ok) << "from " << c.from << " op " << c.op << " offset " << c.offset;
        EXPECT_EQ(s.position(), c.position) << "from " << c.from << " op " << c.op << " offset " << c.offset;
    }
    znStream s;
    ASSERT_TRUE(s.openMemory(ten, 10));
    // Only origins 0, 1 and 2 exist; the values on either side are refused.
    EXPECT_FALSE(s.seek(3, 0));
    EXPECT_FALSE(s.seek(-1, 0));
}

TEST_F(StreamTest, MemoryReadsAreExactOrPartial) {
    znStream s;
    ASSERT_TRUE(s.openMemory(ten, 10));
    uint8_t buffer[8] = {};
    // Two-byte elements, three of them, take 6 bytes and leave 4, so the exact read of 5 below
    // fails without moving.
    ASSERT_TRUE(s.read(buffer, 2, 3));
    EXPECT_EQ(s.position(), 6);
    EXPECT_EQ(buffer[5], 5);
    EXPECT_FALSE(s.read(buffer, 1, 5));
    EXPECT_EQ(s.position(), 6);
    ASSERT_TRUE(s.seek(0, 8));
    size_t got = 99;
    // Two of the four bytes exist from position 8 on, and a partial read delivers just those.
    ASSERT_TRUE(s.readSome(buffer, 1, 4, &got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(s.position(), 10);
    // At the end zero bytes still count as success, and the byte count may be left out.
    EXPECT_TRUE(s.readSome(buffer, 1, 4, nullptr));
    int32_t size = 0;
    EXPECT_TRUE(s.getSize(&size));
    EXPECT_EQ(size, 10);
    EXPECT_FALSE(s.getSize(nullptr));
}

TEST_F(StreamTest, HugeCountsAreBoundedIn64Bits) {
    znStream s;
    ASSERT_TRUE(s.openMemory(ten, 10));
    ASSERT_TRUE(s.seek(0, 8));
    uint8_t buffer[16] = {};
    // In 32 bits these sums wrap to something small and would pass the bounds test.
    EXPECT_FALSE(s.read(buffer, 0x10000, 0x10000));
    // In 32 bits 8 + 0xFFFFFFFE would wrap to 6, which lies inside the block.
    EXPECT_FALSE(s.read(buffer, 1, 0xFFFFFFFEu));
    // This product overflows even a 64-bit size_t, so the check has to come before the
    // multiplication.
    EXPECT_FALSE(s.read(buffer, SIZE_MAX / 2, 4));
    EXPECT_FALSE(s.readCoded(buffer, 0x10000, 0x10000));
    EXPECT_EQ(s.position(), 8);
    size_t got = 0;
    // The same huge request is capped here instead of refused and yields the two bytes left after
    // position 8.
    EXPECT_TRUE(s.readSome(buffer, 0x10000, 0x10000, &got));
    EXPECT_EQ(got, 2u);
}

TEST_F(StreamTest, NothingOpenRefusesAllButEmptyWrites) {
    znStream s;
    uint8_t byte = 0;
    int32_t size = 0;
    EXPECT_FALSE(s.getSize(&size));
    EXPECT_FALSE(s.read(&byte, 1, 1));
    EXPECT_FALSE(s.readSome(&byte, 1, 1, nullptr));
    EXPECT_FALSE(s.seek(0, 0));
    EXPECT_FALSE(s.write(&byte, 1, 1));
    EXPECT_FALSE(s.printf("x"));
    EXPECT_FALSE(s.sync());
    // Nothing to write means success without a stream, and in the next line even without data.
    EXPECT_TRUE(s.write(&byte, 1, 0));
    EXPECT_TRUE(s.write(nullptr, 0, 5));
    EXPECT_FALSE(s.openMemory(nullptr, 4));
    EXPECT_FALSE(s.openMemory(ten, 0));
    EXPECT_FALSE(s.openMemory(ten, -1));
}

TEST_F(StreamTest, FailedOpenerKeepsThePreviousSource) {
    znStream s;
    ASSERT_TRUE(s.openMemory(ten, 10));
    ASSERT_TRUE(s.seek(0, 4));
    EXPECT_FALSE(s.openMemory(nullptr, 3));
    // A folder cannot be opened for writing, so open() itself fails.
    EXPECT_FALSE(s.openWrite(host.folder().c_str())); // a folder
    // O_CREAT makes the file but not a missing parent folder.
    EXPECT_FALSE(s.openAppend((host.folder() + "/missing/x").c_str()));
    EXPECT_FALSE(s.attachRead(nullptr));
    // After four failed openers the block, the position and the next byte must be those from
    // before.
    EXPECT_EQ(s.position(), 4);
    uint8_t byte = 0;
    ASSERT_TRUE(s.read(&byte, 1, 1));
    EXPECT_EQ(byte, 4);
}

// Rows with a null text expect no buffer, either because the length is 0 or because the block is
// refused. In the row with length 3 and "ab", only 2 bytes remain after the length.
TEST_F(StreamTest, ReadBlockTable) {
    struct Case {
        int32_t length;
        std::string bytes;
        bool ok;
        const char* text; // null: no buffer
    };
    const Case cases[] = {
        {0, "", true, nullptr},
        {3, "abc", true, "abc"},
        {3, "ab", false, nullptr},
        {-1, "abc", false, nullptr},
        {INT32_MAX, "abc", false, nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = lengthPrefixed(c.length, c.bytes);
        znStream s;
        ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
        char* out = nullptr;
        EXPECT_EQ(s.readBlock(out), c.ok) << c.length;
        if (c.text) {
            EXPECT_STREQ(out, c.text);
        } else {
            EXPECT_EQ(out, nullptr) << c.length;
        }
        freeAndNull(out);
    }
    // A refused length is reported by the return value alone and leaves no recorded error.
    EXPECT_FALSE(errorRecorded());
}

// The claimed length is close to 2 GiB while 5 bytes follow it. The refusal is checked first on a
// file, then on memory in a child process whose address space is limited.
TEST_F(StreamTest, ReadBlockOfHugeLengthFailsWithoutAllocating) {
    const std::vector<uint8_t> bytes = lengthPrefixed(0x7FFFFFF0, "short");
    host.writeFile("huge.bin", std::string(bytes.begin(), bytes.end()));
    {
        znStream s;
        FILE* f = std::fopen(host.path("huge.bin").c_str(), "rb");
        // The stream takes over the file here, so the end of the scope closes it.
        ASSERT_TRUE(s.attachRead(f));
        char* out = nullptr;
        EXPECT_FALSE(s.readBlock(out));
        EXPECT_EQ(out, nullptr);
    }
#ifndef ZN_TEST_ASAN
    // With the address space capped, an attempt to allocate would fail and record "** znMEM **".
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                // The first field of statm is the size of the process in pages. The cap is that
                // size, taken at 4096 bytes a page, plus 256 MiB: room for ordinary work but not
                // for the claimed block.
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            limit.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (256u << 20);
            setrlimit(RLIMIT_AS, &limit);
            errorInit();
            znStream s;
            s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
            char* out = nullptr;
            const bool ok = s.readBlock(out);
            std::exit(!ok && !errorRecorded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

// Decoding four bytes at once and one at a time must agree, since the chain state lives in the
// stream and not in the call.
TEST_F(StreamTest, CodedChainCarriesAcrossCalls) {
    const uint8_t coded[] = {0x10, 0x25, 0x03, 0xF0};
    // Restates the decoding rule apart from the stream, so the expected bytes do not come from the
    // code under test.
    auto decode = [](uint8_t previous, uint8_t key, const uint8_t* in, int n) {
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(static_cast<uint8_t>(previous - key - in[i]));
            previous = in[i];
        }
        return out;
    };
    // Works out to 0x33, 0xD4, 0x0B, 0xFC; the second, for example, is 0x10 - 0x17 - 0x25 modulo
    // 256.
    const std::vector<uint8_t> expected = decode(0x5A, 0x17, coded, 4);

    znStream whole;
    ASSERT_TRUE(whole.openMemory(coded, 4));
    whole.setCoding(0x5A, 0x17);
    uint8_t all[4] = {};
    // The element size only scales the total, so two elements of two bytes decode as four single
    // bytes.
    ASSERT_TRUE(whole.readCoded(all, 2, 2));
    EXPECT_EQ(std::vector<uint8_t>(all, all + 4), expected);

    znStream pieces;
    ASSERT_TRUE(pieces.openMemory(coded, 4));
    // Set after opening, because the opener clears the coding state.
    pieces.setCoding(0x5A, 0x17);
    uint8_t one[4] = {};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pieces.readCoded(one + i, 1, 1));
    EXPECT_EQ(std::vector<uint8_t>(one, one + 4), expected);

    // Closing resets both state bytes to 0.
    pieces.close();
    ASSERT_TRUE(pieces.openMemory(coded, 4));
    uint8_t first = 0;
    ASSERT_TRUE(pieces.readCoded(&first, 1, 1));
    // With previous and key both 0 the first byte is 0 - 0x10, which is 0xF0.
    EXPECT_EQ(first, decode(0, 0, coded, 1)[0]);
}

// A coded read works byte by byte, so unlike a plain memory read it keeps what it decoded before
// the end. Both decoded bytes come out as 0xFF and the third keeps its 0xEE fill.
TEST_F(StreamTest, CodedReadPastTheEndKeepsWhatItRead) {
    const uint8_t coded[] = {0x01, 0x02};
    znStream s;
    ASSERT_TRUE(s.openMemory(coded, 2));
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(s.readCoded(out, 1, 3));
    EXPECT_EQ(out[0], static_cast<uint8_t>(0 - 0 - 0x01));
    EXPECT_EQ(out[1], static_cast<uint8_t>(0x01 - 0 - 0x02));
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(s.position(), 2);
}

TEST_F(StreamTest, CodedStrings) {
    // With key 0 and previous 0 the length byte decodes to 0 - in.
    const uint8_t empty[] = {0x00, 0x41};
    znStream s;
    ASSERT_TRUE(s.openMemory(empty, 2));
    char marker = 0;
    // Pointing at a marker shows that an empty string leaves the pointer untouched instead of
    // nulling it.
    char* out = &marker;
    ASSERT_TRUE(s.readCodedString(out));
    EXPECT_EQ(out, &marker);
    // Only the length byte is consumed; the 0x41 after it stays unread.
    EXPECT_EQ(s.position(), 1);

    // Length 2, then "hi".
    const uint8_t in0 = static_cast<uint8_t>(0 - 2);
    // With key 0, encoding is the previous stored byte minus the character: 0xFE for the length,
    // then 0x96 for 'h' and 0x2D for 'i'.
    const uint8_t in1 = static_cast<uint8_t>(in0 - 'h');
    const uint8_t in2 = static_cast<uint8_t>(in1 - 'i');
    const uint8_t text[] = {in0, in1, in2};
    ASSERT_TRUE(s.openMemory(text, 3));
    out = nullptr;
    ASSERT_TRUE(s.readCodedString(out));
    EXPECT_STREQ(out, "hi");
    freeAndNull(out);

    ASSERT_TRUE(s.openMemory(text, 2)); // one byte short
    // The length still decodes to 2 and 'h' is read, but the second character is absent, so the
    // partial buffer is released. Reopening has put the chain back to 0, without which the length
    // would decode differently.
    EXPECT_FALSE(s.readCodedString(out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(StreamTest, WriteThenReadAFile) {
    const std::string path = host.path("out.bin");
    {
        // The scope closes the writer before the file is opened for reading, so buffered bytes
        // have reached it.
        znStream w;
        ASSERT_TRUE(w.openWrite(path.c_str()));
        int32_t size = -1;
        ASSERT_TRUE(w.getSize(&size));
        EXPECT_EQ(size, 0);
        const int32_t values[] = {1, 2, 3};
        ASSERT_TRUE(w.write(values, 4, 3));
        EXPECT_EQ(w.position(), 12);
        ASSERT_TRUE(w.getSize(&size));
        EXPECT_EQ(size, 12);
        // Replaces the second value in place; the size must stay 12 although the position moves
        // back and forth.
        ASSERT_TRUE(w.seek(0, 4));
        const int32_t nine = 9;
        ASSERT_TRUE(w.write(&nine, 4, 1));
        ASSERT_TRUE(w.getSize(&size));
        EXPECT_EQ(size, 12);
        EXPECT_TRUE(w.sync());
        uint8_t byte = 0;
        // A write stream refuses to read, just as the read stream below refuses to write.
        EXPECT_FALSE(w.read(&byte, 1, 1));
    }
    znStream r;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(r.attachRead(f));
    int32_t size = 0;
    ASSERT_TRUE(r.getSize(&size));
    EXPECT_EQ(size, 12);
    int32_t values[3] = {};
    ASSERT_TRUE(r.read(values, 4, 3));
    EXPECT_EQ(values[1], 9);
    EXPECT_FALSE(r.read(values, 4, 1));
    EXPECT_EQ(r.position(), 12);
    // Four bytes before the end of 12 is position 8, where the third value starts.
    ASSERT_TRUE(r.seek(2, -4));
    ASSERT_TRUE(r.read(values, 4, 1));
    EXPECT_EQ(values[0], 3);
    EXPECT_FALSE(r.write(values, 4, 1));
}

// Size and position both begin at the existing 5 bytes, and three more bring the size to 8.
TEST_F(StreamTest, AppendStartsAtTheEndOfTheFile) {
    host.writeFile("log.txt", "12345");
    znStream a;
    ASSERT_TRUE(a.openAppend(host.path("log.txt").c_str()));
    int32_t size = 0;
    ASSERT_TRUE(a.getSize(&size));
    EXPECT_EQ(size, 5);
    EXPECT_EQ(a.position(), 5);
    ASSERT_TRUE(a.write("678", 1, 3));
    ASSERT_TRUE(a.getSize(&size));
    EXPECT_EQ(size, 8);
    // Closing flushes the text before the file is read back by other means.
    a.close();
    EXPECT_EQ(host.readFile("log.txt"), "12345678");
}

TEST_F(StreamTest, PrintfKeeps259Characters) {
    znStream w;
    ASSERT_TRUE(w.openWrite(host.path("text.txt").c_str()));
    // 300 characters are cut to 259, yet the call succeeds.
    ASSERT_TRUE(w.printf("%s", std::string(300, 'p').c_str()));
    // Formatted text does not count towards the position; only write() advances it.
    EXPECT_EQ(w.position(), 0);
    ASSERT_TRUE(w.printf("[%d]", 42));
    w.close();
    EXPECT_EQ(host.readFile("text.txt"), std::string(259, 'p') + "[42]");
}

TEST_F(StreamTest, DeleteStreamNullsTheHolder) {
    znStream* s = new znStream;
    ASSERT_TRUE(s->openMemory(ten, 10));
    deleteStream(s);
    EXPECT_EQ(s, nullptr);
    // A second call on the nulled holder must be harmless.
    deleteStream(s);
}

} // namespace
