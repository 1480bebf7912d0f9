// The sections "sysmenu" and "key-config" from bytes (two texts split at the first NUL byte), read
// as the system menu and the key configuration read them at their init.
#include "app/scenes/menu_scenes.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "ui/input/input.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Splits the input into two texts, packs them as the "ini" entries of one group "system", encodes
// that package and imports the bytes into a catalog. The two scenes then init from the catalog, so
// the texts reach them through the package format and not directly. A failed import ends the run
// before a scene is made.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = errorInit();
    if (!ready) return 0;
    // The error state is set up once per process, so what an earlier input recorded is cleared
    // here.
    errorClear();
    std::string texts[2];
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        // Later NUL bytes stay in the second text: "a", 0, "b", 0 gives "a" and "b" with a NUL
        // after it. Without a NUL the second text is empty.
        if (data[i] == 0 && part == 0)
            part = 1;
        else
            texts[part] += char(data[i]);
    }
    dpPackage package;
    dpGroup system;
    system.name = "system";
    for (int i = 0; i < 2; ++i) {
        dpEntry e;
        e.name = i == 0 ? "sysmenu" : "key-config";
        e.extension = "ini";
        // A single space stands for an empty text, so both entries hold at least one byte.
        e.data = texts[i].empty() ? std::string(" ") : texts[i];
        system.entries.push_back(e);
    }
    package.groups.push_back(system);
    const std::string bytes = dpEncode(package);
    znRegion region;
    znCatalog catalog;
    catalog.setRegion(&region);
    znStream stream;
    if (!stream.openMemory(bytes.data(), int32_t(bytes.size())) || !catalog.importStream(stream)) return 0;
    // Every service in this record is null; the scenes keep a reference to it, so it is declared
    // before them.
    const vqSceneServices services;
    vqScene_sysmenu menu(services);
    menu.init(catalog);
    vqInput input;
    vqScene_keyco keyco(services);
    if (keyco.init(catalog, &input)) keyco.rows->build(false, bindingsOf(input));
    return 0;
}
