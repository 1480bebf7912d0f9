/*
 * Drives room loading, player placement, the saved field state and the player operations on the
 * test field. Tests that need special data build rooms in memory, encode them to bytes and hand
 * them to make under an entry name; enter then loads by that name, and the test inspects the live
 * field. Failures are checked by the exact text left in the recorded error, so errorClear comes
 * before a call whose message matters, or an earlier one could be taken for it. Many steps lean on
 * what the previous step left in the field, so the order within a test matters.
 */
#include "field/play/room/room.h"

#include "field/play/test_field.h"
#include "game/save/memory_records.h"
#include "game/state/game_state.h"
#include "game/state/play_time.h"

namespace {

using Room = FieldTest;

// A small room: a floor, the pos1 marker, and what the test adds.
fw::Room floorRoom(const std::string& name, std::vector<fw::Placement> extra = {}) {
    // The marker goes in first, so it is placements[0] and takes serial 0; tests below rely on
    // both.
    std::vector<fw::Placement> p{placement(59, 40, 196, "pos1")};
    p.insert(p.end(), extra.begin(), extra.end());
    // Fourteen empty rows and one solid row make a map of 20 by 15 cells, so with 16-pixel cells
    // the floor's top is at y 224.
    std::vector<std::string> rows(14, std::string(20, '.'));
    rows.push_back(std::string(20, '#'));
    return testRoom(name, rows, p);
}

TEST_F(Room, TheDemoRoomsLoad) {
    ASSERT_TRUE(loaded);
    for (const char* name : demoRoomNames) {
        SCOPED_TRACE(name);
        errorClear();
        ASSERT_TRUE(enter(name, std::string(name) == "00boot")) << recordedError();
        EXPECT_EQ(recordedError(), "");
        EXPECT_STREQ(field->header.room, name);
        const std::string sheet = field->layers[0].imageName;
        // Either exactly mpt01, or a name that starts with mpt and runs past five characters:
        // mpt01x would pass, mpt02 would not.
        EXPECT_TRUE(sheet == "mpt01" || (sheet.rfind("mpt", 0) == 0 && sheet.size() > 5)) << sheet;
        EXPECT_EQ(field->layers[1].scrollType, 2);
        EXPECT_EQ(field->layers[0].usedRows(), 15);
        EXPECT_EQ(fader.state, vqFadeImage::shown) << "covered until the entering event fades in";
        EXPECT_TRUE(outside.called(std::string("log fld:") + name + "[ph:-]"));
    }
    // The loop leaves the last name of demoRoomNames entered, so this width belongs to that room,
    // and reordering the list can change the result.
    EXPECT_EQ(field->layers[0].usedColumns(), 20);
    ASSERT_TRUE(enter("r01", false));
    EXPECT_EQ(field->layers[0].usedColumns(), 40);
    EXPECT_FALSE(field->camera.x.fixed);
}

// A passage that moved the player sets the field's lock and clears it 20 updates later; left
// sooner (a room change), the lock would keep every later passage waiting: a room load clears it.
TEST_F(Room, ARoomLoadClearsThePassThroughLock) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enter("00boot", true));
    // Set by hand after the first load, because entering 00boot would itself have cleared it.
    field->context.passThroughLock = 1;
    ASSERT_TRUE(enter("r01", false));
    EXPECT_EQ(field->context.passThroughLock, 0);
}

// skLT freezes the last-played time (saves leave it alone) until a room is entered; a load that
// fails enters nothing and keeps it frozen.
TEST_F(Room, EnteringARoomUnfreezesTheLastPlayedTime) {
    ASSERT_TRUE(loaded);
    vqLastTime last;
    field->services.lastTime = &last;
    last.setFrozen(true);
    vqRoom* room = nullptr;
    ASSERT_TRUE(selectWorldRoom("r01", room));
    // The room was found just above, so this failure comes from the null argument and not from an
    // unknown name.
    EXPECT_FALSE(loadFieldFrom(*field, room, nullptr, false));
    EXPECT_TRUE(last.frozen());
    ASSERT_TRUE(enter("r01", false));
    EXPECT_FALSE(last.frozen());
}

