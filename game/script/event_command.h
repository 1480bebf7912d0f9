#pragma once
// One command the reader carries out itself, as its handler sees it: the row and the parameters
// read at the cursor, the running event's state, and what the reader drives. The talk and flow
// commands (talk_commands.h, flow_commands.h) and the screen and system commands beside the
// dispatcher (event_commands.cpp) each give a list of handlers by code; the dispatcher makes the
// table of rows from them.

#include "game/script/event_reader.h"

#include <cstdint>
#include <cstring>
#include <span>

struct vqEventCommand {
    vqEventReader& reader;
    vqEventRunState& run;
    vqScriptSeam& seam;
    vqTalkWindow& talk;
    const vqEventServices& services;
    int32_t row;
    const vqScriptCommandRow* entry;
    vqScriptParams params;
    bool& stop;
    char (&jump)[32];
    vqSysRequest* request;
    const char* text(int32_t i) const { return params.texts[i]; }
    int32_t number(int32_t i) const { return params.numbers[i]; }
    bool is(const char* code) const { return std::memcmp(entry->code, code, 4) == 0; }
};

// False fails the command ("EVER f:...") and holds the event.
using vqEventHandler = bool (*)(vqEventCommand&);

struct vqEventHandlerRow {
    const char* code;
    vqEventHandler handler;
};
using vqEventHandlers = std::span<const vqEventHandlerRow>;
