#pragma once
// For the game state's tests and fuzz entries: a catalog holding configuration sections given as
// text, and the first recorded error.

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "game/save/memory_records.h"

#include <string>
#include <utility>
#include <vector>

using vqSections = std::vector<std::pair<std::string, std::string>>;

// An item list shown as the HUD's row of icons: left-bottom {8, 8}, icons of 16 two apart (the
// demo's item list is a listbox).
inline const char* const statusItemSection = "table = 32\nbag = 8\nicon_rect = {0,0,16,16}\nicon_numx = 8\n"
                                             "type = status\npos = {left-bottom,8,8}\nmargin = 2\n";

// Section name -> its text, every language.
inline bool stateCatalog(znCatalog& catalog, const vqSections& sections) {
    dpPackage package;
    dpGroup group;
    group.name = "system";
    for (const auto& [name, text] : sections) {
        dpEntry entry;
        entry.name = name;
        entry.extension = "ini";
        entry.data = text;
        group.entries.push_back(entry);
    }
    package.groups.push_back(group);
    const std::string bytes = dpEncode(package);
    znStream stream;
    return stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) &&
           catalog.importStream(stream);
}

// The text with its first `from` replaced by `to`.
inline std::string withLine(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The stored form a state writes, as bytes.
template <typename T> std::string writtenSlot(const T& state) {
    vqMemoryRecords io;
    io.openWrite("slot");
    state.writeSlot(io);
    io.close();
    return io.records["slot"];
}

// The state's readSlot on the bytes as one record.
template <typename T> bool readSlotFrom(T& state, const std::string& bytes) {
    vqMemoryRecords io;
    io.records["slot"] = bytes;
    io.openRead("slot");
    return state.readSlot(io);
}

inline std::string recordedError() {
    if (!errorRecorded()) return "";
    char text[512];
    errorText(text, sizeof text);
    return text;
}