// A short string is a length byte and its characters, and the length must stay below the field's
// size to leave room for the NUL. With 32 bytes, 31 letters just fit and 32 are refused.
TEST_F(Room, ShortStringsOf31AreKeptAnd32Refused) {
    fw::Room room = floorRoom("names");
    room.placements.push_back(placement(59, 100, 196, std::string(31, 'a')));
    fw::Room refused = floorRoom("refused");
    refused.placements.push_back(placement(59, 100, 196, std::string(32, 'a')));
    fw::Room longRoom = floorRoom("longname");
    longRoom.name = std::string(32, 'r'); // the name inside the file
    // The third entry is spelled out so that it can be found as longname while the name in its
    // header has 32 letters. The error then carries the entry's name, not the header's.
    make({roomEntry(room), roomEntry(refused), {"field", "longname", "znpack", fw::encodeRoom(longRoom)}});
    ASSERT_TRUE(enter("names")) << recordedError();
    vqFieldUnit* u = nullptr;
    EXPECT_TRUE(field->npc.findByName(u, std::string(31, 'a').c_str()));
    errorClear();
    EXPECT_FALSE(enter("refused"));
    // The suffix tells the parts apart: a bad unit name fails among the units (uni), a bad room
    // name already in the header (prm).
    EXPECT_EQ(recordedError(), "LDf-uni:refused");
    errorClear();
    EXPECT_FALSE(enter("longname"));
    EXPECT_EQ(recordedError(), "LDf-prm:longname");
}

