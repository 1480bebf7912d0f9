#pragma once
// The one adapter every room unit's behaviour is written through: a behaviour is a set of handlers
// (init, step by act, act by name, touch, push-out), each answering whether it handled its message;
// a handler that is missing or answers false leaves the message to the default handling
// (unitDefaultMessage), like every message without a handler. unitHandledNoEffect takes a message
// and does nothing, for the behaviours that ignore touches or push-outs.
//
// The role folders (field/units/<role>/) hold the behaviours with the base of what their members
// share, and each registers its behaviours by name in a vqBehaviourFolder; the list of all folders
// names every behaviour the generator tables use.

#include <cstdint>

#include "field/units/unit.h"

struct vqInput;

struct vqUnitHandlers {
    bool (*init)(vqFieldUnit* unit, vqFieldContext* context) = nullptr;
    // Switches on the unit's act; false for an act it does not handle.
    bool (*step)(vqFieldUnit* unit, vqFieldContext* context, const vqInput* input) = nullptr;
    bool (*act)(vqFieldUnit* unit, vqFieldContext* context, const char* name) = nullptr;
    bool (*touch)(vqFieldUnit* unit, vqFieldContext* context, vqFieldUnit* toucher) = nullptr;
    bool (*pushOut)(vqFieldUnit* unit, vqFieldContext* context, const vqPushOut* record) = nullptr;
};

// The message to its handler; true when the handler handled it, else the default handling's answer.
bool runUnitHandlers(const vqUnitHandlers& handlers, vqFieldUnit* unit, int message, void* argument,
                     vqFieldContext* context);

// What most behaviours do: set an act with its step and timer at 0, reach the first sprite part
// (null without parts), show frame 0 of a row in column 0.
vqFieldUnitPart* unitFirstPart(vqFieldUnit* unit);
void unitShowRow(vqFieldUnit* unit, int32_t row);

// Handlers that take their message and do nothing.
bool unitHandledNoEffect(vqFieldUnit* unit, vqFieldContext* context);
bool unitStepNoEffect(vqFieldUnit* unit, vqFieldContext* context, const vqInput* input);
bool unitTouchNoEffect(vqFieldUnit* unit, vqFieldContext* context, vqFieldUnit* toucher);
bool unitPushOutNoEffect(vqFieldUnit* unit, vqFieldContext* context, const vqPushOut* record);

// Defines the behaviour `name` by its handlers, given as designated initialisers of vqUnitHandlers.
#define ZN_UNIT_BEHAVIOUR_HANDLERS(name, ...)                                                                \
    bool name(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context) {                     \
        static constexpr vqUnitHandlers handlers{__VA_ARGS__};                                               \
        return runUnitHandlers(handlers, unit, message, argument, context);                                  \
    }

struct vqBehaviourName {
    const char* name;
    vqUnitBehaviour behaviour;
};
struct vqBehaviourFolder {
    const char* folder;
    const vqBehaviourName* names;
    int32_t count;
};

// Each role folder's list and the player's; unitBehaviourFolders holds them all, and together they
// name every behaviour the generator tables use.
extern const vqBehaviourFolder triggerBehaviours;
extern const vqBehaviourFolder cameraBehaviours;
extern const vqBehaviourFolder mapEditBehaviours;
extern const vqBehaviourFolder particleBehaviours;
extern const vqBehaviourFolder effectBehaviours;
extern const vqBehaviourFolder platformBehaviours;
extern const vqBehaviourFolder passageBehaviours;
extern const vqBehaviourFolder enemyBehaviours;
extern const vqBehaviourFolder editionBehaviours;
extern const vqBehaviourFolder playerBehaviours;
extern const vqBehaviourFolder genericUnitBehaviours;
extern const vqBehaviourFolder* const unitBehaviourFolders[];
extern const int32_t unitBehaviourFolderCount;
// The registered name of a behaviour; null for one no folder registers.
const char* unitBehaviourName(vqUnitBehaviour behaviour);

// One name of a folder's list.
#define ZN_BEHAVIOUR_NAME(name)                                                                              \
    { #name, name }
