#pragma once
// The game's state services, one global name each: the named integers, the achievements, the flag
// sets flgG and flgU, the goods lists, the play time, the save storage and the last-played time.
// The game object owns them (app/shell/game_services.h): game initialisation makes them in its
// fixed order and its teardown frees them; outside that span the names are null. Event commands,
// the field and the scenes reach the state through these names.
//
// The steps of the restart and of the game-state reset that touch only these services are plain
// functions here, so that whoever runs those sequences calls them in their place.

#include "engine/data/owned.h"
#include "game/state/state_log.h"
#include "game/state/state_screen.h"

#include <memory>

class vqAchievements;
class vqFlags;
class vqGoodsList;
class vqIntegers;
class vqLastTime;
class vqSaveStorage;
class znCatalog;
struct vqPlayTime;

extern vqIntegers* gIntegers;
extern vqAchievements* gAchievements;
extern vqFlags* gGlobalFlags; // "flgG", with its own record in the save storage
extern vqFlags* gUserFlags;   // "flgU", made anew by loadUserFlags
extern vqGoodsList* gItems;
extern vqGoodsList* gArtifacts;
extern vqGoodsList* gEquip;
extern vqPlayTime* gPlayTime;
extern vqSaveStorage* gSaveStorage;
extern vqLastTime* gLastTime;

// The state log of the game: every line goes to the screen log (gScreenLog), which copies it into
// the day log; before the screen log exists, and after, the line is dropped.
vqStateLog& gameStateLog();
// The base size and stretch of the screen metrics (320 x 240 at 1 without them).
vqStateScreen gameStateScreen();

// Restart step 3: flgU made anew from its sections.
bool restartUserFlags(znOwned<vqFlags>& userFlags, const znCatalog& catalog);
// Restart step 9, its game-state parts: every named integer back to its initial value (first),
// and the bags of item, equip and artifact emptied (last).
void restartIntegers();
void restartGoodsBags();
// The game-state reset's steps for these services: the user flags cleared (2), the play frames 0
// (3), the bags of equip and artifact emptied with their explanations closed (4), every named
// integer back to its initial value (7). The boot of the game calls it in the place of those steps.
void clearGameStateParts();
// Report item 8: flag 103 + i of flgU for i = 0..9 (clear when flgU is missing or too small).
void userReportFlags(bool (&out)[10]);
