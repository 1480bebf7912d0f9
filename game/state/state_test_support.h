#pragma once
// For the game state's tests and fuzz entries: a catalog holding configuration sections given as
// text, and the first recorded error.

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "tools/datapack/datapack.h"

#include <string>
#include <utility>
#include <vector>

using vqSections = std::vector<std::pair<std::string, std::string>>;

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

inline std::string recordedError() {
    if (!errorRecorded()) return "";
    char text[512];
    errorText(text, sizeof text);
    return text;
}
