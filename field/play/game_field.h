#pragma once
// The game's one field and what it reaches the game through: made by the field scene's init
// (createGameField), freed by the game's teardown (destroyGameField). The outside is the real one
// (outside_game.h); the event seam is the game's event reader (game/script/game_script.h), which
// game initialisation makes before the scenes.

#include <cstdint>

class vqField;
class vqFieldEvents;
class vqFieldOutside;
class znCatalog;

// Null before createGameField and after destroyGameField.
extern vqField* gField;

// The field loaded from the catalog for a screen of the base size; false with the error recorded
// (and no field made).
bool createGameField(const znCatalog& catalog, float screenWidth, float screenHeight);
// Shutdown (the high-water lines), then the field and its seams are freed.
void destroyGameField();
vqFieldOutside* gameFieldOutside();
vqFieldEvents* gameFieldEvents();

// The game's first room: the event files made ready ("fix" and "explain" resident; their failure
// fails the boot), the game state cleared as far as its parts
// exist (the field's play state, the world), then "00boot" entered with the player at "pos1".
// Run at loading step 3 and by the restart.
bool bootGame();
