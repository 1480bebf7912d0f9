#pragma once
// Depends on: field. A library of tools and tests (world_write): the game never links it.
// The writer of the world file (field/world/world_file.h) and the reader of its text source, from
// which the build compiles the demo world.
//
// Text source: one statement a line, words separated by blanks; a word starting with '#' begins a
// comment that runs to the end of the line (except a cell "#XX" of a row).
//   world A B                     the two header values (0 0 when the line is missing)
//   room NAME X Y W H [KEPT]      a room; NAME "-" for a room without a name
//   row CELL ...                  the next row of cells of the room, W cells: "." is no cell (255);
//                                 else a hex digit (the tile column) followed by any of l, t, r, b
//                                 (openings on the left, top, right and bottom edge); "#XX" is
//                                 the byte in hex
//   phase NAME                    the room's next phase name; "-" an empty one
//   unit NAME X Y C,R [open] [visit] [kept=N] [value=N]
//                                 a unit state at cell X, Y of its room, symbol column C row R;
//                                 open: starts open; visit: opens with the room
// Every room needs H rows. What the reader refuses is refused here too, naming file and line.

#include <cstdint>
#include <string>
#include <vector>

struct wwUnitState {
    std::string name;
    uint8_t flags = 0, symbol = 0, kept = 0, x = 0, y = 0;
    int16_t value = 0;
};

struct wwRoom {
    std::string name;
    uint8_t kept = 0;
    int32_t x = 0, y = 0, w = 1, h = 1;
    std::vector<uint8_t> cells; // w x h, row by row
    std::vector<std::string> phases;
    std::vector<wwUnitState> units;
};

struct wwWorld {
    int32_t headerA = 0, headerB = 0;
    std::vector<wwRoom> rooms;
};

// Everything the reader refuses, and unit states outside their room; `why` names the room.
bool wwCheckWorld(const wwWorld& world, std::string& why);
// The file's bytes; false (with `why`) for a world that fails the check.
bool wwEncodeWorld(const wwWorld& world, std::string& out, std::string& why);
// The bytes as they stand, unchecked, for tests of the reader.
std::string wwEncodeUnchecked(const wwWorld& world);
// Reads a text source; `why` is "FILE:LINE: what" for the first fault.
bool wwParseWorldSource(const std::string& text, const std::string& fileName, wwWorld& out, std::string& why);
// Source to file bytes.
bool wwCompileWorldSource(const std::string& text, const std::string& fileName, std::string& out,
                          std::string& why);
