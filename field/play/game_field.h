#pragma once
// The game's one field and what it reaches the game through, owned by the game object: made by
// game initialisation before the scenes (the field scene takes it), freed by the game's teardown.
// The outside is the real one (outside_game.h); the event seam is over the event reader of the
// services the shell hands in (field_services.h), which game initialisation makes before the field.

#include "engine/data/owned.h"
#include "field/play/field_services.h"

#include <cstdint>
#include <memory>

class vqField;
class vqFieldEvents;
class vqFieldEventsOfReader;
class vqFieldOutside;
class znCatalog;

// Null while no vqGameField holds a field.
extern vqField* gField;

// The owner's slots of the field and its two seams: the field's name (gField for the game's),
// gameFieldOutside and gameFieldEvents reach what it holds.
class vqGameField {
public:
    explicit vqGameField(vqField*& name);
    ~vqGameField();
    vqGameField(const vqGameField&) = delete;
    vqGameField& operator=(const vqGameField&) = delete;

    // The field loaded from the catalog for a screen of the base size over the game's services;
    // false with the error recorded (and no field held).
    bool create(const vqFieldServices& services, const znCatalog& catalog, float screenWidth,
                float screenHeight);
    // Shutdown (the high-water lines), then the field and its seams are freed.
    void release();

private:
    znOwned<vqField> field_;
    znOwned<vqFieldOutside> outside_;
    znOwned<vqFieldEventsOfReader> events_;
};

vqFieldOutside* gameFieldOutside();
vqFieldEvents* gameFieldEvents();

// The game's first room: the event files of the field's reader made ready ("fix" and "explain"
// resident; their failure fails the boot), the game state cleared as far as its parts exist (the
// field's play state, the world), then "00boot" entered with the player at "pos1". Run at loading
// step 3 and by the restart.
bool bootGame(vqField& field);
