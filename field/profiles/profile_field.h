#pragma once
// What a profile record needs of the field (the player, the restart point, the room) and of the
// area banner: one interface, so that the profiles build and are tested before those exist. The
// game binds it to the field and the banner; tests use the plain one of the profile fixture
// (field/profiles/fixture/profile_fixture.h).

#include <cstdint>
#include <string>

class vqRecordIo;

// Where a saved game goes on: the restart point's room and label (empty: none).
struct vqSavedPlace {
    std::string room;
    std::string label;
};

class vqProfileField {
public:
    virtual ~vqProfileField() = default;

    // The slot header: the player's life and maximum, and the name of the current area as shown
    // (its text from the area table, else the key itself; empty without an area).
    virtual void playerLife(int32_t& life, int32_t& maximum) = 0;
    virtual std::string areaName() = 0;
    // The name an area key shows in the game's language now (its text from the area table), for
    // a slot's box; empty when the table has none for it.
    virtual std::string areaNameOfKey(const std::string& key) = 0;

    // A save without a valid restart point first sets it at the player, so every record names a
    // room.
    virtual bool hasRestartPoint() = 0;
    virtual void setRestartPointAtPlayer() = 0;

    // The field-state section: life, maximum, restart point, 13 zero bytes, stopwatch. The check
    // reads it as the read would and changes nothing; both give the saved place.
    virtual bool writeFieldState(vqRecordIo& io) = 0;
    virtual bool checkFieldState(vqRecordIo& io, vqSavedPlace& out) = 0;
    virtual bool readFieldState(vqRecordIo& io, vqSavedPlace& out) = 0;

    // The area key's 16 bytes, the last section.
    virtual bool writeAreaKey(vqRecordIo& io) = 0;
    virtual bool checkAreaKey(vqRecordIo& io) = 0;
    virtual bool readAreaKey(vqRecordIo& io) = 0;

    // The game-state reset: the field's play state (its first step) and the area key with the
    // banner's text and timer (its last).
    virtual void resetPlayState() = 0;
    virtual void clearAreaKey() = 0;

    // Entering the saved room once the world has selected it: the room loaded, then (after the
    // area key was read) the player's units reset and the player placed at the restart point,
    // and at last the room's event file made current, whose result is the load's.
    virtual bool loadRoom(const char* room) = 0;
    virtual void placePlayerAfterLoad() = 0;
    virtual bool switchEventFile(const char* room) = 0;
};
