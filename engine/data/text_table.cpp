/*
 * Turns separated text into rows of owned cells, finds cells by the first cell of their row, and
 * writes tables back as bytes. load reads the whole stream into a padded buffer and parseText
 * makes two passes over it: one counts the rows, the other sizes each row with countCells and
 * fills it with parseCell. Both of those rely on scanCell and scanCellEnd, so they agree on where
 * a cell ends. The form set by setForm steers loading and saving alike, so it has to be set before
 * either. Tables built by hand go through createRows, then setRowPair, then save or encode.
 */
#include "engine/data/text_table.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"

#include <cstring>

namespace {

// setRowPair therefore accepts indexes 0 to 20 on a made table. Rows left unfilled are saved as
// empty lines.
constexpr int32_t rowsMade = 21;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Also works on a partly filled row, whose remaining cells are still null. The row type has no
// destructor, so its owner must call this before freeing the row array.
void znTextTableRow::clear() {
    if (cells) {
        for (int32_t i = 0; i < cellCount; ++i) freeAndNull(cells[i]);
        freeAndNull(cells);
    }
    cellCount = 0;
}

// Resets quotes, escape and trimming as well as the separator, so a caller wanting other values
// must set them afterwards. Without this call trim stays 0.
void znTextTable::setForm(char separatorChar) {
    separator = separatorChar;
    openQuote = '"';
    closeQuote = '"';
    escape = '\\';
    trim = 1;
}

// An empty name is stored as null, which turns the lookup messages off.
bool znTextTable::setName(const char* tableName) {
    freeAndNull(name);
    return strDup(name, tableName);
}

// Drops the rows but keeps the name and the form, so the table can be loaded again.
void znTextTable::clear() {
    if (rows) {
        for (int32_t i = 0; i < rowCount; ++i) rows[i].clear();
        freeAndNull(rows);
    }
    rowCount = 0;
}

void znTextTable::release() {
    clear();
    freeAndNull(name);
}

// Length of the character at `text`, never more than `remaining`; 0 for an invalid one.
int32_t znTextTable::charLength(const char* text, int32_t remaining, uint32_t& code) const {
    if (remaining <= 0) return 0;
    int32_t length = 0;
    // A UTF-8 character reaching past the range is invalid and makes the scan fail, while a
    // Shift-JIS lead byte cut off there passes as a single byte.
    if (utf8) {
        if (!utf8Char(text, &code, &length) || length < 1 || length > remaining) return 0;
        return length;
    }
    if (!sjisCharCode(text, &code, &length) || length < 1) return 0;
    if (length > remaining) {
        // A lead byte at the very end stands alone.
        code = static_cast<uint8_t>(text[0]);
        length = 1;
    }
    return length;
}

// Measures the cell up to its separator, line break, NUL or range end, without consuming that. In
// k="a=b" the second cell measures 5 bytes: the first quote sets quoted, the '=' is passed over,
// and the last quote clears it.
bool znTextTable::scanCell(const char* text, int32_t length, int32_t& outCellLength) const {
    bool quoted = false;
    bool escaped = false;
    const uint32_t sep = static_cast<uint8_t>(separator);
    const uint32_t open = static_cast<uint8_t>(openQuote);
    const uint32_t close = static_cast<uint8_t>(closeQuote);
    const uint32_t esc = static_cast<uint8_t>(escape);
    int32_t at = 0;
    while (at < length) {
        uint32_t code = 0;
        const int32_t n = charLength(text + at, length - at, code);
        if (n == 0) return false;
        if (!escaped) {
            // With one character for both quotes there is no telling opening from closing, so each
            // unescaped one toggles. This happens anywhere in the cell, not just at its start.
            if (open == close) {
                if (code == open) quoted = !quoted;
            } else if (code == open) {
                quoted = true;
            } else if (code == close) {
                quoted = false;
            }
        }
        if (code == sep && !quoted) break;
        // A line break ends the cell even inside quotes. parseText counts rows without looking at
        // quotes, so letting a quoted break through would leave fewer lines than rows.
        if (code == '\r' || code == '\n' || code == 0) break;
        // An escape covers just the next character, and an escaped escape doesn't start another:
        // in \\" the quote still counts. Only quotes heed it; a separator after an escape splits
        // as usual.
        escaped = code == esc && !escaped;
        at += n;
    }
    outCellLength = at;
    return true;
}

bool znTextTable::scanCellEnd(int32_t& outLength, const char* text, int32_t remaining,
                              bool& outLineEnd) const {
    // The range end and a NUL close the line with length 0, so the caller's position stays put
    // there.
    outLineEnd = true;
    if (remaining <= 0 || text[0] == '\0') {
        outLength = 0;
        return true;
    }
    if (text[0] == '\r') {
        outLength = remaining >= 2 && text[1] == '\n' ? 2 : 1;
        return true;
    }
    if (text[0] == '\n') {
        outLength = 1;
        return true;
    }
    if (text[0] == separator) {
        outLength = 1;
        outLineEnd = false;
        return true;
    }
    return false;
}

// Dry run over one line that gives the size of the cell array. Even an empty line counts one cell,
// and ";;" in list form counts three.
bool znTextTable::countCells(int32_t& outCount, const char* text, int32_t length, int32_t& outBytes) const {
    int32_t count = 0;
    int32_t at = 0;
    for (;;) {
        int32_t cell = 0;
        if (!scanCell(text + at, length - at, cell)) return false;
        at += cell;
        int32_t end = 0;
        bool lineEnd = false;
        if (!scanCellEnd(end, text + at, length - at, lineEnd)) return false;
        at += end;
        ++count;
        if (lineEnd) break;
    }
    outCount = count;
    outBytes = at;
    return true;
}

// An empty cell is a success that leaves outCell null. outConsumed includes the separator or line
// break, so the next call starts right at the next cell.
bool znTextTable::parseCell(char*& outCell, const char* text, int32_t length, int32_t& outConsumed) const {
    outCell = nullptr;
    int32_t cell = 0;
    if (!scanCell(text, length, cell)) return false;
    int32_t end = 0;
    bool lineEnd = false;
    if (!scanCellEnd(end, text + cell, length - cell, lineEnd)) return false;

    int32_t first = 0;
    int32_t last = cell;
    // Blanks go before the quotes do, so those outside the quotes are lost and those inside
    // survive.
    if (trim) {
        while (first < last && isBlank(text[first])) ++first;
        while (last > first && isBlank(text[last - 1])) --last;
    }
    // Only a pair enclosing the whole cell is removed, and the length check keeps a lone quote
    // from serving as both. Escape characters stay in the stored text.
    if (last - first >= 2 && text[first] == openQuote && text[last - 1] == closeQuote) {
        ++first;
        --last;
    }
    if (last > first) {
        const size_t n = static_cast<size_t>(last - first);
        if (!zeroAlloc(outCell, n + 1)) return false;
        std::memcpy(outCell, text + first, n);
    }
    outConsumed = cell + end;
    return true;
}

bool znTextTable::parseText(const char* text, int32_t length) {
    // Rows: one plus one per line break (CR LF, lone CR, lone LF); none for an empty text.
    int32_t count = 0;
    if (length > 0) {
        count = 1;
        int32_t at = 0;
        while (at < length) {
            uint32_t code = 0;
            const int32_t n = charLength(text + at, length - at, code);
            if (n == 0) return false;
            if (code == '\r') {
                ++count;
                // Steps over the LF so that CR LF counts once. "a=1\r\nb=2\r\n" gives three rows,
                // the last holding one empty cell.
                if (at + 1 < length && text[at + 1] == '\n') ++at;
            } else if (code == '\n') {
                ++count;
            }
            at += n;
        }
    }
    // Returns before zeroAlloc, which refuses a size of zero; an empty text is a valid table
    // without rows.
    if (count == 0) return true;

    if (!zeroAlloc(rows, sizeof(znTextTableRow) * static_cast<size_t>(count))) return false;
    // Set before the rows are filled, so that clear() can free a half-built table after a failure.
    // Unreached rows are zeroed and cost it nothing.
    rowCount = count;
    int32_t at = 0;
    for (int32_t r = 0; r < count; ++r) {
        int32_t cells = 0;
        int32_t bytes = 0;
        if (!countCells(cells, text + at, length - at, bytes)) return false;
        znTextTableRow& row = rows[r];
        if (!zeroAlloc(row.cells, sizeof(char*) * static_cast<size_t>(cells))) return false;
        row.cellCount = cells;
        for (int32_t c = 0; c < cells; ++c) {
            int32_t used = 0;
            if (!parseCell(row.cells[c], text + at, length - at, used)) return false;
            at += used;
        }
    }
    return true;
}

bool znTextTable::load(znStream* stream) {
    clear();
    int32_t size = 0;
    if (!stream || !stream->getSize(&size) || size < 0) return false;
    stream->seek(0, 0);
    // Zero padding after the text: it ends in NUL and no character step can run past it.
    char* buffer = nullptr;
    // The extra bytes also keep the size above zero for an empty stream.
    if (!zeroAlloc(buffer, static_cast<size_t>(size) + 4)) return false;
    if (size > 0 && !stream->read(buffer, 1, static_cast<size_t>(size))) {
        freeAndNull(buffer);
        return false;
    }
    const char* text = buffer;
    int32_t length = size;
    if (length >= 3 && static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
        static_cast<uint8_t>(text[2]) == 0xBF) {
        // Moves text, not buffer, which is still needed for freeing.
        text += 3;
        length -= 3;
    }
    utf8 = 1;
    // Text stops at the first NUL: of the 7 bytes "a=1\0b=2" only 3 are parsed.
    length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
    const bool ok = parseText(text, length);
    freeAndNull(buffer);
    if (!ok) clear();
    return ok;
}

// Searches from the top, so the first of several equal keys wins. Rows with an empty first cell
// never match, not even an empty key. A key that utf8Compare rejects simply isn't found, and
// outIndex is written only on success.
bool znTextTable::findRow(int32_t& outIndex, const char* key) const {
    if (!key) return false;
    for (int32_t r = 0; r < rowCount; ++r) {
        const znTextTableRow& row = rows[r];
        if (row.cellCount < 1 || !row.cells[0]) continue;
        bool same = false;
        if (utf8) {
            int32_t order = 1;
            same = utf8Compare(row.cells[0], key, &order) && order == 0;
        } else {
            same = std::strcmp(row.cells[0], key) == 0;
        }
        if (same) {
            outIndex = r;
            return true;
        }
    }
    if (name) errorSet("%s(%s)", name, key);
    return false;
}

// The result points into the table and lasts until its row is replaced or the rows are cleared. An
// empty cell fails just like a column that doesn't exist.
bool znTextTable::getCell(const char*& outText, int32_t index, const char* key) const {
    int32_t r = 0;
    if (!findRow(r, key)) return false;
    const znTextTableRow& row = rows[r];
    if (index < 0 || index >= row.cellCount || !row.cells[index]) {
        if (name) errorSet("%s(%s)%d", name, key, index);
        return false;
    }
    outText = row.cells[index];
    return true;
}

bool znTextTable::createRows() {
    clear();
    if (!zeroAlloc(rows, sizeof(znTextTableRow) * rowsMade)) return false;
    rowCount = rowsMade;
    utf8 = 1;
    return true;
}

bool znTextTable::setRowPair(int32_t index, const char* key, const char* value) {
    if (index < 0 || index >= rowCount) return false;
    znTextTableRow& row = rows[index];
    // Frees the old cells before copying, so key and value must not point into this row.
    row.clear();
    if (!zeroAlloc(row.cells, sizeof(char*) * 2)) return false;
    row.cellCount = 2;
    if (!strDup(row.cells[0], key) || !strDup(row.cells[1], value)) {
        row.clear();
        return false;
    }
    return true;
}

bool znTextTable::encode(char*& out, int32_t& outSize) const {
    static constexpr char bom[3] = {'\xEF', '\xBB', '\xBF'};
    // Measured first, so that the buffer is made once and a cell of invalid UTF-8 fails before
    // anything is written.
    int64_t total = sizeof bom;
    // Adds up in 64 bits so the sum can't wrap before the limit check. Rows a=1 and b=2 need 3 + 3
    // + 2 + 3 = 11 bytes.
    for (int32_t r = 0; r < rowCount; ++r) {
        if (r > 0) total += 2;
        const znTextTableRow& row = rows[r];
        for (int32_t c = 0; c < row.cellCount; ++c) {
            if (c > 0) ++total;
            int32_t n = 0;
            if (row.cells[c] && !utf8Length(row.cells[c], &n, false)) return false;
            total += n;
        }
    }
    if (total > INT32_MAX - 1) return false;
    char* bytes = nullptr;
    // Exactly total bytes with no terminator, so the caller must go by outSize.
    if (!zeroAlloc(bytes, static_cast<size_t>(total))) return false;
    char* at = bytes;
    std::memcpy(at, bom, sizeof bom);
    at += sizeof bom;
    for (int32_t r = 0; r < rowCount; ++r) {
        if (r > 0) *at++ = '\r', *at++ = '\n';
        const znTextTableRow& row = rows[r];
        for (int32_t c = 0; c < row.cellCount; ++c) {
            if (c > 0) *at++ = separator;
            const char* cell = row.cells[c];
            if (!cell) continue;
            int32_t n = 0;
            // The measuring pass has already accepted this cell, so the result needs no check.
            utf8Length(cell, &n, false);
            std::memcpy(at, cell, static_cast<size_t>(n));
            at += n;
        }
    }
    out = bytes;
    outSize = static_cast<int32_t>(total);
    return true;
}

bool znTextTable::save(znStream& stream) const {
    char* bytes = nullptr;
    int32_t size = 0;
    // Encoding comes first, so a table that can't be encoded leaves the stream untouched.
    if (!encode(bytes, size)) return false;
    const bool ok = stream.write(bytes, 1, static_cast<size_t>(size));
    freeAndNull(bytes);
    return ok;
}
