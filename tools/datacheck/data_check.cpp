/*
 * Runs the separate data checks over two file trees held in memory, merges their refusals into one
 * sorted list and turns that into messages and an exit code. Control enters at checkerMain, which
 * loads both folders through readTree, passes the maps to checkData and prints each refusal with
 * Refusal::text. The stamp comes last, only after a run without refusals.
 */
#include "tools/datacheck/data_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace dc {

namespace fs = std::filesystem;

std::string Refusal::text() const {
    // Appended piece by piece: GCC 12 warns falsely on a literal plus a string here.
    std::string s = file;
    if (line > 0) s.append(":").append(std::to_string(line));
    s.append(":");
    if (!section.empty()) s.append(" section ").append(section).append(",");
    if (!language.empty()) s.append(" [").append(language).append("]");
    return s.append(" ").append(what);
}

std::vector<Refusal> checkData(const Files& data, const Files& generated, const std::string& prefix) {
    std::vector<Refusal> all = checkTexts(data, generated, prefix);
    for (std::vector<Refusal> part :
         {checkReferences(data, generated, prefix), checkReach(data, prefix), checkFrames(data, generated, prefix),
          checkTables(data, prefix)})
        all.insert(all.end(), part.begin(), part.end());
    // Language comes last in the key, so one refusal found in two languages ends up side by side;
    // std::unique drops only neighbours and keeps the first, "en" before "ja".
    const auto key = [](const Refusal& r) { return std::tie(r.file, r.line, r.section, r.what, r.language); };
    std::stable_sort(all.begin(), all.end(),
                     [&](const Refusal& a, const Refusal& b) { return key(a) < key(b); });
    // The same fault seen from every language that reads the file is named once.
    all.erase(std::unique(all.begin(), all.end(),
                          [](const Refusal& a, const Refusal& b) {
                              return a.file == b.file && a.line == b.line && a.what == b.what;
                          }),
              all.end());
    return all;
}

namespace {

// Every file under a folder by its path relative to it, with '/' between the parts.
bool readTree(const fs::path& root, Files& out, std::string& err) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        err += root.string() + ": not a folder\n";
        return false;
    }
    // With ec passed in, a failing step of the walk ends the loop instead of throwing, and the
    // test after it reports the error.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A failed open marks `in`; an empty file marks only `bytes`, so it is stored as an empty
        // string.
        if (!in && !in.eof()) {
            err += it->path().string() + ": cannot be read\n";
            return false;
        }
        out[fs::relative(it->path(), root).generic_string()] = bytes.str();
    }
    if (ec) err += root.string() + ": " + ec.message() + "\n";
    return !ec;
}

} // namespace

int checkerMain(int argc, const char* const* argv, std::string& out, std::string& err) {
    if (argc != 4) {
        err = "usage: datacheck <data folder> <generated folder> <stamp file>\n";
        return 2;
    }
    Files data, generated;
    if (!readTree(argv[1], data, err) || !readTree(argv[2], generated, err)) return 1;
    // Messages follow the command line's spelling: "data" becomes "data/", giving
    // "data/text/a.zneve".
    std::string prefix = fs::path(argv[1]).generic_string();
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    const std::vector<Refusal> refusals = checkData(data, generated, prefix);
    for (const Refusal& r : refusals) err += r.text() + "\n";
    if (!refusals.empty()) {
        err += "datacheck: " + std::to_string(refusals.size()) + " refusals; the package is not made\n";
        return 1;
    }
    // A refused run has returned by now, leaving an earlier stamp as it was.
    std::ofstream stamp(argv[3], std::ios::binary | std::ios::trunc);
    stamp << "checked\n";
    if (!stamp) {
        err += std::string(argv[3]) + ": cannot be written\n";
        return 1;
    }
    out += "datacheck: the texts fit, the names resolve, every room is reached\n";
    return 0;
}

} // namespace dc
