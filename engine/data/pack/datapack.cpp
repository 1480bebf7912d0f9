/*
 * Packs folder trees into one data package file, and lists the contents of such a file. dpMain
 * drives the packing: dpReadTree turns first-level folders into groups and their files into
 * entries, dpMergeTree joins further trees to the first, dpCheck refuses what the format cannot
 * hold, and dpEncode lays out the bytes through Writer. dpEncode tests nothing itself, so dpCheck
 * has to pass first. Listing goes the other way, through the import of znCatalog. A failure is a
 * false result with its text in an error string, which the caller hands in empty.
 */
#include "engine/data/pack/datapack.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Holds one row per group to be coded, such as "menu = 10 03", with the two bytes its chain starts
// from in hexadecimal.
constexpr const char* codedListName = "coded.ini";
constexpr const char* sourceFolderName = "src";
// A coded group stores the sizes of names and extensions in one byte, which can state 255 at most.
constexpr size_t codedNameMax = 255;

// A failure shows only in error, and the children found so far are still returned, so callers must
// test error. Sorting makes the package independent of the order in which the file system lists a
// folder.
std::vector<fs::path> sortedChildren(const fs::path& folder, std::string& error) {
    std::vector<fs::path> children;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path());
    if (ec) error = folder.string() + ": cannot be listed (" + ec.message() + ")";
    std::sort(children.begin(), children.end());
    return children;
}

bool readWholeFile(const fs::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = path.string() + ": cannot be read (" + ec.message() + ")";
        return false;
    }
    // Sizes are stored as signed 32-bit fields, so a larger file could not be described.
    if (size > static_cast<uintmax_t>(INT32_MAX)) {
        error = path.string() + ": larger than 2 GiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Opening is not tested before the read: a stream that failed to open yields no bytes and has
    // its fail bit set, which is caught here.
    if (!in.good() && !in.eof()) {
        error = path.string() + ": cannot be read";
        return false;
    }
    return true;
}

// "name@code.ext": the extension after the last '.', the language after the last '@'.
bool parseEntryName(const std::string& file, dpEntry& entry, std::string& error, const fs::path& path) {
    const size_t dot = file.rfind('.');
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    entry.extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    const size_t at = stem.rfind('@');
    // -1 marks an entry for every language, the case of a file name without '@'.
    entry.language = -1;
    if (at != std::string::npos) {
        const std::string code = stem.substr(at + 1);
        entry.language = languageIndexOfCode(code.c_str());
        if (entry.language < 0) {
            error = path.string() + ": unknown language code \"" + code + "\"";
            return false;
        }
        stem.resize(at);
    }
    entry.name = stem;
    return true;
}

// Takes exactly two hexadecimal values up to FF, parted by spaces or tabs. "10 03" gives 0x10 and
// 0x03; "1003" is over 0xFF and "10 03 04" has a third value, so both fail. The outputs are set
// only on success.
bool parseStateBytes(const char* text, uint8_t& previous, uint8_t& key) {
    unsigned values[2];
    int n = 0;
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        if (n == 2) return false;
        char* end = nullptr;
        // strtoul reports overflow through errno and does not clear it on success, so an old value
        // would look like a failure.
        errno = 0;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p || errno || v > 0xFF || (*end && *end != ' ' && *end != '\t')) return false;
        values[n++] = static_cast<unsigned>(v);
        p = end;
    }
    if (n != 2) return false;
    previous = static_cast<uint8_t>(values[0]);
    key = static_cast<uint8_t>(values[1]);
    return true;
}

