#pragma once
// The room compiler: room and attribute sources kept as text in data/src (the packer skips that
// folder) become the room files ("field"/<room>.znpack) and attribute files ("img"/<image>.znattr)
// of the generated tree. The same sources give the same bytes.
//
// An attribute source, <image>.attr, is the table of one tile image, at most 32 x 16:
//   legend C VALUE     the character C stands for the attribute VALUE (decimal)
//   grid               then one line a row of characters, up to "end"
// A room source, <room>.room:
//   room NAME          the room's name (the file's name), at most 15 bytes
//   back IMAGE | -     the back image
//   fill R G B         the fill colour
//   layer N IMAGE|- PARAM SCROLL   image, image parameter and scroll type of layer N (0..2)
//   legend C TILE      C stands for the tile word TILE: "column,row" of the image, or "-" (empty)
//   grid N             then the rows of layer N up to "end"; a layer without a grid is empty
//   place TYPE COLUMN ROW [name=..] [dir=0..3] [param=..] [phase=..] [flag=..] [when=on|off]
//                      [dx=..] [dy=..]   an npc at the centre of the cell, moved by dx, dy pixels
// Units that read parameters from their name or make requests at load are refused where play
// would record an error: the names of 3, 46, 54 and 60; snow setters (87) whose drifts, columns
// (81) whose segments and bouncers (129) whose copies would not fit the spawn queue, and snow
// setters of a drift mode (param % 10) above 3.
// Blank lines and lines starting with '#' are skipped. A refusal names the file and the line.
// A world source, <name>.znwsrc, in the text form of field/world/write/world_write.h, becomes
// "field"/<name>.znwld.

#include "field/play/write/field_write.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rc {

struct Limits {
    int32_t mapMaxX = 128, mapMaxY = 64;
    int32_t cellH = 16; // "grid_h": a snow setter makes x / cell height drifts
};

// What a room needs besides its own source.
struct RoomContext {
    Limits limits;
    // Attribute tables by image name.
    std::map<std::string, fw::Grid> attributes;
    // Whether the event file of a room exists ("text"/<room>.zneve).
    std::function<bool(const std::string&)> eventFileExists;
};

// `where` names the source in messages ("data/src/r01.room").
bool compileAttributes(const std::string& where, const std::string& text, fw::Grid& out, std::string& error);
bool compileRoom(const std::string& where, const std::string& text, const RoomContext& context, fw::Room& out,
                 std::string& error);

// "map_max_x" and "map_max_y" of the text of section "field", and "grid_h" when it has one.
bool readLimits(const std::string& fieldSection, Limits& out, std::string& error);

// roomc <data folder> <output folder>: every data/src/*.attr, then every data/src/*.room, then
// every data/src/*.znwsrc.
int compilerMain(int argc, const char* const* argv, std::string& out, std::string& err);

} // namespace rc
