#pragma once
// The one record of every unit of room play, and the message protocol between units: a behaviour
// is a plain function that receives numbered messages and answers whether it handled them; what it
// leaves falls to unitDefaultMessage. Positions, velocities and offsets are float room pixels with
// y growing downward. Units are never allocated during play: they live in the pools of
// unit_list.h.

#include <cstdint>

struct vqFieldContext;
struct vqFieldUnit;
struct vqInput;

// kind
enum vqUnitKind : uint8_t {
    unitKindNone = 0,
    unitKindMpc = 1, // the player
    unitKindNpc = 2,
    unitKindArm = 3, // first companion
    unitKindAer = 4, // second companion
    unitKindBlt = 5, // bullet
    unitKindPtc = 6, // particle
    unitKindNtf = 7, // notification
    unitKindDrm = 8, // drama-stage unit
};

// True = handled. Small integers travel in the pointer-sized argument.
using vqUnitBehaviour = bool (*)(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context);

enum vqUnitMessage : int {
    unitMsgInit = 0,
    unitMsgPushOut = 1,       // vqPushOut*
    unitMsgTouch = 2,         // the touching unit
    unitMsgStep = 3,          // const vqInput* (may be null)
    unitMsgPlace = 4,         // vqUnitPlacement*
    unitMsgCompanionHeld = 6, // input
    unitMsgPushApart = 7,     // the other unit
    unitMsgAct = 8,           // const char* act name
    unitMsgHurt = 9,          // amount
    unitMsgHit = 10,
    unitMsgRemoved = 11, // the unit itself
    unitMsgHeldStep = 12,
    unitMsgRevive = 13,
    unitMsgPlaced = 14,
    unitMsgDownAct = 15,
    unitMsgHeal = 16,   // amount
    unitMsgPickup = 17, // value
    unitMsgEndInteraction = 18,
    unitMsgMenuQuery = 19,
    unitMsgDropQuery = 20,
    unitMsgEquip = 21,
    unitMsgArmReset = 22,
};

// unitFlags
constexpr uint16_t unitFlagActive = 0x0001;      // takes part in unit collision and damage
constexpr uint16_t unitFlagRound = 0x0010;       // the ellipse inside its box
constexpr uint16_t unitFlagSolid = 0x0020;       // pushes touched units out; map boxes in unit collision
constexpr uint16_t unitFlagOneWayFloor = 0x0040; // stands on one-way floor cells
constexpr uint16_t unitFlagNoEdgePass = 0x0080;
constexpr uint16_t unitFlagSolidBlock = 0x0100; // pushes out, crushes, carries
constexpr uint16_t unitFlagArmoured = 0x0200;
constexpr uint16_t unitFlagShielded = 0x0400; // on its facing side
constexpr uint16_t unitFlagOneWayTop = 0x0800;
constexpr uint16_t unitFlagPushApart = 0x1000;
constexpr uint16_t unitFlagContainer = 0x2000;
constexpr uint16_t unitFlagTouchOnGround = 0x4000;

// stateFlags
constexpr uint16_t unitStateActClear = 0x0001;
constexpr uint16_t unitStateHalfSpeedHurt = 0x0100;
constexpr uint16_t unitStateOneSided = 0x0200;
constexpr uint16_t unitStateStompable = 0x0400; // on the player: standing on a blocking platform
constexpr uint16_t unitStateNoContact = 0x0800; // on a solid: its top hurts
constexpr uint16_t unitStateBehaviour = 0x1000;
constexpr uint16_t unitStateCarried = 0x2000; // on a platform: carried the player this step
constexpr uint16_t unitStateClearedOnLadder =
    0x4000; // cleared as the player grabs a ladder; nothing reads it
constexpr uint16_t unitStatePlaced = 0x8000;

// cellMask: the special cells that count as solid for the unit (none: no map collision)
constexpr uint8_t unitCellPlayer = 0x01;
constexpr uint8_t unitCellNpc = 0x02;
constexpr uint8_t unitCellBullet = 0x04;

// hitMask: bit 0 takes part in the damage exchange between npcs and bullets; a higher bit set on
// both sides doubles the damage and goes through armour
constexpr uint8_t unitHitTakesPart = 0x01;
constexpr uint8_t unitHitElement2 = 0x02;

// placeFlags: the room placement's flags byte
constexpr uint8_t unitPlaceDirection = 0x30;      // the facing, shifted by 4
constexpr uint8_t unitPlaceWhileFlagClear = 0x40; // placed only while its flag is clear
constexpr uint8_t unitPlaceWhileFlagSet = 0x80;   // placed only while its flag is set

// playerState[0]; both bytes are cleared by unitMsgEquip, these two by an act with the dead flag
constexpr uint8_t playerStatePoseEffect = 0x02; // the pose-attached particle lasts while it is set
constexpr uint8_t playerStateDeadClears = 0x10; // has no meaning of its own here

