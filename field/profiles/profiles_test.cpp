/*
 * Tests the profile records against a fixture game kept in memory. A hand-built golden record pins
 * the byte layout, and the helpers at the top build its pieces; other tests compare snapshots of
 * the game before and after a load, or the raw records after a save. Faults come from counters in
 * the memory storage that make the nth open, write or close fail. The clock of the test host
 * stands still unless a test moves it, so equal states give equal bytes.
 */
#include "field/profiles/profiles.h"

#include "field/profiles/fixture/profile_fixture.h"
#include "game/save/record_io.h"
#include "game/save/test_save.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Low byte first, built by hand so that the expected bytes do not come from the code under test:
// le32(0x01020304) gives 04 03 02 01.
std::string le16(uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
std::string le32(uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
// The text NUL-padded to `size` bytes.
std::string padded(const std::string& text, size_t size) {
    // The text must not be longer than `size`, or the subtraction wraps round.
    return text + std::string(size - text.size(), '\0');
}
// One goods slot is 10 bytes: four fixed bytes, the id, two 16-bit numbers and a closing zero. The
// length given to the first string keeps exactly those four.
std::string goodsSlot(uint8_t id, int16_t first, int16_t second) {
    return std::string("\x49\xC1\x40\x01", 4) + char(id) + le16(uint16_t(first)) + le16(uint16_t(second)) +
           '\0';
}
// An empty list is 2 + 4 * 10 + 1 = 43 bytes.
std::string emptyGoods() {
    std::string out = "\4\4";
    for (int i = 0; i < 4; ++i) out += goodsSlot(0, 0, 0);
    return out + '\0';
}
// A room of the saved world with nothing set.
std::string plainRoom(const std::string& name, int w, int h) {
    // The name carries its length in front, then come width, height and one visited byte per cell.
    // The seven zeros are what the golden r01 fills with its open mark (2 bytes), bits (4) and
    // phase (1).
    return char(name.size()) + name + char(w) + char(h) + std::string(size_t(w * h), '\0') +
           std::string(7, '\0');
}

// Looks before it reads, since operator[] would add an empty record and upset the tests that count
// records.
std::string recordOf(vqProfileFixture& game, int32_t slot) {
    const std::string name = vqProfiles::recordName(slot);
    return game.memory.records.count(name) ? game.memory.records[name] : "<none>";
}

// The host is declared before the game, so it is there while the game is built and goes after it.
class Profiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.ready) << game.failure; }
    znTestHost host; // 2026-01-15 12:00:00
    vqProfileFixture game;
};

// A state worked through every section by hand.
void goldenState(vqProfileFixture& game) {
    // Four different bytes, so a swapped byte order shows in the golden comparison.
    game.playTime.frames = 0x01020304;
    game.userFlags.setBit(9);
    game.items.addById(3);
    game.link.inField = 1;
    game.link.side = 'D';
    game.link.artifact = 2;
    setWorldLinkRoom(game.link, "r02");
    // The room must be selected first: the lines below work on the current room.
    game.world.selectRoomByName("r01");
    game.world.openWorldRoom(game.world.currentRoom());
    game.world.setCurrentRoomBit(4, true);
    game.world.setRoomPhase("r01", "fight");
    game.world.currentRoom()->visited[1] = 1;
    game.world.setFacing(0);
    game.setMusic("tune", true, 0.5f);
    game.integers.set("coins", 300);
    game.field.life = 3;
    game.field.maxLife = 9;
    game.field.setRestartPoint("r01", "gate", 1.5f, 2.0f, 1);
    game.field.playerX = 1.5f; // where a load puts the player
    game.field.playerY = 2.0f;
    game.field.playerDirection = 1;
    game.field.stopwatch[0] = 7;
    game.field.stopwatch[1] = 610;
    game.field.setAreaKey("moor"); // shown as "The Moor"
}

