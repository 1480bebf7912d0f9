#pragma once
// What the talk window needs to know of units, behind one seam: the faces are named after unit
// types, and the balloon points at the unit that speaks. Units live above the interface, so the
// shell puts its answers in at start-up (services.cpp); tests put in the table double of
// test_speakers.h. The stand-in in force before either knows nothing.

#include <cstdint>

// A unit record of room play; only passed through here.
struct vqFieldUnit;

// Where a speaker stands, in room pixels, and the sprite the balloon's head offset comes from: its
// height and its centre's offset below the unit's position.
struct vqSpeakerPlace {
    float x = 0, y = 0;
    int32_t spriteHeight = 0;
    float originY = 0;
};

class zniSpeakers {
public:
    virtual ~zniSpeakers() = default;
    // The name of the unit-type row of a kind (1 the player, 2 an npc) and a type id; null when
    // there is none.
    virtual const char* typeRowName(int32_t kind, int32_t typeId) = 0;
    // The type id and damage class of the row of a kind with that name; false when there is none.
    virtual bool findType(int32_t kind, const char* name, int32_t& typeId, int32_t& damageClass) = 0;
    // The speaker's position and sprite; false when it has none to give.
    virtual bool place(const vqFieldUnit* speaker, vqSpeakerPlace& out) = 0;
};

// The seam in force; speakersSet(nullptr) restores the stand-in.
zniSpeakers& speakers();
void speakersSet(zniSpeakers* answers);
