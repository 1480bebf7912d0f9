/*
 * Copies, measures, searches and converts text held as UTF-8, Shift-JIS or wide characters. UTF-8
 * work rests on decodeUtf8(), which validates one character and yields its bytes packed into a
 * number; scalarOf() turns the sequence into a code point where wide text is needed. The
 * converters go over the input twice, first to validate and measure, then to fill a buffer of that
 * exact size. Returned copies belong to the caller, while znStringList and znWideText hold theirs
 * until release().
 */
#include "engine/data/strings.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"

#include <cstdlib>
#include <cstring>

// Selects how findLastChar() reads its text: 1 is UTF-8, 2 Shift-JIS and 3 wide characters. With
// other values, the initial 0 included, it finds nothing.
int textMode = 0;

// An empty source succeeds with a null pointer, so null after a true result means empty text. A
// null source is recorded as an error and leaves out unchanged.
bool strDup(char*& out, const char* source) {
    if (!source) {
        errorSet("** znSTR-z **");
        return false;
    }
    const size_t n = std::strlen(source);
    if (n == 0) {
        out = nullptr;
        return true;
    }
    // The zeroed extra byte is the terminator, as the copy below leaves it out.
    out = static_cast<char*>(std::calloc(n + 1, 1));
    if (!out) {
        errorSet("** znSTR **");
        return false;
    }
    std::memcpy(out, source, n);
    return true;
}

