/*
 * Checks the include lines of a source tree against a table of modules. icReadTable parses the
 * table into modules and folder rules, icCheckTable judges the declarations alone, and icCheckTree
 * judges the files. For the last, a Graph answers which module owns a folder and which modules may
 * be reached; checkFile asks it about each include and appends Faults, which are sorted and turned
 * into text at the end. Graph skips unknown names without a word, so mistakes in the table itself
 * come to light only through icCheckTable.
 */
#include "tools/include_check/include_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction would wrap round for a string shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "ui/screen/a.h" gives "ui/screen"; a file directly in the root gives the empty string.
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTestHeader(const std::string& path) {
    const std::string name = nameOf(path);
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    return name.rfind("test_", 0) == 0 && endsWith(name, ".h");
}

// Test-only headers count as test sources themselves, so one may include another.
bool isTestSource(const std::string& path) {
    const std::string name = nameOf(path);
    return endsWith(name, "_test.cpp") || endsWith(name, "_fuzz.cpp") || endsWith(name, "_bench.cpp") ||
           endsWith(name, "_e2e.cpp") || isTestHeader(path);
}

bool isPrivateFolder(const std::string& folder) {
    // Only the last part of the folder counts: "engine/data/detail" is private by its own name.
    return nameOf(folder) == "detail";
}

bool under(const std::string& path, const std::string& folder) {
    // The slash test keeps "engine/data2/a.h" from counting as under "engine/data".
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The modules by name, and for each the modules its files may include.
class Graph {
public:
    // Modules are kept by reference and found by position, so the caller's vector must outlive the
    // graph and stay unchanged. When a name or folder is declared twice, the later one wins here.
    explicit Graph(const std::vector<icModule>& modules) : modules_(modules) {
        for (size_t i = 0; i < modules.size(); ++i) {
            index_[modules[i].name] = i;
            for (const std::string& dir : modules[i].dirs) owner_[dir] = i;
        }
    }

    // The folder must match a declared one exactly; a parent does not answer for its subfolders.
    // The pointer leads into the caller's vector and is null when no module owns the folder.
    const icModule* owner(const std::string& folder) const {
        const auto it = owner_.find(folder);
        return it == owner_.end() ? nullptr : &modules_[it->second];
    }

    // The module and everything it depends on, directly or through others.
    void reach(const std::string& name, std::set<std::string>& out) const {
        // Inserting before descending puts the module itself into its own set, and stops the
        // recursion at modules already seen, even if the table has a cycle.
        if (!out.insert(name).second) return;
        const auto it = index_.find(name);
        if (it == index_.end()) return;
        for (const std::string& dep : modules_[it->second].depends) reach(dep, out);
    }

    // Starts from what the module reaches through "depends". For tests it adds the module's test
    // dependencies and every support module, each with its own dependencies; the test dependencies
    // of those others are not followed.
    std::set<std::string> allowed(const icModule& m, bool test) const {
        std::set<std::string> out;
        reach(m.name, out);
        if (!test) return out;
        for (const std::string& dep : m.testDepends) reach(dep, out);
        for (const icModule& other : modules_)
            if (other.kind == "support") reach(other.name, out);
        return out;
    }

    // The top folders of every declared folder: where the walk looks for files.
    std::set<std::string> tops() const {
        std::set<std::string> out;
        for (const icModule& m : modules_)
            for (const std::string& dir : m.dirs) out.insert(dir.substr(0, dir.find('/')));
        return out;
    }

private:
    const std::vector<icModule>& modules_;
    std::map<std::string, size_t> index_;
    std::map<std::string, size_t> owner_;
};

struct Fault {
    std::string path;
    int line;
    std::string what;
    // Lines compare as numbers, so 9 comes before 10. The text decides between faults on the same
    // line, which keeps the order fixed.
    bool operator<(const Fault& o) const {
        return path != o.path ? path < o.path : line != o.line ? line < o.line : what < o.what;
    }
};

// The first folder rule the include breaks, or null.
const icFolderRule* brokenRule(const std::vector<icFolderRule>& rules, const std::string& path,
                               const std::string& target) {
    for (const icFolderRule& rule : rules)
        if (under(path, rule.from) && under(target, rule.to)) return &rule;
    return nullptr;
}

// Appends at most one fault for each include: the checks run from "no such file" to the folder
// rules, and the first that fails ends the line. Later checks rely on earlier ones, as the owner
// must be known before its name is used. Only quoted includes are counted.
void checkFile(const fs::path& root, const std::string& path, const icModule& module, const Graph& graph,
               const std::set<std::string>& tops, const std::vector<icFolderRule>& rules,
               std::vector<Fault>& faults, int& includes) {
    // The backslash before the last quote is needed: a bracket directly followed by a quote would
    // end the raw string there.
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    const bool test = module.kind == "support" || isTestSource(path);
    const std::set<std::string> allowed = graph.allowed(module, test);

    std::ifstream in(root / path);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch match;
        if (std::regex_search(text, match, angled)) {
            const std::string target = match[1];
            // Both tests must hold: <vector> passes because "vector" is no top folder, and a
            // header under a folder of the same name elsewhere passes because the file is not in
            // this tree.
            if (tops.count(target.substr(0, target.find('/'))) && fs::is_regular_file(root / target))
                faults.push_back(
                    {path, line, "<" + target + "> is a header of the tree: include it with quotes"});
            continue;
        }
        if (!std::regex_search(text, match, quoted)) continue;
        ++includes;
        const std::string target = match[1];
        const std::string quotedTarget = "\"" + target + "\"";
        // The name is resolved from the root, not from the including file's folder, so "surface.h"
        // beside its includer is refused unless the root has such a file.
        if (!fs::is_regular_file(root / target)) {
            faults.push_back(
                {path, line, quotedTarget + " is not a file of the tree (includes start at the root)"});
            continue;
        }
        const icModule* owner = graph.owner(folderOf(target));
        if (!owner) {
            faults.push_back({path, line, quotedTarget + " belongs to no module"});
            continue;
        }
        if (isPrivateFolder(folderOf(target)) && owner->name != module.name) {
            faults.push_back({path, line, quotedTarget + " is private to " + owner->name});
            continue;
        }
        if (isTestHeader(target) && !test) {
            faults.push_back({path, line, quotedTarget + " is a test-only header, for test sources only"});
            continue;
        }
        // A module's own headers pass here, because its allowed set contains its own name.
        if (!allowed.count(owner->name)) {
            const std::string who = test ? "the tests of " + module.name : module.name;
            faults.push_back(
                {path, line,
                 quotedTarget + " is in " + owner->name + ", which " + who + " does not depend on"});
            continue;
        }
        // Folder rules come on top of the module rules and hold even between two folders of one
        // module.
        if (const icFolderRule* rule = brokenRule(rules, path, target))
            faults.push_back(
                {path, line,
                 quotedTarget + " is under " + rule->to + ", which " + rule->from + " never includes"});
    }
}

} // namespace

