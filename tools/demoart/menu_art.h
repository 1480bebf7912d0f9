#pragma once
// The pictures of the menus as a player meets them: the splash, the menus' back image, the frames
// of the windows, the lists' cursor bar and the marker of the current row. One palette: navy
// windows with cream edges, amber for what is chosen, white text (the fonts') over dark ground.

#include "tools/demoart/picture.h"

namespace demoart {

// "splash" (240 x 120): the game's name over the island at dawn, centred on the splash colour.
bool splashPicture(const fs::path& out);

// "back" (320 x 128): ten tiles of 64 x 64, five a row, in the order of the back image's names
// (normal, manual, delete, govaer, copy; sysmenu, red, reverse, special, sound): calm waves in two
// near shades of one dark colour each, so the event text drawn straight over them reads.
bool backPicture(const fs::path& out);

// The seven frames of 24 x 24 along the top of "dialog", in the order of the frames' names, each
// with a border of two pixels (an edge line and a shade) round a plain inside: the corners are
// the 8 x 8 squares, and what repeats (the edges' middles and the inside) is plain along its way.
void windowFrames(Picture& p);

// The lists' cursor of "cursor": the bar (0, 24)-(168, 32) behind the chosen item's text, its end
// caps (168, 24) and (176, 24) with their blink cells 4 to their right, the decided bar 8 lower;
// the marker of the row in use (0, 16)-(152, 24).
void listCursor(Picture& p);

// The slot header's icons on "dialo2": the play time's clock (128, 112) and the date's calendar
// (136, 112), 8 x 8 each.
void slotIcons(Picture& p);

} // namespace demoart