// Counts units, not characters, so a surrogate pair counts as two; null text has length 0.
size_t wideLength(const znWChar* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

// Unlike strDup(), an empty source yields an allocated empty string.
bool wcsDup(znWChar*& out, const znWChar* source) {
    if (!source) return false;
    const size_t n = wideLength(source);
    out = static_cast<znWChar*>(std::calloc(n + 1, sizeof(znWChar)));
    if (!out) {
        errorSet("strt-alc");
        return false;
    }
    std::memcpy(out, source, n * sizeof(znWChar));
    return true;
}

// A name that is empty or starts with a dot is refused, since nothing would be left of it.
bool stripExtension(char*& out, const char* name) {
    if (!name || !*name || *name == '.') return false;
    // The first dot decides, not the last: "a.tar.gz" becomes "a".
    const char* dot = std::strchr(name, '.');
    const size_t n = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    char* copy = nullptr;
    // The result goes to out only after the copy is complete, so a failure leaves the caller's
    // pointer alone.
    if (!zeroAlloc(copy, n + 1)) return false;
    std::memcpy(copy, name, n);
    out = copy;
    return true;
}

namespace {

// One row gives the allowed range for each byte position; only the first `length` entries are
// used. Separate rows for leads such as 0xE0 and 0xED narrow the second byte, which shuts out
// overlong forms and surrogates.
struct Utf8Row {
    uint8_t low[4], high[4];
    int32_t length;
};

// The well-formed UTF-8 sequences; NUL is handled before the table.
const Utf8Row utf8Rows[] = {
    {{0x01}, {0x7F}, 1},
    {{0xC2, 0x80}, {0xDF, 0xBF}, 2},
    {{0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}, 3},
    {{0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}, 3},
    {{0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}, 3},
    {{0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}, 3},
    {{0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}, 4},
    {{0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}, 4},
    {{0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}, 4},
};

// Decodes one character; a NUL inside a sequence lies outside every range, so nothing past the
// terminator is read.
bool decodeUtf8(const uint8_t* p, uint32_t& code, int32_t& length) {
    // The terminator counts as a character of code 0 and length 1, so callers must test for it
    // before stepping on.
    if (*p == 0) {
        code = 0;
        length = 1;
        return true;
    }
    for (const Utf8Row& row : utf8Rows) {
        int32_t i = 0;
        while (i < row.length && p[i] >= row.low[i] && p[i] <= row.high[i]) ++i;
        if (i == row.length) {
            uint32_t c = 0;
            // Packs the raw bytes, high byte first: E2 82 AC gives 0xE282AC, not the code point
            // 0x20AC.
            for (int32_t k = 0; k < row.length; ++k) c = (c << 8) | p[k];
            code = c;
            length = row.length;
            return true;
        }
    }
    return false;
}

// The scalar value of a well-formed sequence.
uint32_t scalarOf(const uint8_t* p, int32_t length) {
    // Joins the payload bits: for E2 82 AC these are 0x2000, 0x80 and 0x2C, together 0x20AC.
    // Nothing is checked here, so the sequence must have passed decodeUtf8().
    switch (length) {
    case 1:
        return p[0];
    case 2:
        return (uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
        return (uint32_t(p[0] & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
        return (uint32_t(p[0] & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) | (uint32_t(p[2] & 0x3F) << 6) |
               (p[3] & 0x3F);
    }
}

} // namespace

// The code is the packed form from decodeUtf8() and may be skipped by passing null; the length is
// required.
bool utf8Char(const char* text, uint32_t* code, int32_t* length) {
    if (!text || !length) return false;
    uint32_t c = 0;
    int32_t n = 0;
    if (!decodeUtf8(reinterpret_cast<const uint8_t*>(text), c, n)) return false;
    if (code) *code = c;
    *length = n;
    return true;
}

// Measures bytes, not characters, without the terminator. Tolerant mode stops at the first
// malformed sequence and returns the length of the good part before it; strict mode fails and
// leaves the length unset.
bool utf8Length(const char* text, int32_t* length, bool tolerant) {
    if (!text || !length) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    int64_t total = 0;
    while (*p) {
        uint32_t c;
        int32_t n;
        if (!decodeUtf8(p, c, n)) {
            if (!tolerant) return false;
            break;
        }
        if (total + n > INT32_MAX) return false;
        total += n;
        p += n;
    }
    *length = static_cast<int32_t>(total);
    return true;
}

bool utf8Compare(const char* first, const char* second, int32_t* result) {
    if (!result) return false;
    int32_t lenA = 0, lenB = 0;
    // Validating both strings first lets the loop ignore the results of decodeUtf8(). Null strings
    // are refused here too.
    if (!utf8Length(first, &lenA, false) || !utf8Length(second, &lenB, false)) return false;
    const uint8_t* a = reinterpret_cast<const uint8_t*>(first);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(second);
    // The sign is inverted on purpose: 1 when the first string orders first.
    while (*a || *b) {
        uint32_t ca = 0, cb = 0;
        int32_t na = 1, nb = 1;
        decodeUtf8(a, ca, na);
        decodeUtf8(b, cb, nb);
        // Packed codes sort in the same order as code points. If one string ends first, its code 0
        // differs from the other's, so the loop returns before stepping past a terminator.
        if (ca != cb) {
            *result = ca < cb ? 1 : -1;
            return true;
        }
        a += na;
        b += nb;
    }
    *result = 0;
    return true;
}

// Malformed or null text is refused by the strict measurement, and empty text yields an allocated
// empty string.
bool utf8Dup(char*& out, const char* text) {
    int32_t n = 0;
    if (!utf8Length(text, &n, false)) return false;
    char* copy = nullptr;
    if (!zeroAlloc(copy, static_cast<size_t>(n) + 1)) return false;
    std::memcpy(copy, text, static_cast<size_t>(n));
    out = copy;
    return true;
}

bool sjisCharCode(const char* text, uint32_t* code, int32_t* length) {
    if (!text) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t c = p[0];
    int32_t n = 1;
    // These two ranges are the Shift-JIS lead bytes. A lead takes the next byte with it whatever
    // its value, unless that is the terminator; 0x82 0xA0 becomes 0x82A0 with length 2.
    if ((p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC)) {
        if (p[1] == 0) {
            // A lead byte cut off by the terminator ends the string.
            c = 0;
        } else {
            c = (uint32_t(p[0]) << 8) | p[1];
            n = 2;
        }
    }
    if (code) *code = c;
    if (length) *length = n;
    return true;
}

bool sjisByteLength(const char* text, int32_t* length) {
    if (!text || !length) return false;
    int64_t total = 0;
    for (;;) {
        uint32_t c;
        int32_t n;
        sjisCharCode(text + total, &c, &n);
        // Code 0 marks the terminator or a lead byte cut off before it, so such a stray lead is
        // not counted in the length.
        if (c == 0) break;
        if (total + n > INT32_MAX) return false;
        total += n;
    }
    *length = static_cast<int32_t>(total);
    return true;
}

// Walks forward and keeps the latest match, because stepping backwards could land in the middle of
// a multibyte character. Searching for character 0 finds nothing, as the terminator is not
// visited.
const void* findLastChar(const void* text, uint32_t character) {
    if (!text) return nullptr;
    if (textMode == 1 || textMode == 2) {
        const char* s = static_cast<const char*>(text);
        int32_t total = 0;
        // Malformed UTF-8 makes the whole search fail, even if a match stands before the bad
        // bytes.
        if (textMode == 1 ? !utf8Length(s, &total, false) : !sjisByteLength(s, &total)) return nullptr;
        const char* found = nullptr;
        int32_t at = 0;
        while (at < total) {
            uint32_t c = 0;
            int32_t n = 0;
            if (textMode == 1 ? !utf8Char(s + at, &c, &n) : !sjisCharCode(s + at, &c, &n)) return nullptr;
            // The character must be given in the packed form: in mode 1 that is 0xC3A9 for the
            // bytes C3 A9, not 0xE9.
            if (c == character) found = s + at;
            at += n;
        }
        return found;
    }
    // Compares single units, so a character stored as a surrogate pair cannot be matched.
    if (textMode == 3) {
        const znWChar* w = static_cast<const znWChar*>(text);
        const znWChar* found = nullptr;
        for (; *w; ++w)
            if (*w == character) found = w;
        return found;
    }
    return nullptr;
}

bool utf8ToWide(const char* text, znWChar*& out) {
    // Cleared at once, so the caller sees null after any failure.
    out = nullptr;
    if (!text) return false;
    // Measure first: every character must be well formed.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    size_t units = 0;
    while (*p) {
        uint32_t c;
        int32_t n;
        if (!decodeUtf8(p, c, n)) return false;
        // Four-byte sequences lie above 0xFFFF and need a surrogate pair; shorter ones fit in one
        // unit.
        units += n == 4 ? 2 : 1;
        p += n;
    }
    znWChar* w = nullptr;
    if (!zeroAlloc(w, (units + 1) * sizeof(znWChar))) return false;
    p = reinterpret_cast<const uint8_t*>(text);
    size_t at = 0;
    while (*p) {
        uint32_t c = 0;
        int32_t n = 1;
        // The result can be ignored, as the first pass accepted this same text.
        decodeUtf8(p, c, n);
        const uint32_t v = scalarOf(p, n);
        if (v >= 0x10000) {
            // The 20 bits above 0x10000 are split in halves: 0x1F600 leaves 0xF600, giving 0xD83D
            // and 0xDE00.
            w[at++] = static_cast<znWChar>(0xD800 + ((v - 0x10000) >> 10));
            w[at++] = static_cast<znWChar>(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            w[at++] = static_cast<znWChar>(v);
        }
        p += n;
    }
    out = w;
    return true;
}

// Treats the input as UTF-8, so text in another encoding that is not well formed UTF-8 is refused.
bool ansiToWide(const char* text, znWChar*& out) {
    return utf8ToWide(text, out);
}

bool wideToUtf8(const znWChar* text, char*& out) {
    out = nullptr;
    if (!text) return false;
    size_t bytes = 0;
    for (const znWChar* w = text; *w; ++w) {
        const uint32_t u = *w;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // Looking at the next unit stays in bounds, because the terminator is at worst that
            // unit and fails the test.
            if (w[1] < 0xDC00 || w[1] > 0xDFFF) return false; // unpaired high surrogate
            bytes += 4;
            // Skips the low half, already covered by the four bytes counted for the pair.
            ++w;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false; // unpaired low surrogate
        } else {
            // These limits must match the branches of the writing loop below, or the buffer would
            // have the wrong size.
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    char* s = nullptr;
    if (!zeroAlloc(s, bytes + 1)) return false;
    uint8_t* o = reinterpret_cast<uint8_t*>(s);
    for (const znWChar* w = text; *w; ++w) {
        uint32_t v = *w;
        if (v >= 0xD800 && v <= 0xDBFF) {
            // Rejoins the pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is 0x1F600.
            v = 0x10000 + ((v - 0xD800) << 10) + (uint32_t(w[1]) - 0xDC00);
            ++w;
        }
        if (v < 0x80) {
            *o++ = static_cast<uint8_t>(v);
        } else if (v < 0x800) {
            *o++ = static_cast<uint8_t>(0xC0 | (v >> 6));
            *o++ = static_cast<uint8_t>(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            *o++ = static_cast<uint8_t>(0xE0 | (v >> 12));
            *o++ = static_cast<uint8_t>(0x80 | ((v >> 6) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (v & 0x3F));
        } else {
            *o++ = static_cast<uint8_t>(0xF0 | (v >> 18));
            *o++ = static_cast<uint8_t>(0x80 | ((v >> 12) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | ((v >> 6) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (v & 0x3F));
        }
    }
    out = s;
    return true;
}

bool wideToAnsi(const znWChar* text, char*& out) {
    return wideToUtf8(text, out);
}

// The capacity is fixed here; a list that already has an array is refused and needs release()
// first.
bool znStringList::allocate(int32_t n) {
    if (items || n < 0) return false;
    char** array = nullptr;
    if (!zeroAlloc(array, static_cast<size_t>(n) * sizeof(char*))) return false;
    items = array;
    capacity = n;
    count = 0;
    return true;
}

bool znStringList::append(const char* text) {
    if (!items || count >= capacity) return false;
    char* copy = nullptr;
    // Empty text is stored as a null entry and still takes a slot, so readers of the list must
    // expect null. Null text is refused.
    if (!strDup(copy, text)) return false;
    items[count++] = copy;
    return true;
}

void znStringList::release() {
    if (items) {
        // Only the first `count` entries have been filled, and they go before the array that holds
        // them.
        for (int32_t i = 0; i < count; ++i) freeAndNull(items[i]);
        freeAndNull(items);
    }
    capacity = 0;
    count = 0;
}

void znWideText::release() {
    freeAndNull(wide);
    freeAndNull(narrow);
    // text only points at the wide buffer, so it is cleared and not freed a second time.
    text = nullptr;
}

bool znWideText::setAnsi(const char* source) {
    if (!source) return false;
    // The old buffers go before the source is read, so it must not point into this object's own
    // narrow text. A failed conversion therefore leaves the object empty.
    release();
    if (!ansiToWide(source, wide)) {
        errorSet("tt-set:%s", source);
        return false;
    }
    text = wide;
    return true;
}

// Differs from setAnsi() in that a failed conversion is not recorded as an error.
bool znWideText::setUtf8(const char* source) {
    if (!source) return false;
    release();
    if (!utf8ToWide(source, wide)) return false;
    text = wide;
    return true;
}

bool znWideText::setNarrow(const znWChar* source) {
    if (!source) return false;
    release();
    // Fills only the narrow buffer; text stays null after this call.
    return wideToAnsi(source, narrow);
}
