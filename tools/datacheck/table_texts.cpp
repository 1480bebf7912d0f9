// The texts the game reads from tables (the words, the area names, the manual, the staff rolls and
// the window's title): a separator inside a text cuts it where the reader takes one cell, and the
// manual may name only keys of buttons the game uses.
#include "tools/datacheck/data_check.h"
#include "tools/datacheck/data_parts.h"

#include "app/scenes/field_scene.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "field/units/player/player_behaviour.h"
#include "ui/input/input.h"

#include <cctype>
#include <set>

namespace dc {

namespace {

// How a table's reader takes a row.
enum class Reader { word, manual, roll };

struct Table {
    std::string path;
    char separator;
    bool trim;
    Reader reader;
};

std::vector<Table> tables(const Files& data) {
    std::vector<Table> out = {{"text/words.txt", ';', true, Reader::word},
                              {"text/areas.txt", '=', false, Reader::word},
                              {"text/manual.txt", ';', false, Reader::manual}};
    for (const std::string& base : baseFiles(data, "text", ".txt"))
        if (base != "text/words.txt" && base != "text/areas.txt" && base != "text/manual.txt")
            out.push_back({base, ';', true, Reader::roll});
    return out;
}

// The cells from the second on as the file had them, the separator between.
std::string joined(const znTextTableRow& row, int32_t from, char separator) {
    std::string out;
    for (int32_t c = from; c < row.cellCount; ++c) {
        if (c > from) out.push_back(separator);
        out.append(cell(row, c));
    }
    return out;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A row whose text the separator cuts: a word, an area name or a manual line is its second cell
// alone, and the staff roll leaves out a row of three cells or more.
void refuseCut(const Table& t, const znTextTableRow& row, Refusal where, std::vector<Refusal>& out) {
    // Appended piece by piece: GCC 12 warns falsely on a literal plus a string here.
    std::string& what = where.what;
    what.append("the separator '").push_back(t.separator);
    if (t.reader == Reader::roll)
        what.append("' cuts the row ")
            .append(quoted(joined(row, 1, t.separator)))
            .append(" into ")
            .append(std::to_string(row.cellCount))
            .append(" cells: the roll leaves it out");
    else
        what.append("' cuts the text after ")
            .append(quoted(cell(row, 1)))
            .append(": the game leaves out ")
            .append(quoted(joined(row, 1, t.separator).substr(cell(row, 1).size())));
    out.push_back(std::move(where));
}

void checkCuts(const Files& data, const std::string& prefix, std::vector<Refusal>& out) {
    for (const Table& t : tables(data)) {
        std::set<std::string> done;
        for (const std::string& code : languageCodes()) {
            std::string own;
            const std::string path = fileOfLanguage(data, t.path, code, own);
            if (path.empty() || !done.insert(path).second) continue;
            const std::string& bytes = data.at(path);
            znTextTable table;
            // A table that does not read is the fitting check's to name.
            if (!readTable(bytes, t.separator, t.trim, table)) continue;
            int32_t page = 1, group = 0;
            for (int32_t r = 0; r < table.rowCount; ++r) {
                const znTextTableRow& row = table.rows[r];
                const std::string first = cell(row, 0);
                Refusal where{prefix + path, first, rowLine(bytes, r), own, ""};
                if (t.reader == Reader::manual) {
                    if (first == "/") ++page;
                    if (first == "//" || first == "/" || first == "img") continue;
                    where.section = "page " + std::to_string(page);
                } else if (t.reader == Reader::roll) {
                    if (row.cellCount == 2 && cell(row, 1) == "*group") ++group;
                    if (first.rfind("//", 0) == 0) continue;
                    where.section = "group " + std::to_string(group);
                }
                if (row.cellCount > 2) refuseCut(t, row, where, out);
            }
        }
    }
    // The window's title, which the toolbar shows.
    const auto app = data.find("system/app.ini");
    znTextTable table;
    if (app == data.end() || !readTable(app->second, '=', true, table)) return;
    for (int32_t r = 0; r < table.rowCount; ++r)
        if (cell(table.rows[r], 0) == "name" && table.rows[r].cellCount > 2)
            refuseCut({"system/app.ini", '=', true, Reader::word}, table.rows[r],
                      {prefix + "system/app.ini", "name", rowLine(app->second, r), "", ""}, out);
}

// ---- the keys of the manual

// A letter or digit of the alphabets a word is spelt in (ASCII, the Latin letters with marks,
// Greek and Cyrillic): "vêm" is one word. Kana, ideographs and punctuation stand between words.
bool wordCode(uint32_t code) {
    if (code < 0x80) return std::isalnum(static_cast<int>(code)) != 0;
    return (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) || (code >= 0x370 && code <= 0x52F);
}

// The code points of a text with the byte each begins at; an invalid sequence ends it.
std::vector<std::pair<uint32_t, size_t>> codePoints(const std::string& text) {
    std::vector<std::pair<uint32_t, size_t>> out;
    for (size_t at = 0; at < text.size();) {
        uint32_t packed = 0;
        int32_t length = 0;
        if (!utf8Char(text.c_str() + at, &packed, &length) || length <= 0) break;
        // utf8Char gives the bytes packed, as the fonts take them: the value is in their low bits.
        uint32_t code = length == 1 ? packed : (packed >> (8 * (length - 1))) & (0x7Fu >> length);
        for (int32_t i = length - 2; i >= 0; --i) code = code << 6 | ((packed >> (8 * i)) & 0x3F);
        out.emplace_back(code, at);
        at += size_t(length);
    }
    return out;
}

uint32_t folded(uint32_t code) {
    return code < 0x80 ? uint32_t(std::tolower(static_cast<int>(code))) : code;
}

// Where `key` stands in `text` as a word of its own (ASCII letters compared without case), the
// byte it begins at and its length; false when nowhere.
bool findKey(const std::string& text, const std::string& key, size_t& at, size_t& length) {
    const auto t = codePoints(text), k = codePoints(key);
    if (k.empty()) return false;
    for (size_t i = 0; i + k.size() <= t.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < k.size() && same; ++j) same = folded(t[i + j].first) == folded(k[j].first);
        if (!same) continue;
        const size_t end = i + k.size();
        if ((i > 0 && wordCode(t[i - 1].first) && wordCode(k.front().first)) ||
            (end < t.size() && wordCode(t[end].first) && wordCode(k.back().first)))
            continue;
        at = t[i].second;
        length = (end < t.size() ? t[end].second : text.size()) - at;
        return true;
    }
    return false;
}

void checkManualKeys(const Files& data, const std::string& prefix, std::vector<Refusal>& out) {
    std::map<std::string, std::string> bindings;
    if (!readSection(data, "key-default", bindings)) return;
    // The keys of section "key-default" bound to a button that no one reads: the player's
    // behaviour takes the arrows and jump, the command menu (and every list and talk after it) the
    // menu button, the arrows, OK and cancel.
    constexpr uint32_t used = playerButtons | commandMenuButtons;
    constexpr int32_t firstKeyName = 1 + inputPadCount;
    std::vector<std::pair<std::string, std::string>> unused; // the key's label, its binding's name
    for (int32_t i = 0; i < inputKeyCount; ++i) {
        const std::string name = bindingNameTable[firstKeyName + i];
        const auto it = bindings.find(name);
        if ((inputKeyButtons[i] & used) == 0 && it != bindings.end() && !it->second.empty() &&
            it->second != "no-use")
            unused.emplace_back(it->second, name);
    }
    std::set<std::string> done;
    for (const std::string& code : languageCodes()) {
        std::string own;
        const std::string path = fileOfLanguage(data, "text/manual.txt", code, own);
        if (path.empty() || !done.insert(path).second) continue;
        const std::string& bytes = data.at(path);
        znTextTable table;
        if (!readTable(bytes, ';', false, table)) continue;
        int32_t page = 1;
        for (int32_t r = 0; r < table.rowCount; ++r) {
            const znTextTableRow& row = table.rows[r];
            const std::string first = cell(row, 0);
            if (first == "/") ++page;
            if (first == "//" || first == "/" || first == "img" || row.cellCount < 2) continue;
            const std::string line = cell(row, 1);
            for (const auto& [label, name] : unused) {
                size_t at = 0, length = 0;
                if (!findKey(line, label, at, length)) continue;
                out.push_back({prefix + path, "page " + std::to_string(page), rowLine(bytes, r), own,
                               "the line " + quoted(line) + " names the key " + quoted(line.substr(at, length)) +
                                   ", bound as " + name +
                                   " to a button that neither the player nor the command menu uses"});
            }
        }
    }
}

} // namespace

std::vector<Refusal> checkTables(const Files& data, const std::string& prefix) {
    std::vector<Refusal> out;
    checkCuts(data, prefix, out);
    checkManualKeys(data, prefix, out);
    return out;
}

} // namespace dc
