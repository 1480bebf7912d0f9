#pragma once
// A numbered set of on/off flags with optional names, defined by a configuration section: "flgU"
// (the flags of one play-through, saved in every profile; "flgU_ext" adds names) and "flgG" (the
// flags shared by every save slot, kept in a record of their own named after the set).
// Flag 0 is always off and flag 1 always on; changing operations refuse numbers outside
// 2 .. flag count - 1. Every change is shown as a line of the state log.
//
// Stored form, at the open record's position (little-endian):
//   int32 version  int32 byte count n  n bytes of bits (flag k is bit k % 8 of byte k / 8)
// A read checks the version and the byte count before it takes any bits, and takes them only
// when all n arrived, so a refused read leaves the bits as they were.
//
// The own record is rewritten only when a bit really changes. A record that cannot be read at
// load (cut short, another version or size) clears the set in memory only: its bytes stay in the
// storage until the next change, so nothing a later start could read is destroyed on the way.

#include "engine/data/owned.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class vqRecordIo;
class vqStateLog;
class znCatalog;
class znTextTable;

struct vqFlagName {
    std::string name;
    int32_t number = 0;
};

class vqFlags {
public:
    // More flags than this in a section are refused, so a bad "flag_num" never allocates much.
    static constexpr int32_t maxFlagCount = 1 << 20;

    vqFlags() = default;
    ~vqFlags() { release(); }
    vqFlags(const vqFlags&) = delete;
    vqFlags& operator=(const vqFlags&) = delete;

    // Reads section `section`; with storage the set keeps its own record and reads it now, and
    // again when the storage has loaded what was saved (its reload hooks). The storage must
    // outlive the set's release.
    // "flgs:%s" on failure, and the set is left empty.
    bool load(const znCatalog& catalog, const char* section, vqRecordIo* storage, vqStateLog* log);
    // Adds the names of "flgU_ext" ("flgextv:%d" for another version, "flg-ext:%s" on failure).
    bool loadExtension(const znCatalog& catalog);
    void release();

    bool writeOwnRecord();
    bool readOwnRecord();

    bool setBit(int32_t n);
    bool clearBit(int32_t n);
    // setBit / clearBit and the line "%s:%s(%d) +" (or " -"; "%s:%d +" without a name).
    bool set(int32_t n);
    bool clear(int32_t n);
    // Every bit off, flag 1 on, the own record rewritten, "%s:clear".
    void clearAll();
    bool toggle(int32_t n);
    bool isSet(int32_t n) const;
    // Sets the first flag that is off in the run of `count` from the flag `text` names; false
    // when the whole run is on (or count <= 0) or the text names nothing.
    bool pour(const char* text, int32_t count);

    // Digits (the empty text too) are a number; anything else is looked up among the names.
    bool parseName(const char* text, int32_t& out);
    bool idOf(const char* name, int32_t& out) const;
    bool nameOf(int32_t n, const char*& out) const;

    bool writeSlot(vqRecordIo& io) const;
    bool readSlot(vqRecordIo& io);
    // What readSlot would accept, without taking it.
    bool checkSlot(vqRecordIo& io) const;

    const std::string& name() const { return name_; }
    int32_t flagCount() const { return flagCount_; }
    int32_t byteCount() const { return static_cast<int32_t>(bits_.size()); }
    int32_t version() const { return version_; }
    const std::vector<vqFlagName>& names() const { return names_; }
    const std::vector<uint8_t>& bits() const { return bits_; }
    bool hasStorage() const { return storage_ != nullptr; }

private:
    bool readNames(const znTextTable& table, std::vector<vqFlagName>& into);
    // Every bit off and flag 1 on, in memory only.
    void resetBits();
    bool inChangeRange(int32_t n) const { return n >= 2 && n < flagCount_; }
    bool bit(int32_t n) const { return (bits_[n / 8] >> (n % 8)) & 1; }
    void logChange(int32_t n, char sign);
    bool parseSlot(vqRecordIo& io, std::vector<uint8_t>& out) const;

    std::string name_;
    std::vector<uint8_t> bits_;
    int32_t flagCount_ = 0;
    int32_t version_ = 0;
    std::vector<vqFlagName> names_;
    vqRecordIo* storage_ = nullptr;
    vqStateLog* log_ = nullptr;
};

// The global set "flgG" by name or number.
bool isGlobalFlagSet(vqFlags& globals, const char* text);
bool setGlobalFlag(vqFlags& globals, const char* text);
bool clearGlobalFlag(vqFlags& globals, const char* text);

// Makes "flgU" anew (no storage) from its section and its extension; at game init and restart
// into the game object's slot, in tests into a pointer of their own.
bool loadUserFlags(std::unique_ptr<vqFlags>& userFlags, const znCatalog& catalog, vqStateLog* log);
bool loadUserFlags(znOwned<vqFlags>& userFlags, const znCatalog& catalog, vqStateLog* log);
