// An event file from bytes run against the demo room r01 through the field's unit, camera and
// scene commands, with the field stepped between the runner's updates and buttons from the bytes.
// Whatever the commands ask, the field and the runner stay in a known state.
#include "engine/data/error.h"
#include "field/play/events/event_seam.h"
#include "field/play/field_step.h"
#include "field/play/room/room.h"
#include "field/play/test_field_services.h"
#include "field/script/camera_commands.h"
#include "field/script/field_commands.h"
#include "field/script/scene_commands.h"
#include "field/script/test_field_script.h"
#include "field/script/unit_commands.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/script/event_reader.h"
#include "ui/draw/faders.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/ui_services.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int32_t updates = 60;

// Built once and kept for all runs. The runners below take the address of live, which is still
// null while the members are initialised, so they see the field once the constructor body sets it.
struct Fixture {
    Fixture() {
        errorInit();
        fader.init(320, 240, 12, 20);
        outside.recording = false;
        outside.addDemoLifeIntegers();
        ready = ui.ready && registerUnitTypes(unitTypes, 5) && world.loadWorldFile(ui.catalog);
        gWorld = &world;
        vqFieldServices services = fieldServicesOf(ui, unitTypes, fader);
        services.world = &world;
        // The && chain skips the field load when an earlier step failed; a run then returns before
        // touching the field.
        ready = ready && field.load(ui.catalog, services, &outside, &events, 320, 240);
        live = &field;
        // The room commands' world is the registered one; the families are the fixture's own.
        registerFieldCommands({&live, &gWorld, &gWorldLink});
        registerScriptFamily(familyUnit, &units);
        registerScriptFamily(familyCamera, &camera);
        registerScriptFamily(familyScene, &scene);
    }
    znUiFixture ui;
    vqUnitTypeRegistry unitTypes;
    vqFadeImage fader;
    vqUnitOutsideRecorder outside;
    vqFieldEventsOfReader events; // no reader: nothing starts
    vqField field;
    vqField* live = nullptr;
    vqFieldScriptSeamDouble seam{live};
    vqWorld world;
    vqUnitCommands units{&live, &gameScriptWorld()};
    vqCameraCommands camera{&live};
    vqSceneCommands scene{&live};
    bool ready = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    // Empty input must stop here, because the button lookup below takes an index modulo size.
    if (!f->ready || size == 0) return 0;
    errorClear();
    f->world.resetWorld();
    vqRoom* room = nullptr;
    // The fixture outlives a run, so world and play state are reset to keep one input from
    // affecting the next.
    f->field.resetPlayState();
    if (!selectWorldRoom("r01", room) || !loadField(f->field, room, true) ||
        !placePlayer(f->field, "fromL", placeAtUnit, 4))
        std::abort();
    f->fader.hide();

    znCatalog catalog;
    // The header put before the bytes names the section F that startSection asks for. Input that
    // is turned down here or by the reader ends the run normally.
    if (!fieldEventCatalog(catalog, "*[F]\n" + std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    vqScriptSettings settings;
    settings.allocate = 1 << 14;
    auto reader = std::make_unique<vqEventReader>();
    reader->attach(&f->seam, nullptr, vqEventServices());
    if (!reader->create(settings, &catalog, false) || !reader->loadFile("fix", false)) return 0;
    if (!reader->startSection("F", 2, nullptr)) return 0;
    vqInput input;
    // The cap of 60 updates bounds a script that never becomes idle or fails.
    for (int32_t i = 0; i < updates && reader->state() != eventIdle && reader->state() != eventError; ++i) {
        // The script's own bytes double as buttons, used in a circle: with size 3, update 4 reads
        // data[1]. The mask keeps the low five bits.
        const uint32_t held = data[size_t(i) % size] & 0x1f;
        // Must come before held is overwritten, since it compares with the previous update: going
        // from 0x01 to 0x03 gives pressed 0x02, and holding 0x03 then gives 0.
        input.pressed = held & ~input.held;
        input.held = held;
        reader->update(input, nullptr);
        stepField(f->field, &input);
        // Checked after each step, so a lock level outside 0 to 5 aborts in the update where it
        // first shows.
        if (f->field.context.lockLevel < 0 || f->field.context.lockLevel > 5) std::abort();
    }
    return 0;
}
