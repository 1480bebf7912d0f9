#include "field/script/field_commands.h"

#include "engine/data/error.h"
#include "field/script/camera_commands.h"
#include "field/script/scene_commands.h"
#include "field/script/script_world.h"
#include "field/script/unit_commands.h"
#include "field/world/world.h"
#include "field/world/world_link.h"

#include <optional>

namespace {

vqFieldCommandTargets targets;
vqField* noField = nullptr;

// The room commands reach the world of the targets as it is at each command (the game's is made at
// init, freed by the teardown); without one they fail with "noworld".
class GameScriptWorld : public vqScriptWorld {
public:
    bool findRoom(const char* name, bool open) override {
        return withWorld([&](vqScriptWorldBinding& w) { return w.findRoom(name, open); });
    }
    bool setRoomPhase(const char* room, const char* phase) override {
        return withWorld([&](vqScriptWorldBinding& w) { return w.setRoomPhase(room, phase); });
    }
    const char* neighbourRoomName(char side) override {
        vqWorld* world = currentWorld();
        if (!world || !targets.link) return nullptr;
        vqScriptWorldBinding w(*world, *targets.link);
        return w.neighbourRoomName(side);
    }
    bool selectRoomByName(const char* name, const char*& outName) override {
        return withWorld([&](vqScriptWorldBinding& w) { return w.selectRoomByName(name, outName); });
    }
    // The world link is a plain value of the game's: no world needed.
    bool setLinkRoom(const char* name, uint8_t side) override {
        if (!targets.link || !setWorldLinkRoom(*targets.link, name)) return false;
        targets.link->side = side;
        return true;
    }
    void setLinkGoalParam(uint8_t value) override {
        if (targets.link) targets.link->goalParam = value;
    }

private:
    static vqWorld* currentWorld() { return targets.world ? *targets.world : nullptr; }
    template <typename Call> bool withWorld(Call call) {
        vqWorld* world = currentWorld();
        if (!world || !targets.link) {
            errorSet("noworld");
            return false;
        }
        vqScriptWorldBinding w(*world, *targets.link);
        return call(w);
    }
};

GameScriptWorld world;
// Made by the registration over the targets' field (a name that stays null without one).
std::optional<vqUnitCommands> units;
std::optional<vqCameraCommands> camera;
std::optional<vqSceneCommands> scene;

} // namespace

vqScriptWorld& gameScriptWorld() {
    return world;
}

void registerFieldCommands(const vqFieldCommandTargets& given) {
    targets = given;
    vqField* const* field = targets.field ? targets.field : &noField;
    units.emplace(field, &world);
    camera.emplace(field);
    scene.emplace(field);
    registerScriptFamily(familyUnit, &*units);
    registerScriptFamily(familyCamera, &*camera);
    registerScriptFamily(familyScene, &*scene);
}

void unregisterFieldCommands() {
    registerScriptFamily(familyUnit, nullptr);
    registerScriptFamily(familyCamera, nullptr);
    registerScriptFamily(familyScene, nullptr);
    units.reset();
    camera.reset();
    scene.reset();
    targets = vqFieldCommandTargets{};
}
