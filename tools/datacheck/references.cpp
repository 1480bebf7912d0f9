// Names that must resolve (labels, rooms, gates, positions, pictures, sounds, music, goods) and
// rooms that must be reachable from the start.
#include "tools/datacheck/data_check.h"
#include "tools/datacheck/data_parts.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace dc {

namespace {

// Two checks over the same package, each returning its findings as a list of refusals.
// checkReferences reads the rooms and the world once, then for every language reads the script,
// gathers its goods, has a FileCheck walk the tokens of each event file, and follows the units of
// each room. Context carries what these steps share, the list of refusals included, so findings
// come out in the order they are met. checkReach turns the event files into a graph of rooms and
// floods it from the declared ones. Both walk a file in text order and not along its jumps, so a
// section counts even when nothing leads to it.
bool isUnitWord(const std::string& name) {
    return name == "mpc" || name == "-" || name == "npc";
}

// Mostly references to what checkReferences holds, so a Context must not outlive that call; only
// areaKeys is its own. It is filled as an aggregate, so the order of the members is the order of
// the values given there.
struct Context {
    const Files& data;
    const Files& generated;
    const std::string& prefix;
    const std::map<std::string, RoomSource>& rooms;
    const std::map<std::string, std::vector<std::string>>& world;
    std::set<std::string> areaKeys;
    std::vector<Refusal>& out;

    // Both are needed: the world gives the phases, the source the units. roomChange relies on this
    // before it takes rooms.at(room), which would throw for an unknown name.
    bool roomExists(const std::string& room) const { return world.count(room) && rooms.count(room); }
};

// One event file of one language. It keeps references into the script, so the script must stay
// alive and its list of files unchanged meanwhile.
class FileCheck {
public:
    FileCheck(Context& c, const Script& s, size_t file) : c_(c), s_(s), file_(file), f_(s.files[file]) {
        const auto it = c_.rooms.find(f_.name);
        // Null for a file that no room source shares its name with; the unit names are then not
        // checked, as there is no single room to look them up in.
        room_ = it != c_.rooms.end() ? &it->second : nullptr;
    }

    // `goods` must hold the goods of the whole language beforehand, since a use may stand before
    // the definition or in another file.
    void run(const std::set<std::string>& goods) {
        for (size_t at = 0; at < f_.text.size();) {
            const Token k = f_.token(at);
            if (k.kind == Token::end || k.kind == Token::bad) break;
            if (k.kind == Token::call && k.name != "-") label(k, k.name, "a call");
            if (k.kind == Token::command) command(k, goods);
            // Moves on by at least one byte, so a token that does not advance cannot hold the
            // loop.
            at = k.next > at ? k.next : at + 1;
        }
    }

private:
    void refuse(const Token& k, const std::string& what) {
        c_.out.push_back({c_.prefix + f_.path, f_.sectionAt(k.at), f_.lineAt(k.at), f_.language, what});
    }
    // Resolves as seen from this file, its own sections before the resident ones. An empty name is
    // refused without a lookup, which is how a command lacking its label parameter is caught.
    void label(const Token& k, const std::string& name, const char* by) {
        size_t file = 0, offset = 0;
        if (name.empty() || !s_.resolve(file_, name, file, offset))
            refuse(k, std::string(by) + " names the section \"" + name +
                          "\", which is neither in this file nor in the resident ones");
    }
    // A room change to `room`; the gate (a unit placed there) and the section it starts when given.
    void roomChange(const Token& k, const std::string& room, const std::string* gate,
                    const std::string* section) {
        // Ends here for an unknown room: the checks below need its units and its event file.
        if (!c_.roomExists(room)) {
            refuse(k, "<" + k.name + " names the room \"" + room +
                          "\", which is not a room of the world with a room source");
            return;
        }
        // The game places the player at the named unit, and leaves him where he stood without one.
        if (gate && (gate->empty() || *gate == "-"))
            refuse(k, "<" + k.name + " changes the room to " + room + " without a place for the player");
        else if (gate && !c_.rooms.at(room).unitNames().count(*gate))
            refuse(k, "<" + k.name + " places the player at \"" + *gate + "\", which no unit of " + room +
                          " is named");
        // The section is looked up from the target room's file, not from this one. With
        // "<trL2[a;fromR]" in b, "IN" must be found from a's file, and b's own "IN" does not
        // count.
        if (section) {
            const size_t target = s_.fileNamed(room);
            size_t file = 0, offset = 0;
            if (target >= s_.files.size() || !s_.resolve(target, *section, file, offset))
                refuse(k, "<" + k.name + " starts the section \"" + *section + "\" in " + room +
                              ", which neither its event file nor the resident ones hold");
        }
    }
    // The goods list shows "NAME-exp" beside the goods under its cursor: it must be there, with
    // something to read before the next section.
    void explanation(const Token& k, const std::string& goods) {
        // Goods "key" need a section "key-exp".
        const std::string section = goods + "-exp";
        size_t file = 0, offset = 0;
        if (!s_.resolve(file_, section, file, offset)) {
            refuse(k, "<" + k.name + " defines the goods \"" + goods + "\", whose explanation \"" + section +
                          "\" is neither in this file nor in the resident ones");
            return;
        }
        // The explanation may lie in a resident file, so the walk goes through the file that
        // resolve gave and not through f_.
        const EventFile& f = s_.files[file];
        for (size_t at = offset; at < f.text.size();) {
            const Token t = f.token(at);
            if (t.kind == Token::end || t.kind == Token::bad || t.kind == Token::section) break;
            // One character other than a blank is enough. Commands and line ends are passed over,
            // so a section holding only "<exit" counts as having no text.
            if (t.kind == Token::text && t.code != ' ') return;
            at = t.next > at ? t.next : at + 1;
        }
        refuse(k, "<" + k.name + " defines the goods \"" + goods + "\", whose explanation \"" + section +
                      "\" (" + f.path + ") holds no text");
    }
    void entry(const Token& k, const char* group, const std::string& name, const char* what) {
        if (!hasEntry(c_.data, c_.generated, group, name))
            refuse(k, "<" + k.name + " names the " + what + " \"" + name +
                          "\", which the package does not hold (" + group + "/" + name + ")");
    }

