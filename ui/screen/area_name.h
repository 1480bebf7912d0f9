#pragma once
// The name of the area the player has entered: an event command sets the area key, another starts
// the banner, which fades in, stays, fades out and disappears, drawn in font0 inside a frame at a
// configured anchor. The key is saved with the profile record, so a loaded game knows its area.
//
// Section "areaname" (every key required): position (an anchored position), fade_sec and show_sec
// (seconds, kept as whole updates at 60 a second; below 0 counts as 0).
// text/areas.txt: one "key=text" a line, quoted and escaped, never trimmed.

#include "engine/data/text_table.h"
#include "ui/screen/config_values.h"

#include <cstdint>

class vqDraw;
struct vqFrame;
class znCatalog;

class vqAreaName {
public:
    static constexpr int32_t keySize = 16; // at most 15 bytes and the zero

    enum State : int32_t { hidden = 0, fadingIn = 1, showing = 2, fadingOut = 3 };

    vqAreaName() = default;
    ~vqAreaName() { release(); }
    vqAreaName(const vqAreaName&) = delete;
    vqAreaName& operator=(const vqAreaName&) = delete;

    // The anchor and the lengths; false with the lookup error of a missing key.
    bool load(const znCatalog& catalog, const vqFrame* frameDefinition);
    // Drops the text and the old table, then reads text/areas.txt; "areas.txt" and released when
    // it cannot be read.
    bool loadTexts(const znCatalog& catalog);
    // Hides the banner at once and sets the key (none or "" only clears). "areaov:%s" for a key of
    // 16 bytes or more; "areann:%s" when the table has no text for it (the key is kept and shown).
    bool setArea(const char* key);
    // The banner fades in, when a key is set.
    bool start();
    // The 16 stored bytes of a saved game, or null when the record could not give them (false).
    // Byte 15 is taken as 0, so a damaged record never reads past them. The state stays.
    bool readSlot(const uint8_t* stored);
    // The table's text of a key, null when it has none (nothing is recorded).
    const char* textOfKey(const char* key) const;
    // Hidden, with no key (the restart).
    void reset() { setArea(nullptr); }
    void update();
    void draw(vqDraw& context) const;
    // The opacity the banner draws at now.
    float opacity() const;
    void release();

    char key[keySize] = {};
    const char* text = nullptr; // into the table, or the key itself
    znTextTable* table = nullptr;
    const vqFrame* frame = nullptr;
    vqAnchor anchor;
    int32_t state = hidden;
    int32_t counter = 0;
    int32_t fadeLength = 0, showLength = 0;

private:
    // The table's text of the current key, else the key itself.
    void lookUpText(bool recordMissing);
};

// Seconds of a configuration value as whole updates at 60 a second: below 0 (or not a number) 0,
// held within the int32 range.
int32_t secondsToUpdates(const char* text);
