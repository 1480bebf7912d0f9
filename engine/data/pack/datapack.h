#pragma once
// Depends on: engine_core. A library of tools and tests (data_pack): the game never links it.
// The packer: turns the data tree into the data package and lists a package back through the
// engine's own catalog, so that the two never disagree.
//
// The tree: one folder a group, one file an entry named "name.ext" (every language) or
// "name@code.ext" (one language, codes of languageTable). The file "coded.ini" at the top names
// the groups stored coded, one row each: group = previous key (two hexadecimal bytes). The folder
// "src" at the top holds sources that tools compile into the generated tree; it is not packed.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct dpEntry {
    std::string name;
    std::string extension; // without the dot; empty: none
    int32_t language = -1;
    std::string data;
    std::string source; // the file it came from, for messages
};

struct dpGroup {
    std::string name;
    bool coded = false;
    uint8_t previous = 0;
    uint8_t key = 0;
    std::vector<dpEntry> entries;
    std::string source;
};

struct dpPackage {
    std::vector<dpGroup> groups;
};

// Every count, length and size field in the order written, with its offset in the package.
struct dpField {
    size_t offset;
    size_t width; // 4, or 1 for the one-byte lengths of coded groups
};

// Reads the tree; the entries of a group are ordered by name and extension, those of one
// language before the every-language one. False with a message naming the file.
bool dpReadTree(const std::string& folder, dpPackage& out, std::string& error);

// Adds the groups and entries of a second tree (files the build generates) to a package read
// first; groups of one name become one. An entry of the same name, extension and language in
// both is refused, naming the two files. Groups stay ordered by name.
bool dpMergeTree(dpPackage& into, dpPackage&& more, std::string& error);

// The refusals: no group, an empty group, two groups of one name, an empty name, a name or
// extension over 255 bytes in a coded group, an entry of size 0, sizes beyond int32.
bool dpCheck(const dpPackage& package, std::string& error);

// The package bytes exactly as described, unchecked (tests write refused packages with it).
// `overrides` replaces the value of field n (numbered as in `fields`) by another.
std::string dpEncode(const dpPackage& package, const std::map<size_t, int32_t>* overrides = nullptr,
                     std::vector<dpField>* fields = nullptr);

// The listing of a package read through znCatalog: every group and its entries
// (language, name, extension, size).
bool dpList(const std::string& packagePath, std::string& out, std::string& error);

// The command line: "datapack <data folder> [<more data folders>...] <output file>" or
// "datapack --list <package>".
int dpMain(int argc, const char* const* argv, std::string& out, std::string& err);
