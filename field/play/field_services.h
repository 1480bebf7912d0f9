#pragma once
// What room play reaches of the game's services: one record, handed to the field when it is made
// (the shell fills it from the services it owns, a test from its fixture) and kept by the field,
// its outside and its script seam. A service a test goes without is null; the field then does
// without it as the game does before that service is made (no fade, no HUD text, no flags).

#include "engine/data/owned.h"
#include "ui/screen/screen_metrics.h"

class vqEventReader;
class vqFadeImage;
class vqFlags;
class vqFont;
class vqFrames;
class vqGoodsList;
class vqIntegers;
class vqLastTime;
class vqProfiles;
class vqScreenLog;
class vqUnitTypeRegistry;
class vqWorld;
class znRand16;
struct vqDebugFlags;

struct vqFieldServices {
    vqScreenMetrics screen;                        // the base size and the stretch of boxes and frames
    const vqUnitTypeRegistry* unitTypes = nullptr; // the rows of every unit, the player's acts
    vqFadeImage* faderA = nullptr;                 // shown as a room is entered; the step waits on it
    vqFont* font0 = nullptr;                       // the HUD's integers and goods
    vqFont* font1 = nullptr;                       // the stopwatch and the debug lines
    const vqFrames* frames = nullptr;              // the frames of the HUD's integers and goods
    vqIntegers* integers = nullptr;                // the HUD's status integers, the player's life
    const vqGoodsList* items = nullptr;            // the HUD's row of goods
    vqLastTime* lastTime = nullptr;                // a room entered unfreezes it
    // The owner's slot of the "flgU" flags rather than the set: a restart makes the set anew.
    const znOwned<vqFlags>* userFlags = nullptr;
    const vqDebugFlags* debugFlags = nullptr;
    vqScreenLog* screenLog = nullptr;     // none: the units' lines go to the day log
    znRand16* gameRand = nullptr;         // none: the outside's own generator
    vqWorld* world = nullptr;             // the current room's name, bits and flags; rooms by name
    vqEventReader* eventReader = nullptr; // the field's events run on it; the boot loads its files
};