    void command(const Token& k, const std::set<std::string>& goods) {
        const std::string& c = k.name;
        // A parameter that is not there reads as "", so a short command never indexes past its
        // list; each branch below decides whether "" is refused or let pass.
        const auto p = [&k](size_t i) { return i < k.params.size() ? k.params[i] : std::string(); };
        // For each command, the positions (from 0) of the parameters that name a section: "jmpC"
        // has it third, "slot" has two. A new command with a label needs only a row here.
        static const std::map<std::string, std::vector<size_t>> labels = {
            {"jump", {0}}, {"jWUL", {0}}, {"jmpC", {2}},    {"jmpF", {1}}, {"jmpG", {1}}, {"jmPh", {1}},
            {"jmpI", {3}}, {"jmpP", {0}}, {"jmpS", {0}},    {"flgO", {1}}, {"gpfC", {2}}, {"cRsv", {0}},
            {"skip", {0}}, {"skpE", {0}}, {"slot", {1, 2}}, {"manu", {1}}};
        static const std::set<std::string> transfers = {"trL2", "trU2", "trR2", "trD2"};
        static const std::set<std::string> sounds = {"souv", "sous", "soul", "sovo", "ldSE"};
        static const std::set<std::string> goodsUses = {"invP", "invM", "invS", "namI",
                                                        "equP", "equM", "equS"};
        // The same condition as in goodsOf: what counts as a definition there must have its
        // explanation here.
        if ((c == "invR" || c == "equR") && k.params.size() == 3) explanation(k, p(1));
        if (const auto it = labels.find(c); it != labels.end()) {
            for (const size_t i : it->second)
                if (p(i) != "-") label(k, p(i), ("<" + c).c_str());
        } else if (c == "rand") {
            // The sections are the first parameter with a number from 0 behind it: "<rand[a;3]"
            // needs a0, a1 and a2. A count that is no number reads as 0 and becomes 1, so a0 is
            // still looked for; the upper bound keeps a huge count from flooding the list.
            const int32_t n = std::clamp(std::atoi(p(1).c_str()), 1, 64);
            for (int32_t v = 0; v < n; ++v) label(k, p(0) + std::to_string(v), "<rand");
        } else if (c == "drma") {
            // The drama's section is searched in the drama file alone, without falling back to the
            // resident files. The second parameter is a label seen from this file again, and may
            // be left out or "-".
            const size_t drama = s_.fileNamed("drama");
            size_t offset = 0;
            if (drama >= s_.files.size() || !s_.files[drama].find(p(0), offset))
                refuse(k, "<drma plays the section \"" + p(0) + "\", which the drama file does not hold");
            if (p(1) != "-" && !p(1).empty()) label(k, p(1), "<drma");
        } else if (c == "trns") {
            // Copies with names of their own, because p returns by value and roomChange takes
            // pointers.
            const std::string gate = p(1), section = p(2);
            roomChange(k, p(0), &gate, &section);
        } else if (transfers.count(c)) {
            // These four carry no section parameter; the room's "IN" is the one looked for.
            const std::string gate = p(1), in = "IN";
            roomChange(k, p(0), &gate, &in);
        } else if ((c == "phas" || c == "room") && p(0) != "-") {
            // No gate and no section: only the room itself has to exist.
            roomChange(k, p(0), nullptr, nullptr);
            // roomChange reports an unknown room but comes back here, so the world is asked again
            // before at(), which would throw.
            if (c == "phas" && c_.world.count(p(0)) && p(1) != "-") {
                const auto& phases = c_.world.at(p(0));
                if (std::find(phases.begin(), phases.end(), p(1)) == phases.end())
                    refuse(k, "<phas names the phase \"" + p(1) + "\", which " + p(0) + " does not have");
            }
        } else if (c == "stgB" && p(0) != "l" && p(0) != "r" && p(0) != "u" && p(0) != "d") {
            roomChange(k, p(0), nullptr, nullptr);
        } else if (c == "plPo" || c == "chkP" || c == "posN") {
            // posN names its unit second, the other two first. The words of isUnitWord stand for
            // no placed unit and pass.
            const std::string unit = c == "posN" ? p(1) : p(0);
            if (room_ && !isUnitWord(unit) && !room_->unitNames().count(unit))
                refuse(k, "<" + c + " names the unit \"" + unit + "\", which no unit of " + room_->name +
                              " is named");
        } else if ((c == "stiL" || c == "stil") && p(1) != "-") {
            entry(k, "img", p(1), "picture");
        } else if (c == "facL") {
            // The parameter is the name without its prefix: "kix" looks for img/face-kix.
            entry(k, "img", "face-" + p(0), "face picture");
        } else if (sounds.count(c)) {
            entry(k, "se", p(0), "sound");
        } else if (c == "muLd") {
            entry(k, "bgm", p(0), "music");
        } else if (c == "crdL") {
            entry(k, "text", p(0), "credits text");
        } else if (c == "area" && !p(0).empty() && !c_.areaKeys.count(p(0))) {
            refuse(k, "<area names the area \"" + p(0) + "\", which text/areas.txt does not hold");
        } else if (goodsUses.count(c) && !(c == "invS" && p(0) == "none") &&
                   !(c == "namI" && p(0) == "npc") && !goods.count(p(0))) {
            // "none" passes for invS alone and "npc" for namI alone; elsewhere they are looked up
            // like other goods.
            refuse(k, "<" + c + " names the goods \"" + p(0) + "\", which no invR or equR defines");
        }
    }