// kindFlags
constexpr uint8_t unitKindFlagParentSerial = 0x01;
constexpr uint8_t unitKindFlagEnemy = 0x02;
constexpr uint8_t unitKindFlagCanStomp = 0x04;
constexpr uint8_t unitKindFlagPart = 0x08;
constexpr uint8_t unitKindFlagGate = 0x10;
constexpr uint8_t unitKindFlagMovingOffset = 0x80;

// drawFlags
constexpr uint8_t unitDrawHidden = 0x01;
constexpr uint8_t unitDrawNoBlink = 0x02;
constexpr uint8_t unitDrawNoFacing = 0x04;
constexpr uint8_t unitDrawDimmed = 0x08;

// lifeState
constexpr uint8_t unitLifeAlive = 0x01;
constexpr uint8_t unitLifeContactOff = 0x02;
constexpr uint8_t unitLifeDied = 0x04;
constexpr uint8_t unitLifeDeathDone = 0x08;

// interaction
constexpr uint8_t unitInteractStarted = 0x01;
constexpr uint8_t unitInteractAttention = 0x02;
constexpr uint8_t unitInteractTouchEvent = 0x10; // on the player: the interact button was pressed
constexpr uint8_t unitInteractTalk = 0x20;
constexpr uint8_t unitInteractDeathEvent = 0x40;

// contact and prevContact
constexpr uint32_t contactTop = 0x1;    // pushed down: something above
constexpr uint32_t contactLeft = 0x2;   // pushed right: blocked on the left
constexpr uint32_t contactRight = 0x4;  // pushed left: blocked on the right
constexpr uint32_t contactGround = 0x8; // pushed up: standing
constexpr uint32_t contactWater = 0x10;
constexpr uint32_t contactSpike = 0x20; // on an npc: touched by a bullet this step
constexpr uint32_t contactThinFloor = 0x40;
constexpr uint32_t contactThinCeiling = 0x80;
// The slope a cell pushed the unit off, by the side where its surface is lower: gentle (half
// height) floors and ceilings, steep (a cell high) ones, and the floor of a round solid slid off.
constexpr uint32_t contactFloorFallsLeft = 0x100;
constexpr uint32_t contactFloorFallsRight = 0x200;
constexpr uint32_t contactCeilingFallsRight = 0x400;
constexpr uint32_t contactCeilingFallsLeft = 0x800;
constexpr uint32_t contactSteepFloorFallsLeft = 0x1000;
constexpr uint32_t contactSteepFloorFallsRight = 0x2000;
constexpr uint32_t contactSteepCeilingFallsRight = 0x4000;
constexpr uint32_t contactSteepCeilingFallsLeft = 0x8000;
constexpr uint32_t contactMarker512 = 0x100000;
constexpr uint32_t contactRail268 = 0x200000;  // 268 or 513
constexpr uint32_t contactRail269 = 0x400000;  // 269 or 514
constexpr uint32_t contactRail270 = 0x800000;  // 270 or 515
constexpr uint32_t contactRail271 = 0x1000000; // 271 or 516
constexpr uint32_t contactHazard = 0x2000000;
constexpr uint32_t contactCell776 = 0x4000000;

// touchedSides
constexpr uint8_t touchedTop = 0x01;
constexpr uint8_t touchedLeft = 0x02;
constexpr uint8_t touchedRight = 0x04;
constexpr uint8_t touchedBottom = 0x08;
constexpr uint8_t touchedFromAbove = 0x10;

// Reserved acts.
constexpr uint8_t unitActStop = 190;
constexpr uint8_t unitActHidden = 191;
constexpr uint8_t unitActFrozen = 192;
constexpr uint8_t unitActDying = 200;
constexpr uint8_t unitActDying2 = 201;

constexpr int unitNameSize = 32;

// One sprite piece of a unit.
struct vqFieldUnitPart {
    float srcLeft, srcTop, srcRight, srcBottom; // recomputed every frame
    float worldX, worldY;                       // recomputed every frame
    float offsetX, offsetY;                     // from the unit's centre; x mirrored by facing
    uint8_t frame, frameWait, cycle, column, row;
    int16_t sheetX, sheetY, frameW, frameH; // sheet pixels scaled by the stretch
    int16_t keptFrameH;
};

// Integer record of the player's life when the field keeps it in named integers (outside.h).
struct vqUnitInteger;

