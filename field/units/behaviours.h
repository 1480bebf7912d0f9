#pragma once
// The behaviours that files besides their own name: the default row's, the player's and its
// companions', and those tests reach directly. Every behaviour is defined in a file of its role
// folder together with the kinds of unit it makes (unit_handlers.h); unitBehaviourDefault, the
// generic animated unit, is field/units/behaviour_default.cpp.

struct vqFieldUnit;
struct vqFieldContext;

#define ZN_UNIT_BEHAVIOUR(name)                                                                              \
    bool name(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context);
ZN_UNIT_BEHAVIOUR(playerBehaviour)
ZN_UNIT_BEHAVIOUR(unitBehaviourCompanionIdle)
ZN_UNIT_BEHAVIOUR(unitBehaviourDefault)
ZN_UNIT_BEHAVIOUR(unitBehaviourFallingCrusher)
ZN_UNIT_BEHAVIOUR(unitBehaviourHimawari)
ZN_UNIT_BEHAVIOUR(unitBehaviourSavePoint)
#undef ZN_UNIT_BEHAVIOUR
