/*
 * Formats into a stack buffer, so the log gets text valid only during the call.
 */
#include "game/state/state_log.h"

#include <cstdarg>
#include <cstdio>

void stateLogf(vqStateLog* log, const char* format, ...) {
    if (!log) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log->line(text);
}
