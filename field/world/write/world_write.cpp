/*
 * Turns the text description of a world into the bytes of a world file. The parser reads one
 * statement a line into a wwWorld and, once all lines are in, checks every room; the encoder
 * checks a wwWorld and then writes it out field by field. Both go through checkRoom, so a world
 * built in memory meets the same limits as one read from text. The first failure stops the work
 * and leaves its reason in `why`.
 */
#include "field/world/write/world_write.h"

#include "field/world/world_file.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace {

void put8(std::string& out, uint32_t v) {
    out += char(uint8_t(v));
}
// Low byte first whatever the host's byte order: 0x0102 is appended as 02 01. put8 drops the
// higher bits, so callers may pass the whole value unmasked.
void put16(std::string& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
// A length byte and then the characters, without a terminator. The length has to fit one byte,
// which the name limits in checkRoom guarantee for checked worlds.
void putText(std::string& out, const std::string& text) {
    put8(out, uint32_t(text.size()));
    out += text;
}

// The index counts from 0, so the first room of a file is reported as room 0.
std::string roomLabel(size_t index, const wwRoom& room) {
    return "room " + std::to_string(index) + (room.name.empty() ? "" : " \"" + room.name + "\"");
}

// Stops at the first broken rule. The order counts: w and h are bounded before their product is
// compared with the cell count and before unit positions are measured against them.
bool checkRoom(const wwRoom& room, std::string& why) {
    if (room.name.size() >= size_t(vqRoom::nameBytes) || room.name.find('\0') != std::string::npos) {
        why = "the name must be below 16 bytes, without NUL";
        return false;
    }
    // Each coordinate is written as one byte, so 256 would come out as 0.
    if (room.x < 0 || room.x > 255 || room.y < 0 || room.y > 255) {
        why = "x and y must be 0..255";
        return false;
    }
    if (room.w < 1 || room.w > vqRoom::maxSide || room.h < 1 || room.h > vqRoom::maxSide) {
        why = "w and h must be 1..32";
        return false;
    }
    if (room.cells.size() != size_t(room.w) * size_t(room.h)) {
        why = "needs " + std::to_string(room.h) + " rows of " + std::to_string(room.w) + " cells";
        return false;
    }
    if (room.phases.size() > 127) {
        why = "more than 127 phases";
        return false;
    }
    for (const std::string& phase : room.phases)
        if (phase.size() >= size_t(worldPhaseNameBytes)) {
            why = "phase \"" + phase + "\" must be below 32 bytes";
            return false;
        }
    if (room.units.size() > size_t(vqRoom::maxUnitStates)) {
        why = "more than 16 unit states";
        return false;
    }
    for (const wwUnitState& unit : room.units) {
        if (unit.name.size() >= size_t(vqRoom::nameBytes)) {
            why = "unit \"" + unit.name + "\": the name must be below 16 bytes";
            return false;
        }
        // The positions are unsigned, so only the far edges need a test; in a 1 x 1 room only 0, 0
        // passes.
        if (unit.x >= room.w || unit.y >= room.h) {
            why = "unit \"" + unit.name + "\" lies outside its room";
            return false;
        }
    }
    return true;
}

// Accepts a word only if strtoll consumes all of it: "12x" stops at the x and is refused. The
// empty word needs its own test, since strtoll would end at once on the terminator and yield 0.
// `out` is written on success only.
bool parseNumber(const std::string& word, int64_t low, int64_t high, int64_t& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end || v < low || v > high) return false;
    out = v;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Packs a cell into one byte, the tile digit in the low four bits and the openings as flags above:
// "5lr" becomes 0x55.
bool parseCell(const std::string& word, uint8_t& out) {
    if (word == ".") {
        out = 255;
        return true;
    }
    if (word.size() == 3 && word[0] == '#') {
        const int high = hexDigit(word[1]), low = hexDigit(word[2]);
        if (high < 0 || low < 0) return false;
        out = uint8_t(high << 4 | low);
        return true;
    }
    const int tile = word.empty() ? -1 : hexDigit(word[0]);
    if (tile < 0) return false;
    uint8_t cell = uint8_t(tile);
    for (size_t i = 1; i < word.size(); ++i) {
        const uint8_t bit = word[i] == 'l'   ? vqRoom::openLeft
                            : word[i] == 't' ? vqRoom::openTop
                            : word[i] == 'r' ? vqRoom::openRight
                            : word[i] == 'b' ? vqRoom::openBottom
                                             : 0;
        // An unknown letter leaves bit at 0 and a repeated one is already set in cell, so both
        // "0x" and "0ll" are refused.
        if (!bit || (cell & bit)) return false;
        cell |= bit;
    }
    out = cell;
    return true;
}

// "C,R" of the symbol strip.
bool parseSymbol(const std::string& word, uint8_t& out) {
    // The row goes into the high four bits and the column into the low four: "1,2" gives 0x21.
    // Limiting both to 15 keeps them from overlapping.
    const size_t comma = word.find(',');
    int64_t column = 0, row = 0;
    if (comma == std::string::npos || !parseNumber(word.substr(0, comma), 0, 15, column) ||
        !parseNumber(word.substr(comma + 1), 0, 15, row))
        return false;
    out = uint8_t(row << 4 | column);
    return true;
}

// The first five words are required and positional; the options after them may come in any order,
// and a repeated kept= or value= replaces the earlier one.
bool parseUnit(const std::vector<std::string>& words, wwUnitState& unit, std::string& why) {
    int64_t x = 0, y = 0;
    if (words.size() < 5 || !parseNumber(words[2], 0, 255, x) || !parseNumber(words[3], 0, 255, y) ||
        !parseSymbol(words[4], unit.symbol)) {
        why = "unit NAME X Y C,R [open] [visit] [kept=N] [value=N]";
        return false;
    }
    unit.name = words[1];
    unit.x = uint8_t(x);
    unit.y = uint8_t(y);
    for (size_t i = 5; i < words.size(); ++i) {
        const std::string& word = words[i];
        int64_t v = 0;
        if (word == "open") {
            unit.flags |= vqRoomUnitState::startsOpen;
        } else if (word == "visit") {
            unit.flags |= vqRoomUnitState::opensWithRoom;
        } else if (word.rfind("kept=", 0) == 0 && parseNumber(word.substr(5), 0, 255, v)) {
            unit.kept = uint8_t(v);
        } else if (word.rfind("value=", 0) == 0 && parseNumber(word.substr(6), -32768, 32767, v)) {
            unit.value = int16_t(v);
        } else {
            // An option with a number out of range also ends here, so "kept=256" is reported as an
            // unknown word.
            why = "unknown unit word \"" + word + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

bool wwCheckWorld(const wwWorld& world, std::string& why) {
    std::set<std::string> names;
    for (size_t i = 0; i < world.rooms.size(); ++i) {
        const wwRoom& room = world.rooms[i];
        std::string what;
        if (!checkRoom(room, what)) {
            why = roomLabel(i, room) + ": " + what;
            return false;
        }
        // Rooms without a name are left out of the set, so there may be several of them.
        if (!room.name.empty() && !names.insert(room.name).second) {
            why = roomLabel(i, room) + ": a second room of that name";
            return false;
        }
    }
    return true;
}

// Writes the magic, the two header values and the room count, then each room with its phases and
// units. Fields wider than their place in the file are cut, so only a checked world is sure to
// keep its values.
std::string wwEncodeUnchecked(const wwWorld& world) {
    std::string out(worldFileMagic, 8);
    put32(out, uint32_t(world.headerA));
    put32(out, uint32_t(world.headerB));
    put32(out, uint32_t(world.rooms.size()));
    for (const wwRoom& room : world.rooms) {
        putText(out, room.name);
        put8(out, room.kept);
        put8(out, uint32_t(room.x));
        put8(out, uint32_t(room.y));
        put8(out, uint32_t(room.w));
        put8(out, uint32_t(room.h));
        // No cell count is written; the length follows from w and h. A mismatch would shift
        // everything after the cells.
        out.append(room.cells.begin(), room.cells.end());
        put8(out, uint32_t(room.phases.size()));
        for (const std::string& phase : room.phases) putText(out, phase);
        // The unit count takes two bytes, whereas the phase count takes one.
        put16(out, uint32_t(room.units.size()));
        for (const wwUnitState& unit : room.units) {
            put8(out, unit.flags);
            put8(out, unit.symbol);
            put8(out, unit.kept);
            put8(out, unit.x);
            put8(out, unit.y);
            put16(out, uint16_t(unit.value));
            putText(out, unit.name);
        }
    }
    return out;
}

// `out` keeps its old content when the check fails.
bool wwEncodeWorld(const wwWorld& world, std::string& out, std::string& why) {
    if (!wwCheckWorld(world, why)) return false;
    out = wwEncodeUnchecked(world);
    return true;
}

// `out` is reset first and filled as lines are read, so after a fault it holds a partial world.
bool wwParseWorldSource(const std::string& text, const std::string& fileName, wwWorld& out,
                        std::string& why) {
    out = wwWorld();
    // Runs parallel to out.rooms, so that a check made after the last line can still name the line
    // where the room began.
    std::vector<int32_t> roomLines;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    // Returns false in every case, which lets callers report and leave in one statement.
    auto fault = [&](int32_t at, const std::string& what) {
        why = fileName + ":" + std::to_string(at) + ": " + what;
        return false;
    };
    int32_t rowsRead = 0;
    bool sawWorld = false;
    while (std::getline(lines, line)) {
        ++number;
        // A word starting with '#' begins a comment, except a cell "#XX" of a row.
        std::istringstream wordsIn(line);
        std::vector<std::string> words;
        for (std::string word; wordsIn >> word;) {
            // In a row, a three-character word starting with '#' is kept as a cell even if it was
            // meant as a comment; "#no" then fails in parseCell.
            if (word[0] == '#' && !(!words.empty() && words[0] == "row" && word.size() == 3)) break;
            words.push_back(word);
        }
        if (words.empty()) continue;
        const std::string& verb = words[0];
        int64_t v[5] = {};
        if (verb == "world") {
            if (sawWorld || !out.rooms.empty())
                return fault(number, "\"world\" comes once, before the rooms");
            if (words.size() != 3 || !parseNumber(words[1], INT32_MIN, UINT32_MAX, v[0]) ||
                !parseNumber(words[2], INT32_MIN, UINT32_MAX, v[1]))
                return fault(number, "world A B");
            // The range takes signed and unsigned spellings alike: -1 and 4294967295 store the
            // same 32 bits.
            out.headerA = int32_t(uint32_t(v[0]));
            out.headerB = int32_t(uint32_t(v[1]));
            sawWorld = true;
        } else if (verb == "room") {
            if (words.size() < 6 || words.size() > 7 || !parseNumber(words[2], 0, 255, v[0]) ||
                !parseNumber(words[3], 0, 255, v[1]) || !parseNumber(words[4], 1, vqRoom::maxSide, v[2]) ||
                !parseNumber(words[5], 1, vqRoom::maxSide, v[3]) ||
                (words.size() == 7 && !parseNumber(words[6], 0, 255, v[4])))
                return fault(number, "room NAME X Y W H [KEPT], W and H 1..32");
            wwRoom room;
            room.name = words[1] == "-" ? "" : words[1];
            room.x = int32_t(v[0]);
            room.y = int32_t(v[1]);
            room.w = int32_t(v[2]);
            room.h = int32_t(v[3]);
            // v is zeroed for each line, so a missing KEPT gives 0.
            room.kept = uint8_t(v[4]);
            out.rooms.push_back(room);
            roomLines.push_back(number);
            rowsRead = 0;
        } else if (out.rooms.empty()) {
            // This comes before the remaining verbs are told apart, so a misspelled first
            // statement is reported as standing before the first room.
            return fault(number, "\"" + verb + "\" before the first room");
        } else if (verb == "row") {
            wwRoom& room = out.rooms.back();
            if (rowsRead >= room.h) return fault(number, "more than " + std::to_string(room.h) + " rows");
            if (int32_t(words.size()) - 1 != room.w)
                return fault(number, "a row of " + std::to_string(room.w) + " cells");
            for (size_t i = 1; i < words.size(); ++i) {
                uint8_t cell = 0;
                if (!parseCell(words[i], cell)) return fault(number, "bad cell \"" + words[i] + "\"");
                room.cells.push_back(cell);
            }
            ++rowsRead;
        } else if (verb == "phase") {
            if (words.size() != 2) return fault(number, "phase NAME");
            out.rooms.back().phases.push_back(words[1] == "-" ? "" : words[1]);
        } else if (verb == "unit") {
            wwUnitState unit;
            std::string what;
            if (!parseUnit(words, unit, what)) return fault(number, what);
            out.rooms.back().units.push_back(unit);
        } else {
            return fault(number, "unknown statement \"" + verb + "\"");
        }
    }
    // Whole-room rules wait until here because row, phase and unit lines may come in any order
    // after their room line. A fault found now names the room's line, even if a later unit line
    // caused it.
    std::set<std::string> names;
    for (size_t i = 0; i < out.rooms.size(); ++i) {
        const wwRoom& room = out.rooms[i];
        std::string what;
        if (!checkRoom(room, what)) return fault(roomLines[i], what);
        if (!room.name.empty() && !names.insert(room.name).second)
            return fault(roomLines[i], "a second room named \"" + room.name + "\"");
    }
    return true;
}

// A failed parse skips the encoding, so `why` comes from the step that failed.
bool wwCompileWorldSource(const std::string& text, const std::string& fileName, std::string& out,
                          std::string& why) {
    wwWorld world;
    return wwParseWorldSource(text, fileName, world, why) && wwEncodeWorld(world, out, why);
}
