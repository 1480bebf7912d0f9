#pragma once
// The script seam of the real program, as far as the game layer reaches: sound-effect marks go
// to the interface's sound hook; music commands and music waits to the music service and the
// effect bank; the game-state lookups and commands to the flags, integers, goods and achievements
// it is given (script_state.h). The unit and camera families go to
// the runners registered for them (script_families.h); npc unit types are looked up through the
// talk window's speaker seam (ui/text/speakers.h). The scene family's scene requests and the area
// banner are carried out here. Its save and slot rows, the current slot and the rooms' bits and
// phase are the world's and the profiles': this seam has neither (no slot, no room), the field's
// seam (field/play/events/field_script_seam.h) answers them from the game's, and its field group and the
// scene family's field rows once room play exists. The drama family goes to its registered runner.
//
// Where a service is missing the answers are true ones of a game without it: lookups find
// nothing, waits on absent things end at once, and a command that nothing carries out fails
// with "nocmd:%s" and its code, taking the command error path.

#include "game/script/script_seam.h"
#include "game/script/script_state.h"

class vqAreaName;
class vqBgm;
class vqSe;

class vqProgramScriptSeam : public vqScriptSeam {
public:
    bool fieldExists() override;
    int32_t lockLevel() override { return lockLevel_; }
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
    bool findNpcTypeId(const char* name, int32_t& out) override;
    bool npcTypeDamageClass(const char* name, int32_t& out) override;

    bool roomBit(int32_t bit) override;
    void setRoomBit(int32_t bit, bool on) override;
    bool isCurrentRoomPhase(const char* phase) override;
    void setNamedRoomBit(const char* room, int32_t bit, bool on) override;

    bool userFlag(int32_t n) override;
    void setUserFlag(int32_t n, bool on) override;
    bool userFlagId(const char* name, int32_t& out) override;
    int32_t userFlagCount() override;
    bool globalFlag(const char* name) override;
    bool pourGlobalFlags(const char* name, int32_t count) override;
    bool integerValue(const char* name, int32_t& out) override;
    bool goodsText(const char* name, char* out, int32_t size) override;
    bool goodsIcon(const char* name, znRectF& out) override;

    void markSound(int32_t slot) override;
    void runMusicState(int32_t& state, int32_t& counter) override;

    int32_t currentSlot() override;

    bool stateCommand(vqScriptCommand& command, vqEventReader& reader) override;
    bool soundCommand(vqScriptCommand& command, vqEventReader& reader) override;
    bool unitCommand(vqScriptCommand& command, vqEventReader& reader) override;
    bool cameraCommand(vqScriptCommand& command, vqEventReader& reader) override;
    bool sceneCommand(vqScriptCommand& command, vqEventReader& reader) override;
    bool dramaCommand(vqScriptCommand& command, vqEventReader& reader) override;

    // The music service and the effect bank; null: the game's (game/sound/game_sound.h).
    vqBgm* bgm = nullptr;
    vqSe* se = nullptr;
    // The game state; null: none.
    const vqScriptGameState* gameState = nullptr;
    // The area banner of "area" and "areS"; none: they fail ("noarea").
    znServiceRef<vqAreaName> areaName;

protected:
    // A command that nothing here carries out: "nocmd:%s" with its code, and false.
    virtual bool missing(vqScriptCommand& command);
    // Whether rooms other than the current one are reached (flgG); they are the world's.
    virtual bool reachesWorld() { return false; }
    // The scene family's rows of the profiles (the save and slot commands): `handled` tells
    // whether the row was theirs. None here.
    virtual bool profileRow(vqScriptCommand&, vqEventReader&, bool& handled) {
        handled = false;
        return true;
    }

private:
    vqScriptGameState stateServices() const;
    vqBgm* music() const;
    vqSe* effects() const;
    int32_t lockLevel_ = 0;
};