std::string goldenRecord() {
    // The header adds up to 156 bytes: date and time with padding 8, flags 4, frames 4, life and
    // maximum 4, the name 64 and 72 zeros. The name therefore starts at byte 20.
    const std::string header = le16(2026) + "\1\x0F\x0C" + std::string(3, '\0') + le32(1) + le32(0x01020304) +
                               le16(3) + le16(9) + padded("The Moor", 64) + std::string(72, '\0');
    // Eight bytes of flags follow the two numbers. Flag 9 is bit 1 of byte 1, so that byte is 2;
    // byte 0 holds 2 as well, which is flag 1.
    const std::string flags = le32(4) + le32(8) + std::string("\2\2\0\0\0\0\0\0", 8);
    std::string items = "\4\4" + goodsSlot(3, 1, 1);
    for (int i = 0; i < 3; ++i) items += goodsSlot(0, 0, 0);
    items += '\0';
    // 3 + 4 + 16 = 23 bytes. The length given to the literal keeps the zero in its middle, where a
    // plain C string would end.
    const std::string link = std::string("\1\0D", 3) + le32(2) + padded("r02", 16);
    // The second number counts the five rooms that follow. In r01 bit 4 is stored as 1 << 4 = 16,
    // and the second of its 2 x 2 cells is the visited one.
    const std::string world = le32(0) + le32(5) + plainRoom("00boot", 1, 1) + plainRoom("00title", 2, 1) +
                              // r01: visited 0 1 0 0, open, bit 4, phase 2
                              std::string("\3r01\2\2\0\1\0\0", 10) + le16(1) + le32(16) + "\2" +
                              plainRoom("r02", 1, 1) + plainRoom("closed", 1, 1);
    // 65 + 1 + 4 = 70 bytes; the volume 0.5 is 3F000000 as a float, stored low byte first.
    const std::string music = padded("tune", 65) + "\1" + std::string("\0\0\0\x3F", 4);
    // A count, then each name with its length in front and its value. goldenState sets only
    // "coins"; "hp" shows the value the fixture gives it.
    const std::string integers = "\2" + std::string("\5coins") + le32(300) + "\2hp" + le32(5);
    // The restart room starts at byte 5 of this section, behind life, maximum and one more byte;
    // the damage test below counts on that. The floats 1.5 and 2.0 are 3FC00000 and 40000000.
    const std::string field = le16(3) + le16(9) + "\1" + padded("r01", 16) + padded("gate", 16) +
                              std::string(3, '\0') + std::string("\0\0\xC0\x3F\0\0\0\x40", 8) + le32(0) +
                              le32(1) + std::string(13, '\0') + le32(7) + le32(610);
    // The explicit length takes the tag's NUL along as its eighth byte.
    return std::string("210530a", 8) + header + le32(0x01020304) + flags + items + emptyGoods() +
           emptyGoods() + link + world + music + integers + field + padded("moor", 16);
}

TEST_F(Profiles, AFreshFolderHasNoCurrentSlotAndNoHeaders) {
    EXPECT_EQ(game.profiles.currentSlot(), -1);
    // Runs over the resume slot, the three real slots and the first number past them.
    for (int32_t slot = -1; slot <= 3; ++slot) {
        vqSlotHeader header;
        // A value that is not zero, to show that a failed read clears the header instead of
        // leaving it alone.
        header.flags = 5;
        EXPECT_FALSE(game.profiles.readHeader(slot, header)) << slot;
        EXPECT_EQ(header.flags, 0) << slot;
        EXPECT_FALSE(game.profiles.checkTag(slot)) << slot;
        EXPECT_FALSE(game.profiles.load(slot)) << slot;
    }
    // The failed reads must not have made any record either.
    EXPECT_TRUE(game.memory.records.empty());
}

TEST(ProfilesIndex, ReadAtInitAndAgainWhenTheStorageHasLoaded) {
    // "three" and "minus two" lie just outside the range on either side; "cut" would be slot 1 if
    // its two bytes were taken for the number.
    const struct {
        const char* name;
        const char* bytes; // null: no record
        size_t size;
        int32_t slot;
    } cases[] = {{"missing", nullptr, 0, -1},
                 {"two", "\2\0\0\0", 4, 2},
                 {"minus one", "\xFF\xFF\xFF\xFF", 4, -1},
                 {"three", "\3\0\0\0", 4, -1},
                 {"minus two", "\xFE\xFF\xFF\xFF", 4, -1},
                 {"cut", "\1\0", 2, -1}};
    for (const auto& c : cases) {
        znTestHost host;
        vqMemoryRecords memory;
        if (c.bytes) memory.records["profidx"] = std::string(c.bytes, c.size);
        // The record has to be in the storage before the fixture is built, as the index is read in
        // init; hence no shared fixture here.
        vqProfileFixture game(&memory);
        ASSERT_TRUE(game.ready) << game.failure;
        EXPECT_EQ(game.profiles.currentSlot(), c.slot) << c.name;
        // "on_mem": the image arrives after init.
        memory.records["profidx"] = le32(1);
        // Runs the hook that init left with the storage, which must replace the slot read before,
        // whether that was valid or not.
        memory.reloadSaved();
        EXPECT_EQ(game.profiles.currentSlot(), 1) << c.name;
    }
    // Without a storage writeIndex must stop at the ready test, before it reaches the null
    // pointer.
    vqProfiles none;
    EXPECT_FALSE(none.init(nullptr, false, {}));
    EXPECT_FALSE(none.writeIndex());
}

