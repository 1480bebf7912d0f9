/*
 * Hands a unit message to the matching handler of a behaviour and falls back to unitDefaultMessage
 * when the message stays unhandled and the unit is still alive. The message number decides what
 * type the untyped argument is cast to, so a sender must pass what that case expects. The other
 * half looks behaviours up: it walks from unitBehaviourFolders to a folder's files and on to their
 * kinds, comparing behaviours as it goes.
 */
#include "field/units/unit_handlers.h"

#include "field/units/behaviours.h"
#include "field/units/toolkit.h"

bool runUnitHandlers(const vqUnitHandlers& h, vqFieldUnit* unit, int message, void* argument,
                     vqFieldContext* context) {
    bool handled = false;
    switch (message) {
    case unitMsgInit:
        handled = h.init && h.init(unit, context);
        break;
    case unitMsgStep:
        handled = h.step && h.step(unit, context, static_cast<const vqInput*>(argument));
        break;
    case unitMsgAct:
        handled = h.act && h.act(unit, context, static_cast<const char*>(argument));
        break;
    case unitMsgTouch:
        handled = h.touch && h.touch(unit, context, static_cast<vqFieldUnit*>(argument));
        break;
    case unitMsgPushOut:
        handled = h.pushOut && h.pushOut(unit, context, static_cast<const vqPushOut*>(argument));
        break;
    // The amount is a number got through unitArgInt, where other cases cast the argument to a
    // pointer type.
    case unitMsgHurt:
        handled = h.hurt && h.hurt(unit, context, static_cast<int32_t>(unitArgInt(argument)));
        break;
    case unitMsgHit:
        handled = h.hit && h.hit(unit, context);
        break;
    case unitMsgDownAct:
        handled = h.downAct && h.downAct(unit, context);
        break;
    case unitMsgMenuQuery:
        handled = h.menuQuery && h.menuQuery(unit, context);
        break;
    default:
        break;
    }
    // A handler may remove its unit; the default handling then has nothing left to do.
    if (handled || !unitAlive(unit)) return handled;
    return unitDefaultMessage(unit, message, argument, context);
}

vqFieldUnitPart* unitFirstPart(vqFieldUnit* unit) {
    return unit->parts && unit->partCapacity > 0 ? &unit->parts[0] : nullptr;
}

void unitShowRow(vqFieldUnit* unit, int32_t row) {
    unitAnimate(unit, 0, 0, row, 1, 0);
}

bool unitHandledNoEffect(vqFieldUnit*, vqFieldContext*) {
    // True stops runUnitHandlers before unitDefaultMessage; false would let the default handling
    // run after all.
    return true;
}

bool unitStepNoEffect(vqFieldUnit*, vqFieldContext*, const vqInput*) {
    return true;
}

bool unitTouchNoEffect(vqFieldUnit*, vqFieldContext*, vqFieldUnit*) {
    return true;
}

bool unitPushOutNoEffect(vqFieldUnit*, vqFieldContext*, const vqPushOut*) {
    return true;
}

namespace {

// The first kind of the folder with the behaviour, or null.
const vqUnitKindRow* kindOf(const vqBehaviourFolder& folder, vqUnitBehaviour behaviour) {
    // Files go in list order and kinds in row order, so when several kinds share a behaviour the
    // earliest one is returned.
    for (int32_t i = 0; i < folder.fileCount; ++i)
        for (int32_t j = 0; j < folder.files[i]->count; ++j)
            if (folder.files[i]->kinds[j].row.behaviour == behaviour) return &folder.files[i]->kinds[j];
    return nullptr;
}

} // namespace

bool unitFolderHolds(const vqBehaviourFolder& folder, vqUnitBehaviour behaviour) {
    // A kind without a behaviour would match null, so null is refused before the search.
    return behaviour && kindOf(folder, behaviour);
}

const char* unitBehaviourName(vqUnitBehaviour behaviour) {
    if (!behaviour) return nullptr;
    for (int32_t i = 0; i < unitBehaviourFolderCount; ++i)
        if (const vqUnitKindRow* kind = kindOf(*unitBehaviourFolders[i], behaviour))
            return kind->behaviourName;
    return nullptr;
}

// The player's kinds stand in no role folder, so their list is declared here and wrapped in a
// folder of one file.
extern const vqUnitKindList playerBehaviourKinds;

namespace {
const vqUnitKindList* const playerFiles[] = {&playerBehaviourKinds};
} // namespace

const vqBehaviourFolder playerBehaviours = {"player", playerFiles, 1};

const vqBehaviourFolder* const unitBehaviourFolders[] = {
    &triggerBehaviours, &cameraBehaviours,   &mapEditBehaviours,    &particleBehaviours,
    &effectBehaviours,  &platformBehaviours, &passageBehaviours,    &enemyBehaviours,
    &editionBehaviours, &playerBehaviours,   &genericUnitBehaviours};
// Taken from the array, so a folder added above is searched without another change.
const int32_t unitBehaviourFolderCount =
    int32_t(sizeof unitBehaviourFolders / sizeof unitBehaviourFolders[0]);
