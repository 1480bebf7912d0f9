#pragma once
// The scripts over the game state: what the reader looks up (flags, integers, goods) and the
// game-state commands (flags, global flags, integers, goods, achievements), carried out on the
// flag sets, the named integers, the item and equip lists and the achievements. Room bits are not
// state: flag arguments that name bits 0..31 of the current room, and flgG's bits of a named room,
// go to the seam's world part.

#include "engine/data/owned.h"
#include "engine/graphics/rect.h"

#include <cstdint>

class vqAchievements;
class vqEventReader;
class vqFlags;
class vqGoodsList;
class vqIntegers;
class vqScriptSeam;
struct vqScriptCommand;
struct vqScriptCommandRow;

// The state services a script reaches; any may be missing. The game's are its owner's slots, so
// that the flgU the restart makes anew is the one reached.
struct vqScriptGameState {
    znServiceRef<vqFlags> userFlags;   // "flgU"
    znServiceRef<vqFlags> globalFlags; // "flgG"
    znServiceRef<vqIntegers> integers;
    znServiceRef<vqGoodsList> items;
    znServiceRef<vqGoodsList> equip;
    znServiceRef<vqAchievements> achievements;
};

// Lookups; each is false (nothing found) without its service. User flags below 1 are never set.
bool scriptUserFlag(const vqScriptGameState& state, int32_t n);
void scriptSetUserFlag(const vqScriptGameState& state, int32_t n, bool on);
int32_t scriptUserFlagCount(const vqScriptGameState& state);
// The goods of that name in the item list, then in the equip list; only goods with a name and a
// text count.
bool scriptGoodsText(const vqScriptGameState& state, const char* name, char* out, int32_t size);
bool scriptGoodsIcon(const vqScriptGameState& state, const char* name, znRectF& out);

// Whether the state has the service that a game-state row acts on (flgG acts on rooms, through
// the seam's world group: always).
bool scriptStateServes(const vqScriptGameState& state, const vqScriptCommandRow& row);
// One game-state command; `world` takes the room bits. False takes the command error path.
bool runStateCommand(const vqScriptGameState& state, vqScriptSeam& world, vqScriptCommand& command,
                     vqEventReader& reader);