// Each room here is broken in a different part, so each case pins the key of one stage of the
// load.
TEST_F(Room, EachFailureNamesItsPartAndTheRoom) {
    fw::Room good = floorRoom("good");
    const std::string bytes = fw::encodeRoom(good);
    fw::Room badGrid = floorRoom("badgrid");
    std::string grid = fw::encodeRoom(badGrid);
    fw::Room noAttr = floorRoom("noattr");
    noAttr.layers[0].image = "mpb01";
    fw::Room none = floorRoom("none");
    // The pos1 of floorRoom has to go: it would spawn in the initial phase and the room would no
    // longer come up empty.
    none.placements.clear();
    none.placements.push_back(placement(59, 40, 196, "pos1", 3)); // phase 3 only
    fw::Writer many;
    // The encoded room ends with a two-byte placement count and its single placement. Cutting both
    // off lets the test write its own count: 1024 with no placements behind it. The expected key
    // is about that number, so the count is refused before the missing placements are noticed.
    const std::string head =
        bytes.substr(0, bytes.size() - (2 + fw::encodePlacement(good.placements[0]).size()));
    many.raw(head);
    many.u16(1024);
    // The first grid's coding byte turned into 9.
    const size_t coding = grid.find(std::string(mapGridMagic, 8)) + 12;
    // The coding byte sits 12 bytes after the start of the grid's 8-byte magic. The search finds
    // the first grid, hence the [0] in the expected key.
    grid[coding] = 9;
    // Both cut and units are beginnings of the same good room: 20 bytes end inside the header,
    // while three bytes less than the whole end inside the last placement.
    make({{"field", "cut", "znpack", bytes.substr(0, 20)},
          {"field", "badgrid", "znpack", grid},
          roomEntry(noAttr),
          roomEntry(none),
          {"field", "many", "znpack", many.out},
          {"field", "units", "znpack", bytes.substr(0, bytes.size() - 3)}});
    const struct {
        const char* room;
        std::vector<std::string> keys;
    } cases[] = {
        {"cut", {"LDf-prm:cut"}},
        {"badgrid", {"LDf-tbl:badgrid[0]"}},
        {"noattr", {"LDf-atr:noattr[mpb01]"}},
        {"none", {"LDf-uni:none(0)"}},
        {"many", {"umov:1024"}},
        {"units", {"LDf-uni:units"}},
        {"missing", {"rm:missing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        errorClear();
        EXPECT_FALSE(enter(c.room, false));
        EXPECT_EQ(recordedError(), c.keys[0]);
    }
    // A failed load keeps what it reset: the lists stay empty, the room current.
    EXPECT_FALSE(enter("badgrid", false));
    EXPECT_EQ(field->npc.liveCount(), 0);
    // After a failed load the previous room is no longer current, so a caller cannot simply carry
    // on in it.
    EXPECT_EQ(field->room->name, "badgrid");
}

TEST_F(Room, PlacementFlagsPhasesAndSerials) {
    fw::Placement onlyOn = placement(1, 60, 100, "onlyOn"), onlyOff = placement(1, 60, 100, "onlyOff");
    // Bit 0x80 asks for the flag to be on and 0x40 for it to be off. With flag 40 off, onlyOn is
    // dropped and onlyOff is placed.
    onlyOn.flags = 0x80;
    onlyOff.flags = 0x40;
    onlyOn.flagId = onlyOff.flagId = 40; // a flgU flag that is off
    fw::Placement dir = placement(1, 70, 100, "dir");
    dir.flags = 0x20; // direction 2
    const fw::Room room = floorRoom(
        "flags", {onlyOn, onlyOff, dir, placement(1, 80, 100, "ph2", 2), placement(1, 90, 100, "ph3", 3)});
    make({roomEntry(room)});
    ASSERT_TRUE(enter("flags")) << recordedError();
    vqFieldUnit* u = nullptr;
    EXPECT_FALSE(field->npc.findByName(u, "onlyOn")) << "bit 7 with the flag off: not in the table";
    ASSERT_TRUE(field->npc.findByName(u, "onlyOff"));
    ASSERT_TRUE(field->npc.findByName(u, "dir"));
    EXPECT_EQ(u->direction, 2);
    EXPECT_EQ(u->placeFlags, 0x20);
    EXPECT_FALSE(field->npc.findByName(u, "ph2"));
    // The five are pos1, onlyOff, dir, ph2 and ph3. A placement that fails its flag is dropped for
    // good, but one of another phase stays stored though not spawned, which is what lets a later
    // phase step bring it in.
    EXPECT_EQ(field->roomUnits.count, 5) << "the skipped placement is not stored";
    // Placed units are numbered 0, 1, 2 ...; the next unit takes the capacity.
    EXPECT_EQ(field->npc.units[0].serial, 0);
    EXPECT_EQ(field->npc.units[1].serial, 1);
    EXPECT_EQ(field->npc.serialCounter, 256);
    // Phase 2 initially: phases 0 and 2; the phase step of 3 takes only 3.
    field->room->phase = 2;
    ASSERT_TRUE(loadField(*field, field->room, false));
    EXPECT_TRUE(field->npc.findByName(u, "ph2"));
    EXPECT_FALSE(field->npc.findByName(u, "ph3"));
    EXPECT_EQ(field->phaseCounter, 2);
    const int32_t before = field->npc.liveCount();
    // 300 lies past the capacity of 256, so the one unit spawned next must move the counter to 301
    // instead of resetting it.
    field->npc.serialCounter = 300;
    EXPECT_EQ(spawnFieldUnits(*field, 3, false), 1);
    EXPECT_EQ(field->npc.liveCount(), before + 1);
    EXPECT_EQ(field->phaseCounter, 3);
    EXPECT_EQ(field->npc.serialCounter, 301) << "never back to the capacity while it is past it";
    field->room->phase = 0;
}

TEST_F(Room, MarksOfTypes13And86AndFailedSpawnsGoOn) {
    fw::Placement remove = placement(13, 10, 10), clear = placement(86, 10, 10),
                  normal = placement(5, 10, 10, "t5");
    // The three share one flagId, so only the type decides what becomes of them: 13 and 86 act on
    // the room, 5 spawns as a unit.
    remove.flagId = clear.flagId = normal.flagId = 1;
    // A type no table holds: recorded, skipped, the placements after it still spawn.
    fw::Placement bad = placement(200, 100, 100, "bad");
    // The unknown type stands ahead of the others, so their effects prove that the load went on
    // after it.
    fw::Room room = floorRoom("marks", {bad, remove, clear, normal});
    room.layers[0].grid.at(3, 3) = 9; // a dot
    make({roomEntry(room)});
    ASSERT_TRUE(enter("marks")) << recordedError();
    EXPECT_EQ(recordedError(), "fuid:2-200");
    vqFieldUnit* u = nullptr;
    EXPECT_TRUE(field->npc.findByName(u, "t5")) << "flag 1 with other types spawns";
    // The two are pos1 and t5.
    EXPECT_EQ(field->npc.liveCount(), 2) << "types 13 and 86 with their flag on are marks, not units";
    EXPECT_EQ(field->layers[0].tiles.at(3, 3), 8) << "type 86 cleared the dots";
}

TEST_F(Room, PlacementModesBesideUnitsAndAtGates) {
    const fw::Room room = floorRoom("modes", {placement(59, 100, 200, "door")});
    make({roomEntry(room)});
    ASSERT_TRUE(enter("modes")) << recordedError();
    vqFieldUnit* door = nullptr;
    ASSERT_TRUE(field->npc.findByName(door, "door"));
    field->transferX = 12;
    field->transferY = -3;
    // Mode 2 is the unit's own position. The others stand one cell of 16 away on one axis and add
    // the transfer offset on the other: mode 3 is to the left (100 - 16, 200 - 3), 4 above (100 +
    // 12, 200 - 16), 5 to the right and 6 below.
    const struct {
        int32_t mode;
        float x, y;
    } cases[] = {{2, 100, 200}, {3, 84, 197}, {4, 112, 184}, {5, 116, 197}, {6, 112, 216}};
    for (const auto& c : cases) {
        ASSERT_TRUE(placePlayer(*field, "door", c.mode, 4)) << c.mode;
        EXPECT_EQ(field->player.x, c.x) << c.mode;
        EXPECT_EQ(field->player.y, c.y) << c.mode;
        EXPECT_TRUE(field->player.stateFlags & unitStatePlaced);
    }
    // A name no live unit has, or none at all (the room has a pos1): refused with the name, and
    // the player stays where he stands, facing as he did.
    const struct {
        const char* name;
        int32_t mode;
        const char* recorded;
    } refused[] = {{"nobody", 2, "mpcpos:nobody"},
                   {"", 2, "mpcpos:"},
                   {nullptr, 2, "mpcpos:"},
                   {"", 3, "mpcpos:"},
                   {nullptr, 6, "mpcpos:"}};
    for (const auto& c : refused) {
        // Set anew for each case, to values no placement at the door would give, so a refusal that
        // still moved the player would show.
        field->player.x = 70;
        field->player.y = 150;
        field->player.direction = 1;
        errorClear();
        EXPECT_FALSE(placePlayer(*field, c.name, c.mode, 0)) << c.recorded;
        EXPECT_EQ(recordedError(), c.recorded);
        EXPECT_EQ(field->player.x, 70) << c.recorded;
        EXPECT_EQ(field->player.y, 150) << c.recorded;
        EXPECT_EQ(field->player.direction, 1) << c.recorded;
    }
    // Gates: only live ones count.
    errorClear();
    EXPECT_FALSE(placePlayer(*field, nullptr, 7, 4));
    EXPECT_EQ(recordedError(), "nfgate");
    // The door becomes a gate through its fields alone; mode 9 finds the gate whose param is 2.
    door->kindFlags |= unitKindFlagGate;
    door->param = 2;
    door->interaction |= unitInteractTalk; // standing on a floor
    ASSERT_TRUE(placePlayer(*field, nullptr, 9, 4));
    EXPECT_EQ(field->player.x, door->x);
    // Centre positions are converted through the half heights, which puts the player's bottom edge
    // 2 pixels below the gate's, whatever their sizes.
    EXPECT_EQ(field->player.y, door->y + float(door->mapHalfH - field->player.mapHalfH + 2));
    // The refused cases left the player facing 1, so the 0 comes from the placement at the gate.
    EXPECT_EQ(field->player.direction, 0);
    door->lifeState = 0;
    errorClear();
    EXPECT_FALSE(placePlayer(*field, nullptr, 9, 4)) << "a dead gate is no gate";
    EXPECT_EQ(recordedError(), "nfgate");
    // The camera snaps onto the new target.
    EXPECT_FLOAT_EQ(field->camera.targetX, field->player.x - field->camera.forward);
}

// The record holds life and maximum life as two bytes each, the restart point from byte 4 (valid
// byte, room name at 5, label at 21, x at 40, direction at 52), 13 zero bytes at 56 and the two
// stopwatch words at 69 and 73. Saved games depend on these offsets, so a moved field breaks them
// even if writing and reading still agree.
TEST_F(Room, FieldStateOf77BytesAndARecordCutShort) {
    ASSERT_TRUE(enter("00boot")) << recordedError();
    field->player.x = 55;
    field->player.life = 3;
    field->player.maxLife = 7;
    field->player.direction = 1;
    // Direction 4 means the way the player faces at the moment of the call, so his direction has
    // to be set first.
    setRestartPoint(*field, 40, 60, 4);
    std::snprintf(field->restart.label, sizeof field->restart.label, "%s", "IN");
    field->stopwatch.firstWord = 610;
    field->stopwatch.secondWord = 2;
    vqMemoryRecords records;
    ASSERT_TRUE(records.openWrite("prof0"));
    ASSERT_TRUE(writeFieldState(*field, records));
    ASSERT_TRUE(records.close());
    const std::string& bytes = records.records["prof0"];
    ASSERT_EQ(bytes.size(), 77u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\3\0\7\0", 4));
    EXPECT_EQ(bytes[4], 1) << "valid";
    EXPECT_EQ(bytes.substr(5, 7), std::string("00boot\0", 7));
    EXPECT_EQ(bytes.substr(21, 3), std::string("IN\0", 3));
    // 40.0f is 0x42200000, stored with its lowest byte first.
    EXPECT_EQ(bytes.substr(4 + 36, 4), std::string("\0\0\x20\x42", 4)) << "40.0f";
    EXPECT_EQ(bytes.substr(4 + 48, 4), std::string("\1\0\0\0", 4)) << "direction 4: the player's (1)";
    EXPECT_EQ(bytes.substr(56, 13), std::string(13, '\0'));
    // 610 is 0x262, hence the bytes 62 02 00 00, followed by the 2 of the second word.
    EXPECT_EQ(bytes.substr(69, 8), std::string("\x62\x02\0\0\2\0\0\0", 8));
    // Read back: the player at the restart point, its life, the names.
    char room[16], label[16];
    ASSERT_TRUE(records.openRead("prof0"));
    ASSERT_TRUE(readFieldState(*field, records, room, label));
    records.close();
    // He stood at 55 when the record was written; reading puts him at the restart point instead.
    EXPECT_EQ(field->player.x, 40);
    EXPECT_EQ(field->player.y, 60);
    EXPECT_EQ(field->player.life, 3);
    EXPECT_EQ(field->player.maxLife, 7);
    EXPECT_STREQ(room, "00boot");
    EXPECT_STREQ(label, "IN");
    // Names without their NUL end at byte 15.
    std::string full = bytes;
    // Fills both 16-byte name fields, bytes 5 to 20 and 21 to 36, so that no NUL is left in
    // either.
    for (int i = 0; i < 16; ++i) full[size_t(5 + i)] = 'x', full[size_t(21 + i)] = 'y';
    records.records["full"] = full;
    ASSERT_TRUE(records.openRead("full"));
    ASSERT_TRUE(readFieldState(*field, records, room, label));
    records.close();
    EXPECT_EQ(std::string(room), std::string(15, 'x'));
    EXPECT_EQ(std::string(label), std::string(15, 'y'));
    // Four bytes short: false, and the stopwatch words fall back.
    records.records["short"] = bytes.substr(0, 73);
    ASSERT_TRUE(records.openRead("short"));
    EXPECT_FALSE(readFieldState(*field, records, room, label));
    records.close();
    EXPECT_EQ(field->stopwatch.firstWord, 610);
    EXPECT_EQ(field->stopwatch.secondWord, 0);
}

TEST_F(Room, PlayerOperations) {
    ASSERT_TRUE(enter("00boot")) << recordedError();
    // Starting at -1 shows that the call really writes the zeros expected below.
    int32_t column = -1, row = -1;
    ASSERT_TRUE(getPlayerGridCell(*field, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    // The interaction label: a leading minus is dropped, the target gets its mark.
    vqFieldUnit* marker = nullptr;
    ASSERT_TRUE(field->npc.findByName(marker, "pos1"));
    copyUnitName(marker->name, "-talk");
    field->context.interactionTarget = marker;
    EXPECT_TRUE(queueInteractionEvent(*field));
    char label[32];
    vqFieldUnit* unit = nullptr;
    ASSERT_TRUE(takePendingEventLabel(*field, label, unit));
    EXPECT_STREQ(label, "talk");
    EXPECT_EQ(unit, marker);
    EXPECT_TRUE(marker->interaction & unitInteractStarted);
    // Taking the label uses it up, so one queued event starts at most one section.
    EXPECT_FALSE(takePendingEventLabel(*field, label, unit));
    field->context.interactionTarget = nullptr;
    // With no target an event is still queued, under a fixed label.
    queueInteractionEvent(*field);
    ASSERT_TRUE(takePendingEventLabel(*field, label, unit));
    EXPECT_STREQ(label, "intrct-none");
    // Life, in the demo's named integers.
    vqFieldUnit& p = field->player;
    ASSERT_NE(p.lifeInteger, nullptr);
    ASSERT_NE(p.maxLifeInteger, nullptr);
    // The meter is bound to the same integers the life functions change, so it sees new values
    // without being told; only its lastValue needs synchronising.
    field->playerMeter.bindInt(&p.lifeInteger->value, &p.maxLifeInteger->value);
    setPlayerMaxLife(*field, 5);
    setPlayerLife(*field, 2);
    fillPlayerLife(*field);
    int32_t life = 0, maximum = 0;
    getPlayerLife(*field, life, maximum);
    EXPECT_EQ(life, 5);
    EXPECT_EQ(maximum, 5);
    // The fill raises life from 2 to 5 but leaves lastValue at 2, so the meter still holds the old
    // value beside the new one.
    EXPECT_EQ(field->playerMeter.lastValue, 2) << "resynchronised by the setter, not by the fill";
    // Restart points.
    field->player.direction = 0;
    setRestartPoint(*field, 1, 2, 4);
    EXPECT_EQ(field->restart.direction, 0);
    EXPECT_TRUE(setRestartPointAtNpc(*field, marker));
    // The player is a unit too but does not belong to the npc list, so he is refused as a restart
    // place.
    EXPECT_FALSE(setRestartPointAtNpc(*field, &field->player));
}

} // namespace
