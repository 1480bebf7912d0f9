#pragma once
// Where the game state writes its on-screen log lines (flag changes and clears). The game object
// points it at the screen log, which shows the lines and copies them into the day log; tests
// point it at a recording log.

#include <string>
#include <vector>

class vqStateLog {
public:
    virtual ~vqStateLog() = default;
    virtual void line(const char* text) = 0;
};

// Formats one line (printf rules, cut at 255 bytes) and hands it to the log; no log, no line.
void stateLogf(vqStateLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Keeps every line, for tests.
class vqRecordingStateLog : public vqStateLog {
public:
    void line(const char* text) override { lines.emplace_back(text ? text : ""); }
    std::vector<std::string> lines;
};
