#pragma once
// The flow commands the reader carries out itself: the end of an event and the way back from a
// call, the jumps, the reserved call, the skip of a scene, the delays, holds and waits, the lock
// levels and the scripted buttons.

#include "game/script/event_command.h"

vqEventHandlers flowCommandHandlers();
// A scene's skip is allowed once user flag 43 is set.
bool eventSkipAllowed(vqScriptSeam& seam);
