#pragma once
// The field as the event runner reaches it: the runner's field group (the lock level the "lckN"
// prefixes set, the HUD flag, unit lookups, the touch overlap, the end of the player's interaction,
// the camera's origin and settle test for wtFc, the silhouette, kill-all and credits states, the
// letterbox) and the speaker seam of the talk window (a speaker's position, sprite height and the
// view's origin y). The runner is below the field, so it calls through this interface; the
// field's side is vqFieldScriptBinding over the game's field, tests use a double. The commands of
// the unit, player, room and camera families are registered by the field into the runner's table
// with the runner.

#include <cstdint>

class vqField;
struct vqFieldUnit;

class vqFieldScriptApi {
public:
    virtual ~vqFieldScriptApi() = default;
    virtual int32_t lockLevel() = 0;
    virtual void setLockLevel(int32_t level) = 0; // 0..5; others are refused
    virtual void setHudShown(bool shown) = 0;
    virtual vqFieldUnit* player() = 0;
    // "mpc" the player, else the first live npc of that name; null when none.
    virtual vqFieldUnit* findUnit(const char* name) = 0;
    virtual bool isLiveNpc(const vqFieldUnit* unit) = 0;
    // The unit and the player overlap (re-arming the unit's touch event when they do not).
    virtual bool touchesPlayer(vqFieldUnit* unit) = 0;
    virtual void endPlayerInteraction() = 0;
    // The view's top-left in room pixels.
    virtual void cameraOrigin(float& left, float& top) = 0;
    virtual bool cameraSettled() = 0;
    // -1 without a silhouette, else its state.
    virtual int32_t silhouetteState() = 0;
    virtual int32_t killAllState() = 0;
    virtual void startKillAll() = 0;
    virtual int32_t creditsState() = 0;
    virtual int32_t letterboxProgress() = 0;
    // A speaker's screen position and sprite height; false when the name finds no unit.
    virtual bool speaker(const char* name, float& x, float& y, float& spriteHeight) = 0;
    // The player's offset from the unit a transfer starts at (trL2 .. trD2).
    virtual void setTransferOffset(const vqFieldUnit* from) = 0;
};

class vqFieldScriptBinding : public vqFieldScriptApi {
public:
    explicit vqFieldScriptBinding(vqField& field) : field_(field) {}
    int32_t lockLevel() override;
    void setLockLevel(int32_t level) override;
    void setHudShown(bool shown) override;
    vqFieldUnit* player() override;
    vqFieldUnit* findUnit(const char* name) override;
    bool isLiveNpc(const vqFieldUnit* unit) override;
    bool touchesPlayer(vqFieldUnit* unit) override;
    void endPlayerInteraction() override;
    void cameraOrigin(float& left, float& top) override;
    bool cameraSettled() override;
    int32_t silhouetteState() override;
    int32_t killAllState() override;
    void startKillAll() override;
    int32_t creditsState() override;
    int32_t letterboxProgress() override;
    bool speaker(const char* name, float& x, float& y, float& spriteHeight) override;
    void setTransferOffset(const vqFieldUnit* from) override;

private:
    vqField& field_;
};
