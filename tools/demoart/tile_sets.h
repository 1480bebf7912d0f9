#pragma once
// The tile sets of the island's places and their backdrops. Every set keeps one layout, so that the
// same cell holds the same kind of tile (and the same attribute, data/src/<set>.attr) in each, and a
// room changes its look by naming another set. Layout (column, row) and attribute:
//
//   row 0   2 ground top (1)        3 ground (1)           4 wall (1)             5 one-way plank (7)
//           6 ladder (769)          7 ladder top (770)     8 a taken dot (0)      9 a dot (775)
//           10 plant (0)            11 solid block (1)     12 ground top, left end (1)
//           13 ground top, right end (1)                   14 ground, left side (1)
//           15 ground, right side (1)                      16 ground, underside (1)
//           17 wall top (1)         18 spikes (5)          19 hazard floor (768)
//           20 breakable block (4)  21 thin floor (525)    22 stone (0)           23 bush (0)
//           24, 25 gentle slope up to the right (14, 15)   26, 27 gentle slope down (12, 13)
//           28 steep slope up (523) 29 steep slope down (522)
//           30 back wall (0)        31 back wall with a window (0)
//   row 1   1 a wall only the player meets (2)             2 the solid block falling blocks leave (772)
//           3 water (1024)          4 a wall under water (1025)
//           5 to 11 the chain tiles (256 to 262)           12 to 15 rail markers (268 to 271)
//           16 to 19 rail markers (513 to 516)             20 water's surface (1024)
//           21 deep water (1024)    22 plank, left end (7) 23 plank, right end (7)
//   rows 2, 3 scenery (0): 8-9 x 2-3 a large piece, 10 x 2-3 a tall piece, 11 x 2 a small piece,
//           12 x 2 a signpost, 11 x 3 a second small piece, 12 x 3 a hanging piece, 13 x 2 a chest,
//           13 x 3 a switch
//   row 14  animated (row 15 its second frame): 2 a tuft (0), 3 water's surface (1024), 4 a flame
//           (0), 5 a glint (0)
// The other cells stay clear: units draw their frames into this sheet too.
//
// A backdrop (layers 1 and 2) keeps one layout as well: row 0 2-4 a cloud, 5 a star, 6 a puff
// (and 0-1 the long cloud the parallax strip shows); row 1 2 a hill's left slope, 3 its top, 4 its
// right slope; row 2 3 the hill's body; row 3 2-4 a far ridge (left, top, right) and row 4 3 its
// body; row 5 2-5 a landmark of four cells (top) over row 6 2-5 (bottom); rows 8 to 15 column 0
// a sky from top to horizon, a band a row, and column 1 the same in a darker tone.

#include "tools/demoart/picture.h"

#include <vector>

namespace demoart {

enum class Place { harbour, grove, caves, ruins, shrine };

struct PlaceArt {
    Place place;
    const char* tiles;    // the tile set's image name
    const char* backdrop; // the backdrop's image name
    Rgba fill;            // the room fill that suits the backdrop (the sky's lowest band)
};

extern const PlaceArt placeArts[5];

// The tile set of a place, drawn into a sheet of 32 x 16 cells of 16 pixels.
void drawTileSet(Picture& p, Place place);
// The backdrop of a place, 32 x 16 cells of 16 pixels.
void drawBackdrop(Picture& p, Place place);

} // namespace demoart