    Context& c_;
    const Script& s_;
    size_t file_;
    const EventFile& f_;
    const RoomSource* room_ = nullptr;
};

// The second parameter of each three-parameter invR or equR in all files of the language, resident
// ones included.
std::set<std::string> goodsOf(const Script& s) {
    std::set<std::string> names;
    for (const EventFile& f : s.files)
        for (size_t at = 0; at < f.text.size();) {
            const Token k = f.token(at);
            if (k.kind == Token::end || k.kind == Token::bad) break;
            if (k.kind == Token::command && (k.name == "invR" || k.name == "equR") && k.params.size() == 3)
                names.insert(k.params[1]);
            at = k.next > at ? k.next : at + 1;
        }
    return names;
}

// One set for all the area files found, not one for each language.
std::set<std::string> areaKeysOf(const Files& data) {
    std::set<std::string> keys;
    for (const auto& [path, bytes] : data) {
        if (stemOf(path) != "areas" || path.compare(0, 5, "text/") != 0) continue;
        std::istringstream in(bytes);
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            // The key is everything before the first '=', blanks included: "cave = Cave" gives
            // "cave " and an <area with "cave" would not match.
            if (eq != std::string::npos) keys.insert(line.substr(0, eq));
        }
    }
    return keys;
}

// The events a room's units start: touch triggers and talk points their names, edge lines theirs
// behind a prefix.
void checkRoomUnits(Context& c, const Script& s, const RoomSource& room) {
    // In the order of the unit types 27 to 30, which index it below.
    static const char* const edges[] = {"toL2", "toU2", "toR2", "toD2"};
    const size_t file = s.fileNamed(room.name);
    // Before the test for an event file, so that a room without one still has its pictures
    // checked.
    for (const auto& [image, line] : room.images)
        if (!hasEntry(c.data, c.generated, "img", image))
            c.out.push_back({c.prefix + room.path, "", line, "",
                             "the picture \"" + image + "\" is not in the package (img/" + image + ")"});
    if (file >= s.files.size()) return;
    for (const PlacedUnit& u : room.units) {
        std::string section;
        // A touch trigger and a talk point (a sign, a chest) start the section of their name.
        if (u.type == 3 || u.type == 20 || u.type == 105) section = u.name;
        // A unit of type 29 named "b" takes edges[2] and starts "toR2b".
        if (u.type >= 27 && u.type <= 30) section = edges[u.type - 27] + u.name;
        size_t f = 0, at = 0;
        // Empty for the types that start no section and for a trigger without a name; neither is
        // followed.
        if (section.empty() || s.resolve(file, section, f, at)) continue;
        c.out.push_back({c.prefix + room.path, "", u.line, s.files[file].language,
                         "the unit of type " + std::to_string(u.type) + " starts the section \"" + section +
                             "\", which " + s.files[file].path + " and the resident files do not hold"});
    }
}

} // namespace

