#pragma once
// The game's profiles (made at game init, step 34) bound to the real field and area banner, and
// the entries that put the game into its first room.

#include "engine/data/owned.h"
#include "field/profiles/profile_field.h"
#include "field/profiles/profiles.h"

class vqRecordIo;

extern vqProfiles* gProfiles;

// The profile record's view of the game's field (gField) and area banner (gAreaName); without a
// field every read fails and every write gives zeros.
class vqGameProfileField : public vqProfileField {
public:
    void playerLife(int32_t& life, int32_t& maximum) override;
    std::string areaName() override;
    std::string areaNameOfKey(const std::string& key) override;
    bool hasRestartPoint() override;
    void setRestartPointAtPlayer() override;
    bool writeFieldState(vqRecordIo& io) override;
    bool checkFieldState(vqRecordIo& io, vqSavedPlace& out) override;
    bool readFieldState(vqRecordIo& io, vqSavedPlace& out) override;
    bool writeAreaKey(vqRecordIo& io) override;
    bool checkAreaKey(vqRecordIo& io) override;
    bool readAreaKey(vqRecordIo& io) override;
    void resetPlayState() override;
    void clearAreaKey() override;
    bool loadRoom(const char* room) override;
    void placePlayerAfterLoad() override;
    bool switchEventFile(const char* room) override;
};

// The parts of the game a record holds, from the game's globals (the user flags are made anew by
// the restart, so the parts are taken again each time).
vqProfileParts gameProfileParts();
// Step 34: the profiles made into their owner's slot (bound to gProfiles) over the storage, with
// the backup switch; false without a storage.
bool createGameProfiles(znOwned<vqProfiles>& profiles, vqRecordIo* storage, bool backup);
// The game's profiles with their parts taken again from the globals; null before step 34.
vqProfiles* gameProfiles();

// The reset before a new game and before every load; without profiles the field's play state,
// the world link (in the field) and the world.
void clearGameState();
// A new game: the state cleared, "00title" entered with the player at "pos1".
bool startTitle();
