/*
 * Gives each listed behaviour a function that does no work beyond answering its messages, and
 * collects these functions in a folder. The list macro makes both the functions and the name
 * table, so one new entry extends both.
 */
#include "field/units/behaviours.h"

#include "engine/data/log.h"
#include "field/units/unit.h"
#include "field/units/unit_handlers.h"

namespace {

// The flag belongs to the calling behaviour, so each one logs a single line however many units use
// it.
bool placeholderMessage(const char* name, bool& logged, vqFieldUnit* unit, int message) {
    if (!logged) {
        logged = true;
        logPrintf("unit behaviour %s: placeholder", name);
    }
    // The player's own behaviour leaves its init to the default player initialisation.
    if (message == unitMsgInit) return unit->kind != unitKindMpc;
    // Messages other than init and step are reported as not handled.
    return message == unitMsgStep;
}

} // namespace

// The static sits inside the generated function, which gives every name its own flag.
#define ZN_PLACEHOLDER(name)                                                                                 \
    bool name(vqFieldUnit* unit, int message, void*, vqFieldContext*) {                                      \
        static bool logged = false;                                                                          \
        return placeholderMessage(#name, logged, unit, message);                                             \
    }
#define ZN_PLACEHOLDER_NAME(name) {#name, name},

// The behaviours no role folder holds yet.
#define ZN_PLACEHOLDERS(X)                                                                                   \
    X(unitBehaviourGondola)                                                                                  \
    X(unitBehaviourGondolaPart)

ZN_PLACEHOLDERS(ZN_PLACEHOLDER)

namespace {
const vqBehaviourName placeholderNames[] = {ZN_PLACEHOLDERS(ZN_PLACEHOLDER_NAME)};
} // namespace

const vqBehaviourFolder placeholderBehaviours = {
    "placeholders", placeholderNames, int32_t(sizeof placeholderNames / sizeof placeholderNames[0])};
