// Fuzz entry: text tables in both forms, every cell looked up, the table saved back.
// A longer run (from a sanitizer build with ZN_FUZZ=ON), new finds going to a scratch folder:
//   mkdir -p /tmp/text_table && build-asan/bin/fuzz_text_table -max_total_time=600 /tmp/text_table
//   engine/data/corpus/text_table
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = errorInit();
    (void)ready;
    errorClear();
    if (size == 0 || size > INT32_MAX) return 0;
    for (const char separator : {'=', ';'}) {
        znStream stream;
        if (!stream.openMemory(data, static_cast<int32_t>(size))) return 0;
        znTextTable table;
        table.setForm(separator);
        table.setName("fuzz");
        if (!table.load(&stream)) continue;
        // Every loaded cell is valid UTF-8, so the save of what was read succeeds.
        znStream sink;
        if (sink.openWrite("/dev/null") && !table.save(sink)) __builtin_trap();
        for (int32_t r = 0; r < table.rowCount; ++r) {
            const znTextTableRow& row = table.rows[r];
            if (row.cellCount < 1 || !row.cells[0]) continue;
            for (int32_t c = 0; c <= row.cellCount; ++c) {
                const char* cell = nullptr;
                table.getCell(cell, c, row.cells[0]);
            }
        }
    }
    znStream stream;
    if (stream.openMemory(data, static_cast<int32_t>(size))) wordsLoad(&stream);
    if (gWordTable.ready) wordGet(gWordTable.count - 1);
    gWordTable.clear();
    return 0;
}
