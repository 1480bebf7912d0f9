#pragma once
// The unit trace: a scenario text (cell size, corner gap, an attribute grid, units with a
// ballistic test behaviour, a player stub, an update count) run in the sandbox, printing per
// update and unit the position, contact bits, life and act, then the recorded error.

#include <string>

// The scenario grammar, as the tool's --help prints it.
extern const char* const unitTraceHelp;

// Runs a scenario into `out`. A bad line gives its number (and `out` says what is wrong); 0 when
// the scenario ran.
int runUnitTrace(const std::string& scenario, std::string& out);