bool icReadTable(const std::string& path, std::vector<icModule>& out, std::string& error) {
    std::vector<icFolderRule> rules;
    // The "never" lines are still parsed, so a bad one fails here too; good ones are dropped.
    return icReadTable(path, out, rules, error);
}

bool icReadTable(const std::string& path, std::vector<icModule>& out, std::vector<icFolderRule>& rules,
                 std::string& error) {
    // Both outputs start empty. After a failure they hold what was read up to the bad line, so the
    // caller should use them only on true.
    out.clear();
    rules.clear();
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::istringstream words(text);
        std::string key, value, extra;
        // Skips blank lines and comments; key[0] is valid because a word that was read is never
        // empty.
        if (!(words >> key) || key[0] == '#') continue;
        // Returns false so that each error can be reported and left in one statement.
        const auto fail = [&](const std::string& what) {
            error = path + ":" + std::to_string(line) + ": " + what;
            return false;
        };
        if (!(words >> value)) return fail("\"" + key + "\" without a value");
        // Handled before the test for a first module, so a folder rule may stand at the very top
        // of the table.
        if (key == "never") {
            std::string to;
            if (!(words >> to)) return fail("never " + value + " without the folder it never includes");
            rules.push_back({value, to});
        } else if (key == "module") {
            std::string kind;
            if (!(words >> kind)) return fail("module " + value + " without a kind");
            // Opens a block: the dir, depends and test_depends lines that follow add to this last
            // entry.
            out.push_back({value, kind, {}, {}, {}});
        } else if (out.empty()) {
            return fail("\"" + key + "\" before the first module");
        } else if (key == "dir") {
            out.back().dirs.push_back(value);
        } else if (key == "depends") {
            out.back().depends.push_back(value);
        } else if (key == "test_depends") {
            out.back().testDepends.push_back(value);
        } else {
            return fail("unknown key \"" + key + "\"");
        }
        // Every key has taken its words by now, so one more is an error: "dir a b" fails here.
        if (words >> extra) return fail("more than one value");
    }
    return true;
}

