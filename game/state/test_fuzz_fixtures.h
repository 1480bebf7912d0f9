#pragma once
// The fixed configurations the fuzz entries read records against, and the seed records the
// writers make for them (committed under game/state/corpus/<entry>/; a test keeps the two equal).
// Beside them, seeds cut from the demo's sections and its save image (demo_*): written by the same
// test, but kept as they were when the demo changes, since an older demo's file is as good a seed.

#include "game/save/memory_records.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/slot_header.h"
#include "game/state/state_log.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vqFuzzFixtures {

using Seeds = std::vector<std::pair<std::string, std::string>>; // file name, bytes

inline const char* const flagSection =
    "version = 3\nflag_num = 20\nname_begin = 10\nname_num = 2\nno0010 = door\nno0011 = key\n";
inline const char* const itemSection =
    "table = 8\nbag = 4\nicon_rect = {0,0,16,16}\nicon_numx = 4\ntype = listbox\n"
    "listbox = icon-text = 60 = 20\nlist_rect = {10,20,150,100}\n"
    "explain = {10,110,300,200}\n";

inline const znCatalog& catalog() {
    static znCatalog made;
    static const bool loaded =
        stateCatalog(made, {{"flgU", flagSection},
                            {"item", itemSection},
                            {"integer", "int_num = 3\nint00 = coins = 0 = 0 = 9999\nint00type = hide\n"
                                        "int01 = hp = -5 = 5 = 10\nint01type = hide\n"
                                        "int02 = wide = -2147483648 = 0 = 2147483647\nint02type = hide\n"}});
    (void)loaded;
    return made;
}

inline bool loadFlags(vqFlags& flags, vqStateLog& log) {
    return flags.load(catalog(), "flgU", nullptr, &log);
}
inline bool loadGoods(vqGoodsList& goods) {
    return goods.load(catalog(), "item", vqStateScreen{}) && goods.define(3, "potion", "Potion") &&
           goods.define(5, "ether", "Ether");
}
inline bool loadIntegers(vqIntegers& integers) {
    return integers.load(catalog(), vqStateScreen{});
}

inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

// A catalog of the sections given as text; an empty text leaves its section out.
inline bool sectionCatalog(znCatalog& catalog, const vqSections& sections) {
    static const bool once = errorInit();
    (void)once;
    vqSections present;
    for (const auto& section : sections)
        if (!section.second.empty()) present.push_back(section);
    return !present.empty() && stateCatalog(catalog, present);
}

// Parts of an input cut at its first NULs: the texts of the sections, then the record's bytes
// (which may hold NULs). Parts past the end are empty.
inline std::vector<std::string> splitInput(const uint8_t* data, size_t size, size_t texts) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t i = 0; i < texts; ++i) {
        const void* nul = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        const size_t end = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
        parts.emplace_back(reinterpret_cast<const char*>(data) + at, end - at);
        at = nul ? end + 1 : size;
    }
    parts.emplace_back(reinterpret_cast<const char*>(data) + at, size - at);
    return parts;
}

// The flags entry's input: section "flgU", NUL, section "flgU_ext", NUL, the stored form.
struct FlagInput {
    std::string section, extension, record;
};
inline FlagInput splitFlagInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = splitInput(data, size, 2);
    return {parts[0], parts[1], parts[2]};
}
inline std::string flagInput(const std::string& section, const std::string& extension,
                             const std::string& record) {
    return section + '\0' + extension + '\0' + record;
}

// The goods entry's input: section "item", NUL, the stored form.
inline std::string goodsInput(const std::string& section, const std::string& record) {
    return section + '\0' + record;
}

// Reads the bytes as one record through the state's readSlot.
template <typename T> bool readRecord(T& state, const uint8_t* data, size_t size) {
    static const bool once = errorInit();
    (void)once;
    vqMemoryRecords io;
    io.records["in"] = std::string(reinterpret_cast<const char*>(data), size);
    check(io.openRead("in"));
    const bool read = state.readSlot(io);
    io.close();
    return read;
}

// The same bytes through the state's checkSlot, which must agree with readSlot and change nothing.
template <typename T> bool checkRecord(const T& state, const uint8_t* data, size_t size) {
    vqMemoryRecords io;
    io.records["in"] = std::string(reinterpret_cast<const char*>(data), size);
    check(io.openRead("in"));
    return state.checkSlot(io);
}

