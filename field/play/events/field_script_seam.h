#pragma once
// The script seam of the game with room play: the program's seam of the scripts (program_seam.h)
// with its field-and-units group answered by the game's field (through vqFieldScriptBinding). With
// the game's world given (the shell's seam, from game init to the teardown) the rooms' bits and
// phase are that world's, the current slot and the save and slot rows the profiles'. Before the
// field is made and after it is freed, the program seam's answers hold: no field, waits on it end
// at once.

#include "engine/data/owned.h"
#include "game/script/program_seam.h"

#include <memory>

class vqField;
class vqFieldScriptBinding;
class vqProfiles;
class vqWorld;
struct vqSpeakerPlace;

class vqFieldScriptSeam : public vqProgramScriptSeam {
public:
    vqFieldScriptSeam();
    ~vqFieldScriptSeam() override;
    // The field whose units and camera events reach; none to forget it.
    void setField(vqField* field);

    bool fieldExists() override;
    int32_t lockLevel() override;
    void setLockLevel(int32_t level) override;
    void setHudShown(bool shown) override;
    vqFieldUnit* player() override;
    vqFieldUnit* findNpc(const char* name) override;
    bool unitFacts(const vqFieldUnit* unit, vqScriptUnitFacts& out) override;
    bool playerTouches(const vqFieldUnit* unit) override;
    void endPlayerInteraction() override;
    void cameraOrigin(float& x, float& y) override;
    bool cameraSettled() override;
    int32_t silhouetteState() override;
    int32_t killAllState() override;
    int32_t creditsState() override;
    void stopCredits() override;
    float letterboxHeight() override;

    bool roomBit(int32_t bit) override;
    void setRoomBit(int32_t bit, bool on) override;
    bool isCurrentRoomPhase(const char* phase) override;
    void setNamedRoomBit(const char* room, int32_t bit, bool on) override;
    int32_t currentSlot() override;

    // The owner's slots of the game's world and profiles, made later in the boot than the seam is
    // given them; without the world, none, as the program seam.
    const znOwned<vqWorld>* world = nullptr;
    const znOwned<vqProfiles>* profiles = nullptr;

protected:
    bool reachesWorld() override { return world != nullptr; }
    bool profileRow(vqScriptCommand& command, vqEventReader& reader, bool& handled) override;

private:
    vqField* field_ = nullptr;
    std::unique_ptr<vqFieldScriptBinding> binding_;
};

// Where a speaker of the talk window stands in the field (room pixels) and its sprite: the player,
// a companion or a live unit of the field's lists; false for anything else.
bool speakerPlaceInField(vqField& field, const vqFieldUnit* unit, vqSpeakerPlace& out);
