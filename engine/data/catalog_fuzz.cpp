// Fuzz entry: data packages read by the catalog importer, then looked up and opened.
// A longer run (from a sanitizer build with ZN_FUZZ=ON), new finds going to a scratch folder:
//   mkdir -p /tmp/catalog && build-asan/bin/fuzz_catalog -max_total_time=600 /tmp/catalog
//   engine/data/corpus/catalog
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = errorInit();
    (void)ready;
    errorClear();
    if (size == 0 || size > INT32_MAX) return 0;
    znStream stream;
    if (!stream.openMemory(data, static_cast<int32_t>(size))) return 0;
    znCatalog catalog;
    znRegion region;
    region.index = size % languageCount;
    catalog.setRegion(&region);
    if (!catalog.importStream(stream)) return 0;
    // Every entry must open (or be refused at size 0) and read back whole.
    for (int32_t g = 0; g < catalog.groupCount; ++g) {
        const znCatalogGroup& group = *catalog.groups[g];
        for (int32_t i = 0; i < group.count; ++i) {
            const znCatalogEntry& e = *group.entries[i];
            znStream* s = nullptr;
            if (!group.name || !catalog.open(s, group.name, e.name, e.extension)) continue;
            int32_t n = 0;
            s->getSize(&n);
            std::vector<uint8_t> bytes(static_cast<size_t>(n));
            if (!s->read(bytes.data(), 1, bytes.size())) __builtin_trap();
            deleteStream(s);
        }
    }
    int32_t projects = 0;
    catalog.countBgmEntries(projects);
    znStringList* list = nullptr;
    if (catalog.listBgmEntries(list)) {
        for (int32_t i = 0; i < list->count; ++i) {
            znStream* s = nullptr;
            if (list->items[i] && catalog.openBgm(s, list->items[i])) deleteStream(s);
        }
        delete list;
    }
    // In every language, as the game looks things up: a configuration section read as a table,
    // and each entry found by its name and extension, never one of another language.
    for (region.index = 0; region.index < languageCount; ++region.index) {
        for (int32_t g = 0; g < catalog.groupCount; ++g) {
            const znCatalogGroup& group = *catalog.groups[g];
            for (int32_t i = 0; i < group.count && group.name; ++i) {
                const znCatalogEntry& e = *group.entries[i];
                const znCatalogEntry* found = nullptr;
                if (catalog.findEntry(&found, group.name, e.name, e.extension) &&
                    (found->language != -1 && found->language != region.index))
                    __builtin_trap();
                znTextTable table;
                if (e.name && e.extension && std::strcmp(group.name, "system") == 0 &&
                    std::strcmp(e.extension, "ini") == 0)
                    catalog.loadIni(table, e.name, true);
            }
        }
    }
    errorClear();
    return 0;
}
