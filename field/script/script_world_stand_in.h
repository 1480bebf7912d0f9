#pragma once
// The room commands' world while the game still plays on the world stand-in
// (field/play/world_stand_in.h): rooms are those with room files, each of one phase ("-") and
// without neighbours; the world link is the stand-in's. Replaced by vqScriptWorldBinding once the
// game has the world of field/world.

#include "field/script/script_world.h"

class vqScriptWorldStandIn : public vqScriptWorld {
public:
    bool findRoom(const char* name, bool open) override;
    bool setRoomPhase(const char* room, const char* phase) override;
    const char* neighbourRoomName(char side) override;
    bool selectRoomByName(const char* name, const char*& outName) override;
    bool setLinkRoom(const char* name, uint8_t side) override;
    void setLinkGoalParam(uint8_t value) override;
};
