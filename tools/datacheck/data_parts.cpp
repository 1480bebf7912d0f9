/*
 * Turns a tree of files held in memory as paths and bytes into parts that checks can query: event
 * scripts, rooms with their placed units, world layout, text tables and settings. Scripts take the
 * longest way: base names are collected, one language's file is chosen for each, and a scan
 * registers its section headers before it joins a Script. From then on sections, tokens and line
 * numbers share one measure, the byte offset into EventFile::text. Rooms, worlds and settings are
 * parsed straight from the bytes at each call. Failures come back as return values, a reason
 * string or a Refusal entry.
 */
#include "tools/datacheck/data_parts.h"

#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "field/world/write/world_write.h"
#include "game/script/command_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace dc {

// ---- languages

const std::vector<std::string>& languageCodes() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> out;
        for (int32_t i = 0; i < languageCount; ++i) out.emplace_back(languageTable[i].code);
        return out;
    }();
    return codes;
}

std::string fileOfLanguage(const Files& data, const std::string& base, const std::string& code,
                           std::string& ownLanguage) {
    const size_t dot = base.rfind('.');
    const std::string own = base.substr(0, dot) + "@" + code + base.substr(dot);
    if (code != "en" && data.count(own)) {
        ownLanguage = code;
        return own;
    }
    ownLanguage = "en";
    return data.count(base) ? base : "";
}

std::vector<std::string> baseFiles(const Files& data, const std::string& folder,
                                   const std::string& extension) {
    // The set folds the language variants of one file into a single sorted entry. A base is listed
    // even when only a variant such as "fix@de" exists, so the returned path itself may be absent
    // from the data.
    std::set<std::string> out;
    for (const auto& [path, bytes] : data) {
        if (path.compare(0, folder.size() + 1, folder + "/") != 0 || path.size() <= extension.size() ||
            path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const std::string name =
            path.substr(folder.size() + 1, path.size() - folder.size() - 1 - extension.size());
        // Only files directly in the folder count, not those in its subfolders.
        if (name.empty() || name.find('/') != std::string::npos) continue;
        out.insert(folder + "/" + name.substr(0, name.find('@')) + extension);
    }
    return {out.begin(), out.end()};
}

std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    return name.substr(0, name.find('@'));
}

// ---- event files

namespace {

bool lineEndAt(const std::string& t, size_t at) {
    return at < t.size() && (t[at] == '\r' || t[at] == '\n');
}

// One bracketed parameter from `at` ('[' first, ';' after): up to ';' or ']' on its line, trailing
// blanks cut; the last one also steps over its ']'.
bool readParam(const std::string& t, size_t& at, bool first, bool last, std::string& out) {
    out.clear();
    if (at >= t.size() || t[at] != (first ? '[' : ';')) return false;
    size_t i = at + 1;
    while (i < t.size() && t[i] != ';' && t[i] != ']') {
        if (lineEndAt(t, i)) return false;
        out += t[i++];
    }
    // Text that runs out before a ';' or ']' is no parameter.
    if (i >= t.size()) return false;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (last) {
        if (t[i] != ']') return false;
        ++i;
    }
    // The position moves only on success. For "[a;b]" the first call stops on the ';', where the
    // second must start, and the second steps past the ']'. Too few parameters fail on the missing
    // ';', too many on the missing ']'.
    at = i;
    return true;
}

} // namespace

// The first header wins when a name occurs twice. On a miss the offset is left untouched.
bool EventFile::find(const std::string& section, size_t& offset) const {
    for (const auto& [named, at] : sections)
        if (named == section) {
            offset = at;
            return true;
        }
    return false;
}

// Sections are kept in file order, so the last one starting at or before the offset holds it. A
// start lies behind its header, so an offset within a header still belongs to the section before;
// ahead of the first section the result is empty.
std::string EventFile::sectionAt(size_t at) const {
    std::string found;
    for (const auto& [named, start] : sections)
        if (start <= at) found = named;
    return found;
}

int32_t EventFile::lineAt(size_t at) const {
    return static_cast<int32_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), at) -
                                lineStarts.begin());
}

