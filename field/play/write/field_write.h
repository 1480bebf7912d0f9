#pragma once
// Depends on: field. A library of tools and tests (field_write): the game never links it.
// Writers of the field's files: grids in the three codings (map_layer.h), attribute files and room
// files (room.h). They write exactly what they are given, so tests can make files the readers
// must refuse; the room compiler checks its sources before it writes.

#include "field/play/room/map_layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fw {

struct Grid {
    int32_t w = 0, h = 0;
    std::vector<uint16_t> cells; // row by row

    Grid() = default;
    Grid(int32_t width, int32_t height, uint16_t fill = 0)
        : w(width), h(height), cells(size_t(width) * size_t(height), fill) {}
    uint16_t& at(int32_t c, int32_t r) { return cells[size_t(r) * size_t(w) + size_t(c)]; }
    uint16_t at(int32_t c, int32_t r) const { return cells[size_t(r) * size_t(w) + size_t(c)]; }
};

// Little-endian appenders.
struct Writer {
    std::string out;
    void u8(uint32_t v) { out.push_back(static_cast<char>(v & 0xff)); }
    void u16(uint32_t v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v), u16(v >> 16); }
    // A u8 length, then the bytes (no check of the length: callers test refusals with it).
    void shortString(const std::string& s);
    void raw(const std::string& s) { out += s; }
};

// The grid in a coding: raw, runs by rows or runs by columns (runs longer than 65535 split).
std::string encodeGrid(const Grid& grid, vqGridCoding coding);
// The runs of a grid along rows or down columns, as {value, length} pairs.
std::vector<std::pair<uint16_t, uint16_t>> gridRuns(const Grid& grid, bool byColumns);
// The coding whose bytes are fewest (raw when equal), for the room compiler.
vqGridCoding smallestCoding(const Grid& grid);

struct Layer {
    std::string image;
    uint8_t param = 1;
    uint8_t scrollType = 0;
    Grid grid;
    vqGridCoding coding = gridRunsByRows;
};

struct Placement {
    uint8_t flags = 0; // bits 4-5 direction, 0x80 only while the flag is on, 0x40 only while off
    uint8_t typeId = 0;
    uint8_t param = 0;
    uint8_t phase = 0;
    int16_t x = 0, y = 0;
    uint16_t flagId = 0;
    std::string name;
};

struct Room {
    std::string name;
    std::string backImage;
    uint8_t red = 0, green = 0, blue = 0;
    Layer layers[3];
    std::vector<Placement> placements;
};

std::string encodePlacement(const Placement& p);
std::string encodeRoom(const Room& room);

} // namespace fw
