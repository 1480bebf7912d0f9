// The field state of a profile record from bytes: read into a loaded field (the player, the
// restart point with its names, the stopwatch), then written again.
#include "engine/data/error.h"
#include "field/play/field.h"
#include "field/play/room/room.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/type_registry.h"
#include "game/save/memory_records.h"
#include "ui/fixture/ui_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Reads arbitrary bytes as the "state" record into a field, then writes that field's state out to
// a second record, so that a crash in either direction shows up. The fixture, the unit types and
// the field are built on the first call and shared by the later ones; the field is not reset
// between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static znUiFixture* ui = [] {
        errorInit();
        return new znUiFixture(znUiFixtureOptions{.layoutOnly = true});
    }();
    static vqUnitOutsideRecorder outside;
    static vqUnitTypeRegistry unitTypes;
    static vqField* field = [] {
        auto* f = new vqField;
        outside.recording = false;
        outside.addDemoLifeIntegers();
        vqFieldServices services;
        services.screen = ui->metrics;
        services.unitTypes = &unitTypes;
        if (registerUnitTypes(unitTypes, 5)) f->load(ui->catalog, services, &outside, nullptr, 320, 240);
        return f;
    }();
    if (!field->loaded) return 0;
    errorClear();
    vqMemoryRecords records;
    records.records["state"] = std::string(reinterpret_cast<const char*>(data), size);
    char room[16], label[16];
    if (records.openRead("state")) {
        // A successful read must leave both names terminated inside their 16-byte buffers, at most
        // 15 characters each. The read's result is tested first because the buffers start
        // uninitialised.
        if (readFieldState(*field, records, room, label) &&
            (std::strlen(room) > 15 || std::strlen(label) > 15))
            __builtin_trap();
        records.close();
    }
    if (records.openWrite("again")) {
        writeFieldState(*field, records);
        records.close();
    }
    return 0;
}
