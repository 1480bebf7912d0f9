/*
 * Turns grids, placements and rooms into the bytes of their files by appending to a Writer. A room
 * nests the other encoders: its header, the descriptions of the three layers, their three grids in
 * the same order, then the counted placements. Sizes are not checked, and numbers are cut to the
 * width of their field.
 */
#include "field/play/write/field_write.h"

#include "field/play/room/room.h"

namespace fw {

void Writer::shortString(const std::string& s) {
    u8(uint32_t(s.size()));
    out += s;
}

// Walks the cells by one running index. In a 3 x 2 grid index 4 is column 1, row 1 along rows, but
// column 2, row 0 down columns.
std::vector<std::pair<uint16_t, uint16_t>> gridRuns(const Grid& grid, bool byColumns) {
    std::vector<std::pair<uint16_t, uint16_t>> runs;
    const int64_t total = int64_t(grid.w) * grid.h;
    for (int64_t i = 0; i < total; ++i) {
        const int32_t c = byColumns ? int32_t(i / grid.h) : int32_t(i % grid.w);
        const int32_t r = byColumns ? int32_t(i % grid.h) : int32_t(i / grid.w);
        const uint16_t v = grid.at(c, r);
        // A length has to fit 16 bits, so 70000 equal cells become runs of 65535 and 4465.
        if (!runs.empty() && runs.back().first == v && runs.back().second < 0xffff)
            ++runs.back().second;
        else
            runs.push_back({v, 1});
    }
    return runs;
}

std::string encodeGrid(const Grid& grid, vqGridCoding coding) {
    Writer w;
    w.raw(std::string(mapGridMagic, 8));
    w.u16(uint32_t(grid.w));
    w.u16(uint32_t(grid.h));
    // An empty grid ends after its two sizes, without a coding byte.
    if (grid.w * grid.h == 0) return w.out;
    w.u8(coding);
    if (coding == gridRaw) {
        for (int32_t r = 0; r < grid.h; ++r)
            for (int32_t c = 0; c < grid.w; ++c) w.u16(grid.at(c, r));
        return w.out;
    }
    const auto runs = gridRuns(grid, coding == gridRunsByColumns);
    // The size in bytes, not the number of runs: three runs store 12.
    w.u32(uint32_t(runs.size() * 4));
    for (const auto& [value, length] : runs) {
        w.u16(value);
        w.u16(length);
    }
    return w.out;
}

// Encodes the grid three times and compares lengths. Four equal cells in one row take 8 bytes
// after the coding byte either way, so raw wins the tie.
vqGridCoding smallestCoding(const Grid& grid) {
    const size_t raw = encodeGrid(grid, gridRaw).size();
    const size_t rows = encodeGrid(grid, gridRunsByRows).size();
    const size_t columns = encodeGrid(grid, gridRunsByColumns).size();
    if (raw <= rows && raw <= columns) return gridRaw;
    return rows <= columns ? gridRunsByRows : gridRunsByColumns;
}

std::string encodePlacement(const Placement& p) {
    Writer w;
    w.u8(p.flags);
    w.u8(p.typeId);
    w.u8(p.param);
    w.u8(p.phase);
    w.u16(uint16_t(p.x));
    w.u16(uint16_t(p.y));
    w.u16(p.flagId);
    w.shortString(p.name);
    return w.out;
}

std::string encodeRoom(const Room& room) {
    Writer w;
    w.raw(std::string(roomFileMagic, 8));
    w.shortString(room.name);
    w.shortString(room.backImage);
    w.u8(room.red);
    w.u8(room.green);
    w.u8(room.blue);
    for (const Layer& layer : room.layers) {
        w.shortString(layer.image);
        w.u8(layer.param);
        w.u8(layer.scrollType);
    }
    for (const Layer& layer : room.layers) w.raw(encodeGrid(layer.grid, layer.coding));
    w.u16(uint16_t(room.placements.size()));
    for (const Placement& p : room.placements) w.raw(encodePlacement(p));
    return w.out;
}

} // namespace fw
