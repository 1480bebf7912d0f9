#pragma once
// The words that the unit trace and the trace fixtures read and print alike: decimal numbers
// within a limit, integers within a range, unit kinds by name.

#include <cstdint>
#include <string>

// A finite decimal number of at most `limit` in size, the whole word.
bool traceNumber(const std::string& word, float limit, float& out);
// An integer (decimal, or 0x... hex) from `minimum` to `maximum`, the whole word.
bool traceInteger(const std::string& word, long minimum, long maximum, long& out);
// "npc", "blt", "ptc" or "ntf"; "?" for another kind.
const char* traceKindName(int32_t kind);
