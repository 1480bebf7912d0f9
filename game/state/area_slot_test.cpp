#include "game/state/area_slot.h"

#include "game/save/memory_records.h"
#include "ui/screen/area_name.h"

#include <gtest/gtest.h>

#include <string>

// The banner's key in a saved game: 16 bytes at the record's position, which moves on by 16; a
// record that is closed or too short gives nothing and leaves the banner as it was.
TEST(AreaNameSlot, SixteenBytesFromTheRecord) {
    vqMemoryRecords io;
    io.records["profile"] = std::string("harbour\0\0\0\0\0\0\0\0\0", 16) + std::string(16, 'k') + "short";
    vqAreaName banner;
    EXPECT_FALSE(readAreaNameSlot(io, banner)) << "no record open";

    ASSERT_TRUE(io.openRead("profile"));
    ASSERT_TRUE(readAreaNameSlot(io, banner));
    EXPECT_STREQ(banner.key, "harbour");
    EXPECT_STREQ(banner.text, "harbour") << "without its table the key itself";
    banner.state = vqAreaName::showing;
    ASSERT_TRUE(readAreaNameSlot(io, banner)) << "the next 16 bytes";
    EXPECT_STREQ(banner.key, std::string(15, 'k').c_str()) << "a damaged key ends at byte 15";
    EXPECT_EQ(banner.state, vqAreaName::showing);
    EXPECT_FALSE(readAreaNameSlot(io, banner)) << "5 bytes left";
    EXPECT_STREQ(banner.key, std::string(15, 'k').c_str());
    uint8_t rest[5] = {};
    EXPECT_TRUE(io.read(rest, 1, 5)) << "a failed read moves nothing";
    EXPECT_TRUE(io.close());
}