TEST_F(Profiles, TheIndexIsWrittenAndItsCloseCounts) {
    game.profiles.setCurrentSlot(2);
    ASSERT_TRUE(game.profiles.writeIndex());
    EXPECT_EQ(game.memory.records["profidx"], le32(2));
    game.profiles.setCurrentSlot(0);
    // The write itself works and only the close fails, so the old 2 must still be in place, not
    // the new 0.
    game.memory.failCloseIn = 1;
    EXPECT_FALSE(game.profiles.writeIndex());
    EXPECT_EQ(game.memory.records["profidx"], le32(2));
    // Only a failed open records this error text; the failed close above just gives false.
    game.memory.failOpenIn = 1;
    EXPECT_FALSE(game.profiles.writeIndex());
    EXPECT_EQ(recordedError(), "prof set idx:wb");
}

TEST_F(Profiles, GoldenRecordAndItsWayBack) {
    goldenState(game);
    ASSERT_TRUE(game.profiles.save(0, false)) << recordedError();
    const std::string expected = goldenRecord();
    const std::string bytes = recordOf(game, 0);
    ASSERT_EQ(bytes.size(), expected.size());
    // Byte by byte, so that a failure names the first offset that differs.
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
    // The last-played time follows every save.
    EXPECT_EQ(game.memory.records["lasttime.bin"], le16(2026) + "\1\x0F\x0C" + std::string(3, '\0'));

    // Flags 41 and 46 set in the record are cleared by the load.
    vqProfileFixture other;
    ASSERT_TRUE(other.ready);
    std::string flagged = bytes;
    // The flag bytes start at 8 + 156 + 4 + 8 = 176. Flags 41 and 46 are bits 1 and 6 of byte 5,
    // so offset 181 takes 0x02 + 0x40 = 0x42.
    ASSERT_EQ(flagged[181], '\0');
    flagged[181] = 0x42;
    other.memory.records["profile0"] = flagged;
    ASSERT_TRUE(other.profiles.load(0)) << recordedError();
    // Equal although the two flags were set in the record: the load clears them after taking the
    // sections.
    EXPECT_EQ(other.snapshot(), game.snapshot());
    EXPECT_FALSE(other.userFlags.isSet(41));
    EXPECT_FALSE(other.userFlags.isSet(46));
    EXPECT_STREQ(other.world.getCurrentRoomName(), "r01");
    // The order matters as much as the calls: the room is loaded, the player placed, and the event
    // file switched last.
    EXPECT_EQ(other.field.calls, (std::vector<std::string>{"load r01", "place", "events r01"}));
    EXPECT_TRUE(other.world.findRoom("r01")->unitStates[0].open) << "an open room opens its unit states";
    vqSlotHeader header;
    ASSERT_TRUE(other.profiles.readHeader(0, header));
    EXPECT_STREQ(header.displayName(), "The Moor");
    EXPECT_EQ(header.playFrames, 0x01020304);
}

// A slot's box names the area as the game's language names it now: the record's last 16 bytes are
// its area key, whose text replaces the name stored when it was saved (in the language of then).
// A key without a text, and a record without a key, keep the stored name.
TEST_F(Profiles, TheSlotsBoxNamesItsAreaInTheLanguageOfNow) {
    goldenState(game);
    ASSERT_TRUE(game.profiles.save(0, false)) << recordedError();
    game.field.setAreaKey("");
    ASSERT_TRUE(game.profiles.save(1, false)) << recordedError();
    // 8 bytes of tag and 20 of header stand before the name.
    ASSERT_EQ(recordOf(game, 0).substr(8 + 20, 8), "The Moor") << "the name as stored";
    // Changed after the save, so the new text can only come from a lookup made while the header is
    // read.
    game.field.areaTable["moor"] = "\xE8\x8D\x92\xE9\x87\x8E"; // the language changed
    vqSlotHeader header;
    ASSERT_TRUE(game.profiles.readHeader(0, header)) << recordedError();
    EXPECT_STREQ(header.displayName(), "\xE8\x8D\x92\xE9\x87\x8E");
    EXPECT_EQ(header.playFrames, 0x01020304) << "the rest of the header as stored";
    game.field.areaTable.erase("moor");
    ASSERT_TRUE(game.profiles.readHeader(0, header));
    EXPECT_STREQ(header.displayName(), "The Moor");
    // A text for the empty key must not be used: readHeader does not look up a record without a
    // key, and slot 1 keeps its empty stored name.
    game.field.areaTable[""] = "nowhere";
    ASSERT_TRUE(game.profiles.readHeader(1, header));
    EXPECT_STREQ(header.displayName(), "");
}