// Marks the listed groups as coded and gives each its starting bytes. The groups must already be
// in the package, since a row that names no group is an error. Rows before a bad one stay applied,
// so the package is not to be used after a failure.
bool readCodedList(const fs::path& path, dpPackage& package, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    znStream stream;
    if (!file || !stream.attachRead(file)) {
        // A file the stream did not take is closed here.
        if (file) std::fclose(file);
        error = path.string() + ": cannot be read";
        return false;
    }
    znTextTable table;
    table.setConfigForm();
    if (!table.load(&stream)) {
        error = path.string() + ": not a valid UTF-8 table of rows \"group = previous key\"";
        return false;
    }
    std::set<std::string> seen;
    for (int32_t r = 0; r < table.rowCount; ++r) {
        const znTextTableRow& row = table.rows[r];
        // An empty cell is a null pointer; a row of nothing else is skipped, but still counts in
        // the row numbers of the messages, which start at 1.
        bool blank = true;
        for (int32_t c = 0; c < row.cellCount; ++c) blank = blank && !row.cells[c];
        if (blank) continue;
        const std::string where = path.string() + " row " + std::to_string(r + 1);
        if (!row.cells[0] || row.cellCount != 2 || !row.cells[1]) {
            error = where + ": expected \"group = previous key\"";
            return false;
        }
        const std::string group = row.cells[0];
        uint8_t previous = 0, key = 0;
        if (!parseStateBytes(row.cells[1], previous, key)) {
            error = where + ": the state must be two hexadecimal bytes, as in \"10 03\"";
            return false;
        }
        if (!seen.insert(group).second) {
            error = where + ": group \"" + group + "\" is listed twice";
            return false;
        }
        auto it = std::find_if(package.groups.begin(), package.groups.end(),
                               [&](const dpGroup& g) { return g.name == group; });
        if (it == package.groups.end()) {
            error = where + ": there is no group folder \"" + group + "\"";
            return false;
        }
        it->coded = true;
        it->previous = previous;
        it->key = key;
    }
    return true;
}

// As -1, an entry for every language would sort before all the others; as INT32_MAX it comes last.
int32_t languageOrder(int32_t language) {
    return language < 0 ? INT32_MAX : language;
}

// Writes the fields of the format; coded bytes go through the difference coding.
class Writer {
public:
    // Either pointer may be null. Neither is owned, so both must outlive the writer.
    Writer(const std::map<size_t, int32_t>* overrides, std::vector<dpField>* fields)
        : overrides_(overrides), fields_(fields) {}

    void raw(const void* data, size_t n) { out.append(static_cast<const char*>(data), n); }
    // Until endChain, what goes through byte() is coded, and that includes the sizes and counts.
    // raw() goes around the chain.
    void startChain(uint8_t previous, uint8_t key) {
        coded_ = true;
        previous_ = previous;
        key_ = key;
    }
    void endChain() { coded_ = false; }

    // The byte written becomes previous_ for the next one, modulo 256. From previous 0x10 and key
    // 0x03, a 0x61 is written as 0x10 - 0x03 - 0x61 = 0xAC, and a second 0x61 as 0xAC - 0x03 -
    // 0x61 = 0x48. A reader gets a value back as previous - key - stored byte, where previous is
    // the stored byte before it, so bytes must be written in order and once.
    void byte(uint8_t b) {
        if (coded_) {
            const uint8_t in = static_cast<uint8_t>(previous_ - key_ - b);
            previous_ = in;
            b = in;
        }
        out.push_back(static_cast<char>(b));
    }
    void bytes(const std::string& s) {
        for (char c : s) byte(static_cast<uint8_t>(c));
    }
    // Shifting gives the lowest byte first on any machine: 0x00000102 goes out as 02 01 00 00.
    void int32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(u >> (8 * i)));
    }
    void field32(size_t value) {
        int32_t v = static_cast<int32_t>(value);
        note(4, v);
        int32(v);
    }
    // Keeps the low byte alone, so 256 would be written as 0; dpCheck holds the sizes in coded
    // groups to 255.
    void field8(size_t value) {
        int32_t v = static_cast<int32_t>(static_cast<uint8_t>(value));
        note(1, v);
        byte(static_cast<uint8_t>(v));
    }

    std::string out;