struct vqFieldUnit {
    vqUnitBehaviour behaviour;
    int16_t serial;
    int16_t typeId;
    uint8_t placeFlags;
    uint8_t cellMask; // unitCell*; 0 = no map collision
    uint8_t drawFlags;
    uint8_t hitMask;
    uint32_t contact;
    uint32_t prevContact;
    uint16_t unitFlags;
    uint16_t stateFlags;
    uint8_t kindFlags;
    uint8_t touchedSides;
    uint8_t interaction;
    uint8_t lifeState;
    uint8_t playerState[2];
    uint8_t sheet; // image-area index
    float x, y;
    float drawOffsetY;
    float vx, vy;
    float homeX, homeY;
    float scratchF;
    float auxSpeed;
    float prevX, prevY;
    float hitPush;
    float opacity;
    int16_t boxHalfW, boxHalfH;
    uint8_t mapHalfW, mapHalfH;
    int8_t damageClass;
    uint8_t kind;
    int32_t direction;
    uint8_t lockThreshold;
    uint8_t act;
    uint8_t actStep;
    int16_t actTimer;
    uint8_t hurtTimer;
    uint8_t stompTimer;
    int8_t contactDamage;
    int16_t flagId;
    int16_t life, maxLife;
    vqUnitInteger* lifeInteger;
    vqUnitInteger* maxLifeInteger;
    uint8_t param;
    uint8_t scratchByte;
    uint8_t counter;
    uint8_t sparkleWait;
    uint8_t pose;
    uint8_t childCount;
    int16_t scratchWord;
    int16_t stateWord;
    int16_t cellUnder;
    int32_t dropBag;
    uint8_t partsInUse;
    uint8_t partCapacity;
    vqFieldUnitPart* parts; // owned by the slot's handle
    vqFieldUnit* parent;
    vqFieldUnit* target;
    int32_t interactKind;
    int16_t value, value2;
    char name[unitNameSize];
};

// unitMsgPushOut
struct vqPushOut {
    float x, y;
    vqFieldUnit* other;
    uint32_t sides;
};

// unitMsgPlace; direction 4 keeps the facing.
struct vqUnitPlacement {
    float x, y;
    int32_t direction;
    uint32_t contact;
};

// The player's acts by name.
struct vqActRow {
    const char* name;
    int32_t act;
    int32_t flags;  // actRow* below
    uint32_t value; // float bits of the first part's offset x
};
constexpr int32_t actRowHidden = 0x01;
constexpr int32_t actRowOneWayFloors = 0x02;
constexpr int32_t actRowNoMapCollision = 0x04;
constexpr int32_t actRowDead = 0x08;
constexpr int32_t actRowStepAtOnce = 0x10;
// Installed with the edition tables into the registry (type_registry.h).
struct vqActTable {
    const vqActRow* rows = nullptr;
    int32_t count = 0;
};

inline bool unitAlive(const vqFieldUnit* u) {
    return u && (u->lifeState & unitLifeAlive);
}
// A small integer as a message carries it in its argument, and back.
inline void* unitArg(intptr_t n) {
    return reinterpret_cast<void*>(n);
}
inline intptr_t unitArgInt(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

// Copies at most 31 bytes and a NUL; null gives an empty name.
void copyUnitName(char (&out)[unitNameSize], const char* name);

// Every message is sent through its own sender, its argument typed; the untyped argument is the
// behaviour's signature alone (the dispatch in unit.cpp, the handler tables of unit_handlers.h).
// Each answers false for none, a behaviour-less or a dead unit; otherwise the behaviour's answer,
// else the default handling's. The init alone reaches every unit given, alive or not, and falls to
// the default (the player's init) without a behaviour too: it is what makes a slot a unit.
bool sendUnitInit(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitPushOut(vqFieldUnit* unit, const vqPushOut& record, vqFieldContext* context);
bool sendUnitTouch(vqFieldUnit* unit, vqFieldUnit* toucher, vqFieldContext* context);
// The update's input may be null; the held step is the step of a unit another one holds.
bool sendUnitStep(vqFieldUnit* unit, const vqInput* input, vqFieldContext* context);
bool sendUnitHeldStep(vqFieldUnit* unit, const vqInput* input, vqFieldContext* context);
bool sendUnitPlace(vqFieldUnit* unit, const vqUnitPlacement& placement, vqFieldContext* context);
bool sendUnitCompanionHeld(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitPushApart(vqFieldUnit* unit, vqFieldUnit* other, vqFieldContext* context);
bool sendUnitAct(vqFieldUnit* unit, const char* actName, vqFieldContext* context);
bool sendUnitHurt(vqFieldUnit* unit, int32_t amount, vqFieldContext* context);
bool sendUnitHit(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitRemoved(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitRevive(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitPlaced(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitDownAct(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitHeal(vqFieldUnit* unit, int32_t amount, vqFieldContext* context);
bool sendUnitPickup(vqFieldUnit* unit, int32_t value, vqFieldContext* context);
bool sendUnitEndInteraction(vqFieldUnit* unit, vqFieldContext* context);
// The player answers whether it stands where the command menu may open.
bool sendUnitMenuQuery(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitDropQuery(vqFieldUnit* unit, vqFieldContext* context);
bool sendUnitEquip(vqFieldUnit* unit, bool on, vqFieldContext* context);
bool sendUnitArmReset(vqFieldUnit* unit, vqFieldContext* context);
// The default handling, above collision and damage (unit_messages.cpp): the one call of the unit
// core upward, the fallback every behaviour has.
bool unitDefaultMessage(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context);

// Act, step and timer: the act starts anew.
void unitSetAct(vqFieldUnit* unit, uint8_t act);
// A name starting with a digit: n gives act n x 10, read modulo 256.
bool parseActNumber(const char* name, uint8_t& act);
bool unitSetActIfNamed(vqFieldUnit* unit, const char* name, const char* candidate, uint8_t act);

void applyUnitPlacement(vqFieldUnit* unit, const vqUnitPlacement& placement, vqFieldContext* context);
