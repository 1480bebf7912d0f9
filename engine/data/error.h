#pragma once
// The first-error record. Safe to call from any thread: every access takes one lock, and readers
// get a copy.

#include <cstddef>

bool errorInit();
void errorClear();
bool errorSet(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool errorRecorded();
// Copies the held message ("" after errorInit, "no error" after errorClear) and its time text
// ("--/--/--" before any error).
void errorText(char* out, size_t outSize);
void errorTime(char* out, size_t outSize);

// A modal message box captioned "ERROR" (through the host message-box seam).
void errorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