private:
    // Notes the offset before the field's bytes are added, then swaps in an override if its number
    // has one. Fields of both widths share one count from 0: the group count is 0, the first
    // group's name size 1, its entry count 2. An override changes the number alone; the data after
    // it keeps its length.
    void note(size_t width, int32_t& v) {
        if (fields_) fields_->push_back({out.size(), width});
        if (overrides_) {
            auto it = overrides_->find(index_);
            if (it != overrides_->end()) v = it->second;
        }
        ++index_;
    }

    const std::map<size_t, int32_t>* overrides_;
    std::vector<dpField>* fields_;
    size_t index_ = 0;
    bool coded_ = false;
    uint8_t previous_ = 0;
    uint8_t key_ = 0;
};

// A value outside the table is shown as a number, -5 as "?-5", and not used as an index.
std::string languageText(int32_t language) {
    if (language == -1) return "*";
    if (language >= 0 && language < languageCount) return languageTable[language].code;
    return "?" + std::to_string(language);
}

// Gives the recorded error in brackets, ready to follow a message, or nothing when none is
// recorded.
std::string recordedError() {
    if (!errorRecorded()) return "";
    char text[1024];
    errorText(text, sizeof text);
    return std::string(" (") + text + ")";
}

} // namespace

// error must come in empty, because sortedChildren reports through it and text left from before
// would be taken for a failed listing.
bool dpReadTree(const std::string& folder, dpPackage& out, std::string& error) {
    out.groups.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder + ": not a folder";
        return false;
    }
    const std::vector<fs::path> top = sortedChildren(folder, error);
    if (!error.empty()) return false;
    fs::path codedList;
    for (const fs::path& child : top) {
        if (!fs::is_directory(child, ec)) {
            if (child.filename() == codedListName) codedList = child;
            continue; // other files at the top (the build script) are not data
        }
        if (child.filename() == sourceFolderName) continue; // compiled into the generated tree
        dpGroup group;
        group.name = child.filename().string();
        group.source = child.string();
        for (const fs::path& file : sortedChildren(child, error)) {
            if (fs::is_directory(file, ec)) {
                error = file.string() + ": folders inside a group are not packed";
                return false;
            }
            dpEntry entry;
            entry.source = file.string();
            if (!parseEntryName(file.filename().string(), entry, error, file)) return false;
            if (!readWholeFile(file, entry.data, error)) return false;
            group.entries.push_back(std::move(entry));
        }
        // The files listed before a failure have been read by now, but a group with some of its
        // files missing must not be packed.
        if (!error.empty()) return false;
        // The first match in file order wins: one language before every language.
        std::stable_sort(group.entries.begin(), group.entries.end(), [](const dpEntry& a, const dpEntry& b) {
            if (a.name != b.name) return a.name < b.name;
            if (a.extension != b.extension) return a.extension < b.extension;
            return languageOrder(a.language) < languageOrder(b.language);
        });
        out.groups.push_back(std::move(group));
    }
    // Comes last because its rows name groups that must have been read by then.
    if (!codedList.empty() && !readCodedList(codedList, out, error)) return false;
    return true;
}

// Moves the groups of more into the other package. An entry with the same name, extension and
// language as one already held is an error that names both files. By then some entries may have
// moved, so neither package is to be used after a failure.
bool dpMergeTree(dpPackage& into, dpPackage&& more, std::string& error) {
    for (dpGroup& g : more.groups) {
        auto same = std::find_if(into.groups.begin(), into.groups.end(),
                                 [&](const dpGroup& h) { return h.name == g.name; });
        if (same == into.groups.end()) {
            into.groups.push_back(std::move(g));
            continue;
        }
        for (dpEntry& e : g.entries) {
            for (const dpEntry& held : same->entries)
                if (held.name == e.name && held.extension == e.extension && held.language == e.language) {
                    error = e.source + ": also in " + held.source;
                    return false;
                }
            same->entries.push_back(std::move(e));
        }
        // The new entries were added at the end, so the order dpReadTree made has to be restored:
        // an entry for one language must stand before the one for every language.
        std::stable_sort(same->entries.begin(), same->entries.end(), [](const dpEntry& a, const dpEntry& b) {
            if (a.name != b.name) return a.name < b.name;
            if (a.extension != b.extension) return a.extension < b.extension;
            return languageOrder(a.language) < languageOrder(b.language);
        });
    }
    std::stable_sort(into.groups.begin(), into.groups.end(),
                     [](const dpGroup& a, const dpGroup& b) { return a.name < b.name; });
    return true;
}