std::vector<std::string> icCheckTable(const std::vector<icModule>& modules) {
    static const std::set<std::string> kinds = {"library", "tooling", "tool", "support", "planned"};
    std::vector<std::string> faults;
    std::map<std::string, size_t> declared;
    std::map<std::string, std::string> folders;
    // The first pass collects all names and folders, so the second can tell a dependency that is
    // declared later from one that is not declared at all.
    for (size_t i = 0; i < modules.size(); ++i) {
        const icModule& m = modules[i];
        if (!kinds.count(m.kind)) faults.push_back(m.name + ": unknown kind \"" + m.kind + "\"");
        // emplace keeps the first index of a repeated name, so dependencies on it are judged by
        // its first declaration.
        if (!declared.emplace(m.name, i).second) faults.push_back(m.name + ": declared twice");
        for (const std::string& dir : m.dirs) {
            const auto [it, fresh] = folders.emplace(dir, m.name);
            if (!fresh) faults.push_back(m.name + ": " + dir + " is already a folder of " + it->second);
        }
    }
    // at() throws for an unknown name, so kindOf may be called only after the name has been found
    // in declared.
    const auto kindOf = [&](const std::string& name) { return modules[declared.at(name)].kind; };
    for (size_t i = 0; i < modules.size(); ++i) {
        const icModule& m = modules[i];
        const bool inGame = m.kind == "library" || m.kind == "planned";
        // Each dependency gets at most one fault, the first that applies. Requiring a smaller
        // index also refuses a module that depends on itself and, with unique names, makes cycles
        // impossible.
        for (const std::string& dep : m.depends) {
            const auto it = declared.find(dep);
            if (it == declared.end()) {
                faults.push_back(m.name + " depends on " + dep + ", which is not declared");
            } else if (it->second >= i) {
                faults.push_back(m.name + " depends on " + dep + ", which is declared after it");
            } else if (kindOf(dep) == "planned" && m.kind != "planned") {
                faults.push_back(m.name + " depends on " + dep + ", which is only planned");
            } else if (kindOf(dep) == "tool") {
                faults.push_back(m.name + " depends on the tool " + dep);
            } else if (inGame && kindOf(dep) != "library" && kindOf(dep) != "planned") {
                faults.push_back(m.name + " depends on " + dep + ", which the game never links");
            }
        }
        // Order is not checked here: tests may depend on a module declared later, since these
        // links are not followed from one module to the next.
        for (const std::string& dep : m.testDepends) {
            const auto it = declared.find(dep);
            if (it == declared.end())
                faults.push_back("the tests of " + m.name + " depend on " + dep + ", which is not declared");
            else if (kindOf(dep) == "planned" || kindOf(dep) == "tool")
                faults.push_back("the tests of " + m.name + " depend on " + dep + ", which has no library");
        }
    }
    return faults;
}

icTreeResult icCheckTree(const std::string& rootFolder, const std::vector<icModule>& modules,
                         const std::vector<icFolderRule>& rules) {
    const fs::path root(rootFolder);
    const Graph graph(modules);
    std::vector<Fault> faults;
    icTreeResult result;
    std::vector<std::string> paths;
    const std::set<std::string> tops = graph.tops();
    for (const std::string& top : tops) {
        // A declared folder need not exist yet, as a planned module has no sources.
        if (!fs::is_directory(root / top)) continue;
        // The loop keeps the iterator in hand because skipping a folder needs a call on the
        // iterator itself.
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator();
             ++it) {
            if (it->is_directory() && it->path().filename() == "fixture") {
                // This must happen before the increment, which would otherwise step into the
                // folder.
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            // Paths become relative to the root with forward slashes, the form the table's folders
            // are compared in.
            paths.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    for (const std::string& path : paths) {
        ++result.files;
        const icModule* module = graph.owner(folderOf(path));
        if (!module) {
            faults.push_back({path, 0, "belongs to no module: name its folder in a zn_add_module call"});
        } else if (module->kind == "planned") {
            faults.push_back({path, 0,
                              "belongs to " + module->name +
                                  ", which is only planned: declare it with "
                                  "zn_add_module"});
        } else {
            checkFile(root, path, *module, graph, tops, rules, faults, result.includes);
        }
    }
    // The directory walk has no fixed order, so sorting is what makes the report the same from run
    // to run.
    std::sort(faults.begin(), faults.end());
    for (const Fault& f : faults) {
        std::string text = f.path;
        // Gives "a/b.cpp:12: what" for a line and "a/b.cpp: what" for a whole file.
        if (f.line) text.append(":").append(std::to_string(f.line));
        result.faults.push_back(text.append(": ").append(f.what));
    }
    return result;
}