std::vector<Refusal> checkReferences(const Files& data, const Files& generated, const std::string& prefix) {
    std::vector<Refusal> out;
    const std::map<std::string, RoomSource> rooms = readRooms(data);
    std::map<std::string, std::vector<std::string>> world;
    std::string why;
    // Stops at once, since without the world every room name in the scripts would be refused as
    // well.
    if (!readWorld(data, world, why)) {
        out.push_back({prefix + "src", "", 0, "", "the world source does not read: " + why});
        return out;
    }
    Context c{data, generated, prefix, rooms, world, areaKeysOf(data), out};
    for (const std::string& code : languageCodes()) {
        // readScript adds its own refusals to the same list that c.out refers to.
        const Script s = readScript(data, code, out, prefix);
        const std::set<std::string> goods = goodsOf(s);
        for (size_t f = 0; f < s.files.size(); ++f) FileCheck(c, s, f).run(goods);
        for (const auto& [name, room] : rooms) checkRoomUnits(c, s, room);
    }
    return out;
}

// Follows room changes from the declared rooms until a round finds no new one, then refuses each
// room left over. For example, with "start a" and a change to b in a's file, the first round
// queues b; the second adds b's file, whose way back to a brings nothing new, and the loop ends.
std::vector<Refusal> checkReach(const Files& data, const std::string& prefix) {
    std::vector<Refusal> out;
    const std::map<std::string, RoomSource> rooms = readRooms(data);
    const std::string declaration = "src/reach.txt";
    std::set<std::string> reached;
    std::vector<std::string> queue;
    const auto it = data.find(declaration);
    if (it == data.end()) {
        out.push_back({prefix + declaration, "", 0, "", "missing: no room is declared a start"});
        return out;
    }
    std::istringstream in(it->second);
    int32_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Cuts a '#' comment; without one, find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w.size() != 2 || (w[0] != "start" && w[0] != "develop")) {
            out.push_back({prefix + declaration, "", number, "", "not \"start ROOM\" or \"develop ROOM\""});
        } else if (!rooms.count(w[1])) {
            out.push_back(
                {prefix + declaration, "", number, "", "the room \"" + w[1] + "\" has no room source"});
        } else if (reached.insert(w[1]).second) {
            // Only when the insertion is new, so a room declared twice is queued once. "start" and
            // "develop" rooms count alike from here on.
            queue.push_back(w[1]);
        }
    }
    // The rooms each event file leads to, whatever its language; the resident files lead there
    // from every room, the map (wrld) to the rooms opened on it and where its own events lead.
    // A gate made current (curN) and taken (gate) leads by the map to the room beside on its side.
    static const std::set<std::string> changes = {"trns", "trL2", "trU2", "trR2", "trD2"};
    // Keyed by the base name of the event file, which for a room's file is the room's name; that
    // is why the rooms of the queue can be used as file names below.
    std::map<std::string, std::set<std::string>> leads, opens;
    std::set<std::string> mapFiles, dramaFiles;
    for (const std::string& code : languageCodes()) {
        const Script s = readScript(data, code, out, prefix);
        for (const EventFile& f : s.files) {
            // The last curN met in the text, begun anew for each file.
            std::string current;
            for (size_t at = 0; at < f.text.size();) {
                const Token k = f.token(at);
                if (k.kind == Token::end || k.kind == Token::bad) break;
                if (k.kind == Token::command && k.name == "curN" && !k.params.empty()) current = k.params[0];
                if (k.kind == Token::command && k.name == "gate" && rooms.count(f.name))
                    for (const PlacedUnit& u : rooms.at(f.name).units)
                        if (u.name == current && (u.type == 71 || u.type == 89) && u.param >= 0 &&
                            u.param < 4) {
                            // The parameter picks the side, 0 to 3 for L, U, R and D, so 2 asks
                            // for the room to the right. The range test before it keeps the index
                            // inside the string.
                            const std::string beside = worldNeighbour(data, f.name, "LURD"[u.param]);
                            if (!beside.empty()) leads[f.name].insert(beside);
                        }
                if (k.kind == Token::command && !k.params.empty()) {
                    // Names are taken as written; those without a room source drop out when the
                    // rooms are queued.
                    if (changes.count(k.name)) leads[f.name].insert(k.params[0]);
                    if ((k.name == "room" && k.params.size() == 2 && k.params[1] == "show") ||
                        k.name == "stgB")
                        opens[f.name].insert(k.params[0]);
                }
                if (k.kind == Token::command && k.name == "wrld") mapFiles.insert(f.name);
                if (k.kind == Token::command && k.name == "drma") dramaFiles.insert(f.name);
                at = k.next > at ? k.next : at + 1;
            }
        }
    }
    // The resident files count from the start, so their room changes hold whatever room is
    // reached.
    std::set<std::string> files = {"fix", "explain"};
    bool mapOpen = false;
    std::set<std::string> opened;
    for (;;) {
        while (!queue.empty()) {
            const std::string room = queue.back();
            queue.pop_back();
            files.insert(room);
        }
        // The map's events ("island") and the dramas' ("drama") run once something opens them.
        for (const std::string& f : std::set<std::string>(files)) {
            if (mapFiles.count(f)) mapOpen = true;
            if (dramaFiles.count(f)) files.insert("drama");
            // Gathered even while the map is still closed: a room may be opened on it before a
            // file with wrld is reached, and it joins the search once mapOpen is set.
            if (opens.count(f)) opened.insert(opens[f].begin(), opens[f].end());
        }
        if (mapOpen) files.insert("island");
        std::set<std::string> next;
        for (const std::string& f : files)
            if (leads.count(f)) next.insert(leads[f].begin(), leads[f].end());
        if (mapOpen) next.insert(opened.begin(), opened.end());
        // A room enters the queue only on its first insertion into `reached`, so rooms leading to
        // each other do not go round for ever and the number of rounds is bounded by the number of
        // rooms.
        for (const std::string& r : next)
            if (rooms.count(r) && reached.insert(r).second) queue.push_back(r);
        if (queue.empty()) break;
    }
    // Runs over the room sources, so a room is reported even when no event file mentions it.
    for (const auto& [name, room] : rooms)
        if (!reached.count(name))
            out.push_back({prefix + room.path, "", 0, "",
                           "the room " + name + " cannot be reached from a start or development room of " +
                               prefix + declaration});
    return out;
}

} // namespace dc