// Skips tabs and comments, then reads one token; its at is where the token itself begins. A bad
// token carries the reason in why, but its next is not set here, so reading can't go on from it.
Token EventFile::token(size_t at) const {
    const std::string& t = text;
    Token k;
    for (;;) {
        k = Token{};
        k.at = at;
        if (at >= t.size()) {
            k.kind = Token::end;
            k.next = at;
            return k;
        }
        const char c = t[at];
        if (c == '\t') {
            ++at;
            continue;
        }
        if (c == '/' && at + 1 < t.size() && t[at + 1] == '/') {
            // To the end of the line, its line end included.
            while (at < t.size() && !lineEndAt(t, at)) ++at;
            // The comment takes its line end with it, so no lineEnd token follows: "ab// note" and
            // "cd" on the next line read as one run of text.
            if (at < t.size()) at += t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        break;
    }
    const char c = t[at];
    if (c == '*' && at + 1 < t.size() && t[at + 1] == '[') {
        size_t i = at + 1;
        if (!readParam(t, i, true, true, k.name)) {
            k.kind = Token::bad;
            k.why = "a section header that does not read";
            return k;
        }
        // The line end after a header belongs to the header, so the section's offset points at its
        // first line of content.
        if (lineEndAt(t, i)) i += t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
        k.kind = Token::section;
        k.next = i;
        return k;
    }
    // Has to come before the plain '<' case, which would take the bracket for the first letter of
    // a command.
    if (c == '<' && at + 1 < t.size() && t[at + 1] == '[') {
        size_t i = at + 1;
        if (!readParam(t, i, true, true, k.name)) {
            k.kind = Token::bad;
            k.why = "a call whose label does not read";
            return k;
        }
        k.kind = Token::call;
        k.next = i;
        return k;
    }
    if (c == '<') {
        int32_t row = 0;
        // The length test comes first, so the lookup is reached only with four characters after
        // the '<'.
        if (t.size() - at < 5 || !findScriptCommand(row, t.data() + at + 1)) {
            k.kind = Token::bad;
            k.why = "no command " + t.substr(at, std::min<size_t>(5, t.size() - at));
            return k;
        }
        k.kind = Token::command;
        k.row = row;
        k.name = t.substr(at + 1, 4);
        size_t i = at + 5;
        // The table decides how many parameters must follow. With a count of 0 no bracket is read
        // and the next token starts right behind the four letters; with 1 the same parameter is
        // both first and last.
        const int32_t count = scriptCommandTable[row].readCount;
        for (int32_t p = 0; p < count; ++p) {
            std::string param;
            if (!readParam(t, i, p == 0, p == count - 1, param)) {
                k.kind = Token::bad;
                k.why = "the parameters of <" + k.name + " do not read";
                return k;
            }
            k.params.push_back(param);
        }
        k.next = i;
        return k;
    }
    if (c == '>' || c == '\r' || c == '\n') {
        k.kind = Token::lineEnd;
        // The code tells a written '>' from a real line break. A '>' at the end of a line
        // therefore gives two lineEnd tokens, one for itself and one for the break.
        k.code = c == '>' ? '>' : 0;
        k.next = at + (c == '\r' && at + 1 < t.size() && t[at + 1] == '\n' ? 2 : 1);
        return k;
    }
    int32_t length = 0;
    if (!utf8Char(t.c_str() + at, &k.code, &length) || length <= 0) {
        k.kind = Token::bad;
        k.why = "text that is not UTF-8";
        return k;
    }
    k.kind = Token::text;
    k.next = at + static_cast<size_t>(length);
    return k;
}

// Reads the two lines below a command, each made of optional tabs, a ';' and the raw text up to
// the line end. On success after is the start of the line that follows; on failure it is
// unchanged, though texts may already be partly filled.
bool EventFile::choiceLines(size_t at, std::string (&texts)[2], size_t& after) const {
    const std::string& t = text;
    while (at < t.size() && !lineEndAt(t, at)) ++at; // the rest of the command's line
    for (std::string& choice : texts) {
        if (at < t.size()) at += t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n' ? 2 : 1;
        while (at < t.size() && t[at] == '\t') ++at;
        if (at >= t.size() || t[at] != ';') return false;
        ++at;
        choice.clear();
        while (at < t.size() && !lineEndAt(t, at)) choice += t[at++];
        // The limit counts bytes, not characters: 63 pass, 64 fail, and an accented letter in
        // UTF-8 uses up two or more.
        if (choice.size() > 63) return false;
    }
    if (at < t.size()) at += t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n' ? 2 : 1;
    after = at;
    return true;
}

// Blank lines are passed over, but a tab or comment ahead of the '<' makes the answer false. The
// offset must not lie beyond the text, because the unsigned subtraction below would wrap.
bool EventFile::nextLineContinues(size_t at) const {
    while (lineEndAt(text, at)) ++at;
    if (text.size() - at < 5 || text[at] != '<') return false;
    const std::string code = text.substr(at + 1, 4);
    return code == "blNE" || code == "jmpS" || code == "nodc" || code == "nodE";
}

bool readEventFile(const std::string& path, const std::string& bytes, EventFile& out) {
    out = EventFile{};
    out.path = path;
    out.name = stemOf(path);
    // The byte order mark goes before anything is measured, so offsets count from the first real
    // character.
    out.text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    out.lineStarts.push_back(0);
    for (size_t i = 0; i < out.text.size(); ++i) {
        // The CR of a CR LF pair is passed over so that the pair starts one line, not two:
        // "a\r\nb" has starts 0 and 3.
        if (out.text[i] == '\r' && i + 1 < out.text.size() && out.text[i + 1] == '\n') continue;
        if (out.text[i] == '\r' || out.text[i] == '\n') out.lineStarts.push_back(i + 1);
    }
    // The reader's load scan: tags are read whole, headers registered wherever they stand.
    size_t at = 0;
    const std::string& t = out.text;
    while (at < t.size()) {
        if (t[at] == '<' || (t[at] == '*' && at + 1 < t.size() && t[at + 1] == '[')) {
            // A comment is no comment to this scan: the tag is read where it stands.
            const Token k = out.token(at);
            // One unreadable tag refuses the whole file, even when it stands behind "//". A header
            // there is registered like any other.
            if (k.kind == Token::bad) return false;
            if (k.kind == Token::section) out.sections.emplace_back(k.name, k.next);
            at = k.next;
            continue;
        }
        int32_t length = 0;
        uint32_t code = 0;
        if (t[at] == '\r' || t[at] == '\n') {
            ++at;
        } else if (!utf8Char(t.c_str() + at, &code, &length) || length <= 0) {
            return false;
        } else {
            at += static_cast<size_t>(length);
        }
    }
    return true;
}

bool isTextSection(const std::string& name) {
    return name.compare(0, 3, "rm-") == 0 || name.compare(0, 3, "sv_") == 0;
}

// Gives the rest of one line only, cut short at the first '<'. A section that opens with a tag or
// a blank line gives an empty text.
std::string sectionText(const EventFile& file, size_t offset) {
    const size_t end = file.text.find_first_of("\r\n<", offset);
    return file.text.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

// A section in the asking file hides one of the same name in a resident file. An index past the
// end is allowed, so a miss from fileNamed can be passed in; then only the resident files are
// searched.
bool Script::resolve(size_t fromFile, const std::string& section, size_t& file, size_t& offset) const {
    if (fromFile < files.size() && files[fromFile].find(section, offset)) {
        file = fromFile;
        return true;
    }
    for (const size_t r : resident)
        if (files[r].find(section, offset)) {
            file = r;
            return true;
        }
    return false;
}

size_t Script::fileNamed(const std::string& name) const {
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].name == name) return i;
    // The file count stands for "not found", so compare the result with files.size() before
    // indexing.
    return files.size();
}

