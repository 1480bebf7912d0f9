// Loads the input as the event file "drama" and runs each of its sections with the drama commands
// carried out on a real stage, stepped and drawn after every update. Whatever the bytes, the
// wrapped layers stay inside their span and nothing reads or writes outside the stage.
#include "engine/data/error.h"
#include "field/play/events/drama_stage.h"
#include "field/units/behaviours.h"
#include "field/units/type_registry.h"
#include "game/script/test_script.h"
#include "ui/fixture/ui_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace scripttest;

// Calls abort rather than assert, so a broken rule also stops the run in builds without
// assertions.
void check(bool condition) {
    if (!condition) std::abort();
}

constexpr int32_t maxSections = 8;
constexpr int32_t updatesPerSection = 120;

const vqUnitTypeRow birdRow[1] = {
    {unitBehaviourDefault, 14, 0, 0, 16, 8, 0, 0, 4, 4, 4, 4, 0, 0, "bird"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorInit();
    // The fixture and the registry are static, so they are built once and shared by later inputs;
    // the count test keeps the row from being added twice. Stage and rig are made anew for each
    // input.
    static znUiFixture ui;
    static vqUnitTypeRegistry registry;
    if (registry.count == 0 && !registry.addTable("drm", unitKindDrm, birdRow, 1, 128, 129)) std::abort();
    errorClear();
    vqDramaStage stage;
    if (!ui.ready || !stage.init(320, 240, 1, &registry)) std::abort();
    vqScriptRig rig(1 << 15);
    // The command's result is dropped: arbitrary bytes may well name a layer the stage refuses,
    // and that is no failure.
    rig.seam.familyHook = [&stage](vqScriptCommand& c, vqEventReader&) {
        if (c.entry->family == familyDrama) runDramaCommand(stage, c);
    };
    if (!rig.make({{"fix", "*[F]\n<exit"},
                   {"explain", "*[E]\ntext"},
                   {"drama", std::string(reinterpret_cast<const char*>(data), size)}}))
        return 0;
    if (!rig.reader.loadResidentFiles()) std::abort();
    rig.reader.switchFile("drama");
    size_t next = 0;
    // Reads the input again as key presses, in a circle: three bytes give 0, 1, 2, 0 and so on. An
    // empty input gives 0, which avoids a remainder by zero.
    const auto byte = [&]() -> uint8_t { return size ? data[next++ % size] : 0; };
    const int32_t count = rig.reader.sectionCount();
    // The resident sections are added to the limit: with 2 of them, up to 10 sections run.
    for (int32_t s = 0; s < count && s < maxSections + rig.reader.residentSectionCount(); ++s) {
        stage.reset();
        rig.reader.startSection(rig.reader.section(s).name, 2, nullptr);
        for (int32_t u = 0; u < updatesPerSection && rig.reader.state() != eventIdle; ++u) {
            const uint8_t b = byte();
            // The low four bits are held keys and bit 6 presses ok: 0x45 holds 5 and presses ok.
            rig.input.held = b & 0x0F;
            rig.input.pressed = b & 0x40 ? buttonOk : 0u;
            rig.update();
            stage.update(&rig.input);
            stage.loadPictures(ui.catalog, ui.draw);
            ui.resetQueues();
            stage.draw(ui.draw, {0, 0, 320, 240});
            for (const vqDramaLayer* layer : stage.layers) {
                if (!layer->wrap) continue;
                check(!(layer->x < 0) && !(layer->x >= layer->spanX()));
                check(!(layer->y < 0) && !(layer->y >= layer->spanY()));
            }
            check(stage.units.liveCount() <= vqDramaStage::unitCapacity);
            // The recordings are emptied as the updates go on, so long runs do not pile up memory.
            rig.seam.calls.clear();
            rig.talk.calls.clear();
            if (rig.talk.typed.size() > 4096) rig.talk.typed.clear();
        }
        errorClear();
    }
    rig.reader.stopEvent();
    return 0;
}