// Refuses what dpEncode could not write faithfully or what could not be opened later. Messages
// name the source path where there is one, and otherwise the group or entry.
bool dpCheck(const dpPackage& package, std::string& error) {
    if (package.groups.empty()) {
        error = "nothing to pack: no group folder";
        return false;
    }
    std::set<std::string> names;
    // Adds up an upper bound of the package size, starting with the 4 bytes of the group count. At
    // 64 bits it can pass INT32_MAX without wrapping.
    uint64_t total = 4;
    for (const dpGroup& g : package.groups) {
        const std::string where = g.source.empty() ? "group \"" + g.name + "\"" : g.source;
        if (g.name.empty()) {
            error = where + ": a group needs a name";
            return false;
        }
        if (!names.insert(g.name).second) {
            error = where + ": a second group named \"" + g.name + "\"";
            return false;
        }
        if (g.coded && g.name.size() > codedNameMax) {
            error = where + ": a group name over 255 bytes cannot be coded";
            return false;
        }
        if (g.entries.empty()) {
            error = where + ": empty group";
            return false;
        }
        // Marker 8, state bytes 2, name size 4 and entry count 4. This covers both forms: a plain
        // group has no state bytes, and a coded one has a name size of one byte.
        total += 8 + 2 + 4 + 4 + g.name.size();
        for (const dpEntry& e : g.entries) {
            const std::string file = e.source.empty() ? g.name + "/" + e.name + "." + e.extension : e.source;
            if (e.name.empty()) {
                error = file + ": empty entry name";
                return false;
            }
            if (g.coded && (e.name.size() > codedNameMax || e.extension.size() > codedNameMax)) {
                error = file + ": a name or extension over 255 bytes in the coded group \"" + g.name + "\"";
                return false;
            }
            if (e.language < -1 || e.language >= languageCount) {
                error = file + ": bad language";
                return false;
            }
            if (e.data.empty()) {
                error = file + ": empty file (an entry of size 0 cannot be opened)";
                return false;
            }
            // The language byte and three sizes of 4 bytes make 13, as in a plain group; a coded
            // entry needs only 1 + 1 + 1 + 4 = 7.
            total += 13 + e.name.size() + e.extension.size() + e.data.size();
            if (total > static_cast<uint64_t>(INT32_MAX)) {
                error = file + ": the package would be larger than 2 GiB";
                return false;
            }
        }
    }
    return true;
}

// overrides maps a field's number to the value written in its place. fields, when given, is
// cleared and then receives the offset and width of each size and count in the order written.
std::string dpEncode(const dpPackage& package, const std::map<size_t, int32_t>* overrides,
                     std::vector<dpField>* fields) {
    if (fields) fields->clear();
    Writer w(overrides, fields);
    w.field32(package.groups.size());
    for (const dpGroup& g : package.groups) {
        if (g.coded) {
            // The marker and the two state bytes go out uncoded, because a reader needs them
            // before it can decode. The chain starts at the name size and runs on through the data
            // of the group's last entry.
            w.raw("vqgrnnfs", 8);
            w.raw(&g.previous, 1);
            w.raw(&g.key, 1);
            w.startChain(g.previous, g.key);
            w.field8(g.name.size());
        } else {
            w.raw("plaingrp", 8);
            w.field32(g.name.size());
        }
        w.bytes(g.name);
        w.field32(g.entries.size());
        for (const dpEntry& e : g.entries) {
            // -1 goes out as 0xFF, before any coding. Written with byte(), it does not count as a
            // field for overrides.
            w.byte(static_cast<uint8_t>(static_cast<int8_t>(e.language)));
            if (g.coded) {
                w.field8(e.name.size());
                w.bytes(e.name);
                w.field8(e.extension.size());
                w.bytes(e.extension);
            } else {
                w.field32(e.name.size());
                w.bytes(e.name);
                w.field32(e.extension.size());
                w.bytes(e.extension);
            }
            w.field32(e.data.size());
            w.bytes(e.data);
        }
        // Ends the chain so that the next group's marker is uncoded; after a plain group it
        // changes nothing.
        w.endChain();
    }
    return w.out;
}