TEST_F(Profiles, AnOlderRecordLoadsWithTheShortMusicNameAndIsWrittenAnew) {
    goldenState(game);
    std::string old = goldenRecord();
    old.replace(0, 8, std::string("210622a", 8));
    // Counted from the end, past the 16 bytes of area key, the field state, the 18 of integers (1
    // + 6 + 4 + 3 + 4) and the 70 of music itself.
    const size_t music = old.size() - 16 - vqPlainProfileField::fieldStateBytes - 18 - 70;
    // The name shrinks from 65 to 16 bytes, so the later sections move up by 49; a reader that
    // took the long name would lose its place in all of them.
    old.replace(music, 65, padded("tune", 16));
    game.memory.records["profile2"] = old;
    vqProfileFixture other;
    other.memory.records["profile2"] = old;
    ASSERT_TRUE(other.profiles.load(2)) << recordedError();
    EXPECT_EQ(other.snapshot(), game.snapshot());
    ASSERT_TRUE(other.profiles.save(2, false));
    // The new save carries the current tag and the long name again, whichever tag was loaded.
    EXPECT_EQ(recordOf(other, 2), goldenRecord());
}

TEST_F(Profiles, RecordNamesAndBackups) {
    EXPECT_EQ(vqProfiles::recordName(-1), "profileR");
    EXPECT_EQ(vqProfiles::recordName(2), "profile2");
    EXPECT_EQ(vqProfiles::recordName(3), "");
    EXPECT_EQ(vqProfiles::recordName(-2), "");
    const znLocalTime at{2026, 5, 30, 7, 8, 9, 0};
    // The last case is one character of three bytes, so it becomes three underscores; null and
    // empty both give "-".
    const struct {
        const char* room;
        const char* name;
    } cases[] = {{"r01", "profile 0530-070809 r01"}, {nullptr, "profile 0530-070809 -"},
                 {"", "profile 0530-070809 -"},      {"a b/c.d-e_f", "profile 0530-070809 a_b_c.d-e_f"},
                 {"..", "profile 0530-070809 .."},   {"\xE5\xB3\xA0", "profile 0530-070809 ___"}};
    for (const auto& c : cases) {
        const std::string name = vqProfiles::backupName(at, c.room);
        EXPECT_EQ(name, c.name);
        // The storage must accept each name, even the one made from "..".
        EXPECT_TRUE(isSaveRecordName(name.c_str())) << name;
    }

    game.play(4);
    EXPECT_FALSE(game.profiles.save(-2, false));
    EXPECT_FALSE(game.profiles.save(3, false));
    ASSERT_TRUE(game.profiles.save(-1, false));
    // A backup save for slot 1 writes only the dated record, as the count of "profile1" below
    // shows.
    ASSERT_TRUE(game.profiles.save(1, true));
    EXPECT_EQ(recordOf(game, -1), game.memory.records["profile 0115-120000 r01"]);
    EXPECT_EQ(game.memory.records.count("profile1"), 0u);
}

