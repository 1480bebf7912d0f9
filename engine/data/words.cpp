/*
 * Turns the list text "words" into one global array of strings that wordGet() reads by index. A
 * load drops the old table first, counts the rows that qualify, allocates that many pointers and
 * then copies the second cells. The ready flag is set last, so after a failed load every lookup
 * gives the fallback text.
 */
#include "engine/data/words.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"

znWordTable gWordTable;

void znWordTable::clear() {
    if (words) {
        for (int32_t i = 0; i < count; ++i) freeAndNull(words[i]);
        freeAndNull(words);
    }
    count = 0;
    ready = false;
}

bool wordsLoad(znStream* stream) {
    znWordTable& table = gWordTable;
    table.clear();
    znTextTable text;
    text.setListForm();
    if (!text.setName("words")) return false;
    if (!text.load(stream)) return false;
    int32_t n = 0;
    for (int32_t r = 0; r < text.rowCount; ++r)
        if (text.rows[r].cellCount >= 2) ++n;
    if (!zeroAlloc(table.words, sizeof(char*) * static_cast<size_t>(n))) return false;
    // Set before the copying, so that clear() reaches the strings already stored when a later row
    // fails.
    table.count = n;
    int32_t w = 0;
    for (int32_t r = 0; r < text.rowCount; ++r) {
        const znTextTableRow& row = text.rows[r];
        if (row.cellCount < 2) continue;
        // An absent word fails the whole load; skipping it would shift the number of every word
        // after it.
        if (!row.cells[1]) {
            errorSet("%s(%s)%d", text.name, row.cells[0] ? row.cells[0] : "", 1);
            table.clear();
            return false;
        }
        if (!utf8Dup(table.words[w], row.cells[1])) {
            table.clear();
            return false;
        }
        ++w;
    }
    table.ready = true;
    return true;
}

const char* wordGet(int32_t index) {
    const znWordTable& table = gWordTable;
    if (table.ready && table.words && index >= 0 && index < table.count) return table.words[index];
    errorSet("inv-word:%d", index);
    return "-?-";
}
