#pragma once
// Depends on: engine_core.
// Small strict parsers for values of configuration sections: flags, integers, brace values
// ({a,b,c,d} rectangles and colours, {name,x,y} anchored positions), and placing a box by anchor.
// Numbers inside braces keep only digits, '.' and blanks, at most five characters, so no such
// value is ever negative.

#include <cstdint>

class znTextTable;

// An anchor kind with a container box and two offsets.
struct vqAnchor {
    int32_t kind = 0; // 1 left-top .. 7 centers, 0 unknown
    float containerWidth = 0, containerHeight = 0;
    float x = 0, y = 0;
};

// "yes" exactly is on. False when the key is missing (the lookup records its error).
bool iniGetYes(const char* key, const znTextTable& table, bool& out);
// Decimal integer with leading blanks and a sign; 0 without digits. False when the key is missing.
bool iniGetInt(const znTextTable& table, const char* key, int32_t& out);
// The same for cell `index` of the key's row.
bool iniGetIntCell(const znTextTable& table, const char* key, int32_t index, int32_t& out);
// The integer form on a text: saturated at the int32 limits.
int32_t parseIntValue(const char* text);

// One number token from `text` up to `delimiter`; `outIndex` is the delimiter's index. False when
// the text ends, or six characters were kept, before the delimiter.
bool parseFloatToken(float& out, const char* text, char delimiter, int32_t& outIndex);
// An anchor name up to the first comma: letters, '-' and '_' kept, at most 15.
bool parseNameToken(char (&out)[16], const char* text, int32_t& outCommaIndex);

// {a,b,c,d} in the order written; "ana:%s" without the braces.
bool parseRectValue(float (&out)[4], const char* value);
// {r,g,b,a} stored alpha, red, green, blue; fails quietly without the braces.
bool parseColorValue(float (&out)[4], const char* value);
// {name,x,y}; an unknown name gives kind 0 and still succeeds.
bool parseAnchorValue(int32_t& outKind, float& outX, float& outY, const char* value);
int32_t anchorKindOfName(const char* name);

// The top-left corner of an item of the given size placed by the anchor; unknown kinds leave the
// outputs as they are.
void resolveAnchor(const vqAnchor& anchor, float itemWidth, float& outX, float& outY, float itemHeight);

// Clears a table read from a section and frees it.
void deleteTextTable(znTextTable*& table);

// The value of an optional key, or null when the row or its value is missing; records nothing.
const char* iniGetOptional(const znTextTable& table, const char* key);