TEST_F(Profiles, SaveCurrentWritesTheSlotABackupAndTheResumeRecord) {
    vqProfileFixture backups(nullptr, true);
    ASSERT_TRUE(backups.ready);
    backups.play(3);
    backups.profiles.setCurrentSlot(1);
    host.clock.now = {2026, 12, 31, 23, 59, 58, 0};
    ASSERT_TRUE(backups.profiles.saveCurrent());
    const std::string slot = recordOf(backups, 1);
    // The clock stands still during the three saves, so slot, backup and resume record agree in
    // every byte, the header's time included.
    EXPECT_EQ(recordOf(backups, -1), slot);
    EXPECT_EQ(backups.memory.records["profile 1231-235958 r02"], slot);
    EXPECT_EQ(backups.memory.records.size(), 4u) << "slot, backup, resume record, last-played time";

    game.play(3);
    // The slot and the resume record are then the same record, written twice; with the last-played
    // time that makes two.
    game.profiles.setCurrentSlot(-1);
    ASSERT_TRUE(game.profiles.saveCurrent()) << "slot -1 is the resume record itself";
    EXPECT_EQ(game.memory.records.size(), 2u);
}

// The expected lists below rely on the records being walked in the order of their names.
std::vector<std::string> backupNames(vqProfileFixture& game) {
    std::vector<std::string> names;
    for (const auto& record : game.memory.records)
        if (vqProfiles::isBackupName(record.first)) names.push_back(record.first);
    return names;
}

// The dated backups are the newest keptBackups: the oldest by the date in its header goes first
// (across a year's end, where the names sort the other way round), one that cannot be read before
// any other, and the one just written never, whatever its date.
TEST_F(Profiles, BackupsAreTheNewestFewAndTheOldestGoesFirst) {
    // The seconds and counts below are worked out for nine.
    static_assert(vqProfiles::keptBackups == 9);
    vqProfileFixture backups(nullptr, true);
    ASSERT_TRUE(backups.ready);
    backups.play(1); // in room r02
    backups.profiles.setCurrentSlot(0);
    // Its name would place it in June, but its header cannot be read, so its time is 0 and it must
    // be the first to go.
    backups.memory.records["profile 0615-120000 r02"] = "damaged";
    // Twelve saves a second apart, from 23:59:50 on the last day of 2026 to 00:00:01 in 2027.
    for (int32_t i = 0; i < 12; ++i) {
        // The first ten saves take the seconds 50 to 59 of the old year, the last two the seconds
        // 0 and 1 of the new one.
        host.clock.now =
            i < 10 ? znLocalTime{2026, 12, 31, 23, 59, 50 + i, 0} : znLocalTime{2027, 1, 1, 0, 0, i - 10, 0};
        ASSERT_TRUE(backups.profiles.saveCurrent()) << i;
        EXPECT_LE(backupNames(backups).size(), 10u) << "never more than one past the bound";
    }
    // Twelve backups were made and nine stay: the two of 2027 and the seconds 53 to 59 of 2026.
    // The newest two sort first, so pruning by name would have removed the wrong ones.
    std::vector<std::string> expected = {"profile 0101-000000 r02", "profile 0101-000001 r02"};
    for (int32_t second = 53; second <= 59; ++second)
        expected.push_back("profile 1231-2359" + std::to_string(second) + " r02");
    EXPECT_EQ(backupNames(backups), expected);
    // The clock set back: the new backup is the oldest by its date, yet it stays.
    host.clock.now = {2026, 3, 1, 10, 0, 0, 0};
    // Nine older backups stand beside the new one and eight may stay, so the oldest of them,
    // second 53, makes way.
    ASSERT_TRUE(backups.profiles.saveCurrent());
    expected.erase(std::find(expected.begin(), expected.end(), "profile 1231-235953 r02"));
    // By name March falls between the two of January and those of December.
    expected.insert(expected.begin() + 2, "profile 0301-100000 r02");
    EXPECT_EQ(backupNames(backups), expected);
    // Without backups nothing is taken away.
    game.memory.records = backups.memory.records;
    game.play(2);
    game.profiles.setCurrentSlot(1);
    ASSERT_TRUE(game.profiles.saveCurrent());
    EXPECT_EQ(backupNames(game), expected);
}