Script readScript(const Files& data, const std::string& language, std::vector<Refusal>& refusals,
                  const std::string& prefix) {
    Script s;
    s.language = language;
    std::vector<std::string> bases = baseFiles(data, "text", ".zneve");
    // The resident files first, as the reader loads them.
    std::stable_partition(bases.begin(), bases.end(), [](const std::string& b) {
        return b == "text/fix.zneve" || b == "text/explain.zneve";
    });
    for (const std::string& base : bases) {
        std::string own;
        const std::string path = fileOfLanguage(data, base, language, own);
        // Happens when a base is known only through a variant in some other language.
        if (path.empty()) continue;
        EventFile f;
        if (!readEventFile(path, data.at(path), f)) {
            refusals.push_back(
                {prefix + path, "", 0, own, "the event file does not read (a tag or its text)"});
            continue;
        }
        // Set after readEventFile, which resets the whole EventFile. It can be "en" while the
        // Script's language is another, where the base file was used instead.
        f.language = own;
        // The size before the push is the index this file is about to get. Refused files never
        // enter the list, so the indexes stay in step.
        if (f.name == "fix" || f.name == "explain") s.resident.insert(s.files.size());
        s.files.push_back(std::move(f));
    }
    return s;
}

// ---- rooms and the world

std::set<std::string> RoomSource::unitNames() const {
    static const char* const edges[] = {"toL2", "toU2", "toR2", "toD2"};
    std::set<std::string> out;
    for (const PlacedUnit& u : units) {
        if (!u.name.empty()) out.insert(u.name);
        // Types 27 to 30 pick the edge prefix by position: type 28 named "a" adds both "a" and
        // "toU2a", and without a name just "toU2".
        if (u.type >= 27 && u.type <= 30) out.insert(edges[u.type - 27] + u.name);
        if (u.type == 59 && u.name.empty()) out.insert("pos1");
    }
    return out;
}

