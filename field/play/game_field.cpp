/*
 * Builds the field with its outside and event seams, tears them down, and starts the first room.
 * The three owned slots publish what they hold through plain pointers, which create uses for the
 * wiring and the two accessors return. The outside is wired before the field's load, because load
 * is handed both seams.
 */
#include "field/play/game_field.h"

#include "engine/data/error.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/outside_game.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "game/script/event_reader.h"

vqField* gField = nullptr;

namespace {

vqFieldOutside* outside = nullptr;
vqFieldEventsOfReader* events = nullptr;

} // namespace

vqGameField::vqGameField(vqField*& name) : field_(name), outside_(outside), events_(events) {}

vqGameField::~vqGameField() {
    release();
}

bool vqGameField::create(const vqFieldServices& services, const znCatalog& catalog, float screenWidth,
                         float screenHeight) {
    release();
    if (!field_.make() || !outside_.make() || !events_.make(services.eventReader)) {
        errorSet("** znMEM **");
        release();
        return false;
    }
    vqField* field = field_.get();
    outside->field = field;
    outside->events = events;
    outside->services = services;
    if (!field->load(catalog, services, outside, events, screenWidth, screenHeight)) {
        release();
        return false;
    }
    return true;
}

void vqGameField::release() {
    // Shutdown comes first, while the seams handed to the field still exist; a field whose loaded
    // flag is off skips it.
    if (field_ && field_.get()->loaded) field_.get()->shutdown();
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

bool bootGame(vqField& field) {
    // Every event file forgotten, the event stopped, "fix" and "explain" loaded resident.
    vqEventReader* reader = field.services.eventReader;
    // Without a reader the boot goes on; a failed load returns before the game state is cleared.
    if (reader && !reader->loadResidentFiles()) return false;
    clearGameState();
    return enterBootRoom(field);
}
