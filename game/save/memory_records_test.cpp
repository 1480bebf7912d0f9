/*
 * Checks the memory records and the field helpers together: the exact bytes that reach the map,
 * the commit on close, and the refusals around opening and seeking. Each test works on its own
 * storage object, so no record or fault countdown carries over from one test to the next.
 */
#include "game/save/memory_records.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemoryRecords, FieldsGoLittleEndianAndReadBack) {
    vqMemoryRecords io;
    ASSERT_TRUE(io.openWrite("rec"));
    ASSERT_TRUE(recordWriteU8(io, 0xAB));
    ASSERT_TRUE(recordWriteI16(io, -2));
    ASSERT_TRUE(recordWriteI32(io, 0x01020304));
    ASSERT_TRUE(recordWriteF32(io, 1.0f));
    ASSERT_TRUE(io.writeShortString("abc"));
    ASSERT_TRUE(io.close());
    // The length 15 (1 + 2 + 4 + 4 + 1 + 3) is given because the data holds zero bytes, which
    // would end a plain C string. The literal is split so that "abc" is not read as more hex
    // digits after \x03.
    EXPECT_EQ(io.records["rec"], std::string("\xAB\xFE\xFF\x04\x03\x02\x01\x00\x00\x80\x3F\x03"
                                             "abc",
                                             15));

    ASSERT_TRUE(io.openRead("rec"));
    uint8_t u8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    float f32 = 0;
    char text[16] = {};
    EXPECT_TRUE(recordReadU8(io, u8) && recordReadI16(io, i16) && recordReadI32(io, i32) &&
                recordReadF32(io, f32));
    EXPECT_TRUE(io.readShortString(text));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(f32, 1.0f);
    EXPECT_STREQ(text, "abc");
    EXPECT_FALSE(recordReadU8(io, u8)) << "past the end";
    EXPECT_TRUE(io.close());
}

TEST(MemoryRecords, AFailedWriteOrCloseKeepsTheOlderRecord) {
    vqMemoryRecords io;
    io.records["rec"] = "old";
    struct Case {
        int32_t failWriteIn, failCloseIn;
        const char* longString;
    } cases[] = {{1, 0, nullptr}, {2, 0, nullptr}, {0, 1, nullptr}, {0, 0, "sixteen-bytes-xx"}};
    for (const Case& c : cases) {
        io.failWriteIn = c.failWriteIn;
        io.failCloseIn = c.failCloseIn;
        ASSERT_TRUE(io.openWrite("rec"));
        // The results are ignored because the failing call differs by case; what counts is that
        // close reports the failure.
        recordWriteI32(io, 7);
        recordWriteI32(io, 8);
        if (c.longString) {
            EXPECT_FALSE(io.writeShortString(c.longString));
        }
        EXPECT_FALSE(io.close());
        EXPECT_EQ(io.records["rec"], "old");
    }
}

TEST(MemoryRecords, OneRecordAtATimeAndMissingIsTold) {
    vqMemoryRecords io;
    EXPECT_FALSE(io.openRead("none"));
    EXPECT_TRUE(io.missingRecord());
    ASSERT_TRUE(io.openWrite("a"));
    EXPECT_FALSE(io.openWrite("b"));
    EXPECT_FALSE(io.openRead("a"));
    EXPECT_TRUE(io.write(nullptr, 4, 0)) << "an empty write appends nothing";
    EXPECT_TRUE(io.close());
    EXPECT_EQ(io.records["a"], "");
    EXPECT_TRUE(io.close()) << "closing nothing";
    ASSERT_TRUE(io.openRead("a"));
    EXPECT_FALSE(io.missingRecord());
    // The record is empty, so one byte forward leaves it, while a move by zero stays within it.
    EXPECT_FALSE(io.seek(1, 1));
    EXPECT_TRUE(io.seek(0, 1));
    EXPECT_TRUE(io.close());
}
