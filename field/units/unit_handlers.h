#pragma once
// The one adapter every room unit's behaviour is written through: a behaviour is a set of handlers
// (init, step by act, act by name, touch, push-out, and the player's hurt, hit, down act and menu
// query), each answering whether it handled its message;
// a handler that is missing or answers false leaves the message to the default handling
// (unitDefaultMessage), like every message without a handler. unitHandledNoEffect takes a message
// and does nothing, for the behaviours that ignore touches or push-outs.
//
// The role folders (field/units/<role>/) hold the behaviours with the base of what their members
// share. Each file that defines behaviours ends with the kinds of unit they make (ZN_UNIT_KINDS),
// and its folder lists those files in a vqBehaviourFolder: the folders name every behaviour of
// the generator tables, and the tables are made of their kinds.

#include <cstdint>

#include "field/units/type_registry.h"
#include "field/units/unit.h"

struct vqInput;

struct vqUnitHandlers {
    bool (*init)(vqFieldUnit* unit, vqFieldContext* context) = nullptr;
    // Switches on the unit's act; false for an act it does not handle.
    bool (*step)(vqFieldUnit* unit, vqFieldContext* context, const vqInput* input) = nullptr;
    bool (*act)(vqFieldUnit* unit, vqFieldContext* context, const char* name) = nullptr;
    bool (*touch)(vqFieldUnit* unit, vqFieldContext* context, vqFieldUnit* toucher) = nullptr;
    bool (*pushOut)(vqFieldUnit* unit, vqFieldContext* context, const vqPushOut* record) = nullptr;
    bool (*hurt)(vqFieldUnit* unit, vqFieldContext* context, int32_t amount) = nullptr;
    bool (*hit)(vqFieldUnit* unit, vqFieldContext* context) = nullptr;       // no life left
    bool (*downAct)(vqFieldUnit* unit, vqFieldContext* context) = nullptr;   // a dead act began
    bool (*menuQuery)(vqFieldUnit* unit, vqFieldContext* context) = nullptr; // may the menu open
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

// The kinds one file defines.
struct vqUnitKindList {
    const vqUnitKindRow* kinds;
    int32_t count;
};
// Defines the list `name` of a file's kinds, each a ZN_UNIT_KIND.
#define ZN_UNIT_KINDS(name, ...)                                                                             \
    namespace {                                                                                              \
    constexpr vqUnitKindRow name##Rows[] = {__VA_ARGS__};                                                    \
    }                                                                                                        \
    extern const vqUnitKindList name;                                                                        \
    const vqUnitKindList name = {name##Rows, int32_t(sizeof name##Rows / sizeof name##Rows[0])};

struct vqBehaviourFolder {
    const char* folder;
    const vqUnitKindList* const* files;
    int32_t fileCount;
};

// Each role folder's list and the player's; unitBehaviourFolders holds them all, in the order of
// the roles.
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
// Whether one of the folder's kinds has the behaviour.
bool unitFolderHolds(const vqBehaviourFolder& folder, vqUnitBehaviour behaviour);
// The name of a behaviour as its kinds give it; null for one no folder's kind has.
const char* unitBehaviourName(vqUnitBehaviour behaviour);
