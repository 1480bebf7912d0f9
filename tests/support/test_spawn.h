#pragma once
// Runs a program of the build to its end, its standard output and error into files.

#include <string>
#include <vector>

// args[0] is the program's path. Empty paths send that stream to /dev/null. The exit status, or
// -1 when the program could not start or did not exit normally.
int runProgram(std::vector<std::string> args, const std::string& outPath = "",
               const std::string& errPath = "");
