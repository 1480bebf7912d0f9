#pragma once
// The word table: the short interface texts by number, read from the list text "words".

#include <cstdint>

class znStream;

class znWordTable {
public:
    ~znWordTable() { clear(); }
    void clear();

    bool ready = false;
    int32_t count = 0;
    char** words = nullptr;
};

extern znWordTable gWordTable;

// Word n is the second cell of the n-th row that has at least two cells.
bool wordsLoad(znStream* stream);
// A bad index records "inv-word:%d" and gives "-?-".
const char* wordGet(int32_t index);
