/*
 * Finds named data entries, either in one package file held in memory or in loose folders, and
 * opens them as streams. import() reads the package into groups of entries; once that succeeds,
 * opening uses those groups alone, and otherwise it goes to the folders. Package entries are
 * picked by group, name, extension and the current region's language. Loading is all or nothing: a
 * failure at any depth frees what was read so far. The functions at the end count and list music
 * files in a folder, as the catalog does for its "bgm" group.
 */
#include "engine/data/catalog.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/little_endian.h"
#include "engine/data/memory.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <sys/stat.h>

namespace {

// A group that starts with these bytes has the rest of its fields read with readCoded(). There is
// no closing NUL, so it is compared by size and not as a string.
constexpr char codedHeader[8] = {'v', 'q', 'g', 'r', 'n', 'n', 'f', 's'};

// The fewest bytes an entry or a group can take: counts read from the package are checked
// against the bytes left before anything is allocated for them.
constexpr int64_t plainEntryMin = 1 + 4 + 4 + 4;
// Language byte, two empty names of one length byte each, and the data size: 7 bytes, against 13
// in plain form.
constexpr int64_t codedEntryMin = 1 + 1 + 1 + 4;
// Header, two coding bytes, empty name, entry count and one coded entry: 22 bytes. A plain group
// needs at least 8 + 4 + 4 + 13 = 29, so the coded form sets the lower bound.
constexpr int64_t groupMin = 8 + 2 + 1 + 4 + codedEntryMin;

// An unknown size counts as nothing left, which makes the callers refuse any length or count above
// 0.
int64_t bytesLeft(const znStream& stream) {
    int32_t size = 0;
    if (!stream.getSize(&size)) return 0;
    return static_cast<int64_t>(size) - stream.position();
}

bool readBytes(znStream& stream, bool coded, void* out, size_t n) {
    if (n == 0) return true;
    return coded ? stream.readCoded(out, 1, n) : stream.read(out, 1, n);
}

bool readInt32(znStream& stream, bool coded, int32_t& out) {
    uint8_t b[4];
    if (!readBytes(stream, coded, b, sizeof b)) return false;
    out = leGetI32(b);
    return true;
}

// A length (int32 plain, one byte coded) and that many bytes; length 0 is no string.
bool readName(znStream& stream, bool coded, char*& out) {
    out = nullptr;
    int64_t length = 0;
    if (coded) {
        uint8_t n = 0;
        if (!stream.readCoded(&n, 1, 1)) return false;
        length = n;
    } else {
        int32_t n = 0;
        if (!readInt32(stream, false, n)) return false;
        length = n;
    }
    // Checked before allocating, so a damaged length cannot ask for more memory than the package
    // could fill. The extra byte allocated below ends the name with NUL.
    if (length < 0 || length > bytesLeft(stream)) return false;
    if (length == 0) return true;
    if (!zeroAlloc(out, static_cast<size_t>(length) + 1)) return false;
    if (!readBytes(stream, coded, out, static_cast<size_t>(length))) {
        freeAndNull(out);
        return false;
    }
    return true;
}

const char* orNone(const char* text) {
    return text && *text ? text : nullptr;
}

// Null and "" count as the same missing text: two missing texts are equal, and a missing one never
// equals a real one.
bool sameText(const char* a, const char* b) {
    a = orNone(a);
    b = orNone(b);
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace

// ---- entries and groups

void znCatalogEntry::clear() {
    freeAndNull(name);
    freeAndNull(extension);
    freeAndNull(data);
    size = 0;
    language = -1;
}

// On failure the entry is left empty, with nothing allocated. A data size of 0 is accepted and
// still gets its one NUL byte, so `data` is non-null for each entry that was read.
bool znCatalogEntry::read(znStream& stream, bool coded) {
    clear();
    uint8_t lang = 0;
    int32_t n = 0;
    if (!readBytes(stream, coded, &lang, 1) || !readName(stream, coded, name) ||
        !readName(stream, coded, extension) || !readInt32(stream, coded, n) || n < 0 ||
        n > bytesLeft(stream)) {
        clear();
        return false;
    }
    // One byte more than the data, left 0, so text entries end in NUL.
    if (!zeroAlloc(data, static_cast<size_t>(n) + 1) ||
        !readBytes(stream, coded, data, static_cast<size_t>(n))) {
        clear();
        return false;
    }
    size = n;
    // The byte is taken as signed: 0xFF becomes -1, which matches() accepts for every language.
    language = static_cast<int8_t>(lang);
    return true;
}

// An entry of language -1 fits any request, while a request for -1 fits only such entries. The
// name must be present on both sides; a missing extension matches a missing one.
bool znCatalogEntry::matches(const char* entryName, const char* entryExtension, int32_t lang) const {
    if (!data) return false;
    if (language != -1 && language != lang) return false;
    if (!name || !orNone(entryName) || std::strcmp(name, entryName) != 0) return false;
    return sameText(extension, entryExtension);
}

void znCatalogGroup::clear() {
    if (entries) {
        for (int32_t i = 0; i < count; ++i) delete entries[i];
        freeAndNull(entries);
    }
    capacity = 0;
    count = 0;
    freeAndNull(name);
}

bool znCatalogGroup::read(znStream& stream) {
    clear();
    char header[8];
    if (!stream.read(header, 1, sizeof header)) return false;
    const bool coded = std::memcmp(header, codedHeader, sizeof header) == 0;
    if (coded) {
        // These two bytes are read plain, and they must be set before the name, which is the first
        // coded field. Each coded group brings its own pair.
        uint8_t state[2];
        if (!stream.read(state, 1, sizeof state)) return false;
        stream.setCoding(state[0], state[1]);
    }
    int32_t n = 0;
    // A group must hold at least one entry. The limit divides the bytes left by the smallest
    // entry: with 70 bytes left, a coded group may claim 10 entries and a plain one 5.
    if (!readName(stream, coded, name) || !readInt32(stream, coded, n) || n < 1 ||
        n > bytesLeft(stream) / (coded ? codedEntryMin : plainEntryMin) ||
        !zeroAlloc(entries, sizeof(znCatalogEntry*) * static_cast<size_t>(n))) {
        clear();
        return false;
    }
    capacity = n;
    for (int32_t i = 0; i < n; ++i) {
        znCatalogEntry* entry = new (std::nothrow) znCatalogEntry;
        if (!entry) {
            errorSet("** znMEM **");
            clear();
            return false;
        }
        entries[i] = entry;
        // Counted before it is read, so that clear() also deletes an entry whose read fails.
        count = i + 1;
        if (!entry->read(stream, coded)) {
            clear();
            return false;
        }
    }
    return true;
}

int32_t znCatalogGroup::countProjects(int32_t language) const {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const znCatalogEntry* e = entries[i];
        // The entry's own name is passed in, so only the language and the extension decide.
        // listProjects() uses the same test, which keeps its list in step with this count.
        if (e->name && e->matches(e->name, "zmmop", language)) ++n;
    }
    return n;
}

bool znCatalogGroup::listProjects(znStringList& list, int32_t language) const {
    for (int32_t i = 0; i < count; ++i) {
        const znCatalogEntry* e = entries[i];
        if (e->name && e->matches(e->name, "zmmop", language) && !list.append(e->name)) return false;
    }
    return true;
}

// ---- the catalog

znCatalog::~znCatalog() {
    clear();
    freeAndNull(packagePath);
}

bool znCatalog::setPackagePath(const char* path) {
    freeAndNull(packagePath);
    return strDup(packagePath, path) && packagePath;
}

// Keeps the package path, so import() can be run again after it.
void znCatalog::clear() {
    if (groups) {
        for (int32_t i = 0; i < groupCount; ++i) delete groups[i];
        freeAndNull(groups);
    }
    groupCapacity = 0;
    groupCount = 0;
    imported = false;
}

bool znCatalog::import() {
    clear();
    if (!packagePath) return false;
    // A missing package is not recorded: start-up says "prep-path".
    struct stat st;
    if (stat(packagePath, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* file = std::fopen(packagePath, "rb");
    if (!file) return false;
    znStream stream;
    if (!stream.attachRead(file)) {
        // The file is closed here only when the stream did not take it; otherwise close() on the
        // stream below ends its use.
        std::fclose(file);
        errorSet("ctlg-bad");
        return false;
    }
    const bool ok = importStream(stream);
    stream.close();
    return ok;
}

bool znCatalog::importStream(znStream& stream) {
    clear();
    int32_t n = 0;
    // With 43 bytes left at most one group is believed, as 43 / 22 rounds down to 1.
    if (!readInt32(stream, false, n) || n < 0 || n > bytesLeft(stream) / groupMin) {
        errorSet("ctlg-bad");
        return false;
    }
    // A count of 0 fails here with "** znMEM-z **".
    if (!zeroAlloc(groups, sizeof(znCatalogGroup*) * static_cast<size_t>(n))) return false;
    groupCapacity = n;
    for (int32_t i = 0; i < n; ++i) {
        znCatalogGroup* group = new (std::nothrow) znCatalogGroup;
        if (!group) {
            errorSet("** znMEM **");
            clear();
            return false;
        }
        groups[i] = group;
        // As with entries, the group is counted before its read so that a failure frees it too.
        groupCount = i + 1;
        if (!group->read(stream)) {
            clear();
            errorSet("ctlg-bad");
            return false;
        }
    }
    // Set last, so a partly read package is never used by open() or exists().
    imported = true;
    return true;
}

// Without a region the language is -1, and then only entries marked for every language match.
int32_t znCatalog::language() const {
    return region ? region->index : -1;
}

// Searches every group of that name, not just the first, and the first match in package order
// wins. The entry still belongs to the catalog and is gone after clear() or a new import. `out`
// may be null when only the answer matters.
bool znCatalog::findEntry(const znCatalogEntry** out, const char* group, const char* name,
                          const char* extension) const {
    if (!orNone(group)) return false;
    const int32_t lang = language();
    for (int32_t g = 0; g < groupCount; ++g) {
        const znCatalogGroup* grp = groups[g];
        if (!grp->name || std::strcmp(grp->name, group) != 0) continue;
        for (int32_t i = 0; i < grp->count; ++i) {
            if (grp->entries[i]->matches(name, extension, lang)) {
                if (out) *out = grp->entries[i];
                return true;
            }
        }
    }
    return false;
}

bool znCatalog::openEntry(znStream*& out, const char* group, const char* name, const char* extension) const {
    const znCatalogEntry* entry = nullptr;
    // An empty entry is found but cannot be opened; exists() reports it as absent for the same
    // reason.
    if (!findEntry(&entry, group, name, extension) || entry->size <= 0) return false;
    znStream* stream = new (std::nothrow) znStream;
    if (!stream) {
        errorSet("** znMEM **");
        return false;
    }
    if (!stream->openMemory(entry->data, entry->size)) {
        delete stream;
        return false;
    }
    out = stream;
    return true;
}

// An imported package hides the folders completely: an entry missing from it is not looked for on
// disk. Without a package the first folder wins when it has the file, and its result is final even
// if opening fails there.
bool znCatalog::open(znStream*& out, const char* group, const char* name, const char* extension) const {
    if (imported) return openEntry(out, group, name, extension);
    if (firstFolder) {
        bool found = false;
        if (firstFolder->exists(found, group, name, extension) && found)
            return firstFolder->openRead(out, group, name, extension);
    }
    if (secondFolder) return secondFolder->openRead(out, group, name, extension);
    return false;
}

bool znCatalog::exists(const char* group, const char* name, const char* extension) const {
    if (imported) {
        const znCatalogEntry* entry = nullptr;
        return findEntry(&entry, group, name, extension) && entry->size > 0;
    }
    for (const znFolder* folder : {firstFolder, secondFolder}) {
        bool found = false;
        if (folder && folder->exists(found, group, name, extension) && found) return true;
    }
    return false;
}

// Loose music comes from its own folder setting, not from the two folders that open() tries.
bool znCatalog::openBgm(znStream*& out, const char* name) const {
    if (imported) return openEntry(out, "bgm", name, "zmmop");
    return musicFolder && musicFolder->openRead(out, "bgm", name, "zmmop");
}

// Looks only at the first group called "bgm". Without such a group it fails and leaves `out`
// alone; a group with no fitting entry succeeds with 0.
bool znCatalog::countBgmEntries(int32_t& out) const {
    for (int32_t g = 0; g < groupCount; ++g) {
        if (groups[g]->name && std::strcmp(groups[g]->name, "bgm") == 0) {
            out = groups[g]->countProjects(language());
            return true;
        }
    }
    return false;
}

bool znCatalog::listBgmEntries(znStringList*& out) const {
    int32_t n = 0;
    if (!countBgmEntries(n)) return false;
    znStringList* list = new (std::nothrow) znStringList;
    if (!list) {
        errorSet("** znMEM **");
        return false;
    }
    bool ok = list->allocate(n);
    for (int32_t g = 0; ok && g < groupCount; ++g) {
        if (groups[g]->name && std::strcmp(groups[g]->name, "bgm") == 0) {
            ok = groups[g]->listProjects(*list, language());
            // Stops at the first "bgm" group, the one countBgmEntries() sized the list for.
            break;
        }
    }
    if (!ok) {
        delete list;
        return false;
    }
    // Handed over only when complete; the caller then owns the list.
    out = list;
    return true;
}

bool znCatalog::loadIni(znTextTable& out, const char* section, bool named) const {
    char entryName[20];
    // Holds 19 characters, so a section name of more than 15 is cut together with its ".ini". That
    // affects the table's name and the error text, not the lookup, which uses `section` itself.
    std::snprintf(entryName, sizeof entryName, "%s.%s", section ? section : "", "ini");
    out.release();
    out.setConfigForm();
    znStream* stream = nullptr;
    bool ok = section && (!named || out.setName(entryName)) && open(stream, "system", section, "ini");
    if (ok) ok = out.load(stream);
    // Deleted on success and failure alike, so the table is the only result.
    if (stream) deleteStream(stream);
    if (!ok) {
        out.release();
        errorSet("no %s", entryName);
    }
    return ok;
}

// ---- folder counterparts

namespace {

// Passed through walkDirectory() as an untyped pointer. Counting uses only `count`; listing uses
// `list` and `failed`.
struct MusicWalk {
    int32_t count = 0;
    znStringList* list = nullptr;
    bool failed = false;
};

bool countWalkedFile(void* context, const char*) {
    ++static_cast<MusicWalk*>(context)->count;
    return true;
}

bool addMusicFileName(void* context, const char* fullPath) {
    MusicWalk& walk = *static_cast<MusicWalk*>(context);
    const char* slash = std::strrchr(fullPath, '/');
    const char* back = std::strrchr(fullPath, '\\');
    // The later of the two separators wins, so both "a/b\c" and "a\b/c" leave "c". With no
    // separator the whole path is the file name.
    if (back && (!slash || back > slash)) slash = back;
    char* stem = nullptr;
    if (!stripExtension(stem, slash ? slash + 1 : fullPath)) {
        walk.failed = true;
        return false;
    }
    const bool ok = walk.list->append(stem);
    freeAndNull(stem);
    // Recorded as well as returned, because listMusicFiles() checks it separately from the result
    // of the walk.
    walk.failed = !ok;
    return ok;
}

std::string musicFolderPath(const znFolder& folder) {
    return folder.base() + "/bgm";
}

} // namespace

bool countMusicFiles(const znFolder& folder, int32_t& out) {
    MusicWalk walk;
    if (!walkDirectory(musicFolderPath(folder).c_str(), "zmmop", false, countWalkedFile, &walk)) return false;
    out = walk.count;
    return true;
}

// Walks the folder twice, first to learn how many names to allocate and then to add them. `out` is
// set only on full success, and the list then belongs to the caller.
bool listMusicFiles(const znFolder& folder, znStringList*& out) {
    int32_t n = 0;
    if (!countMusicFiles(folder, n)) return false;
    znStringList* list = new (std::nothrow) znStringList;
    if (!list) {
        errorSet("** znMEM **");
        return false;
    }
    MusicWalk walk;
    walk.list = list;
    if (!list->allocate(n) ||
        !walkDirectory(musicFolderPath(folder).c_str(), "zmmop", false, addMusicFileName, &walk) ||
        walk.failed) {
        delete list;
        return false;
    }
    out = list;
    return true;
}