bool dpList(const std::string& packagePath, std::string& out, std::string& error) {
    // The error record is set up before the import, since recordedError reads it if the import
    // fails.
    errorInit();
    znCatalog catalog;
    if (!catalog.setPackagePath(packagePath.c_str()) || !catalog.import()) {
        error = packagePath + ": not a readable data package" + recordedError();
        return false;
    }
    std::ostringstream s;
    for (int32_t g = 0; g < catalog.groupCount; ++g) {
        const znCatalogGroup& group = *catalog.groups[g];
        s << "group " << (group.name ? group.name : "-") << ": " << group.count
          << (group.count == 1 ? " entry\n" : " entries\n");
        for (int32_t i = 0; i < group.count; ++i) {
            const znCatalogEntry& e = *group.entries[i];
            char line[1024];
            std::snprintf(line, sizeof line, "  %-8s %-24s %-8s %10d\n", languageText(e.language).c_str(),
                          e.name ? e.name : "-", e.extension ? e.extension : "-", static_cast<int>(e.size));
            s << line;
        }
    }
    out = s.str();
    return true;
}

// Returns 0 on success, 1 when the work fails and 2 for a wrong command line. Text is handed back
// in out or err, not printed.
int dpMain(int argc, const char* const* argv, std::string& out, std::string& err) {
    const std::string usage = "usage: datapack <data folder> [<more data folders>...] <output file>\n"
                              "       datapack --list <package>\n";
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
        std::string error;
        if (!dpList(argv[2], out, error)) {
            err = "datapack: " + error + "\n";
            return 1;
        }
        return 0;
    }
    if (argc < 3 || argv[1][0] == '-') {
        err = usage;
        return 2;
    }
    dpPackage package;
    std::string error;
    bool read = dpReadTree(argv[1], package, error);
    // Trees made by the build go beside the first; an entry in two of them is refused.
    for (int i = 2; read && i + 1 < argc; ++i) {
        // With three folders and an output file argc is 5 and i takes 2 and 3, so the output path
        // is not read as a tree.
        dpPackage more;
        read = dpReadTree(argv[i], more, error) && dpMergeTree(package, std::move(more), error);
    }
    if (!read || !dpCheck(package, error)) {
        err = "datapack: " + error + "\n";
        return 1;
    }
    const std::string bytes = dpEncode(package);
    // Everything is checked before the output is opened; a failed write leaves no partial file.
    const char* path = argv[argc - 1];
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        err = std::string("datapack: ") + path + ": cannot be written (" + std::strerror(errno) + ")\n";
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes what is still buffered, so a full disk may show only here. It is called even
    // after a short write, so that the file is closed before it is removed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path);
        err = std::string("datapack: ") + path + ": write failed\n";
        return 1;
    }
    size_t entries = 0;
    for (const dpGroup& g : package.groups) entries += g.entries.size();
    out = "datapack: " + std::to_string(package.groups.size()) + " groups, " + std::to_string(entries) +
          " entries, " + std::to_string(bytes.size()) + " bytes into " + path + "\n";
    return 0;
}
