#pragma once
// What the data check reads of the trees: the event files of each language cut into their
// sections and tokens as the event reader reads them, the rooms' sources, the world source and the
// configuration sections it needs.

#include "tools/datacheck/data_check.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class znTextTable;
class znTextTableRow;

namespace dc {

// ---- languages: "NAME.EXT" serves every language without its own "NAME@CODE.EXT".

// The language codes of the package, "en" first.
const std::vector<std::string>& languageCodes();
// The file a language reads for a base name ("text/words.txt"): its own, else the base; "" when
// neither exists. `ownLanguage` is the code of the file (the base counts as "en").
std::string fileOfLanguage(const Files& data, const std::string& base, const std::string& code,
                           std::string& ownLanguage);
// The base names of the files of a folder with an extension ("text", ".zneve" -> "text/r01.zneve"),
// sorted, without their language variants.
std::vector<std::string> baseFiles(const Files& data, const std::string& folder,
                                   const std::string& extension);
// "text/r01.zneve" -> "r01".
std::string stemOf(const std::string& path);

// ---- event files

struct Token {
    enum Kind : int32_t { text, command, call, section, lineEnd, end, bad };
    Kind kind = end;
    size_t at = 0, next = 0;         // where it begins, where the next one does
    uint32_t code = 0;               // text: the character (packed UTF-8, as the fonts take it)
    std::string name;                // command: its four letters; call, section: the label
    std::vector<std::string> params; // command: as read, trailing blanks cut
    int32_t row = -1;                // command: its row of the command table
    std::string why;                 // bad: what does not read
};

struct EventFile {
    std::string path;                                     // as the tree names it ("text/r01@ja.zneve")
    std::string name;                                     // the base name ("r01")
    std::string language;                                 // the file's own
    std::string text;                                     // without a byte-order mark
    std::vector<std::pair<std::string, size_t>> sections; // in file order
    std::vector<size_t> lineStarts;

    // The first section of the name; false when none.
    bool find(const std::string& section, size_t& offset) const;
    // The section an offset lies in ("" before the first), and its line (1-based).
    std::string sectionAt(size_t at) const;
    int32_t lineAt(size_t at) const;
    // The token at an offset, as the runner reads it; "//" comments and TABs are passed over.
    Token token(size_t at) const;
    // The two lines after a choice (jmpS) from `at` (the end of the command): their texts and where
    // the text after them goes on; false for a line that does not read.
    bool choiceLines(size_t at, std::string (&texts)[2], size_t& after) const;
    // The line breaks before `at` skipped, whether a key wait or a choice follows.
    bool nextLineContinues(size_t at) const;
};

bool readEventFile(const std::string& path, const std::string& bytes, EventFile& out);

// The sections whose first line the game reads as a text of its own, never run as events: the map's
// room names "rm-NAME" and the save storage's status lines "sv_...".
bool isTextSection(const std::string& name);
// That line: from the section's start to the first line end or '<'.
std::string sectionText(const EventFile& file, size_t offset);

// The event files of one language: the resident "fix" and "explain", then every other file.
struct Script {
    std::string language;
    std::vector<EventFile> files;
    std::set<size_t> resident; // indices into files
    // A section seen from a file: its own sections first, then the resident files'.
    bool resolve(size_t fromFile, const std::string& section, size_t& file, size_t& offset) const;
    // The file of a room's (or scene's) events, files.size() when there is none.
    size_t fileNamed(const std::string& name) const;
};
Script readScript(const Files& data, const std::string& language, std::vector<Refusal>& refusals,
                  const std::string& prefix);

// ---- rooms and the world

struct PlacedUnit {
    int32_t type = 0;
    std::string name;
    int32_t line = 0;
    int32_t param = 0;
};
struct RoomSource {
    std::string path; // "src/r01.room"
    std::string name;
    std::vector<std::pair<std::string, int32_t>> images; // back and layer images with their lines
    std::vector<PlacedUnit> units;
    // The names units answer to: placed names, an edge line's with its prefix, a marker's "pos1".
    std::set<std::string> unitNames() const;
};
std::map<std::string, RoomSource> readRooms(const Files& data);
// The world's rooms with their phases (world sources of src/); false with `why` when one does not
// read.
bool readWorld(const Files& data, std::map<std::string, std::vector<std::string>>& rooms, std::string& why);
// The room the world map leads to from ROOM's side 'L', 'U', 'R' or 'D' (a gate's way, closed rooms
// included: the nearest room on that side whose rows or columns overlap, the smaller offset along
// the side first); empty when there is none or the world does not read.
std::string worldNeighbour(const Files& data, const std::string& room, char side);

// ---- text tables

// A text table in one of the files' forms (separator, blank trimming), read from bytes.
bool readTable(const std::string& bytes, char separator, bool trim, znTextTable& table);
// A row's cell, "" for an empty or missing one.
std::string cell(const znTextTableRow& row, int32_t i);
// The line a row of the table stands on.
int32_t rowLine(const std::string& bytes, int32_t row);

// ---- configuration

// Section "NAME" of a tree (system/NAME.ini) as key-value pairs of its first two cells; false when
// the file is missing or does not read.
bool readSection(const Files& files, const std::string& name, std::map<std::string, std::string>& out);
// An entry of a group by name, whatever its extension or language ("img", "dsky").
bool hasEntry(const Files& data, const Files& generated, const std::string& group, const std::string& name);

} // namespace dc
