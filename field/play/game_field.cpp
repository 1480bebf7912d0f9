#include "field/play/game_field.h"

#include "engine/data/error.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/outside_game.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"

vqField* gField = nullptr;

namespace {

vqFieldOutside* outside = nullptr;
vqFieldEventsOfReader* events = nullptr;

} // namespace

vqGameField::vqGameField() : field_(gField), outside_(outside), events_(events) {}

vqGameField::~vqGameField() {
    release();
}

bool vqGameField::create(const znCatalog& catalog, float screenWidth, float screenHeight) {
    release();
    if (!field_.make() || !outside_.make() || !events_.make(gEventReader)) {
        errorSet("** znMEM **");
        release();
        return false;
    }
    outside->field = gField;
    outside->events = events;
    if (!gField->load(catalog, outside, events, screenWidth, screenHeight)) {
        release();
        return false;
    }
    return true;
}

void vqGameField::release() {
    if (gField && gField->loaded) gField->shutdown();
    field_.reset();
    outside_.reset();
    events_.reset();
}

vqFieldOutside* gameFieldOutside() {
    return outside;
}

vqFieldEvents* gameFieldEvents() {
    return events;
}

bool bootGame() {
    if (!gField) return false;
    // Every event file forgotten, the event stopped, "fix" and "explain" loaded resident.
    if (gEventReader && !gEventReader->loadResidentFiles()) return false;
    clearGameState();
    return enterBootRoom(*gField);
}
