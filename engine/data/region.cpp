/*
 * Keeps the chosen language as an index into languageTable, in memory in gRegion and on disk as
 * four bytes in the profile folder. regionSet changes the index and then saves it; regionLoad
 * reads it back and takes only a valid index. Both need gRegion set beforehand, but only loading
 * needs the profile folder.
 */
#include "engine/data/region.h"

#include "engine/data/folder.h"
#include "engine/data/little_endian.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"

#include <cstring>

// The row number is what gets saved, so reordering rows would change the language of existing
// profiles.
const znLanguageRow languageTable[languageCount] = {
    {"ENGLISH", "en"}, {"JAPANESE", "ja"}, {"CHINESE", "zh-Hans"}, {"FRENCH", "fr"},  {"ITALIAN", "it"},
    {"GERMAN", "de"},  {"SPANISH", "es"},  {"PORTUGUES", "pt"},    {"RUSSIAN", "ru"},
};

znRegion* gRegion = nullptr;
znFolder* gProfileFolder = nullptr;

int32_t languageIndexOfCode(const char* code) {
    if (!code) return -1;
    for (int32_t i = 0; i < languageCount; ++i)
        if (std::strcmp(languageTable[i].code, code) == 0) return i;
    return -1;
}

znRegion::~znRegion() {
    freeAndNull(fileName);
}

bool znRegion::setFileName(const char* name) {
    freeAndNull(fileName);
    return strDup(fileName, name) && fileName;
}

bool znRegion::save(const znFolder& folder) const {
    if (!fileName) return false;
    uint8_t bytes[4];
    lePutI32(bytes, index);
    // One replace step: a failed write keeps the language the player chose before.
    return folder.replaceFile(fileName, nullptr, nullptr, bytes, sizeof bytes);
}

bool regionLoad() {
    if (!gRegion || !gRegion->fileName || !gProfileFolder) return false;
    znStream* stream = nullptr;
    if (!gProfileFolder->openRead(stream, gRegion->fileName, nullptr, nullptr)) return false;
    uint8_t bytes[4] = {};
    const bool read = stream->read(bytes, 1, sizeof bytes);
    deleteStream(stream);
    if (!read) return false;
    const int32_t value = leGetI32(bytes);
    // Checked before the assignment, so a bad file leaves the current index alone.
    if (value < 0 || value >= languageCount) return false;
    gRegion->index = value;
    return true;
}

bool regionSet(int32_t index) {
    if (index < 0 || index >= languageCount || !gRegion) return false;
    // Set before saving: after a failed save the new language still holds in memory.
    gRegion->index = index;
    if (!gProfileFolder) return true;
    return gRegion->save(*gProfileFolder);
}
