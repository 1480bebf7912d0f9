#pragma once
// The fixed configurations the fuzz entries read records against, and the seed records the
// writers make for them (committed under game/state/corpus/<entry>/; a test keeps the two equal).

#include "game/save/memory_records.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/slot_header.h"
#include "game/state/state_log.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"

#include <string>
#include <utility>
#include <vector>

namespace vqFuzzFixtures {

using Seeds = std::vector<std::pair<std::string, std::string>>; // file name, bytes

inline const znCatalog& catalog() {
    static znCatalog made;
    static const bool loaded = stateCatalog(
        made,
        {{"flgU", "version = 3\nflag_num = 20\nname_begin = 10\nname_num = 2\nno0010 = door\nno0011 = key\n"},
         {"item", "table = 8\nbag = 4\nicon_rect = {0,0,16,16}\nicon_numx = 4\ntype = listbox\n"
                  "listbox = icon-text = 60 = 20\nlist_rect = {10,20,150,100}\nexplain = {10,110,300,200}\n"},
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

inline Seeds flagSeeds() {
    vqRecordingStateLog log;
    vqFlags flags;
    loadFlags(flags, log);
    Seeds seeds = {{"fresh.bin", writtenSlot(flags)}};
    flags.set(2);
    flags.set(11);
    flags.set(19);
    seeds.push_back({"three_set.bin", writtenSlot(flags)});
    seeds.push_back({"cut.bin", writtenSlot(flags).substr(0, 9)});
    return seeds;
}

inline Seeds goodsSeeds() {
    vqGoodsList goods;
    loadGoods(goods);
    Seeds seeds = {{"empty.bin", writtenSlot(goods)}};
    goods.addByName("potion");
    goods.addByName("ether");
    goods.slots[1].first = -7;
    goods.reservedState = 3;
    seeds.push_back({"two_goods.bin", writtenSlot(goods)});
    goods.slots[2].goods = &goods.table[7]; // held but never defined
    seeds.push_back({"undefined_id.bin", writtenSlot(goods)});
    std::string small = writtenSlot(goods);
    small[1] = 2; // fewer usable slots than the bag
    seeds.push_back({"capacity_two.bin", small});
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

} // namespace vqFuzzFixtures
