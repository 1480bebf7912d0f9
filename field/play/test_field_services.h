#pragma once
// The field's services over the draw fixture, as every field test, fuzz target and benchmark starts
// them: the fixture's screen, fonts and frames, the registry and fader A the caller holds. The
// caller adds the rest it needs (integers, world, reader).

#include "field/play/field_services.h"
#include "ui/fixture/ui_fixture.h"

inline vqFieldServices fieldServicesOf(znUiFixture& ui, const vqUnitTypeRegistry& unitTypes,
                                       vqFadeImage& faderA) {
    vqFieldServices s;
    s.screen = ui.metrics;
    s.unitTypes = &unitTypes;
    s.faderA = &faderA;
    s.font0 = &ui.font0;
    s.font1 = &ui.font1;
    s.frames = &ui.frames;
    return s;
}
