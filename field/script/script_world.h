#pragma once
// The world as the room commands of the event scripts reach it (room, phas, gate, goal, stgB):
// rooms by name, their phases and map opening, the current room's neighbours, and the world link.
// `vqScriptWorldBinding` is the world of field/world; the game's commands reach the game's world
// through it (field_commands.h).

#include <cstdint>

class vqWorld;
struct vqWorldLink;

class vqScriptWorld {
public:
    virtual ~vqScriptWorld() = default;
    // The room of that name, or the current room for "-"; with `open` it is opened on the world
    // map. False when there is none.
    virtual bool findRoom(const char* name, bool open) = 0;
    // False, with the room and phase recorded, when either is unknown.
    virtual bool setRoomPhase(const char* room, const char* phase) = 0;
    // The current room's neighbour on side 'L', 'U', 'R' or 'D', closed rooms too; null when none.
    virtual const char* neighbourRoomName(char side) = 0;
    // The room (or "l", "r", "u", "d" for a neighbour) becomes current and the cursor room; its
    // name comes back. False with "rm:%s" when there is none.
    virtual bool selectRoomByName(const char* name, const char*& outName) = 0;
    // The world link's room and entry direction (a side letter, or 0); false, with the link's room
    // left empty, for a name that does not fit.
    virtual bool setLinkRoom(const char* name, uint8_t side) = 0;
    // The link's byte after the in-field flag.
    virtual void setLinkGoalParam(uint8_t value) = 0;
};

class vqScriptWorldBinding : public vqScriptWorld {
public:
    vqScriptWorldBinding(vqWorld& world, vqWorldLink& link) : world_(world), link_(link) {}
    bool findRoom(const char* name, bool open) override;
    bool setRoomPhase(const char* room, const char* phase) override;
    const char* neighbourRoomName(char side) override;
    bool selectRoomByName(const char* name, const char*& outName) override;
    bool setLinkRoom(const char* name, uint8_t side) override;
    void setLinkGoalParam(uint8_t value) override;

private:
    vqWorld& world_;
    vqWorldLink& link_;
};