// An image filled with backups by a version that kept them all: the next save of a slot first
// takes the oldest away, so the slot fits again.
TEST_F(Profiles, AStorageFullOfOldBackupsTakesTheSlotAgain) {
    znFolder folder;
    ASSERT_TRUE(folder.setBase("save"));
    // A small image, so that copies of one record fill it after a short loop.
    vqSaveConfig config{vqSaveStorage::modeMemory, 32 * 1024, "game.sav"};
    auto storage = std::make_unique<vqSaveStorage>();
    ASSERT_TRUE(storage->init(config, &folder));
    SaveFixture::runPrepare(*storage);
    ASSERT_TRUE(storage->preparationFinished());
    vqProfileFixture backups(storage.get(), true);
    ASSERT_TRUE(backups.ready);
    backups.play(3);
    backups.profiles.setCurrentSlot(0);
    ASSERT_TRUE(backups.profiles.saveCurrent());
    const std::string record = getRecord(*storage, "profile0");
    int32_t planted = 0;
    // Plants backups until the image takes no more, the state in which the next slot would not
    // fit.
    for (;; ++planted) {
        char name[32];
        std::snprintf(name, sizeof name, "profile 0101-%06d old", planted);
        if (!putRecord(*storage, name, record)) break;
    }
    // With nine or fewer planted there might be nothing to prune, and the test would show nothing.
    ASSERT_GT(planted, vqProfiles::keptBackups);
    backups.profiles.setCurrentSlot(1);
    // Moves the clock so that the new backup does not fall on the name of the first one, which was
    // made at second 0.
    host.clock.now.second = 30;
    EXPECT_TRUE(backups.profiles.saveCurrent()) << recordedError();
    // Both come from the same call under a clock that stands still, so they must be equal byte for
    // byte.
    EXPECT_EQ(getRecord(*storage, "profile1"), getRecord(*storage, "profileR"));
    std::vector<std::string> names;
    ASSERT_TRUE(storage->listRecords(names));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return vqProfiles::isBackupName(n); }),
              vqProfiles::keptBackups);
    EXPECT_NE(std::find(names.begin(), names.end(), "profile 0115-120030 r02"), names.end()) << "the new one";
}

// Every open, write and close of saveCurrent in turn fails: each record is then the old one or the
// new one whole, the resume record never runs ahead of the slot, and a failure is reported.
TEST_F(Profiles, SaveCurrentWithTheNthStepFailing) {
    game.play(1);
    game.profiles.setCurrentSlot(1);
    ASSERT_TRUE(game.profiles.saveCurrent());
    const std::string oldSlot = recordOf(game, 1), oldResume = recordOf(game, -1);
    game.play(2);
    // A second game brought to the same state without faults gives the bytes that a complete new
    // save must have.
    vqProfileFixture clean;
    clean.play(2);
    clean.profiles.setCurrentSlot(1);
    ASSERT_TRUE(clean.profiles.saveCurrent());
    const std::string newRecord = recordOf(clean, 1);
    ASSERT_NE(newRecord, oldSlot);

    // Pointers to the three counters, so that one loop can arm each kind of fault in turn.
    int32_t vqMemoryRecords::*const faults[] = {&vqMemoryRecords::failOpenIn, &vqMemoryRecords::failWriteIn,
                                                &vqMemoryRecords::failCloseIn};
    const char* names[] = {"open", "write", "close"};
    for (int32_t kind = 0; kind < 3; ++kind) {
        int32_t failures = 0;
        // n is the step that fails. The loop ends by itself once n is past the last step; 1000 is
        // only a bound against running on.
        for (int32_t n = 1; n < 1000; ++n) {
            SCOPED_TRACE(std::string(names[kind]) + " " + std::to_string(n));
            errorInit();
            // Each round starts from the old pair of records, or the round before could pass for
            // this one's result.
            game.memory.records["profile1"] = oldSlot;
            game.memory.records["profileR"] = oldResume;
            game.memory.*faults[kind] = n;
            const bool saved = game.profiles.saveCurrent();
            // The counter stands at 0 only if the fault was reached; otherwise saveCurrent took
            // fewer than n such steps.
            const bool struck = game.memory.*faults[kind] == 0;
            game.memory.*faults[kind] = 0;
            const std::string slot = recordOf(game, 1), resume = recordOf(game, -1);
            EXPECT_TRUE(slot == oldSlot || slot == newRecord);
            EXPECT_TRUE(resume == oldResume || resume == newRecord);
            if (resume == newRecord) {
                EXPECT_EQ(slot, newRecord) << "the resume record never runs ahead of the slot";
            }
            if (!struck) {
                EXPECT_TRUE(saved) << "past the last step";
                break;
            }
            // A fault that struck while the save still succeeded hit a write whose result does not
            // count.
            if (saved) {
                // Only the last-played time failed.
                EXPECT_EQ(slot, newRecord);
                EXPECT_EQ(resume, newRecord);
                continue;
            }
            ++failures;
            EXPECT_NE(resume, newRecord);
            EXPECT_EQ(recordedError().rfind("prof save(profile", 0), 0u) << recordedError();
        }
        // At least two, as the slot and the resume record each have an open, a write and a close
        // that can fail.
        EXPECT_GE(failures, 2) << names[kind];
    }
}

