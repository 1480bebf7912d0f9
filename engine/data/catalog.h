#pragma once
// The data catalog: the data package "data.bin" read whole into memory as named groups of named
// entries (name, extension, language). Entries open as memory streams over the catalog's bytes;
// the current language decides between entries of the same name.
//
// Package layout (little-endian, no padding): int32 group count (>= 1), then the groups. A group
// starts with 8 header bytes; "vqgrnnfs" marks a coded group, anything else a plain one.
//   plain: int32 name length, name, int32 entry count (>= 1), entries of
//          { int8 language, int32 + name, int32 + extension, int32 size, data }
//   coded: uint8 previous, uint8 key (both plain), then through the difference coding: uint8 name
//          length, name, int32 entry count, entries of
//          { int8 language, uint8 + name, uint8 + extension, int32 size, data }
// Language -1 is every language, else an index into languageTable.

#include <cstdint>

class znFolder;
class znRegion;
class znStream;
class znStringList;
class znSurface;
class znTextTable;

class znCatalogEntry {
public:
    ~znCatalogEntry() { clear(); }
    void clear();
    bool read(znStream& stream, bool coded);
    // It has data, its language is -1 or `language`, and name and extension are equal.
    bool matches(const char* entryName, const char* entryExtension, int32_t language) const;

    char* name = nullptr;
    char* extension = nullptr;
    int32_t size = 0;
    uint8_t* data = nullptr; // size + 1 bytes, the last one 0
    int8_t language = -1;
};

class znCatalogGroup {
public:
    ~znCatalogGroup() { clear(); }
    void clear();
    bool read(znStream& stream);
    int32_t countProjects(int32_t language) const;
    bool listProjects(znStringList& list, int32_t language) const;

    int32_t capacity = 0;
    int32_t count = 0;
    znCatalogEntry** entries = nullptr;
    char* name = nullptr;
};

class znCatalog {
public:
    znCatalog() = default;
    ~znCatalog();
    znCatalog(const znCatalog&) = delete;
    znCatalog& operator=(const znCatalog&) = delete;

    bool setPackagePath(const char* path);
    // Reads the package at the package path; on any failure nothing of it is kept and nothing is
    // recorded but the allocation texts.
    bool import();
    // The same over an open stream (the package as a file or a memory block).
    bool importStream(znStream& stream);
    void clear();

    // The language of lookups; without one only every-language entries match.
    void setRegion(const znRegion* languageSetting) { region = languageSetting; }
    int32_t language() const;

    // Finds the first match in file order; `out` may be null. Entries of size 0 are found.
    bool findEntry(const znCatalogEntry** out, const char* group, const char* name,
                   const char* extension) const;
    // A new memory stream over the entry's bytes (still owned by the catalog); size 0 is refused.
    bool openEntry(znStream*& out, const char* group, const char* name, const char* extension) const;
    // From the catalog while imported, else from the first folder that has the file.
    bool open(znStream*& out, const char* group, const char* name, const char* extension) const;
    bool exists(const char* group, const char* name, const char* extension) const;
    bool openBgm(znStream*& out, const char* name) const;
    bool countBgmEntries(int32_t& out) const;
    bool listBgmEntries(znStringList*& out) const;

    // Configuration section `section` ("system"/section/"ini") in the configuration form; with
    // `named` failed lookups record the entry name. On failure the table is emptied and
    // "no %s" is recorded.
    bool loadIni(znTextTable& out, const char* section, bool named) const;
    // Defined with the surfaces.
    bool loadImage(znSurface& surface, const char* name);

    int32_t groupCapacity = 0;
    int32_t groupCount = 0;
    znCatalogGroup** groups = nullptr;
    bool imported = false;
    const znRegion* region = nullptr;
    const znFolder* firstFolder = nullptr;
    const znFolder* secondFolder = nullptr;
    const znFolder* musicFolder = nullptr;
    char* packagePath = nullptr;
    uint16_t catrihex = 0; // kept from section "app"; nothing reads it
};

// The music projects of a folder's "bgm" sub-folder, for use while nothing is imported.
bool countMusicFiles(const znFolder& folder, int32_t& out);
bool listMusicFiles(const znFolder& folder, znStringList*& out);
