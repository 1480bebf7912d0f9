#pragma once
// What the field scene reaches beyond the field when it carries out the exit request of a finished
// event: the scenes it switches to (world map, drama, manual, save slots, title) and the profiles
// (the title's check of the current slot, the reload). The game's answers go to the scene manager
// and the game's profiles (without profiles no slot is valid and a reload fails, "profld").
// Tests use a recording double.

#include <cstdint>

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
};

// The game's: scenes through gScenes, the profiles' stand-in.
vqFieldRequestSeam& gameFieldRequests();