TEST_F(Profiles, ASaveWithoutARestartPointSetsItAtThePlayer) {
    game.world.selectRoomByName("r02");
    // The player stands away from the default, so that the position can be recognised after the
    // load.
    game.field.playerX = 40;
    ASSERT_TRUE(game.profiles.save(0, false));
    EXPECT_EQ(game.field.calls, std::vector<std::string>{"restart at player"});
    vqProfileFixture other;
    other.memory.records["profile0"] = recordOf(game, 0);
    ASSERT_TRUE(other.profiles.load(0)) << recordedError();
    EXPECT_STREQ(other.world.getCurrentRoomName(), "r02");
    // The 40 went through the record as the restart point, where the load then placed the player.
    EXPECT_EQ(other.field.playerX, 40);
}

// A state B in place, a record of state A in slot 0 damaged in some way: the load fails, and
// neither the game nor any record changes.
TEST_F(Profiles, ADamagedRecordChangesNothing) {
    vqProfileFixture saver;
    saver.play(6);
    ASSERT_TRUE(saver.profiles.save(0, false));
    const std::string good = recordOf(saver, 0);
    // From the end: the area key, then back over the field state and on to its byte 5, where the
    // restart room's name starts.
    const size_t restartRoom = good.size() - 16 - vqPlainProfileField::fieldStateBytes + 5;
    // Makes sure the offset is right, or the damages below would hit other bytes than their names
    // say.
    ASSERT_EQ(good.substr(restartRoom, 4), std::string("r01", 4));

    struct Damage {
        std::string name;
        std::string bytes;
    };
    // The replaced pieces keep their length, so everything behind them stays in place and only the
    // named damage can be the cause. "closed" is a room the world knows but has no room file for;
    // byte 168 is the first of the user flags, behind tag, header and frames.
    std::vector<Damage> damages = {
        {"empty", ""},
        {"cleared", "\xFF"},
        {"foreign tag", "210530b" + good.substr(7)},
        {"tag without its NUL", good.substr(0, 7) + "x" + good.substr(8)},
        {"unknown room", good.substr(0, restartRoom) + "zzz" + good.substr(restartRoom + 3)},
        {"room without a room file",
         good.substr(0, restartRoom) + std::string("closed", 6) + good.substr(restartRoom + 6)},
        {"no room", good.substr(0, restartRoom) + std::string(3, '\0') + good.substr(restartRoom + 3)},
        {"other flag version", good.substr(0, 168) + "\5" + good.substr(169)}};
    // A cut at each length from 0 to one byte short of the whole, so each section is broken at its
    // start, in its middle and at its end.
    for (size_t cut = 0; cut < good.size(); ++cut)
        damages.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});

    // A state other than the saved one, so that anything taken from the record would show in the
    // snapshot.
    game.play(9);
    const std::string before = game.snapshot();
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        errorInit();
        game.memory.records["profile0"] = d.bytes;
        const auto records = game.memory.records;
        game.field.calls.clear();
        EXPECT_FALSE(game.profiles.load(0));
        EXPECT_FALSE(game.profiles.checkSlot(0));
        EXPECT_EQ(game.snapshot(), before);
        // No call reached the field, so the refusal came before the room was entered or the
        // restart point touched.
        EXPECT_TRUE(game.field.calls.empty());
        EXPECT_EQ(game.memory.records, records);
        game.profiles.setCurrentSlot(0);
        EXPECT_FALSE(game.profiles.reloadCurrent());
        EXPECT_EQ(game.memory.records.count("profileR"), 0u) << "a failed continue writes no resume record";
    }
}

TEST_F(Profiles, LoadsResultIsTheRoomsEntering) {
    game.play(2);
    ASSERT_TRUE(game.profiles.save(-1, false));
    // The last step of the load fails, after everything else was taken, and its result must still
    // become the load's.
    game.field.switchWorks = false;
    EXPECT_FALSE(game.profiles.load(-1));
    game.field.switchWorks = true;
    game.field.loadRoomWorks = false;
    game.field.calls.clear();
    EXPECT_FALSE(game.profiles.load(-1));
    // With the room not loaded, neither the placing nor the event file may follow.
    EXPECT_EQ(game.field.calls, std::vector<std::string>{"load r01"});
}

