/*
 * Turns the text cells of configuration tables into flags, numbers, rectangles, colours and
 * anchors, and places an anchored box in its container. Braced values are checked for their braces
 * and then read token by token; each token parser reports where its delimiter stood, so the caller
 * can step past it. The braced-value parsers collect into locals and write their outputs only
 * after the last token, so a failure leaves the caller's values alone.
 */
#include "ui/screen/config_values.h"

#include "engine/data/error.h"
#include "engine/data/text_table.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Signs are not kept, so parseFloatToken skips a minus and "-5" reads as 5. Blanks are kept and
// use up places in the token.
bool isTokenChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || isBlank(c);
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// The value must be "{...}"; `inner` is what lies after the opening brace.
bool hasBraces(const char* value) {
    if (!value) return false;
    const size_t n = std::strlen(value);
    // Two characters are required so that a single brace cannot serve as both ends.
    return n >= 2 && value[0] == '{' && value[n - 1] == '}';
}

// Three tokens a, b, c up to ',' then the fourth up to '}', from just after the opening brace.
bool parseFourTokens(float (&out)[4], const char* value) {
    const char* p = value + 1;
    for (int32_t i = 0; i < 4; ++i) {
        int32_t at = 0;
        if (!parseFloatToken(out[i], p, i < 3 ? ',' : '}', at)) return false;
        // The index is relative to p, so one more steps over the delimiter: in "{1,2,3,4}" the
        // first comma is at 1 and p moves by 2 to the "2".
        p += at + 1;
    }
    return true;
}

} // namespace

bool iniGetYes(const char* key, const znTextTable& table, bool& out) {
    const char* text = nullptr;
    if (!table.getCell(text, 1, key)) return false;
    // Only the exact lower-case word counts; any other text gives false in out while the call
    // still returns true.
    out = std::strcmp(text, "yes") == 0;
    return true;
}

bool iniGetInt(const znTextTable& table, const char* key, int32_t& out) {
    return iniGetIntCell(table, key, 1, out);
}

bool iniGetIntCell(const znTextTable& table, const char* key, int32_t index, int32_t& out) {
    const char* text = nullptr;
    if (!table.getCell(text, index, key)) return false;
    // The result only says that the cell exists: text without digits is stored as 0.
    out = parseIntValue(text);
    return true;
}

int32_t parseIntValue(const char* text) {
    const char* p = text ? text : "";
    while (isBlank(*p) || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Saturate rather than overflow on absurdly long digit runs.
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once past the limit, further digits are read but not added, so the value stays below 10
        // * 2147483647 + 10 and fits 64 bits.
        if (value <= INT32_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    // The sign is applied before the limits, so that -2147483648 can still be reached.
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

bool parseFloatToken(float& out, const char* text, char delimiter, int32_t& outIndex) {
    if (!text) return false;
    char kept[6] = {};
    int32_t count = 0;
    int32_t i = 0;
    for (; text[i] != delimiter; ++i) {
        if (text[i] == '\0') return false;
        if (!isTokenChar(text[i])) continue;
        if (count == 5) return false; // a sixth kept character
        kept[count++] = text[i];
    }
    // strtod skips leading blanks and stops at one inside, so "1 2" gives 1; a token with nothing
    // kept gives 0.
    out = static_cast<float>(std::strtod(kept, nullptr));
    outIndex = i;
    return true;
}

bool parseNameToken(char (&out)[16], const char* text, int32_t& outCommaIndex) {
    if (!text) return false;
    char kept[16] = {};
    int32_t count = 0;
    int32_t i = 0;
    for (; text[i] != ','; ++i) {
        if (text[i] == '\0') return false;
        // Other characters are dropped rather than refused, so blanks around a name do no harm.
        if (!isNameChar(text[i])) continue;
        if (count == 15) return false;
        kept[count++] = text[i];
    }
    std::memcpy(out, kept, sizeof out);
    outCommaIndex = i;
    return true;
}

bool parseRectValue(float (&out)[4], const char* value) {
    if (!hasBraces(value)) {
        errorSet("ana:%s", value ? value : "");
        return false;
    }
    float v[4] = {};
    if (!parseFourTokens(v, value)) return false;
    for (int32_t i = 0; i < 4; ++i) out[i] = v[i];
    return true;
}

bool parseColorValue(float (&out)[4], const char* value) {
    if (!hasBraces(value)) return false;
    float v[4] = {};
    if (!parseFourTokens(v, value)) return false;
    // The fourth token moves to the front: "{1,2,3,4}" is stored as 4, 1, 2, 3.
    out[0] = v[3];
    out[1] = v[0];
    out[2] = v[1];
    out[3] = v[2];
    return true;
}

// The place in the list plus one is the kind that resolveAnchor switches on, so the order of the
// names must match its cases.
int32_t anchorKindOfName(const char* name) {
    static constexpr const char* names[] = {"left-top",   "right-top",     "left-bottom", "right-bottom",
                                            "center-top", "center-bottom", "centers"};
    for (int32_t i = 0; i < 7; ++i)
        if (std::strcmp(name, names[i]) == 0) return i + 1;
    return 0;
}

bool parseAnchorValue(int32_t& outKind, float& outX, float& outY, const char* value) {
    if (!hasBraces(value)) {
        errorSet("ana:%s", value ? value : "");
        return false;
    }
    const char* p = value + 1;
    char name[16] = {};
    int32_t at = 0;
    if (!parseNameToken(name, p, at)) return false;
    p += at + 1;
    float x = 0, y = 0;
    if (!parseFloatToken(x, p, ',', at)) return false;
    p += at + 1;
    if (!parseFloatToken(y, p, '}', at)) return false;
    // An unknown name still succeeds, with kind 0. "{center-top,0,24}" gives kind 5, x 0 and y 24.
    outKind = anchorKindOfName(name);
    outX = x;
    outY = y;
    return true;
}

// Offsets count inwards from the named edges; kinds 5 and 6 ignore a.x, and kind 7 adds both to
// the centre. For kind 5, a width of 88 in 320 starts at 160 - 44 = 116. Other kinds leave the
// outputs untouched, so the caller must set them beforehand.
void resolveAnchor(const vqAnchor& a, float w, float& outX, float& outY, float h) {
    const float W = a.containerWidth, H = a.containerHeight;
    switch (a.kind) {
    case 1:
        outX = a.x, outY = a.y;
        break;
    case 2:
        outX = W - a.x - w, outY = a.y;
        break;
    case 3:
        outX = a.x, outY = H - a.y - h;
        break;
    case 4:
        outX = W - a.x - w, outY = H - a.y - h;
        break;
    case 5:
        outX = W / 2 - w / 2, outY = a.y;
        break;
    case 6:
        outX = W / 2 - w / 2, outY = H - a.y - h;
        break;
    case 7:
        outX = W / 2 - w / 2 + a.x, outY = H / 2 - h / 2 + a.y;
        break;
    default:
        break;
    }
}

// The caller's pointer is cleared, so a second call returns at once.
void deleteTextTable(znTextTable*& table) {
    if (!table) return;
    table->release();
    delete table;
    table = nullptr;
}

// The first row with the key wins. A missing key gives null and records no error, and the returned
// text belongs to the table.
const char* iniGetOptional(const znTextTable& table, const char* key) {
    if (!key) return nullptr;
    for (int32_t r = 0; r < table.rowCount; ++r) {
        const znTextTableRow& row = table.rows[r];
        if (row.cellCount >= 2 && row.cells[0] && std::strcmp(row.cells[0], key) == 0) return row.cells[1];
    }
    return nullptr;
}