// Rooms are keyed by the name on their "room" line, or by the file's stem without one. When two
// files give the same name, the later path replaces the earlier.
std::map<std::string, RoomSource> readRooms(const Files& data) {
    std::map<std::string, RoomSource> rooms;
    for (const auto& [path, bytes] : data) {
        if (path.compare(0, 4, "src/") != 0 || path.size() < 10 ||
            path.compare(path.size() - 5, 5, ".room") != 0)
            continue;
        RoomSource room;
        room.path = path;
        room.name = stemOf(path);
        std::istringstream in(bytes);
        int32_t number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            // The empty test must come first, as w[0] does not exist on a blank line.
            if (w.empty() || w[0][0] == '#') continue;
            if (w[0] == "room" && w.size() > 1) room.name = w[1];
            if (w[0] == "back" && w.size() > 1 && w[1] != "-") room.images.emplace_back(w[1], number);
            if (w[0] == "layer" && w.size() > 2 && w[2] != "-") room.images.emplace_back(w[2], number);
            if (w[0] == "place" && w.size() > 1) {
                PlacedUnit u;
                u.type = std::atoi(w[1].c_str());
                u.line = number;
                // The options may stand in any order and the last of a kind wins. Words are split
                // at blanks, so a name can't contain one.
                for (const std::string& word : w)
                    if (word.compare(0, 5, "name=") == 0) u.name = word.substr(5);
                    else if (word.compare(0, 6, "param=") == 0) u.param = std::atoi(word.c_str() + 6);
                room.units.push_back(u);
            }
        }
        rooms[room.name] = room;
    }
    return rooms;
}

// Stops at the first source that does not parse, with rooms still holding what earlier files gave.
// A room name met again takes the later phases.
bool readWorld(const Files& data, std::map<std::string, std::vector<std::string>>& rooms, std::string& why) {
    rooms.clear();
    for (const auto& [path, bytes] : data) {
        if (path.compare(0, 4, "src/") != 0 || path.size() < 11 ||
            path.compare(path.size() - 7, 7, ".znwsrc") != 0)
            continue;
        wwWorld world;
        if (!wwParseWorldSource(bytes, path, world, why)) return false;
        for (const wwRoom& r : world.rooms)
            if (!r.name.empty()) rooms[r.name] = r.phases;
    }
    return true;
}

