#pragma once
// The day log: one time-stamped line per call in dlog/YYYYMMDD.txt beside the executable.

#include "engine/data/strings.h"

class znStream;

bool logOpen();
void logClose();
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logPrintAreaName(const znWChar* text);
int logPurgeOld();
// Whether each line is also echoed to the debugger output (stderr in the real program); on until
// set off. The player's build keeps its lines in the day log alone.
void logSetEcho(bool on);
bool logEchoes();

// Sees the text of every line the log writes (without its time, cut as the file keeps it), on the
// thread that logs it and under the log's lock: it must be quick, safe from any thread, and must
// not log. A test's input script waits on these lines; logSetWatcher(nullptr) removes it.
class zniLogWatcher {
public:
    virtual ~zniLogWatcher() = default;
    virtual void line(const char* text) = 0;
};
void logSetWatcher(zniLogWatcher* watcher);
int logFileAgeDays(const char* fileName);
bool logOpenDayFile(znStream*& out, const char* dayName);