TEST_F(Profiles, ContinueLoadsTheCurrentSlotAndWritesTheResumeRecord) {
    game.play(5);
    game.profiles.setCurrentSlot(2);
    ASSERT_TRUE(game.profiles.save(2, false));
    const std::string saved = recordOf(game, 2);
    // Moves the game away from the saved state, so that the load has something to bring back.
    game.play(8);
    ASSERT_TRUE(game.profiles.reloadCurrent());
    // Saved from the loaded state under the same clock, the resume record matches the slot in
    // every byte.
    EXPECT_EQ(recordOf(game, -1), saved);
    vqProfileFixture expected;
    expected.play(5);
    EXPECT_EQ(game.snapshot(), expected.snapshot());
}

TEST_F(Profiles, ClearAndCopy) {
    game.play(3);
    game.profiles.setCurrentSlot(0);
    ASSERT_TRUE(game.profiles.save(0, false));
    const std::string saved = recordOf(game, 0);
    EXPECT_TRUE(game.profiles.checkTag(0));

    EXPECT_FALSE(game.profiles.copySlot(0, 0));
    EXPECT_FALSE(game.profiles.copySlot(0, 3));
    EXPECT_FALSE(game.profiles.copySlot(-1, 0));
    EXPECT_FALSE(game.profiles.copySlot(1, 2)) << "no source";
    ASSERT_TRUE(game.profiles.copySlot(0, 2));
    EXPECT_EQ(recordOf(game, 2), saved);
    // An empty record is there to be opened, unlike the missing one above, and needs a refusal of
    // its own.
    game.memory.records["profile1"] = "";
    EXPECT_FALSE(game.profiles.copySlot(1, 2)) << "an empty record is no save";
    EXPECT_EQ(recordOf(game, 2), saved);
    // A copy counts only with its close: slot 1 must keep its empty record although the bytes were
    // written.
    game.memory.failCloseIn = 1;
    EXPECT_FALSE(game.profiles.copySlot(0, 1));
    EXPECT_EQ(recordOf(game, 1), "");

    ASSERT_TRUE(game.profiles.clearSlot());
    EXPECT_EQ(recordOf(game, 0), "\xFF");
    EXPECT_FALSE(game.profiles.checkTag(0));
    vqSlotHeader header;
    EXPECT_FALSE(game.profiles.readHeader(0, header));
    // copySlot does not look at the tag, so copying a cleared slot clears the target, here over a
    // good save.
    ASSERT_TRUE(game.profiles.copySlot(0, 2)) << "a cleared slot copies its byte";
    EXPECT_EQ(recordOf(game, 2), "\xFF");
    game.memory.failCloseIn = 1;
    game.profiles.setCurrentSlot(1);
    EXPECT_FALSE(game.profiles.clearSlot());
    EXPECT_EQ(recordedError(), "prof clear()");
    EXPECT_EQ(recordOf(game, 1), "");
    // Without a current slot there is nothing to clear, and the resume record must not be taken in
    // its place.
    game.profiles.setCurrentSlot(-1);
    EXPECT_FALSE(game.profiles.clearSlot());
}

TEST_F(Profiles, ClearGameStateKeepsTheItemBag) {
    game.play(7);
    game.profiles.clearGameState();
    // The one list that survives: the equipment and artifacts below are emptied by the same call.
    EXPECT_EQ(game.items.heldCount(), 1);
    EXPECT_EQ(game.equip.heldCount(), 0);
    EXPECT_EQ(game.artifacts.heldCount(), 0);
    EXPECT_EQ(game.playTime.frames, 0);
    EXPECT_EQ(game.link.inField, 1);
    EXPECT_EQ(game.link.room[0], '\0');
    // No room is selected after the reset; load selects one itself, from the record's place.
    EXPECT_EQ(game.world.currentRoom(), nullptr);
    EXPECT_EQ(game.world.findRoom("r01")->flags, 0);
    EXPECT_STREQ(game.bgm.requestedName(), "");
    EXPECT_EQ(game.bgm.volumeRequest(), 1.0f);
    EXPECT_EQ(game.integers.items[0]->value, 10);
    EXPECT_EQ(game.field.areaKey[0], '\0');
    EXPECT_FALSE(game.field.hasRestartPoint());
    EXPECT_EQ(game.log.lines.back(), "flgU:clear");
}

} // namespace
