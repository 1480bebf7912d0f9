#pragma once
// The talk commands the reader carries out itself: the text's place and alignment, the balloon,
// the faces, the caption, the inline texts (numbers and goods names), the choice of two, the key
// waits and the typing's pace and voice.

#include "game/script/event_command.h"

vqEventHandlers talkCommandHandlers();
