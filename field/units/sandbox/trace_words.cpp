/*
 * Hands the whole word to the C library and takes the value only when nothing is left over and the
 * range holds, so a refusal leaves `out` as it was.
 */
#include "field/units/sandbox/trace_words.h"

#include "field/units/unit.h"

#include <cmath>
#include <cstdlib>

bool traceNumber(const std::string& word, float limit, float& out) {
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    // strtof reads an empty word as 0 with nothing left over, hence the separate test.
    if (word.empty() || *end || !std::isfinite(v) || std::fabs(v) > limit) return false;
    out = v;
    return true;
}

bool traceInteger(const std::string& word, long minimum, long maximum, long& out) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end || v < minimum || v > maximum) return false;
    out = v;
    return true;
}

const char* traceKindName(int32_t kind) {
    switch (kind) {
    case unitKindNpc:
        return "npc";
    case unitKindBlt:
        return "blt";
    case unitKindPtc:
        return "ptc";
    case unitKindNtf:
        return "ntf";
    default:
        return "?";
    }
}
