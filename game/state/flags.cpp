/*
 * Keeps a set of flags as packed bits with a separate list of names, and optionally mirrors the
 * bits in a record of its own. Loading gathers everything into locals and commits it only when all
 * of it is good; with storage it then reads the record and hooks into later reloads. Changes go
 * through setBit and clearBit, which check the range and rewrite the record, while set, clear,
 * toggle and pour add the log lines. Texts from outside become numbers in parseName. The slot
 * methods share one layout between the own record and a saved game.
 */
#include "game/state/flags.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/text_table.h"
#include "game/save/record_io.h"
#include "game/state/state_log.h"
#include "ui/screen/config_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* extensionSection = "flgU_ext";

// A text of digits only (the empty text too) as a decimal number; false when it is not one or does
// not fit an int32.
bool digitsValue(const char* text, int32_t& out, bool& isDigits) {
    // Stays true for a number that is too large, which lets parseName tell that case from a name.
    isDigits = true;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') isDigits = false;
    if (!isDigits) return false;
    // Wider than the result, so the check after each digit comes before any overflow: 2147483647
    // passes and 2147483648 is refused at its last digit.
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

// Reads consecutive keys: name_begin 100 and name_num 3 give no0100, no0101 and no0102. A failure
// midway leaves the earlier names in `into`, so callers pass a vector they can throw away.
bool vqFlags::readNames(const znTextTable& table, std::vector<vqFlagName>& into) {
    int32_t first = 0, count = 0;
    if (!iniGetInt(table, "name_begin", first) || !iniGetInt(table, "name_num", count)) return false;
    // Added in 64 bits, so that first + i below cannot overflow.
    if (count < 0 || static_cast<int64_t>(first) + count > INT32_MAX) return false;
    for (int32_t i = 0; i < count; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "no%04d", first + i);
        const char* text = nullptr;
        if (!table.getCell(text, 1, key)) return false;
        into.push_back({text, first + i});
    }
    return true;
}

bool vqFlags::load(const znCatalog& catalog, const char* section, vqRecordIo* storage, vqStateLog* log) {
    release();
    const char* sectionName = section ? section : "";
    bool ok = log && section && *section;
    znTextTable table;
    int32_t version = 0, count = 0;
    ok = ok && catalog.loadIni(table, section, true) && iniGetInt(table, "version", version) &&
         iniGetInt(table, "flag_num", count);
    // Flags 0 and 1 always exist; the upper limit keeps a bad count from allocating much.
    ok = ok && count >= 2 && count <= maxFlagCount;
    std::vector<vqFlagName> names;
    ok = ok && readNames(table, names);
    table.release();
    if (!ok) {
        errorSet("flgs:%s", sectionName);
        release();
        return false;
    }
    name_ = section;
    version_ = version;
    flagCount_ = count;
    // Rounded up to whole bytes: 32 flags take 4 and 33 take 5.
    bits_.assign(static_cast<size_t>((count + 7) / 8), 0);
    names_ = std::move(names);
    log_ = log;
    storage_ = storage;
    if (storage_) {
        // What the storage gives before it has loaded what was saved is read again once it has.
        storage_->addReloadHook(this, [this] { readOwnRecord(); });
        // The result is ignored, so a refused record does not fail the load. The name, version and
        // bits must already be set, since the read opens the record by name and compares the other
        // two.
        readOwnRecord();
    }
    return true;
}

bool vqFlags::loadExtension(const znCatalog& catalog) {
    znTextTable table;
    int32_t version = 0;
    bool ok = catalog.loadIni(table, extensionSection, true) && iniGetInt(table, "version", version);
    if (ok && version != version_) {
        errorSet("flgextv:%d", version);
        ok = false;
    }
    // Works on a copy, so a failure halfway leaves the names as they were.
    std::vector<vqFlagName> names = names_;
    ok = ok && readNames(table, names);
    table.release();
    if (!ok) {
        errorSet("flg-ext:%s", extensionSection);
        return false;
    }
    names_ = std::move(names);
    return true;
}

void vqFlags::release() {
    name_.clear();
    bits_.clear();
    bits_.shrink_to_fit();
    names_.clear();
    flagCount_ = 0;
    version_ = 0;
    // The hooks call back into this object, so they must be gone before it is; the destructor
    // comes through here too.
    if (storage_) storage_->removeReloadHooks(this);
    storage_ = nullptr;
}

