#include "field/play/game_field.h"

#include "engine/data/error.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/outside_game.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"

#include <new>

vqField* gField = nullptr;

namespace {

vqFieldOutside* outside = nullptr;
vqFieldEventsOfReader* events = nullptr;

} // namespace

bool createGameField(const znCatalog& catalog, float screenWidth, float screenHeight) {
    destroyGameField();
    gField = new (std::nothrow) vqField;
    outside = new (std::nothrow) vqFieldOutside;
    events = new (std::nothrow) vqFieldEventsOfReader(gEventReader);
    if (!gField || !outside || !events) {
        errorSet("** znMEM **");
        destroyGameField();
        return false;
    }
    outside->field = gField;
    outside->events = events;
    if (!gField->load(catalog, outside, events, screenWidth, screenHeight)) {
        destroyGameField();
        return false;
    }
    return true;
}

void destroyGameField() {
    if (gField && gField->loaded) gField->shutdown();
    delete gField;
    gField = nullptr;
    delete outside;
    outside = nullptr;
    delete events;
    events = nullptr;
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
