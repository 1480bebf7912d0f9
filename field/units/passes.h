#pragma once
// The unit passes of the field step, as library calls the field step makes between its own steps
// (and the sandbox makes in the same order): drain the spawn queue, step and collide npcs and
// bullets, step particles and notifications, step the player and its companions, compute part
// rectangles and push the sprites. The order is binding: units spawned in a step step in the same
// step, the player moves after npcs and bullets, and the sprite list is filled last.

#include <cstdint>

class vqFieldUnitList;
class vqFieldUnitHandle;
class vqSpriteSortList;
struct vqInput;
struct vqFieldContext;
struct vqFieldUnit;
struct vqSpawnRequest;

// The pools a field owns, as the passes see them.
struct vqUnitPools {
    vqFieldUnitList* npc = nullptr;
    vqFieldUnitList* blt = nullptr;
    vqFieldUnitList* ptc = nullptr;
    vqFieldUnitList* ntf = nullptr;
    vqFieldUnitHandle* player = nullptr;
    vqFieldUnitHandle* arm = nullptr;
    vqFieldUnitHandle* aer = nullptr;
    vqSpriteSortList* sprites = nullptr;
};

// The spawn queue from its last request to its first, serving in the same drain the requests made
// while serving; npcs take a slot from capacity / 4 up ("fuGov:%d" when none), a failed spawn
// records "fus:%d-%d" and is dropped, other kinds than npc, blt, ptc and ntf are dropped.
void unitPassDrainQueue(vqFieldContext* context, const vqUnitPools& pools);
// One request served by the drain's rules; the unit made, or null.
vqFieldUnit* unitServeRequest(vqFieldContext* context, const vqUnitPools& pools,
                              const vqSpawnRequest& request);
// The pending event unit's section (priority 2) by the name kept when it was set.
void unitPassPendingEvent(vqFieldContext* context);
// Npc list step, then blt list step.
void unitPassStepNpcsAndBullets(vqFieldContext* context, const vqUnitPools& pools, const vqInput* input);
// Each npc above the lock level against the bullets, push-apart and the map; then each bullet's map.
void unitPassCollideNpcsAndBullets(vqFieldContext* context, const vqUnitPools& pools);
// Each unit of the list above the lock level: against the other list's solid units, push-apart
// within the list when asked, then map collision.
void unitPassCollideList(vqFieldContext* context, vqFieldUnitList& list, vqFieldUnitList* other,
                         bool pushApart);
// Ptc and ntf list steps; the player's interaction kind becomes 0.
void unitPassStepParticles(vqFieldContext* context, const vqUnitPools& pools, const vqInput* input);
// At lock 0, 1 and 4 the player steps, stops riding, collides with npcs and the map and the
// companions step; at 2, 3 and 5 the player and companions get their held messages.
void unitPassPlayer(vqFieldContext* context, const vqUnitPools& pools, const vqInput* input);
// Part rectangles of the player, arm, aer and of the blt, npc, ptc, ntf lists.
void unitPassPartRects(const vqUnitPools& pools);
// Raises each mark (npc, blt, ptc, ntf) to its list's live count.
void unitPassHighWater(const vqUnitPools& pools, int32_t (&marks)[4]);
// Sprites: npc list, blt list, aer, player, arm, ptc list, ntf list.
void unitPassSprites(const vqUnitPools& pools);
