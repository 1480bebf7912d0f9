#pragma once
// What the field scene reaches beyond the field when it carries out the exit request of a finished
// event or a choice of its menus: the scenes it switches to (world map, drama, manual, save slots,
// title, system menu) and the profiles (the title's check of the current slot, the reload, the
// resume record after a death), and the music it stops when the player dies. The game's answers
// (vqGameFieldRequests, made by the shell into the scenes' record) go to the scene manager, the
// game's profiles (without profiles no slot is valid and a reload or a load fails, "profld") and
// the music service. Tests use a recording double.

#include <cstdint>

class vqBgm;
class vqSceneManager;

class vqFieldRequestSeam {
public:
    virtual ~vqFieldRequestSeam() = default;
    // The scene manager's selectNamed: the scene with its label, second name and value, the stack
    // kept or cleared.
    virtual bool showScene(int32_t index, bool clearStack, const char* label, const char* second,
                           int32_t value) = 0;
    // The current profile slot's record has a valid tag.
    virtual bool currentSlotValid() = 0;
    // The current profile loaded again; false with the error recorded.
    virtual bool reloadCurrentProfile() = 0;
    // The resume record (slot R) loaded; false when it could not be.
    virtual bool loadResumeProfile() = 0;
    // The background music asked to stop, fading out over `seconds`.
    virtual void stopMusic(float seconds) = 0;
};

// The game's: the scenes of `scenes`, the game's profiles (field/profiles/game_profiles.h) and
// `music`; without a manager no scene is shown, without music none is stopped.
class vqGameFieldRequests : public vqFieldRequestSeam {
public:
    vqGameFieldRequests(vqSceneManager* scenes, vqBgm* music) : scenes_(scenes), music_(music) {}
    bool showScene(int32_t index, bool clearStack, const char* label, const char* second,
                   int32_t value) override;
    bool currentSlotValid() override;
    bool reloadCurrentProfile() override;
    bool loadResumeProfile() override;
    void stopMusic(float seconds) override;

private:
    vqSceneManager* scenes_;
    vqBgm* music_;
};
