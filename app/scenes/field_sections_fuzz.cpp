// The sections "field", "fld_focus" and "command" from bytes (three texts split at NUL bytes),
// loaded as the field and scene 8 load them, over the demo package's other sections.
#include "app/scenes/field_scene.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "field/play/field.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/type_registry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// An empty text is stored as one space, so no entry built here carries zero bytes of data.
dpEntry entry(const std::string& name, const std::string& text) {
    dpEntry e;
    e.name = name;
    e.extension = "ini";
    e.data = text.empty() ? std::string(" ") : text;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vqUnitTypeRegistry unitTypes;
    // The lambda runs once, on the first call, and later calls reuse its result. Setup and type
    // registration are thus shared by all inputs, and if registration fails each input returns at
    // once.
    static const bool ready = [] {
        errorInit();
        return registerUnitTypes(unitTypes, 5);
    }();
    if (!ready) return 0;
    errorClear();
    std::vector<std::string> texts(3);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        // Only the first two NUL bytes split; later ones stay in the third text. The bytes a, NUL,
        // b, NUL, c, NUL, d give "a", "b" and "c NUL d". With fewer NULs the remaining texts stay
        // empty.
        if (data[i] == 0 && part < 2)
            ++part;
        else
            texts[part] += char(data[i]);
    }
    dpPackage package;
    dpGroup system;
    system.name = "system";
    system.entries = {entry("command", texts[2]),          entry("field", texts[0]),
                      entry("fld_focus", texts[1]),        entry("meter_beat", "type = none\n"),
                      entry("meter_mpc", "type = none\n"), entry("meter_npc", "type = none\n")};
    package.groups.push_back(system);
    // The package is encoded and read back through a stream, so the sections take the import path.
    // The string is a local that outlives the reading.
    const std::string bytes = dpEncode(package);
    znRegion region;
    region.index = 0;
    znCatalog catalog;
    catalog.setRegion(&region);
    znStream stream;
    if (!stream.openMemory(bytes.data(), int32_t(bytes.size())) || !catalog.importStream(stream)) return 0;
    vqUnitOutsideRecorder outside;
    outside.recording = false;
    outside.addDemoLifeIntegers();
    vqField field;
    vqFieldServices services;
    services.unitTypes = &unitTypes;
    field.load(catalog, services, &outside, nullptr, 320, 240);
    const vqSceneServices sceneServices;
    vqScene_field scene(sceneServices);
    scene.loadCommandMenu(catalog);
    return 0;
}
