#pragma once
// The edition of the game: chosen once at start-up from the "app" key mod, read where the unit
// types are made.

#include <cstdint>

// The edition chosen by the "app" key mod (0..5).
extern int32_t gameEdition;
// The edition of that code ("qib", "wul", "zep", "yat", "vor", "kix"); false, and nothing changed,
// for any other.
bool selectEdition(const char* code);
