#pragma once
// Recorded-behaviour fixtures: a small room written as text (ASCII cells with an attribute legend,
// placements, input, seeds for both random sources, acts told by name) run in the sandbox over a
// real map layer, with expected lines per update. Only the updates and units an expect line names
// are compared; every expect line carries the rule it pins, so a mismatch says why it matters.

#include <cstdint>
#include <string>
#include <vector>

// The grammar, for the fixture files' readers.
extern const char* const traceFixtureHelp;

struct vqTraceMismatch {
    int line = 0;     // the fixture line (the bad statement, or the expect line that failed)
    std::string rule; // the expect line's rule, empty for a bad statement
    std::string what; // what was expected and what came
};

// Runs a fixture. False when a statement is bad (one mismatch naming its line, nothing run) or
// an expect line failed (one mismatch per failed line). Updates past `lastUpdate` are refused.
bool runTraceFixture(const std::string& text, std::vector<vqTraceMismatch>& mismatches,
                     int32_t lastUpdate = 100000);