// A file of the source tree as bytes ("" when it cannot be read).
inline std::string sourceFile(const std::string& sourceDir, const std::string& path) {
    std::ifstream in(sourceDir + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sections of the demo's save image app/shell/save_image/profile2, a record of the demo's
// configuration: after the tag (8) and the slot header (156) the play frames (4), the user flags
// (8 + their byte count) and the three goods lists of 8 slots (3 + 10 x 8 each).
struct SavedRecord {
    explicit SavedRecord(const std::string& sourceDir)
        : bytes(sourceFile(sourceDir, "app/shell/save_image/profile2")) {}
    std::string header() const { return part(8, vqSlotHeader::storedBytes); }
    std::string userFlags() const { return part(flagsAt, flagBytes()); }
    std::string goods(int32_t list) const {
        return part(flagsAt + flagBytes() + list * goodsBytes, goodsBytes);
    }

    static constexpr size_t flagsAt = 8 + vqSlotHeader::storedBytes + 4;
    static constexpr size_t goodsBytes = 3 + 10 * 8;
    size_t flagBytes() const {
        const std::string count = part(flagsAt + 4, 4);
        return count.size() < 4 ? 0 : 8 + size_t(uint8_t(count[0]) | uint8_t(count[1]) << 8);
    }
    std::string part(size_t at, size_t n) const { return at + n <= bytes.size() ? bytes.substr(at, n) : ""; }
    std::string bytes;
};

inline Seeds flagSeeds() {
    vqRecordingStateLog log;
    vqFlags flags;
    loadFlags(flags, log);
    Seeds seeds = {{"fresh.bin", flagInput(flagSection, "", writtenSlot(flags))}};
    flags.set(2);
    flags.set(11);
    flags.set(19);
    seeds.push_back({"three_set.bin", flagInput(flagSection, "", writtenSlot(flags))});
    seeds.push_back({"cut.bin", flagInput(flagSection, "", writtenSlot(flags).substr(0, 9))});
    return seeds;
}

// The demo's user flags with their extension and the record its save image holds, and its global
// flags with a record of two of them set.
inline Seeds demoFlagSeeds(const std::string& sourceDir) {
    const std::string system = "data/system/";
    Seeds seeds;
    seeds.push_back({"demo_flgU.bin", flagInput(sourceFile(sourceDir, system + "flgU.ini"),
                                                sourceFile(sourceDir, system + "flgU_ext.ini"),
                                                SavedRecord(sourceDir).userFlags())});
    const std::string globalSection = sourceFile(sourceDir, system + "flgG.ini");
    vqRecordingStateLog log;
    znCatalog demo;
    vqFlags globals;
    if (stateCatalog(demo, {{"flgG", globalSection}}) && globals.load(demo, "flgG", nullptr, &log)) {
        globals.set(2);
        globals.set(31);
    }
    seeds.push_back({"demo_flgG.bin", flagInput(globalSection, "", writtenSlot(globals))});
    return seeds;
}

inline Seeds goodsSeeds() {
    vqGoodsList goods;
    loadGoods(goods);
    Seeds seeds = {{"empty.bin", goodsInput(itemSection, writtenSlot(goods))}};
    goods.addByName("potion");
    goods.addByName("ether");
    goods.slots[1].first = -7;
    goods.reservedState = 3;
    seeds.push_back({"two_goods.bin", goodsInput(itemSection, writtenSlot(goods))});
    goods.slots[2].goods = &goods.table[7]; // held but never defined
    seeds.push_back({"undefined_id.bin", goodsInput(itemSection, writtenSlot(goods))});
    std::string small = writtenSlot(goods);
    small[1] = 2; // fewer usable slots than the bag
    seeds.push_back({"capacity_two.bin", goodsInput(itemSection, small)});
    // A list shown as the HUD's row of icons, holding one.
    znCatalog statusCatalog;
    vqGoodsList row;
    if (stateCatalog(statusCatalog, {{"item", statusItemSection}}) &&
        row.load(statusCatalog, "item", vqStateScreen{}) && row.define(2, "shell", "Shell"))
        row.addByName("shell");
    seeds.push_back({"status_row.bin", goodsInput(statusItemSection, writtenSlot(row))});
    return seeds;
}

// The demo's three lists (listbox, listbox, hidden) with what its save image holds of each.
inline Seeds demoGoodsSeeds(const std::string& sourceDir) {
    Seeds seeds;
    const SavedRecord saved(sourceDir);
    const char* const kinds[] = {"item", "equip", "artifact"};
    for (int32_t list = 0; list < 3; ++list)
        seeds.push_back({std::string("demo_") + kinds[list] + ".bin",
                         goodsInput(sourceFile(sourceDir, std::string("data/system/") + kinds[list] + ".ini"),
                                    saved.goods(list))});
    return seeds;
}

inline Seeds integerSeeds() {
    vqIntegers integers;
    loadIntegers(integers);
    integers.set("coins", 1234);
    integers.set("hp", -5);
    integers.set("wide", -2147483647 - 1);
    Seeds seeds = {{"all.bin", writtenSlot(integers)}};
    std::string partial = writtenSlot(integers);
    partial[0] = 1;
    seeds.push_back({"first_only.bin", partial.substr(0, 11)});
    seeds.push_back({"none.bin", std::string(1, '\0')});
    return seeds;
}

inline Seeds slotHeaderSeeds() {
    vqSlotHeader header;
    header.year = 2026;
    header.month = 5;
    header.day = 30;
    header.flags = vqSlotHeader::flagInUse;
    header.playFrames = 216000;
    header.setName("Moor");
    vqMemoryRecords io;
    io.openWrite("h");
    header.write(io);
    io.close();
    const std::string written = io.records["h"];
    std::string full = written;
    full.replace(20, 64, std::string(64, 'z'));
    return {{"moor.bin", written}, {"name_64.bin", full}, {"cut.bin", written.substr(0, 90)}};
}

// The header of the demo's save image.
inline Seeds demoSlotHeaderSeeds(const std::string& sourceDir) {
    return {{"demo_slot2.bin", SavedRecord(sourceDir).header()}};
}

} // namespace vqFuzzFixtures
