#pragma once
// Rows of text cells parsed from UTF-8 text: lines are rows, a separator outside quotes splits
// cells, and a row's first cell is its key. Configuration sections use '=', lists use ';'.

#include <cstdint>

class znStream;

class znTextTableRow {
public:
    void clear();
    char** cells = nullptr; // null entry: an empty cell
    int32_t cellCount = 0;
};

class znTextTable {
public:
    znTextTable() = default;
    ~znTextTable() { release(); }
    znTextTable(const znTextTable&) = delete;
    znTextTable& operator=(const znTextTable&) = delete;

    // The two forms in use, both trimmed: '=' for configuration, ';' for lists.
    void setConfigForm() { setForm('='); }
    void setListForm() { setForm(';'); }
    void setForm(char separatorChar);
    bool setName(const char* tableName); // only used in failure messages

    bool load(znStream* stream);
    bool findRow(int32_t& outIndex, const char* key) const;
    bool getCell(const char*& outText, int32_t index, const char* key) const;
    bool createRows();
    bool setRowPair(int32_t index, const char* key, const char* value);
    bool save(znStream& stream) const;
    // The bytes save writes (byte-order mark, cells joined by the separator, rows by CR LF, no
    // line end after the last) in one owned buffer (freeAndNull); false for a cell of invalid
    // UTF-8 or when memory runs out.
    bool encode(char*& out, int32_t& outSize) const;
    void clear();
    void release();

    // The steps of loading, each on a byte range of the text.
    bool scanCell(const char* text, int32_t length, int32_t& outCellLength) const;
    bool scanCellEnd(int32_t& outLength, const char* text, int32_t remaining, bool& outLineEnd) const;
    bool countCells(int32_t& outCount, const char* text, int32_t length, int32_t& outBytes) const;
    bool parseCell(char*& outCell, const char* text, int32_t length, int32_t& outConsumed) const;

    uint8_t utf8 = 0;
    uint8_t trim = 0;
    char* name = nullptr;
    znTextTableRow* rows = nullptr;
    int32_t rowCount = 0;
    char separator = '=';
    char openQuote = '"';
    char closeQuote = '"';
    char escape = '\\';

private:
    int32_t charLength(const char* text, int32_t remaining, uint32_t& code) const;
    bool parseText(const char* text, int32_t length);
};
