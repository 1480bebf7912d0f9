#pragma once
// The day log: one time-stamped line per call in dlog/YYYYMMDD.txt beside the executable.

#include "engine/data/strings.h"

class znStream;

bool logOpen();
void logClose();
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logPrintAreaName(const znWChar* text);
int logPurgeOld();
int logFileAgeDays(const char* fileName);
bool logOpenDayFile(znStream*& out, const char* dayName);
