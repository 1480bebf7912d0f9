#pragma once
// Owned string copies, UTF-8 and Shift-JIS stepping, and text conversions.
// Text is UTF-8 everywhere; "wide" text is UTF-16 (znWChar); the ANSI code page is UTF-8 here.

#include <cstddef>
#include <cstdint>

using znWChar = char16_t;

// How findLastChar steps: 0 none, 1 UTF-8, 2 Shift-JIS, 3 UTF-16.
extern int textMode;

bool strDup(char*& out, const char* source); // empty source: success, null result
bool wcsDup(znWChar*& out, const znWChar* source);
bool stripExtension(char*& out, const char* name); // up to the first '.'
size_t wideLength(const znWChar* text);

// Last position in `text` (char* in modes 1 and 2, znWChar* in mode 3) whose character equals
// `character`, or null.
const void* findLastChar(const void* text, uint32_t character);

bool utf8Char(const char* text, uint32_t* code, int32_t* length);
bool utf8Length(const char* text, int32_t* length, bool tolerant);
bool utf8Compare(const char* first, const char* second, int32_t* result);
bool utf8Dup(char*& out, const char* text);

bool sjisCharCode(const char* text, uint32_t* code, int32_t* length);
bool sjisByteLength(const char* text, int32_t* length);

// Each allocates its NUL-terminated result through zeroAlloc; on failure `out` is null.
bool ansiToWide(const char* text, znWChar*& out);
bool utf8ToWide(const char* text, znWChar*& out);
bool wideToAnsi(const znWChar* text, char*& out);
bool wideToUtf8(const znWChar* text, char*& out);

class znStringList {
public:
    ~znStringList() { release(); }
    bool allocate(int32_t n);
    bool append(const char* text); // copies while count < capacity
    void release();
    int32_t capacity = 0;
    int32_t count = 0;
    char** items = nullptr;
};

class znWideText {
public:
    ~znWideText() { release(); }
    bool setAnsi(const char* text);
    bool setUtf8(const char* text);
    bool setNarrow(const znWChar* text);
    void release();
    const znWChar* text = nullptr; // current wide text, not owned
    znWChar* wide = nullptr;
    char* narrow = nullptr;
};
