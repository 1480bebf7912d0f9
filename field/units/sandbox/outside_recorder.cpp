/*
 * Stands in for the world outside the units: calls that would change something become text lines
 * in calls, and queries are answered from public fields a test sets beforehand. The lines go
 * through record, and a test reads them back with take or called. Requests are recorded even when
 * they are then refused, so a line shows that a call was made, not that it took effect.
 */
#include "field/units/sandbox/outside_recorder.h"

#include "field/units/unit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void vqUnitOutsideRecorder::record(const char* format, ...) {
    // Leaving before the formatting means no line is built or stored while recording is off.
    if (!recording) return;
    char line[160];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 159 characters, and called must then be given the cut form.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    calls.emplace_back(line);
}

std::vector<std::string> vqUnitOutsideRecorder::take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

bool vqUnitOutsideRecorder::called(const std::string& line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

std::string soundLine(int32_t slot) {
    return "sound " + std::to_string(slot);
}

void vqUnitOutsideRecorder::markSound(int32_t slot) {
    record("%s", soundLine(slot).c_str());
}

bool vqUnitOutsideRecorder::startSection(const char* name, int32_t priority, vqFieldUnit* unit) {
    // A trailing " -" marks a call without a unit, as in "section IN 2 -".
    record("section %s %d%s", name ? name : "", priority, unit ? "" : " -");
    return sectionsStart;
}

void vqUnitOutsideRecorder::forgetUnit(const vqFieldUnit* unit) {
    record("forget %s", unit && unit->name[0] ? unit->name : "?");
}

bool vqUnitOutsideRecorder::userFlag(int32_t id) {
    // flagCount can be set lower by a test, while the bitset's own size still guards the index.
    return id >= 0 && id < flagCount && id < int32_t(flags.size()) && flags[size_t(id)];
}

void vqUnitOutsideRecorder::setUserFlag(int32_t id) {
    record("flag+ %d", id);
    if (id >= 0 && id < flagCount && id < int32_t(flags.size())) flags[size_t(id)] = true;
}

bool vqUnitOutsideRecorder::roomBit(int32_t bit) {
    return hasRoom && bit >= 0 && bit < 32 && (roomBits >> bit & 1u);
}

bool vqUnitOutsideRecorder::setRoomBit(int32_t bit) {
    record("bit+ %d", bit);
    if (!hasRoom || bit < 0 || bit >= 32) return false;
    roomBits |= 1u << bit;
    return true;
}

void vqUnitOutsideRecorder::addDemoLifeIntegers() {
    integers["mpc_life"] = {5, 0, 99, nullptr};
    integers["mpc_lifm"] = {5, 1, 99, nullptr};
}

// The pointer leads into the map itself, so changes made through it persist, and it stays valid
// when other integers are added.
vqUnitInteger* vqUnitOutsideRecorder::findInteger(const char* name) {
    auto it = integers.find(name ? name : "");
    return it == integers.end() ? nullptr : &it->second;
}

void vqUnitOutsideRecorder::relayPoint(float x, float y, int32_t direction) {
    record("relay %g %g %d", x, y, direction);
}

void vqUnitOutsideRecorder::screenLog(const char* line) {
    record("log %s", line ? line : "");
}

void vqUnitOutsideRecorder::gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) {
    record("randbyte %d", type);
    std::pair<uint8_t, uint8_t> answer{0, 0};
    if (nextBagAnswer < bagAnswers.size()) answer = bagAnswers[nextBagAnswer++];
    // Only types 1 to 4 write hit. For other types the caller's own hit decides whether value is
    // written, yet an answer is used up all the same. With {1, 7} next, type 2 gives hit 1 and
    // value 7.
    if (type >= 1 && type <= 4) hit = answer.first;
    if (hit) value = answer.second;
}

void vqUnitOutsideRecorder::refillGameRand() {
    record("refill");
}