std::string worldNeighbour(const Files& data, const std::string& room, char side) {
    std::vector<wwRoom> rooms;
    for (const auto& [path, bytes] : data) {
        if (path.compare(0, 4, "src/") != 0 || path.size() < 11 ||
            path.compare(path.size() - 7, 7, ".znwsrc") != 0)
            continue;
        wwWorld world;
        std::string why;
        if (!wwParseWorldSource(bytes, path, world, why)) return "";
        rooms.insert(rooms.end(), world.rooms.begin(), world.rooms.end());
    }
    // Pointers into the list are taken only now that it is complete; adding rooms could move its
    // elements.
    const wwRoom* from = nullptr;
    for (const wwRoom& r : rooms)
        if (r.name == room) from = &r;
    if (!from) return "";
    const bool across = side == 'L' || side == 'R';
    const wwRoom* best = nullptr;
    int32_t bestDistance = 0, bestOffset = 0;
    for (const wwRoom& r : rooms) {
        if (&r == from) continue;
        // The rooms must share some extent on the other axis. With the start at y 0 and height 10,
        // a room at y 9 counts for 'L' or 'R', but one at y 10 only touches and does not.
        const bool overlap = across ? r.y < from->y + from->h && from->y < r.y + r.h
                                    : r.x < from->x + from->w && from->x < r.x + r.w;
        // Distance runs between the rooms' origins, not their facing edges, with y growing
        // downwards. Any side other than 'L', 'U' or 'R' is taken as down.
        const int32_t distance = side == 'L' ? from->x - r.x : side == 'R' ? r.x - from->x
                                 : side == 'U' ? from->y - r.y : r.y - from->y;
        if (!overlap || distance <= 0) continue;
        const int32_t offset = std::abs(across ? r.y - from->y : r.x - from->x);
        // The nearest room wins, and at equal distance the one less shifted sideways: of two rooms
        // 20 away with offsets 5 and 0, the second is taken in either order.
        if (!best || distance < bestDistance || (distance == bestDistance && (offset < bestOffset || offset == 0))) {
            best = &r;
            bestDistance = distance;
            bestOffset = offset;
        }
    }
    return best ? best->name : "";
}

// ---- text tables

bool readTable(const std::string& bytes, char separator, bool trim, znTextTable& table) {
    table.setForm(separator);
    table.trim = trim ? 1 : 0;
    znStream stream;
    return stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) && table.load(&stream);
}

// A cell beyond the row's end and a null cell both read as empty text. The index is not checked
// from below, so it must be 0 or more.
std::string cell(const znTextTableRow& row, int32_t i) {
    return i < row.cellCount && row.cells[i] ? row.cells[i] : "";
}

int32_t rowLine(const std::string& bytes, int32_t row) {
    // Every line break the table reads (CR LF, a lone CR, a lone LF) starts a row, a blank line's
    // too; the lines are counted by LF.
    int32_t line = 1;
    for (size_t i = 0, rows = 0; i < bytes.size() && rows < size_t(row); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        if (bytes[i] == '\n' || bytes[i] == '\r') ++rows;
        if (bytes[i] == '\n') ++line;
    }
    return line;
}

// ---- configuration

bool readSection(const Files& files, const std::string& name, std::map<std::string, std::string>& out) {
    out.clear();
    const auto it = files.find("system/" + name + ".ini");
    if (it == files.end()) return false;
    znTextTable table;
    table.setConfigForm();
    znStream stream;
    if (!stream.openMemory(it->second.data(), static_cast<int32_t>(it->second.size())) ||
        !table.load(&stream))
        return false;
    for (int32_t r = 0; r < table.rowCount; ++r) {
        const znTextTableRow& row = table.rows[r];
        if (row.cellCount >= 1 && row.cells[0])
            out[row.cells[0]] = row.cellCount >= 2 && row.cells[1] ? row.cells[1] : "";
    }
    return true;
}

bool hasEntry(const Files& data, const Files& generated, const std::string& group, const std::string& name) {
    const std::string head = group + "/" + name;
    for (const Files* tree : {&data, &generated}) {
        for (auto it = tree->lower_bound(head);
             it != tree->end() && it->first.compare(0, head.size(), head) == 0; ++it) {
            // The name must end here, at its extension or language mark. A path equal to the bare
            // head has no next character and does not count.
            const char after = it->first.size() > head.size() ? it->first[head.size()] : '\0';
            if (after == '.' || after == '@') return true;
        }
    }
    return false;
}

} // namespace dc
