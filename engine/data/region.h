#pragma once
// The language setting: an index 0..8 into the nine languages, kept as a 4-byte little-endian
// int32 in the file "region" of the profile folder. It is the language of every catalog lookup.

#include <cstdint>

class znFolder;

struct znLanguageRow {
    const char* name; // upper-case name
    const char* code; // ISO 639-1, or the tag "zh-Hans"
};

constexpr int32_t languageCount = 9;
extern const znLanguageRow languageTable[languageCount];

// Index of a language code ("en", "ja", "zh-Hans", ...), compared exactly; -1 when unknown.
int32_t languageIndexOfCode(const char* code);

class znRegion {
public:
    znRegion() = default;
    ~znRegion();
    znRegion(const znRegion&) = delete;
    znRegion& operator=(const znRegion&) = delete;

    bool setFileName(const char* name);
    bool save(const znFolder& folder) const;

    char* fileName = nullptr;
    int32_t index = 0;
};

// Made by start-up; null until then. Neither is owned here.
extern znRegion* gRegion;
extern znFolder* gProfileFolder;

bool regionLoad();
bool regionSet(int32_t index);
