#include "field/script/field_commands.h"

#include "engine/data/error.h"
#include "field/play/game_field.h"
#include "field/script/camera_commands.h"
#include "field/script/scene_commands.h"
#include "field/script/script_world.h"
#include "field/script/unit_commands.h"
#include "field/world/game_world.h"

namespace {

// The room commands reach the game's world as it is at each command (made at init, freed by the
// teardown); without one they fail with "noworld".
class GameScriptWorld : public vqScriptWorld {
public:
    bool findRoom(const char* name, bool open) override {
        return withWorld([&](vqScriptWorldBinding& w) { return w.findRoom(name, open); });
    }
    bool setRoomPhase(const char* room, const char* phase) override {
        return withWorld([&](vqScriptWorldBinding& w) { return w.setRoomPhase(room, phase); });
    }
    const char* neighbourRoomName(char side) override {
        if (!gWorld) return nullptr;
        vqScriptWorldBinding w(*gWorld, gWorldLink);
        return w.neighbourRoomName(side);
    }
    bool selectRoomByName(const char* name, const char*& outName) override {
        return withWorld([&](vqScriptWorldBinding& w) { return w.selectRoomByName(name, outName); });
    }
    // The world link is a plain value of the game's: no world needed.
    bool setLinkRoom(const char* name, uint8_t side) override {
        if (!setWorldLinkRoom(gWorldLink, name)) return false;
        gWorldLink.side = side;
        return true;
    }
    void setLinkGoalParam(uint8_t value) override { gWorldLink.goalParam = value; }

private:
    template <typename Call> bool withWorld(Call call) {
        if (!gWorld) {
            errorSet("noworld");
            return false;
        }
        vqScriptWorldBinding w(*gWorld, gWorldLink);
        return call(w);
    }
};

GameScriptWorld world;
vqUnitCommands units(&gField, &world);
vqCameraCommands camera(&gField);
vqSceneCommands scene(&gField);

} // namespace

vqScriptWorld& gameScriptWorld() {
    return world;
}

void registerFieldCommands() {
    registerScriptFamily(familyUnit, &units);
    registerScriptFamily(familyCamera, &camera);
    registerScriptFamily(familyScene, &scene);
}

void unregisterFieldCommands() {
    registerScriptFamily(familyUnit, nullptr);
    registerScriptFamily(familyCamera, nullptr);
    registerScriptFamily(familyScene, nullptr);
}
