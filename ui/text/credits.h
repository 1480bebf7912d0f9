#pragma once
#include "ui/draw/texture_slots.h"
// The field's staff roll: a credits text of the package laid out once as a column of centred lines
// below the bottom of the screen, then scrolled up half a pixel an update (4 while the skip buttons
// are held) until a stop marker comes into view; or one group of lines shown centred and still.
//
// The text (group "text", extension "txt") is a list table (';', quoted, escaped, trimmed). A row:
//   one cell starting with "//"      a comment
//   any other single cell            an empty line (one row of space)
//   two cells, the second:
//     "*group"   the next group starts (one row); a 32nd is refused ("crdt: over g")
//     "*stop"    the stop marker (one row), in no group
//     "*title"   the title picture (one row), in the current group
//     empty      an empty line that still takes an index in the group
//     any text   a text line (one row), in the current group
//   three cells or more              ignored
// Lines beyond the 118 slots, or longer than 127 bytes, are not stored; their rows still take
// space and the load succeeds. A group holds its first 24 lines.

#include <cstdint>

class vqDraw;
class znCatalog;
class znStream;

struct vqCreditsLine {
    enum Kind : int32_t { lineFree = 0, lineText = 1, lineStop = 4, lineTitle = 5 };
    int32_t kind = lineFree;
    float x = 0, y = 0, width = 0, height = 0;
    int32_t align = 2;
    int32_t index = 0; // within its group
    int32_t area = areaLocalize;
    char text[128] = {};
};

struct vqCreditsGroup {
    static constexpr int32_t capacity = 24;
    int32_t count = 0;
    vqCreditsLine* lines[capacity] = {};
};

class vqCredits {
public:
    static constexpr int32_t lineCount = 118;
    static constexpr int32_t groupCount = 32;
    enum State : int32_t { creditsOff = 0, creditsScrolling = 2, creditsStopped = 3, creditsGroup = 4 };

    vqCredits() = default;
    ~vqCredits() { release(); }
    vqCredits(const vqCredits&) = delete;
    vqCredits& operator=(const vqCredits&) = delete;

    // All flags clear, off, no group shown.
    void init();
    // Once: the line slots and groups ("** znMEM **").
    bool create();
    void reset();
    void release();
    // The text of that name; the loaded flag.
    bool load(const znCatalog& catalog, const char* name);
    // The same from an open text.
    bool loadStream(znStream* stream);
    // Fills free slot `slot`: false when it is in use, or the text is missing or 128 bytes or more.
    bool setLine(int32_t slot, int32_t lineKind, float lineX, float lineY, int32_t index,
                 const char* lineText);
    // False when the group holds 24 lines.
    bool pushGroupLine(int32_t groupIndex, vqCreditsLine* line);
    // "-" ends the group display; a number shows that group still (a loaded text is needed). A
    // group outside 0..31 is refused and changes nothing.
    bool start(const char* groupText);
    // Off, no group shown (the command "crdt" with 0).
    void stop();
    void update();
    void draw(vqDraw& context, bool showInfo) const;
    // The step between rows: font0's cell height and line spacing.
    float rowStep() const;

    bool created = false, loaded = false, fast = false;
    int32_t state = creditsOff;
    float offsetX = 0, offsetStep = 0, position = 0, lastSpeed = 0;
    float totalHeight = 0;
    vqCreditsLine* lines = nullptr; // lineCount, owned
    int32_t nextFree = 0;
    vqCreditsGroup* groups = nullptr; // groupCount, owned
    int32_t shownGroup = -1;

private:
    void drawLine(vqDraw& context, const vqCreditsLine& line, float x, float y, bool showInfo) const;
};

// The command "crdt" with 1: a loaded roll restarts from the top, scrolling.
void restartFieldCredits(vqCredits& credits);
