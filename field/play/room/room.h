#pragma once
// Rooms: the room file, loading a room into the field, spawning the placements of a phase,
// putting the player into the room, the player operations events and scenes call, the field state
// of a saved game and the restart point.
//
// Room file: "field"/<room>.znpack, little-endian; a short string is a u8 length n, then n bytes,
// n below the size of the field it fills:
//   8 bytes      magic "vq201115"
//   short string room name, n < 32 (kept, nothing reads it)
//   short string back image, n < 16
//   3 x u8       fill colour red, green, blue
//   3 x          per layer: image name (short string, n < 16), u8 image parameter, u8 scroll type
//   3 grids      layers 0, 1, 2 in the grid format of map_layer.h
//   i16          placement count, below 1024 (0 or less: none)
//   placements:  u8 flags (bits 4-5 direction; bit 7 placed only while the flag is on, bit 6 only
//                while it is off), u8 type id, u8 param, u8 phase (0 every phase), i16 x, i16 y,
//                u16 flag id (0 off, 1 on, 2..31 a bit of the room, 32 and above "flgU"), short
//                string name, n < 32
// Every failure of a load names its part ("LDf-prm:%s", "LDf-tbl:%s[%d]", "LDf-atr:%s[%s]",
// "LDf-uni:%s", "umov:%d") and then "fld ld(%s)".
//
// Field state in a profile record (77 bytes): i16 life, i16 maximum, the restart point (52 bytes:
// u8 valid, 16 bytes room, 16 bytes label, 3 padding, f32 x, f32 y, 4 unused, i32 direction),
// 13 zero bytes, the stopwatch's two words.

#include "field/play/field.h"

#include <cstdint>

class vqRecordIo;
class znStream;
struct vqRoom;

constexpr char roomFileMagic[8] = {'v', 'q', '2', '0', '1', '1', '1', '5'};
constexpr int32_t restartPointBytes = 52;
constexpr int32_t fieldStateBytes = 77;

// Placement modes of placePlayer.
enum vqPlacementMode : int32_t {
    placeAtUnit = 2,
    placeLeftOfUnit = 3,
    placeAboveUnit = 4,
    placeRightOfUnit = 5,
    placeBelowUnit = 6,
    placeAtLeftGate = 7,
    placeAtTopGate = 8,
    placeAtRightGate = 9,
    placeAtBottomGate = 10,
};

bool readFieldHeader(znStream& stream, vqFieldHeader& header);
bool readUnitPlacement(vqField& field, znStream& stream, vqSpawnRequest& request, bool& skip);
bool testFlagOrRoomBit(vqField& field, int32_t flagId);
bool readFieldUnitTable(vqField& field, znStream& stream);
// The placements of a phase become units; the number of npcs made. A failed spawn is recorded and
// skipped; a full list ends the spawning.
int32_t spawnFieldUnits(vqField& field, int32_t phase, bool initial);
// The room from its room file in the catalog.
bool loadField(vqField& field, vqRoom* room, bool resetPlayer);
// The same from a stream already open (none: "LDf-prm:%s").
bool loadFieldFrom(vqField& field, vqRoom* room, znStream* stream, bool resetPlayer);

void setPlayerAct(vqField& field, const char* act);
void resetPlayerUnits(vqField& field);
void placePlayerAt(vqField& field, float x, float y, int32_t direction);
// At a named unit (modes 2..6; an empty name means "pos1"), at the gate of a side (7..10) or where
// it is (other modes); the camera snaps onto the player.
bool placePlayer(vqField& field, const char* name, int32_t mode, int32_t direction);
// At the restart point, keeping the player's facing, with the view snapped onto it (after a load).
void placePlayerAtRestartPoint(vqField& field);
bool getPlayerGridCell(vqField& field, int32_t& column, int32_t& row);
void endPlayerInteraction(vqField& field);
bool queueInteractionEvent(vqField& field);
bool takePendingEventLabel(vqField& field, char (&label)[32], vqFieldUnit*& unit);
void setPlayerLife(vqField& field, int32_t value);
void setPlayerMaxLife(vqField& field, int32_t value);
void fillPlayerLife(vqField& field);
void getPlayerLife(vqField& field, int32_t& life, int32_t& maximum);

void encodeRestartPoint(const vqRestartPoint& point, uint8_t (&out)[restartPointBytes]);
// Room and label end at byte 15 whatever the bytes hold.
void decodeRestartPoint(const uint8_t (&in)[restartPointBytes], vqRestartPoint& point);
bool writeFieldState(const vqField& field, vqRecordIo& io);
// `label` is empty when the restart point has none.
bool readFieldState(vqField& field, vqRecordIo& io, char (&room)[16], char (&label)[16]);
// Direction 4 keeps the player's.
void setRestartPoint(vqField& field, float x, float y, int32_t direction);
void setRestartPointAtPlayer(vqField& field);
bool setRestartPointAtNpc(vqField& field, const vqFieldUnit* unit);

// The first room of a game: "00boot", the player at "pos1".
bool enterBootRoom(vqField& field);
// A named room of the world entered, the player at "pos1" ("00title" begins a new game).
bool enterFirstRoom(vqField& field, const char* room);
