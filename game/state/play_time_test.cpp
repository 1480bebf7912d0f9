#include "game/state/play_time.h"

#include "game/save/memory_records.h"
#include "game/save/test_save.h"
#include "tests/support/test_chunk_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string dateText(const vqSaveDate& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return text;
}

TEST(PlayTime, ReadsTheFramesAndFailsOnAShortRead) {
    vqMemoryRecords io;
    io.records["p"] = std::string("\x40\x4b\x4c\x00\x07", 5); // 5000000, then one byte
    vqPlayTime time;
    time.step = 3;
    ASSERT_TRUE(io.openRead("p"));
    EXPECT_TRUE(readPlayTime(io, time));
    EXPECT_EQ(time.frames, 5000000);
    EXPECT_EQ(time.step, 3) << "the step is not stored";
    EXPECT_FALSE(readPlayTime(io, time)) << "one byte left";
    EXPECT_EQ(time.frames, 5000000);
    io.close();
}

TEST(LastTime, SavesTheHostClocksLocalTime) {
    znTestHost host;
    host.clock.now = {2031, 12, 24, 23, 59, 58, 999};
    vqMemoryRecords io;
    vqLastTime last;
    EXPECT_FALSE(last.load(nullptr));
    ASSERT_TRUE(last.load(&io));
    EXPECT_EQ(dateText(last.date()), "2000-01-01 00:00:00") << "missing";
    ASSERT_TRUE(last.save());
    // 2031 = 0x07EF.
    EXPECT_EQ(io.records["lasttime.bin"], std::string("\xef\x07\x0c\x18\x17\x3b\x3a\x00", 8));
    EXPECT_EQ(dateText(last.date()), "2031-12-24 23:59:58");

    // Frozen: true, and nothing written.
    last.setFrozen(true);
    host.clock.now = {2032, 1, 1, 0, 0, 0, 0};
    EXPECT_TRUE(last.save());
    EXPECT_EQ(io.records["lasttime.bin"], std::string("\xef\x07\x0c\x18\x17\x3b\x3a\x00", 8));
    last.setFrozen(false);
    EXPECT_TRUE(last.save());
    EXPECT_EQ(io.records["lasttime.bin"], std::string("\xf0\x07\x01\x01\x00\x00\x00\x00", 8));

    // Loading reads it back and unfreezes; a short record is the default date.
    last.setFrozen(true);
    vqLastTime again;
    ASSERT_TRUE(again.load(&io));
    EXPECT_EQ(dateText(again.date()), "2032-01-01 00:00:00");
    EXPECT_FALSE(again.frozen());
    io.records["lasttime.bin"] = std::string("\xf0\x07\x01\x01\x00\x00\x00", 7);
    ASSERT_TRUE(again.load(&io));
    EXPECT_EQ(dateText(again.date()), "2000-01-01 00:00:00");

    // A write that fails leaves the record as it was and says so.
    io.records["lasttime.bin"] = "old";
    last.setFrozen(false);
    io.failWriteIn = 1;
    EXPECT_FALSE(last.save());
    EXPECT_EQ(io.records["lasttime.bin"], "old");
}

// In "on_mem" the date is read at game init from the empty image, then again once it is loaded.
TEST(LastTime, ReadAgainOnceTheImageIsLoaded) {
    SaveFixture f;
    f.putSaved("game.sav", chunk("lasttime.bin", std::string("\xe9\x07\x05\x06\x07\x08\x09\x00", 8)));
    auto storage = f.make(vqSaveStorage::modeMemory);
    ASSERT_TRUE(storage);
    {
        vqLastTime gone;
        gone.load(storage.get());
    } // its hook goes with it
    vqLastTime last;
    ASSERT_TRUE(last.load(storage.get()));
    EXPECT_EQ(dateText(last.date()), "2000-01-01 00:00:00");
    SaveFixture::runPrepare(*storage);
    ASSERT_TRUE(storage->preparationFinished());
    EXPECT_EQ(dateText(last.date()), "2025-05-06 07:08:09");
}

} // namespace
