#pragma once
// The operations of the units that change the room's tile grids while it is played. Tile words
// are the tile's row x 256 + column in the layer's image (0 and 1 empty); a unit's cell is its
// position divided by the cell size, truncated. Layer 0 is written unless a layer is named.

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

// One step of a tile line's growth in the direction of its name's first letter (L, R, U, else
// down): the unit's cell, when inside layer 0 and still holding the spawn tile (cellUnder), takes
// the tile `param` and the unit moves on a cell; otherwise it moves a cell back and fails.
bool unitExtendTileLine(vqFieldUnit* unit, vqFieldContext* context);
// One step back: the unit's cell, when it holds another tile, gets the whole spawn tile back
// (`restored`); false once the unit stands at home, else it moves a cell toward home.
bool unitRetractTileLine(vqFieldUnit* unit, vqFieldContext* context, bool& restored);
// The name "w,h": the w x h block of layer 0 from the unit's cell right and down becomes tile 0,
// clipped to the map first; "eatr" for another name.
bool unitEatCells(vqFieldUnit* unit, vqFieldContext* context);
// Breaks the chain tile under the unit: each connected neighbour that connects back gets a chain
// block request (param 1 broken, 2 silent); a neighbour outside the map is not connected.
bool unitSpreadChainBlock(vqFieldUnit* unit, vqFieldContext* context, bool broken);
// The name "layer,value,w,h": writes a w x h block of consecutive tiles into the layer from the
// unit's cell, starting with (value / 100) x 256 + value % 100 (its start tile kept in cellUnder),
// or with restore from the kept tile. A layer outside 0..2 records "mly:%d".
bool unitWriteLayerCells(vqFieldUnit* unit, vqFieldContext* context, bool restore);
