// Room files from bytes, loaded into a field over the demo package (its tile sheet's attributes),
// the player placed, then a hundred field steps and draws with buttons from the bytes.
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/field_step.h"
#include "field/play/room/room.h"
#include "field/play/test_field_services.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "ui/draw/faders.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/ui_services.h"

#include <cstddef>
#include <cstdint>

namespace {

// Everything costly is built once and shared by the inputs. `ready` stays false when the ui, the
// unit types or the field fail to set up, and each input then returns at once.
struct Fixture {
    Fixture() {
        errorInit();
        fader.init(320, 240, 12, 20);
        outside.recording = false;
        outside.addDemoLifeIntegers();
        const vqFieldServices services = fieldServicesOf(ui, unitTypes, fader);
        ready = ui.ready && registerUnitTypes(unitTypes, 5) &&
                field.load(ui.catalog, services, &outside, &events, 320, 240);
    }
    znUiFixture ui;
    vqUnitTypeRegistry unitTypes;
    vqFadeImage fader;
    vqUnitOutsideRecorder outside;
    vqFieldEventsOfReader events; // no reader: nothing starts
    vqField field;
    vqRoom room;
    bool ready = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Created on the first call and never deleted, so state lasts between inputs and has to be
    // reset below.
    static Fixture* f = new Fixture;
    if (!f->ready || size == 0) return 0;
    errorClear();
    // A fresh room drops the bits and phase of the previous input. The name must not be empty, or
    // loadFieldFrom would refuse the room before reading a byte.
    f->room = vqRoom{};
    f->room.name = "z";
    znStream stream;
    if (!stream.openMemory(data, int32_t(size))) return 0;
    f->field.resetPlayState();
    if (!loadFieldFrom(f->field, &f->room, &stream, true)) return 0;
    placePlayer(f->field, "pos1", data[0] % 12, 4);
    vqInput input;
    for (int32_t i = 0; i < 100; ++i) {
        const uint32_t held = data[size_t(i) % size] & 0x1f;
        // Computed before `held` is replaced: 0x05 after 0x01 gives 0x04, the newly pressed
        // button.
        input.pressed = held & ~input.held;
        input.held = held;
        // The top three bits, 0..7, are folded into 0..5, so 7 becomes 1.
        f->field.context.lockLevel = (data[size_t(i * 7) % size] >> 5) % 6;
        stepField(f->field, &input);
        // Draws at steps 0, 25, 50 and 75, with the queues emptied before each.
        if (i % 25 == 0) {
            f->ui.resetQueues();
            drawField(f->field, f->ui.draw, {0, 0, 320, 240}, 1);
        }
    }
    return 0;
}
