/*
 * Turns text sources into the binary attribute, room and world files that the game loads. A run
 * reads the limits from field.ini, then compiles attributes, rooms and worlds in that order;
 * attributes must come before rooms, because a room is refused when the image of its layer 0 has
 * no table in the shared RoomContext. Room and attribute texts are split into numbered lines, read
 * into a grid or room, checked as a whole, then encoded and written. The first refusal ends the
 * run with one message, and files written before it stay on disk.
 */
#include "tools/roomc/room_source.h"

#include "field/play/field.h"
#include "field/play/room/map_layer.h"
#include "field/play/room/room.h"
#include "field/units/toolkit.h"
#include "field/world/write/world_write.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace rc {

namespace {

constexpr size_t roomNameLimit = 15;  // room names of the world stay below 16 bytes
constexpr size_t imageNameLimit = 15; // short strings of 16-byte fields
constexpr size_t unitNameLimit = 31;

// Directives are read from words, grid rows from text, so a blank inside or after a row counts as
// a cell.
struct Line {
    int32_t number = 0;
    std::string text;
    std::vector<std::string> words;
};

std::vector<Line> splitLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string s;
    int32_t n = 0;
    while (std::getline(in, s)) {
        ++n;
        // Files are read as binary, so the carriage return of a Windows line end is still here;
        // left in, it would be an extra cell without a legend in each grid row.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        Line line;
        line.number = n;
        line.text = s;
        std::istringstream words(s);
        std::string w;
        while (words >> w) line.words.push_back(w);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Grid blocks do not ask this: a row may begin with '#', and a blank line there is a row of width
// 0.
bool skipped(const Line& line) {
    return line.words.empty() || line.words[0][0] == '#';
}

// Returns false so that a caller can set the message and leave in one statement. It keeps
// references, so both strings must outlive it.
class Refusal {
public:
    Refusal(const std::string& where, std::string& error) : where_(where), error_(error) {}
    bool operator()(int32_t line, const std::string& message) {
        error_ = where_ + ":" + std::to_string(line) + ": " + message;
        return false;
    }

private:
    const std::string& where_;
    std::string& error_;
};

bool parseInt(const std::string& s, int64_t low, int64_t high, int64_t& out) {
    // Twelve characters cannot overflow a long long, so strtoll needs no overflow check. Trailing
    // text such as the x of "12x" fails on the end test, and out keeps its old value on failure.
    if (s.empty() || s.size() > 12) return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// "column,row" or "-".
bool parseTile(const std::string& s, uint16_t& out) {
    // This is the same word as "0,0", so the image's first tile cannot be told from an empty cell.
    if (s == "-") {
        out = 0;
        return true;
    }
    const size_t comma = s.find(',');
    int64_t c = 0, r = 0;
    // A second comma stays in the row part and makes its parse fail.
    if (comma == std::string::npos || !parseInt(s.substr(0, comma), 0, 255, c) ||
        !parseInt(s.substr(comma + 1), 0, 255, r))
        return false;
    // The row is the high byte and the column the low one: "3,2" gives 2 * 256 + 3 = 515.
    out = uint16_t(r * 256 + c);
    return true;
}

// The rows of a "grid" block from the line after `at` to its "end"; `at` moves onto the "end".
bool readGridRows(const std::vector<Line>& lines, size_t& at, const std::map<char, uint16_t>& legend,
                  fw::Grid& grid, Refusal& refuse) {
    // Kept for the refusal of a missing "end", when `at` has already run past the last line.
    const int32_t start = lines[at].number;
    std::vector<std::string> rows;
    for (++at; at < lines.size(); ++at) {
        const std::string& t = lines[at].text;
        // Blanks around the word are allowed. A row made of just the characters e, n, d would
        // close the block too.
        if (lines[at].words.size() == 1 && lines[at].words[0] == "end") break;
        if (!rows.empty() && t.size() != rows[0].size())
            return refuse(lines[at].number, "rows of one grid differ in length");
        for (char ch : t)
            if (!legend.count(ch)) return refuse(lines[at].number, std::string("no legend for '") + ch + "'");
        rows.push_back(t);
    }
    if (at >= lines.size()) return refuse(start, "grid without its end");
    // A block with no rows gives a grid of 0 x 0.
    grid = fw::Grid(rows.empty() ? 0 : int32_t(rows[0].size()), int32_t(rows.size()));
    // Neither lookup can fail: the rows were checked for equal length and each character for a
    // legend as they were read.
    for (int32_t r = 0; r < grid.h; ++r)
        for (int32_t c = 0; c < grid.w; ++c) grid.at(c, r) = legend.at(rows[size_t(r)][size_t(c)]);
    return true;
}

// A repeated character takes the new value, but only for grids that follow, since a grid turns its
// characters into values as it is read. A blank cannot have a legend, because the line is split at
// blanks.
bool readLegend(const Line& line, std::map<char, uint16_t>& legend, bool tiles, Refusal& refuse) {
    if (line.words.size() != 3 || line.words[1].size() != 1)
        return refuse(line.number, "legend wants one character and its value");
    uint16_t value = 0;
    int64_t v = 0;
    if (tiles ? !parseTile(line.words[2], value) : !parseInt(line.words[2], 0, 65535, v))
        return refuse(line.number, "bad legend value " + line.words[2]);
    if (!tiles) value = uint16_t(v);
    legend[line.words[1][0]] = value;
    return true;
}

// The units that read their name as parameters: a name they would refuse in play is refused here.
const char* unitNameProblem(int32_t typeId, const std::string& name) {
    int32_t a = 0, b = 0, c = 0, d = 0, length = 0;
    float tint[4];
    switch (typeId) {
    case 3:
        return name.empty() ? "a touch trigger without a name" : nullptr;
    case 46:
        // The order of the tests matters: length is used as the place of the comma only once the
        // first number has parsed, and the second number is read from just behind it.
        return parseSmallInt(name.c_str(), a, length) && name[size_t(length)] == ',' &&
                       parseSmallInt(name.c_str() + length + 1, b, length)
                   ? nullptr
                   : "a cell eater's name is w,h";
    case 54:
        return parseIntList(name.c_str(), &a, &b, &c, &d) && a >= 0 && a <= 2
                   ? nullptr
                   : "a layer switch's name is layer,value,w,h with layer 0 to 2";
    case 60:
        return parseFilterSpec(name.c_str(), tint) ? nullptr : "a colour filter's name is fltr?[.r.g.b.a]";
    default:
        return nullptr;
    }
}

// The units that queue requests at load: more than the spawn queue holds would record "requ-ov".
// `requests` adds up what the room's units queue in their first update.
const char* unitRequestProblem(const fw::Placement& p, int32_t cellH, int32_t& requests) {
    switch (p.typeId) {
    case 81: // a blinking column: param segments at init
        requests += p.param;
        return p.param > spawnQueueCapacity ? "a column's segments do not fit the spawn queue" : nullptr;
    case 87: { // a snow setter: x / cell height drifts in its first step
        // Only the last decimal digit counts: param 13 is mode 3 and passes, param 14 is mode 4
        // and is refused.
        if (p.param % 10 > 3) return "a snow setter's drift mode (param % 10) is 0 to 3";
        // With x 168 and cells 16 high this makes 10 drifts. An x of zero or less makes none, and
        // the test of cellH keeps a zero height from dividing.
        const int32_t drifts = p.x > 0 && cellH > 0 ? p.x / cellH : 0;
        requests += drifts;
        return drifts > spawnQueueCapacity
                   ? "a snow setter's drifts (x / cell height) do not fit the spawn queue"
                   : nullptr;
    }
    case 129: // a bouncer: param x 10 copies, one an update
        // Not added to requests, which sums only the first update; the copies are spread over
        // later ones.
        return p.param * 10 > spawnQueueCapacity
                   ? "a bouncer's copies (param x 10) do not fit the spawn queue"
                   : nullptr;
    default:
        return nullptr;
    }
}

// Counts bytes, not characters, so letters encoded in several bytes use up the limit sooner.
bool nameFits(const std::string& name, size_t limit) {
    return name.size() <= limit;
}

} // namespace

// Needs exactly one grid, with its legend lines above it. The size and column checks wait until
// the whole source is read, so an unknown line further down is reported before them.
bool compileAttributes(const std::string& where, const std::string& text, fw::Grid& out, std::string& error) {
    Refusal refuse(where, error);
    const std::vector<Line> lines = splitLines(text);
    std::map<char, uint16_t> legend;
    bool haveGrid = false;
    int32_t gridLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (skipped(line)) continue;
        const std::string& d = line.words[0];
        if (d == "legend") {
            if (!readLegend(line, legend, false, refuse)) return false;
        } else if (d == "grid" && line.words.size() == 1) {
            if (haveGrid) return refuse(line.number, "a second grid");
            gridLine = line.number;
            // Moves i onto the "end" line, so the loop goes on behind the block and does not take
            // its rows for directives.
            if (!readGridRows(lines, i, legend, out, refuse)) return false;
            haveGrid = true;
        } else {
            return refuse(line.number, "unknown line " + d);
        }
    }
    if (!haveGrid) return refuse(int32_t(lines.size()), "no grid");
    if (out.w > attributeTableWidth || out.h > attributeTableHeight)
        return refuse(gridLine, "an attribute table holds at most 32 x 16 cells");
    for (int32_t r = 0; r < out.h; ++r)
        if (out.w > 0 && out.at(0, r) == attributeDot)
            return refuse(gridLine + 1 + r,
                          "a dot tile in column 0: collecting it would read the row before");
    return true;
}

// Works in two passes: each line is checked and stored by itself, then the room is checked as a
// whole for size, attributes, phases and event file. After a refusal out holds a partly filled
// room, so use it only when true is returned.
bool compileRoom(const std::string& where, const std::string& text, const RoomContext& context, fw::Room& out,
                 std::string& error) {
    Refusal refuse(where, error);
    const std::vector<Line> lines = splitLines(text);
    std::map<char, uint16_t> legend;
    bool haveName = false, haveGrid[3] = {};
    int32_t gridLines[3] = {}, layerLine = 0, loadRequests = 0;
    out = fw::Room{};
    // Makes a layer without a grid line empty, whatever size a new layer starts with.
    for (fw::Layer& layer : out.layers) layer.grid = fw::Grid(0, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (skipped(line)) continue;
        const std::vector<std::string>& w = line.words;
        const std::string& d = w[0];
        int64_t a = 0, b = 0, c = 0;
        if (d == "room") {
            if (w.size() != 2) return refuse(line.number, "room wants a name");
            if (!nameFits(w[1], roomNameLimit))
                return refuse(line.number, "room name over 15 bytes: " + w[1]);
            out.name = w[1];
            haveName = true;
        } else if (d == "back") {
            if (w.size() != 2) return refuse(line.number, "back wants an image or -");
            out.backImage = w[1] == "-" ? "" : w[1];
            if (!nameFits(out.backImage, imageNameLimit)) return refuse(line.number, "image name too long");
        } else if (d == "fill") {
            if (w.size() != 4 || !parseInt(w[1], 0, 255, a) || !parseInt(w[2], 0, 255, b) ||
                !parseInt(w[3], 0, 255, c))
                return refuse(line.number, "fill wants three values 0..255");
            out.red = uint8_t(a), out.green = uint8_t(b), out.blue = uint8_t(c);
        } else if (d == "layer") {
            if (w.size() != 5 || !parseInt(w[1], 0, 2, a) || !parseInt(w[3], 0, 255, b) ||
                !parseInt(w[4], 0, 255, c))
                return refuse(line.number, "layer wants N IMAGE PARAM SCROLL");
            fw::Layer& layer = out.layers[a];
            layer.image = w[2] == "-" ? "" : w[2];
            if (!nameFits(layer.image, imageNameLimit)) return refuse(line.number, "image name too long");
            layer.param = uint8_t(b);
            layer.scrollType = uint8_t(c);
            // Only layer 0 must have an attribute table, so only its line is kept for that
            // refusal.
            if (a == 0) layerLine = line.number;
        } else if (d == "legend") {
            if (!readLegend(line, legend, true, refuse)) return false;
        } else if (d == "grid") {
            if (w.size() != 2 || !parseInt(w[1], 0, 2, a)) return refuse(line.number, "grid wants its layer");
            // room, back, fill and layer lines overwrite what an earlier one set; a grid may be
            // given once for each layer.
            if (haveGrid[a]) return refuse(line.number, "a second grid of layer " + w[1]);
            gridLines[a] = line.number;
            if (!readGridRows(lines, i, legend, out.layers[a].grid, refuse)) return false;
            haveGrid[a] = true;
        } else if (d == "place") {
            fw::Placement p;
            if (w.size() < 4 || !parseInt(w[1], 0, 255, a) || !parseInt(w[2], -64, 4096, b) ||
                !parseInt(w[3], -64, 4096, c))
                return refuse(line.number, "place wants TYPE COLUMN ROW");
            p.typeId = uint8_t(a);
            // Cells are 16 pixels wide, so column 2 has its centre at 2 * 16 + 8 = 40. The sum
            // stays 64 bits wide until all options are read: column 2048 gives 32776, too far for
            // 16 bits, but dx=-9 brings it back to 32767.
            int64_t x = b * 16 + 8, y = c * 16 + 8, direction = 0;
            for (size_t k = 4; k < w.size(); ++k) {
                // Splits at the first '=', so a name may contain more of them. A word without one
                // gets an empty value and is refused as a bad number.
                const size_t eq = w[k].find('=');
                const std::string key = w[k].substr(0, eq),
                                  value = eq == std::string::npos ? "" : w[k].substr(eq + 1);
                int64_t v = 0;
                if (key == "name") {
                    if (!nameFits(value, unitNameLimit))
                        return refuse(line.number, "unit name over 31 bytes");
                    p.name = value;
                } else if (key == "when" && (value == "on" || value == "off")) {
                    p.flags |= value == "on" ? 0x80 : 0x40;
                } else if (!parseInt(value, -32768, 65535, v)) {
                    // The keys tested after this one take numbers, so name and when have to come
                    // first. "when=maybe" ends here, while "when=5" parses and falls to the last
                    // branch.
                    return refuse(line.number, "bad value in " + w[k]);
                } else if (key == "dir" && v >= 0 && v <= 3) {
                    direction = v;
                } else if (key == "param" && v >= 0 && v <= 255) {
                    p.param = uint8_t(v);
                } else if (key == "phase" && v >= 0 && v <= 255) {
                    p.phase = uint8_t(v);
                } else if (key == "flag" && v >= 0) {
                    p.flagId = uint16_t(v);
                } else if (key == "dx") {
                    // Repeated dx or dy options add up, while a repeated dir, param, phase or flag
                    // replaces the earlier value.
                    x += v;
                } else if (key == "dy") {
                    y += v;
                } else {
                    return refuse(line.number, "unknown or out of range: " + w[k]);
                }
            }
            if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
                return refuse(line.number, "position out of range");
            // The direction fills bits 4 and 5, clear of the two "when" bits: dir=2 with when=on
            // gives 0x20 | 0x80 = 0xA0. It is merged only here so that a repeated dir does not mix
            // its bits with the first.
            p.flags |= uint8_t(direction << 4);
            p.x = int16_t(x);
            p.y = int16_t(y);
            const bool marker = p.typeId == 59, line2 = p.typeId >= 27 && p.typeId <= 30;
            if ((marker || line2) && p.name.empty())
                return refuse(line.number,
                              marker ? "a marker without a name" : "a room-edge line without a name");
            // The name checks wait for the end of the line because options may come in any order.
            if (const char* problem = unitNameProblem(p.typeId, p.name)) return refuse(line.number, problem);
            // Needs p.x and p.param in their final form, since the request counts are worked out
            // from them.
            if (const char* problem = unitRequestProblem(p, context.limits.cellH, loadRequests))
                return refuse(line.number, problem);
            // Each unit can fit the queue alone and still overflow it together with the others, so
            // the running total is tested after each placement.
            if (loadRequests > spawnQueueCapacity)
                return refuse(line.number,
                              "the room's columns and snow setters queue more than the spawn queue holds");
            // Stops at one less than the capacity, so placements never fill the last slot.
            if (out.placements.size() + 1 >= size_t(roomUnitCapacity))
                return refuse(line.number, "a room holds at most 1023 placements");
            out.placements.push_back(p);
        } else {
            return refuse(line.number, "unknown line " + d);
        }
    }
    const int32_t last = int32_t(lines.size());
    if (!haveName) return refuse(last, "no room line");
    for (int32_t i = 0; i < 3; ++i) {
        const fw::Grid& g = out.layers[i].grid;
        // A layer without a grid is 0 x 0 and passes, so a refusal here has a real line to name.
        if (g.w > context.limits.mapMaxX || g.h > context.limits.mapMaxY)
            return refuse(gridLines[i], "grid over the largest room (" +
                                            std::to_string(context.limits.mapMaxX) + " x " +
                                            std::to_string(context.limits.mapMaxY) + ")");
        out.layers[i].coding = fw::smallestCoding(g);
    }
    const std::string& image0 = out.layers[0].image;
    if (image0.empty() || !context.attributes.count(image0))
        return refuse(layerLine ? layerLine : last, "layer 0's image has no attribute source: " +
                                                        (image0.empty() ? std::string("-") : image0));
    // The placements of phase 0 and of each phase used: each initial spawn must make a unit.
    std::set<int32_t> phases{0};
    for (const fw::Placement& p : out.placements) phases.insert(p.phase);
    for (int32_t phase : phases) {
        const bool spawns =
            std::any_of(out.placements.begin(), out.placements.end(), [&](const fw::Placement& p) {
                // A placement of phase 0 counts for every phase, one of another phase only for its
                // own, and types 13 and 86 for none. A room with no placements is therefore
                // refused for phase 0, as is one whose phase 0 holds only those two types.
                return (p.phase == 0 || p.phase == phase) && p.typeId != 13 && p.typeId != 86;
            });
        if (!spawns) return refuse(last, "phase " + std::to_string(phase) + " spawns nothing");
    }
    // Calling an empty std::function throws, so a context without this callback is refused as if
    // the event file were absent.
    if (!context.eventFileExists || !context.eventFileExists(out.name))
        return refuse(last, "no event file text/" + out.name + ".zneve");
    return true;
}

// Finds keys by line and does not look at section headings. A line counts only with blanks around
// its '=' and a value from 1 to 4096; others are passed over, so a bad map_max_x is reported as
// missing and a bad grid_h leaves the height as it was. The last valid line for a key wins.
bool readLimits(const std::string& fieldSection, Limits& out, std::string& error) {
    bool x = false, y = false;
    for (const Line& line : splitLines(fieldSection)) {
        if (line.words.size() != 3 || line.words[1] != "=") continue;
        int64_t v = 0;
        if (!parseInt(line.words[2], 1, 4096, v)) continue;
        if (line.words[0] == "map_max_x") out.mapMaxX = int32_t(v), x = true;
        if (line.words[0] == "map_max_y") out.mapMaxY = int32_t(v), y = true;
        if (line.words[0] == "grid_h") out.cellH = int32_t(v);
    }
    if (!x || !y) error = "field.ini: no map_max_x or map_max_y";
    return x && y;
}

namespace {

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool writeFile(const fs::path& path, const std::string& bytes, std::string& err) {
    std::error_code ec;
    // The error code is not looked at: without the folder the file cannot be opened, and the
    // stream test below reports that.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), std::streamsize(bytes.size()));
    if (!o) {
        err += path.string() + ": cannot be written\n";
        return false;
    }
    return true;
}

// A directory is listed in no fixed order, so sorting makes the order of work, the printed list
// and the first refusal the same on each run. Subfolders are not entered, and a missing folder
// gives an empty list, not an error.
std::vector<fs::path> sources(const fs::path& folder, const char* extension) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == extension) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Returns 2 for wrong usage, 1 for the first failure and 0 when all is written. On success out
// lists the written files, relative to the output folder.
int compilerMain(int argc, const char* const* argv, std::string& out, std::string& err) {
    if (argc != 3) {
        err = "usage: roomc <data folder> <output folder>\n";
        return 2;
    }
    const fs::path data = argv[1], output = argv[2], src = data / "src";
    RoomContext context;
    std::string text, error;
    if (!readFile(data / "system" / "field.ini", text) || !readLimits(text, context.limits, error)) {
        // An empty error means the file could not be read, since readLimits sets a message when it
        // fails. The steps below tell the two cases apart in the same way.
        err = (error.empty() ? (data / "system" / "field.ini").string() + ": cannot be read" : error) + "\n";
        return 1;
    }
    context.eventFileExists = [&](const std::string& room) {
        std::error_code ec;
        return fs::is_regular_file(data / "text" / (room + ".zneve"), ec);
    };
    for (const fs::path& path : sources(src, ".attr")) {
        fw::Grid grid;
        if (!readFile(path, text) || !compileAttributes(path.string(), text, grid, error)) {
            err = (error.empty() ? path.string() + ": cannot be read" : error) + "\n";
            return 1;
        }
        const std::string image = path.stem().string();
        if (!writeFile(output / "img" / (image + ".znattr"), fw::encodeGrid(grid, fw::smallestCoding(grid)),
                       err))
            return 1;
        // Stored under the file's stem, which is the name a room's layer 0 uses: wall.attr serves
        // the image "wall".
        context.attributes[image] = grid;
        out += "img/" + image + ".znattr\n";
    }
    for (const fs::path& path : sources(src, ".room")) {
        fw::Room room;
        if (!readFile(path, text) || !compileRoom(path.string(), text, context, room, error)) {
            err = (error.empty() ? path.string() + ": cannot be read" : error) + "\n";
            return 1;
        }
        // The output file and the event file are both found by the room's name, so a name that
        // differs from its source could overwrite another room's file.
        if (room.name != path.stem().string()) {
            err = path.string() + ": the room is named " + room.name + ", its file " + path.stem().string() +
                  "\n";
            return 1;
        }
        if (!writeFile(output / "field" / (room.name + ".znpack"), fw::encodeRoom(room), err)) return 1;
        out += "field/" + room.name + ".znpack\n";
    }
    for (const fs::path& path : sources(src, ".znwsrc")) {
        std::string bytes;
        // World sources use nothing from the context, and the bytes come back ready to write.
        if (!readFile(path, text) || !wwCompileWorldSource(text, path.string(), bytes, error)) {
            err = (error.empty() ? path.string() + ": cannot be read" : error) + "\n";
            return 1;
        }
        const std::string name = path.stem().string();
        if (!writeFile(output / "field" / (name + ".znwld"), bytes, err)) return 1;
        out += "field/" + name + ".znwld\n";
    }
    return 0;
}

} // namespace rc