bool vqFlags::writeOwnRecord() {
    if (!storage_) return false;
    if (!storage_->openWrite(name_.c_str())) {
        errorSet("gf-flgs:o");
        return false;
    }
    // The result is kept and the close comes first in the next expression, so a failed write still
    // closes the record.
    bool ok = writeSlot(*storage_);
    // The close is where the storage commits the record.
    ok = storage_->close() && ok;
    if (!ok) errorSet("flgs:dsw");
    return ok;
}

bool vqFlags::readOwnRecord() {
    if (!storage_) return false;
    if (!storage_->openRead(name_.c_str())) {
        // No record yet is a normal start: it counts as success and the bits stay as they are.
        if (storage_->missingRecord()) return true;
    } else {
        const bool ok = readSlot(*storage_);
        storage_->close();
        if (ok) return true;
    }
    // The record stays as it is: only the next change rewrites it.
    resetBits();
    logPrintf("%s: record unread, cleared in memory", name_.c_str());
    stateLogf(log_, "%s:clear", name_.c_str());
    return false;
}

bool vqFlags::setBit(int32_t n) {
    // Checked first because bit() indexes the bytes without a check of its own.
    if (!inChangeRange(n)) return false;
    // Already on is a success that costs no write.
    if (bit(n)) return true;
    // Flag 10 is bit 2 of byte 1, so this sets 0x04 there.
    bits_[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    if (storage_) writeOwnRecord();
    return true;
}

bool vqFlags::clearBit(int32_t n) {
    if (!inChangeRange(n)) return false;
    if (!bit(n)) return true;
    bits_[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
    if (storage_) writeOwnRecord();
    return true;
}

void vqFlags::logChange(int32_t n, char sign) {
    const char* flagName = nullptr;
    if (nameOf(n, flagName))
        stateLogf(log_, "%s:%s(%d) %c", name_.c_str(), flagName, n, sign);
    else
        stateLogf(log_, "%s:%d %c", name_.c_str(), n, sign);
}

bool vqFlags::set(int32_t n) {
    if (!setBit(n)) return false;
    // Logged also when the flag was already on, since setBit returns true for that as well.
    logChange(n, '+');
    return true;
}

bool vqFlags::clear(int32_t n) {
    if (!clearBit(n)) return false;
    logChange(n, '-');
    return true;
}

void vqFlags::resetBits() {
    std::fill(bits_.begin(), bits_.end(), 0);
    // 0x02 is flag 1. A released set has no byte to put it in.
    if (!bits_.empty()) bits_[0] = 0x02;
}

void vqFlags::clearAll() {
    resetBits();
    // Written even if no bit differed, unlike setBit and clearBit.
    if (storage_) writeOwnRecord();
    stateLogf(log_, "%s:clear", name_.c_str());
}

bool vqFlags::toggle(int32_t n) {
    if (!inChangeRange(n)) return false;
    if (bit(n)) {
        // clearBit and setBit rather than clear and set, so that only the "rev" line is logged.
        clearBit(n);
        stateLogf(log_, "%s: rev %d -", name_.c_str(), n);
    } else {
        setBit(n);
        stateLogf(log_, "%s: rev %d +", name_.c_str(), n);
    }
    return true;
}

bool vqFlags::isSet(int32_t n) const {
    if (n < 0 || n >= flagCount_) return false;
    // Answered without the bit, which is still 0 in a set loaded without storage.
    if (n == 1) return true;
    return bit(n);
}

// Walks over the flags that are on and sets the one it stops at. With count 3 from flag 10, and 10
// and 11 on, it stops at 12 with found at 2 and sets 12; if 12 is on too, found reaches 3 and the
// answer is false.
bool vqFlags::pour(const char* text, int32_t count) {
    int32_t n = 0;
    if (!parseName(text, n)) return false;
    int32_t found = 0;
    while (found < count && n > 0 && n < flagCount_) {
        // Flag 1 counts as on here too, whatever its bit says.
        if (n != 1 && !bit(n)) break;
        ++found;
        ++n;
    }
    if (found >= count) return false;
    if (inChangeRange(n)) {
        setBit(n);
        stateLogf(log_, "%s:pour %s", name_.c_str(), text);
    }
    return true;
}

bool vqFlags::parseName(const char* text, int32_t& out) {
    // Null is treated as the empty text and so becomes number 0, a flag that is off.
    if (!text) text = "";
    bool isDigits = false;
    if (digitsValue(text, out, isDigits)) return true;
    if (isDigits) {
        // Too long for a number, and a name is never made of digits.
        errorSet("inv flg name:%s", text);
        return false;
    }
    if (names_.empty()) {
        errorSet("inv flg name.");
        return false;
    }
    // The first match wins, and extension names come last, so they cannot redirect a name of the
    // main section.
    for (const vqFlagName& entry : names_) {
        if (entry.name == text) {
            out = entry.number;
            return true;
        }
    }
    stateLogf(log_, "%s: ERR! %s", name_.c_str(), text);
    errorSet("inv flg name:%s", text);
    return false;
}

// The quiet lookup: it records no error, logs nothing and does not take digits as a number.
bool vqFlags::idOf(const char* name, int32_t& out) const {
    if (!name) return false;
    for (const vqFlagName& entry : names_) {
        if (entry.name == name) {
            out = entry.number;
            return true;
        }
    }
    return false;
}

bool vqFlags::nameOf(int32_t n, const char*& out) const {
    for (const vqFlagName& entry : names_) {
        if (entry.number == n) {
            // Points into the name list, so it is good only until the names change or the set is
            // released.
            out = entry.name.c_str();
            return true;
        }
    }
    return false;
}

bool vqFlags::writeSlot(vqRecordIo& io) const {
    return recordWriteI32(io, version_) && recordWriteI32(io, byteCount()) &&
           io.write(bits_.data(), 1, byteCount());
}

// Moves the record's position even when it refuses, and so does checkSlot, which calls it.
bool vqFlags::parseSlot(vqRecordIo& io, std::vector<uint8_t>& out) const {
    int32_t version = 0, count = 0;
    if (!recordReadI32(io, version) || version != version_) return false;
    // The size must match this set exactly. At least one byte is required because readSlot touches
    // the first.
    if (!recordReadI32(io, count) || count != byteCount() || count < 1) return false;
    out.resize(bits_.size());
    return io.read(out.data(), 1, count);
}

bool vqFlags::checkSlot(vqRecordIo& io) const {
    std::vector<uint8_t> read;
    return parseSlot(io, read);
}

bool vqFlags::readSlot(vqRecordIo& io) {
    std::vector<uint8_t> read;
    if (!parseSlot(io, read)) return false;
    bits_ = std::move(read);
    // Flags 0 and 1 are forced whatever was stored: a first byte of 0xFD becomes 0xFE.
    bits_[0] = static_cast<uint8_t>((bits_[0] & ~0x01) | 0x02);
    return true;
}

// An unknown name gives false just like a flag that is off; only the error from parseName tells
// them apart.
bool isGlobalFlagSet(vqFlags& globals, const char* text) {
    int32_t n = 0;
    return globals.parseName(text, n) && globals.isSet(n);
}

bool setGlobalFlag(vqFlags& globals, const char* text) {
    int32_t n = 0;
    return globals.parseName(text, n) && globals.set(n);
}

bool clearGlobalFlag(vqFlags& globals, const char* text) {
    int32_t n = 0;
    return globals.parseName(text, n) && globals.clear(n);
}

namespace {

bool loadUserFlagSet(vqFlags& userFlags, const znCatalog& catalog, vqStateLog* log) {
    // The order matters: the extension is compared with the version that load has just set.
    return userFlags.load(catalog, "flgU", nullptr, log) && userFlags.loadExtension(catalog);
}

} // namespace

bool loadUserFlags(std::unique_ptr<vqFlags>& userFlags, const znCatalog& catalog, vqStateLog* log) {
    // The old set is replaced before loading, so a failure does not bring it back.
    userFlags = std::make_unique<vqFlags>();
    return loadUserFlagSet(*userFlags, catalog, log);
}

bool loadUserFlags(znOwned<vqFlags>& userFlags, const znCatalog& catalog, vqStateLog* log) {
    if (!userFlags.make()) {
        errorSet("** znMEM **");
        return false;
    }
    return loadUserFlagSet(*userFlags.get(), catalog, log);
}
