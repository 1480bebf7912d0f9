/*
 * Parses a line-based text into a Fixture, builds a unit sandbox from it, steps it update by
 * update and reports where the units, sounds, flags, requests or map differ from the expect lines.
 * runTraceFixture splits the text into words, parseStatement checks and stores each statement, and
 * Run then does the playing: setUp first, run after it. Parsing finishes before the sandbox is
 * made, so a badly written fixture starts no units. Within an update the order is acts, input,
 * sandbox step, then checks. Mismatches collect in one vector, and an empty one means the fixture
 * holds.
 */
#include "field/units/sandbox/trace_fixture.h"

#include "engine/data/error.h"
#include "field/units/collision.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/sandbox/trace_words.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"
#include "ui/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

// The grammar as users read it. parseStatement enforces it and repeats parts of it in its error
// strings, so a changed statement has to be changed in both places.
const char* const traceFixtureHelp =
    "A fixture is a text of statements, one per line; '#' starts a comment.\n"
    "  cell W H                 cell size in pixels (default 16 16)\n"
    "  tolerance T              how far positions may be off (default 0.05)\n"
    "  view LEFT TOP            the view's top left corner in room pixels (320 x 240, default 0 0)\n"
    "  legend C ATTR [COL ROW]  map character C stands for a tile of attribute ATTR ('.' is tile 0),\n"
    "                           at that cell of the attribute table (tile word ROW x 256 + COL) or\n"
    "                           the next free one\n"
    "  map CELLS                the next row of the room, one character a cell\n"
    "  seed game A B            the game's random source (its two words)\n"
    "  seed lib N               the library's random source\n"
    "  player stub X Y [G [VX VY]]\n"
    "                           the sandbox's player stub, moved by its velocity, which gains G\n"
    "                           (default far off the map)\n"
    "  flag ID                  a user flag set before the first update\n"
    "  place LABEL TYPE X Y [param=P] [dir=D] [flag=F] [name=S]\n"
    "  [kind=npc|blt|ptc|ntf]   an npc (or a unit of that kind) placed as a room places it\n"
    "  watch LABEL TYPE [N]     the N-th live unit of that type id (default 1), found at each check\n"
    "  input FROM TO KEY...     keys held in updates FROM..TO: left up right down jump shot ok\n"
    "  at U act LABEL NAME      before update U, the act name told as the event commands tell it\n"
    "  at U setact LABEL N      before update U, the unit set to act N\n"
    "  at U flag|unflag ID      before update U, a user flag set or cleared\n"
    "  at U player X Y [VX VY]  before update U, the player moved there (with that velocity)\n"
    "  expect U LABEL X Y ACT SHOWN COLUMN ROW : RULE\n"
    "  expect U LABEL removed : RULE\n"
    "  expect U sounds|flags|requests|sections|cells ... : RULE\n"
    "  expect U request I KIND:TYPE X Y [PARAM DIRECTION] : RULE\n"
    "                           the I-th queued request (from 0, in push order)\n"
    "  expect U error KEY|none : RULE\n"
    "After update U the unit's x, y, act, shown|hidden and its first part's sprite column and row;\n"
    "the update's sound slots, user flags set, queued requests (KIND:TYPE; those the acts queued\n"
    "first) and started sections (NAME:PRIORITY) as sorted lists ('-' for none); 'cells ROW TEXT'\n"
    "a row of the map in legend characters; the first recorded error. Update 0 is the placements\n"
    "(their inits). '-' in a field skips it. Updates without expect lines are not checked.\n";

namespace {

// The label is kept beside the request because setUp files the unit made from it under that label.
struct Placement {
    std::string label;
    vqSpawnRequest request{};
};
// Holds no unit pointer: Run::find counts through the lists afresh at each lookup, so the label
// can come to mean another unit as units come and go.
struct Watch {
    std::string label;
    int typeId = 0, nth = 1;
};
// One struct serves all the "at" forms. For setact x carries the act number and for flag and
// unflag the flag id; both are small enough (at most 32767) for a float to hold exactly.
struct Action {
    int update = 0, line = 0;
    std::string what, label, text;
    float x = 0, y = 0, vx = 0, vy = 0;
    bool velocity = false;
};
// The words after the label stay as text in fields. parseStatement checks their count for each
// kind of label, which is what lets Run::check index them without testing again.
struct Expect {
    int update = 0, line = 0;
    std::string label, rule;
    std::vector<std::string> fields;
};
// Everything a fixture says, with the defaults for what it leaves out. Run keeps a reference to
// it, so it must outlive the run.
struct Fixture {
    float cellW = 16, cellH = 16, tolerance = 0.05f;
    float viewLeft = 0, viewTop = 0;
    // Highest update number a statement may name; runTraceFixture replaces it with the caller's
    // limit before parsing starts.
    long lastUpdate = 100000;
    struct Legend {
        char c;
        uint16_t attribute;
        int cell; // in the attribute table, row by row; -1 for the next free one
    };
    // Order matters: legends without a cell of their own are given free cells in this order.
    std::vector<Legend> legend; // in the order written
    std::vector<std::string> rows;
    bool seedGame = false, seedLib = false;
    uint16_t gameA = 0, gameB = 0;
    uint32_t lib = 0;
    float playerX = -1000, playerY = -1000, playerG = 0, playerVx = 0, playerVy = 0;
    std::vector<int> flags;
    std::vector<Placement> placements;
    std::vector<Watch> watches;
    // Runs parallel to inputKeys: entry i of one belongs to entry i of the other, so both must be
    // pushed together.
    std::vector<std::pair<int, int>> inputRanges;
    std::vector<uint32_t> inputKeys;
    std::vector<Action> actions;
    std::vector<Expect> expects;
};

bool number(const std::string& w, float& out) {
    return traceNumber(w, 1e6f, out);
}

// Adds the key's bit to those already in bits, so calling it for each word of an input line
// gathers the whole set. An unknown word leaves bits as they were.
bool keyBit(const std::string& w, uint32_t& bits) {
    static const struct {
        const char* name;
        uint32_t bit;
    } keys[] = {{"left", buttonLeft}, {"up", buttonUp},     {"right", buttonRight}, {"down", buttonDown},
                {"jump", buttonJump}, {"shot", buttonShot}, {"ok", buttonOk}};
    for (const auto& k : keys)
        if (w == k.name) return bits |= k.bit, true;
    return false;
}

// Parses one statement; an empty string when it is good, else what is wrong.
std::string parseStatement(Fixture& f, const std::vector<std::string>& w, const std::string& rule, int line) {
    // The caller skips lines without words, so w[0] exists. Several statements write straight into
    // f while they are being checked; a refused one may leave f half changed, which does no harm
    // because the caller then drops the fixture.
    const std::string& s = w[0];
    long v = 0;
    if (s == "cell") {
        if (w.size() != 3 || !number(w[1], f.cellW) || !number(w[2], f.cellH) || f.cellW < 1 || f.cellH < 1 ||
            f.cellW > 256 || f.cellH > 256)
            return "cell W H, 1 to 256 pixels";
    } else if (s == "tolerance") {
        if (w.size() != 2 || !number(w[1], f.tolerance) || f.tolerance < 0) return "tolerance T, 0 or more";
    } else if (s == "view") {
        if (w.size() != 3 || !number(w[1], f.viewLeft) || !number(w[2], f.viewTop)) return "view LEFT TOP";
    } else if (s == "legend") {
        // A column of -1 marks a legend without a cell of its own; it turns into cell -1 below.
        long column = -1, row = 0;
        if ((w.size() != 3 && w.size() != 5) || w[1].size() != 1 || w[1] == "." ||
            !traceInteger(w[2], 0, 65535, v) ||
            (w.size() == 5 && (!traceInteger(w[3], 0, gridTableColumns - 1, column) ||
                               !traceInteger(w[4], 0, gridTableRows - 2, row))))
            return "legend C ATTR [COLUMN ROW]: one character other than '.', an attribute 0 to 65535, a "
                   "cell of "
                   "the attribute table above its last row";
        // Cells are numbered row by row here, while tile words use 256 to a row; setUp converts
        // between the two.
        const int cell = column < 0 ? -1 : int(row * gridTableColumns + column);
        // Only pinned cells are compared, since the unpinned legends all share -1 and get distinct
        // cells later.
        for (const Fixture::Legend& l : f.legend)
            if (l.c == w[1][0] || (cell > 0 && l.cell == cell))
                return "a legend character or cell given twice";
        if (cell == 0) return "cell 0 0 is the empty tile";
        if (f.legend.size() >= size_t(gridTableColumns * 2)) return "too many legends";
        f.legend.push_back({w[1][0], uint16_t(v), cell});
    } else if (s == "map") {
        if (w.size() != 2) return "map CELLS, one word";
        // Equal lengths let setUp take the column count from the first row and index the others by
        // it.
        if (!f.rows.empty() && w[1].size() != f.rows[0].size()) return "map rows of different lengths";
        if (f.rows.size() >= 256 || w[1].size() > 256) return "the map is too large";
        // A legend must therefore come before the first map row that uses its character, and setUp
        // can rely on finding a tile for each one.
        for (char c : w[1])
            if (c != '.' && std::none_of(f.legend.begin(), f.legend.end(),
                                         [c](const Fixture::Legend& l) { return l.c == c; }))
                return std::string("map character without a legend: ") + c;
        f.rows.push_back(w[1]);
    } else if (s == "seed") {
        if (w.size() == 4 && w[1] == "game" && traceInteger(w[2], 0, 65535, v)) {
            long b = 0;
            if (!traceInteger(w[3], 0, 65535, b)) return "seed game A B, 0 to 65535";
            f.seedGame = true;
            f.gameA = uint16_t(v);
            f.gameB = uint16_t(b);
        } else if (w.size() == 3 && w[1] == "lib" && traceInteger(w[2], 0, 0xffffffffL, v)) {
            f.seedLib = true;
            f.lib = uint32_t(v);
        } else {
            return "seed game A B or seed lib N";
        }
    } else if (s == "player") {
        // Six words would be a VX without its VY, hence the gap between the allowed lengths.
        if (w.size() < 4 || w.size() > 7 || w.size() == 6 || w[1] != "stub" || !number(w[2], f.playerX) ||
            !number(w[3], f.playerY) || (w.size() >= 5 && !number(w[4], f.playerG)) ||
            (w.size() == 7 && (!number(w[5], f.playerVx) || !number(w[6], f.playerVy))))
            return "player stub X Y [G [VX VY]]";
    } else if (s == "flag") {
        if (w.size() != 2 || !traceInteger(w[1], 0, 32767, v)) return "flag ID, 0 to 32767";
        f.flags.push_back(int(v));
    } else if (s == "place") {
        // Placed units are npcs unless a kind= option says otherwise.
        Placement p;
        long type = 0;
        if (w.size() < 5 || !traceInteger(w[2], 0, 65535, type) || !number(w[3], p.request.x) ||
            !number(w[4], p.request.y))
            return "place LABEL TYPE X Y [param=P] [dir=D] [flag=F] [name=S]";
        p.label = w[1];
        p.request.kind = unitKindNpc;
        p.request.typeId = uint16_t(type);
        // Each branch tests key and value together, so a known key with a value out of range falls
        // through to the same error as an unknown key. A name must be shorter than unitNameSize,
        // which leaves room for its terminator.
        for (size_t i = 5; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            const std::string key = w[i].substr(0, eq),
                              value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
            if (key == "param" && traceInteger(value, 0, 255, v))
                p.request.param = uint8_t(v);
            else if (key == "dir" && traceInteger(value, -1000, 1000, v))
                p.request.direction = int32_t(v);
            else if (key == "flag" && traceInteger(value, 0, 32767, v))
                p.request.flagId = int16_t(v);
            else if (key == "name" && !value.empty() && value.size() < size_t(unitNameSize))
                copyUnitName(p.request.name, value.c_str());
            else if (key == "kind" && (value == "npc" || value == "blt" || value == "ptc" || value == "ntf"))
                p.request.kind = value == "npc"   ? unitKindNpc
                                 : value == "blt" ? unitKindBlt
                                 : value == "ptc" ? unitKindPtc
                                                  : unitKindNtf;
            else
                return "place options are param=0..255, dir=N, flag=0..32767, name=TEXT, "
                       "kind=npc|blt|ptc|ntf";
        }
        f.placements.push_back(p);
    } else if (s == "watch") {
        Watch m;
        long type = 0, nth = 1;
        if (w.size() < 3 || w.size() > 4 || !traceInteger(w[2], 0, 65535, type) ||
            (w.size() == 4 && !traceInteger(w[3], 1, 1000, nth)))
            return "watch LABEL TYPE [N]";
        m.label = w[1];
        m.typeId = int(type);
        m.nth = int(nth);
        f.watches.push_back(m);
    } else if (s == "input") {
        // FROM is the lower bound when TO is read, so a range cannot run backwards; FROM equal to
        // TO holds the keys for a single update.
        long from = 0, to = 0;
        uint32_t bits = 0;
        if (w.size() < 4 || !traceInteger(w[1], 1, f.lastUpdate, from) ||
            !traceInteger(w[2], from, f.lastUpdate, to))
            return "input FROM TO KEY...";
        for (size_t i = 3; i < w.size(); ++i)
            if (!keyBit(w[i], bits)) return "keys are left up right down jump shot ok";
        f.inputRanges.emplace_back(int(from), int(to));
        f.inputKeys.push_back(bits);
    } else if (s == "at") {
        Action a;
        long u = 0;
        // Update 0 is the placements, with no step to act before, so acts start at 1 while expect
        // lines start at 0.
        if (w.size() < 3 || !traceInteger(w[1], 1, f.lastUpdate, u))
            return "at U ..., U from 1 to the last update";
        a.update = int(u);
        a.line = line;
        a.what = w[2];
        if (a.what == "act" && w.size() == 5)
            a.label = w[3], a.text = w[4];
        else if (a.what == "setact" && w.size() == 5 && traceInteger(w[4], 0, 255, v))
            a.label = w[3], a.x = float(v);
        else if ((a.what == "flag" || a.what == "unflag") && w.size() == 4 && traceInteger(w[3], 0, 32767, v))
            a.x = float(v);
        else if (a.what == "player" && (w.size() == 5 || w.size() == 7) && number(w[3], a.x) &&
                 number(w[4], a.y) && (w.size() == 5 || (number(w[5], a.vx) && number(w[6], a.vy))))
            a.velocity = w.size() == 7;
        else
            return "at U act LABEL NAME | setact LABEL N | flag ID | unflag ID | player X Y [VX VY]";
        f.actions.push_back(a);
    } else if (s == "expect") {
        // The label decides how many fields are allowed. The fixed words (error, cells, request
        // and the lists) are tried first, and whatever else stands there is taken as a unit's
        // label.
        Expect e;
        long u = 0;
        if (w.size() < 3 || !traceInteger(w[1], 0, f.lastUpdate, u))
            return "expect U ..., U from 0 (the placements) to the last update";
        if (rule.empty()) return "an expect line names its rule after ':'";
        e.update = int(u);
        e.line = line;
        e.label = w[2];
        e.rule = rule;
        e.fields.assign(w.begin() + 3, w.end());
        const std::string& l = e.label;
        if (l == "error") {
            if (e.fields.size() != 1) return "expect U error KEY|none";
        } else if (l == "cells") {
            if (e.fields.size() != 2 || !traceInteger(e.fields[0], 0, 255, v))
                return "expect U cells ROW TEXT";
        } else if (l == "request") {
            if ((e.fields.size() != 4 && e.fields.size() != 6) || !traceInteger(e.fields[0], 0, 100000, v))
                return "expect U request I KIND:TYPE X Y [PARAM DIRECTION]";
        } else if (l == "sounds" || l == "requests" || l == "sections" || l == "flags") {
            if (e.fields.empty()) return "an empty list is '-'";
        } else if (!(e.fields.size() == 1 && e.fields[0] == "removed") && e.fields.size() != 6) {
            return "expect U LABEL X Y ACT SHOWN COLUMN ROW, or LABEL removed";
        }
        f.expects.push_back(e);
    } else {
        return "unknown statement '" + s + "'";
    }
    return "";
}

// Makes lists comparable whatever order their items came in, while duplicates still count. The
// sort is by text, so 7 and 12 give "12 7"; that is fine as long as both sides of a comparison
// pass through here.
std::string joinSorted(std::vector<std::string> items) {
    if (items.empty()) return "-";
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : " ") + s;
    return out;
}

// One playing of a fixture: owns the sandbox and the tables that turn labels and map characters
// into units and tiles. Meant for a single setUp followed by a single run, as nothing here resets
// the state in between.
class Run {
public:
    explicit Run(const Fixture& f) : f_(f) {}

    // The order counts: map, view, seeds and flags are in place before the player and the
    // placements are made, because the units' inits may already read them. On failure `why` says
    // what could not be made.
    bool setUp(std::string& why) {
        vqUnitSandboxShape shape;
        shape.cellW = f_.cellW;
        shape.cellH = f_.cellH;
        if (!box_.create(shape)) return why = "the sandbox could not be made", false;
        const int columns = f_.rows.empty() ? 1 : int(f_.rows[0].size());
        const int rows = f_.rows.empty() ? 1 : int(f_.rows.size());
        vqTextGridMap& map = box_.map;
        map.resize(columns, rows);
        map.tileW = f_.cellW;
        map.tileH = f_.cellH;
        // The scenery layers start out empty, so they are sized like the map.
        for (vqTextGridMap& scenery : box_.scenery) scenery.resize(columns, rows);
        map.useTable();
        // A legend takes its own table cell or the next free one, in the order written; the tiles
        // units write (attributes 1, 2 and 772) are found in the last row when no legend holds them.
        std::vector<bool> taken(size_t(gridTableColumns * gridTableRows));
        // Cell 0 is the empty tile that '.' stands for and must not be handed to a legend.
        taken[0] = true;
        // All pinned cells are marked before any free one is given out. With legend a unpinned and
        // b after it at COL 1 ROW 0, a gets cell 2; in a single pass it would have taken b's cell
        // 1.
        for (const Fixture::Legend& l : f_.legend)
            if (l.cell > 0) taken[size_t(l.cell)] = true;
        int next = 1;
        for (const Fixture::Legend& l : f_.legend) {
            int cell = l.cell;
            if (cell < 0) {
                while (taken[size_t(next)]) ++next;
                cell = next++;
            }
            // From row-by-row cell number to tile word: COL 3 ROW 2 becomes 2 x 256 + 3 = 515.
            tileOf_[l.c] = uint16_t((cell / gridTableColumns) * 256 + cell % gridTableColumns);
            map.setTableEntry(tileOf_[l.c], l.attribute);
            // The way back from tile to character, for the "cells" checks.
            charOf_[tileOf_[l.c]] = l.c;
        }
        const uint16_t written[] = {1, 2, 772};
        // Attribute 1 goes into the last column, 2 into the one before it and 772 into the one
        // before that. Pinned legends cannot land here because parsing keeps them above the last
        // row.
        for (int i = 0; i < 3; ++i)
            map.setTableEntry(uint16_t((gridTableRows - 1) * 256 + gridTableColumns - 1 - i), written[i]);
        for (int r = 0; r < int(f_.rows.size()); ++r)
            for (int c = 0; c < columns; ++c) {
                const char ch = f_.rows[r][c];
                map.setTile(c, r, ch == '.' ? 0 : tileOf_[ch]);
            }
        box_.view.rect.left = f_.viewLeft;
        box_.view.rect.top = f_.viewTop;
        if (f_.seedGame) box_.outside.game.a = f_.gameA, box_.outside.game.b = f_.gameB;
        if (f_.seedLib) box_.outside.runtime.seed(f_.lib);
        for (int id : f_.flags) box_.outside.flags[size_t(id)] = true;
        if (!box_.resetPlayer(sandboxPlayerStub)) return why = "the player could not be made", false;
        // The previous position is set along with the position, so the first update does not see a
        // jump from where resetPlayer left the unit.
        box_.playerUnit.x = box_.playerUnit.prevX = f_.playerX;
        box_.playerUnit.y = box_.playerUnit.prevY = f_.playerY;
        // The player stub reads its gravity from scratchF and adds it on every step.
        box_.playerUnit.scratchF = f_.playerG;
        box_.playerUnit.vx = f_.playerVx;
        box_.playerUnit.vy = f_.playerVy;
        box_.playerUnit.stateFlags |= unitStatePlaced;
        // Throws away the calls recorded while the player was made, so that update 0 shows what
        // the placements did and nothing else.
        box_.outside.take();
        for (const Placement& p : f_.placements) {
            // Served directly instead of through the queue, so the unit exists before the first
            // update. A refused request is kept as a null unit: its label stays known and reads as
            // removed.
            vqFieldUnit* u = unitServeRequest(&box_.context, box_.pools, p.request);
            placed_[p.label] = {u, u ? u->typeId : -1};
        }
        return true;
    }

    // Runs every update up to the last expect line; the mismatches go to `out`.
    void run(std::vector<vqTraceMismatch>& out) {
        int last = 0;
        for (const Expect& e : f_.expects) last = std::max(last, e.update);
        // Acts lengthen the run too: with the last expect at 5 and an act at 9, nine updates are
        // made, and an act on a missing unit is still reported.
        for (const Action& a : f_.actions) last = std::max(last, a.update);
        // Update 0 is what the placements did: their inits' calls, requests and errors.
        std::vector<std::string> calls = box_.outside.take();
        takeError();
        for (const Expect& e : f_.expects)
            if (e.update == 0) check(e, calls, out);
        calls.clear();
        for (int n = 1; n <= last; ++n) {
            // Cleared before the acts, not after them, so an error raised by an act counts to this
            // update.
            errorClear();
            // Requests the acts queue are served in this update's drain: kept to count to it.
            const int32_t before = box_.queue.count;
            for (const Action& a : f_.actions)
                if (a.update == n) act(a, out);
            // Copied now because the drain inside update() consumes them. The min keeps the range
            // valid should the queue be shorter after the acts than before.
            requests_.assign(box_.queue.requests + std::min(before, box_.queue.count),
                             box_.queue.requests + box_.queue.count);
            vqInput input;
            input.init();
            // Both ends of a range are included, and overlapping ranges add their keys together.
            for (size_t i = 0; i < f_.inputRanges.size(); ++i)
                if (n >= f_.inputRanges[i].first && n <= f_.inputRanges[i].second)
                    input.held |= f_.inputKeys[i];
            // Pressed and released are the edges against the last update. Left held before and
            // left with jump held now gives pressed = jump and released = none; on the first
            // update every held key counts as pressed.
            input.pressed = input.held & ~previousHeld_;
            input.released = previousHeld_ & ~input.held;
            input.previous = previousHeld_;
            previousHeld_ = input.held;
            box_.update(&input);
            takeError();
            // Takes what the acts and the step recorded together, since nothing has been taken
            // since the last update's checks.
            std::vector<std::string> now = box_.outside.take();
            calls.insert(calls.end(), now.begin(), now.end());
            for (const Expect& e : f_.expects)
                if (e.update == n) check(e, calls, out);
            calls.clear();
        }
    }

private:
    // The update's requests: those the acts before it queued, then those still queued after it.
    std::vector<vqSpawnRequest> updateRequests() const {
        // After a step the queue holds what that step pushed, as the drain runs near its start. At
        // update 0 requests_ is still empty and the queue alone shows what the inits asked for.
        std::vector<vqSpawnRequest> all = requests_;
        all.insert(all.end(), box_.queue.requests, box_.queue.requests + box_.queue.count);
        return all;
    }

    // Copies the error out as text, or "none", so the checks can compare it after the global
    // record is cleared again.
    void takeError() {
        error_ = "none";
        if (!errorRecorded()) return;
        char text[256];
        errorText(text, sizeof text);
        error_ = text;
    }

    // The type id is stored beside the pointer because list slots are reused: once another type of
    // unit moves in, the label counts as removed.
    struct Placed {
        vqFieldUnit* unit;
        int typeId;
    };

    // Looks a label up as the player, then among the placements, then among the watches. Null with
    // known true means the unit is gone, which an expect line may want; known false means nothing
    // carries that label.
    vqFieldUnit* find(const std::string& label, bool& known) {
        known = true;
        if (label == "player") return &box_.playerUnit;
        auto p = placed_.find(label);
        if (p != placed_.end()) {
            vqFieldUnit* u = p->second.unit;
            return unitAlive(u) && u->typeId == p->second.typeId ? u : nullptr;
        }
        for (const Watch& w : f_.watches) {
            if (w.label != label) continue;
            // Counts in list and slot order, not by age. With live units of the type in npc slots
            // 0 and 3, N = 2 finds slot 3; once slot 0 dies just one is left and the watch reads
            // as removed.
            int seen = 0;
            for (vqFieldUnitList* list : {&box_.npc, &box_.blt, &box_.ptc, &box_.ntf})
                for (int32_t i = 0; i < list->capacity; ++i) {
                    vqFieldUnit* u = &list->units[i];
                    if (unitAlive(u) && u->typeId == w.typeId && ++seen == w.nth) return u;
                }
            return nullptr;
        }
        known = false;
        return nullptr;
    }

    // Flag and player acts need no lookup and return early; the rest resolve their label first. A
    // label without a live unit is reported under the act's own line, with no rule, and the run
    // goes on.
    void act(const Action& a, std::vector<vqTraceMismatch>& out) {
        if (a.what == "flag" || a.what == "unflag") {
            box_.outside.flags[size_t(a.x)] = a.what == "flag";
            return;
        }
        if (a.what == "player") {
            // Moves the previous position too, so the step sees the player standing there and not
            // sweeping across the gap. Without VX VY the velocity stays as it was.
            box_.playerUnit.x = box_.playerUnit.prevX = a.x;
            box_.playerUnit.y = box_.playerUnit.prevY = a.y;
            if (a.velocity) box_.playerUnit.vx = a.vx, box_.playerUnit.vy = a.vy;
            return;
        }
        bool known = false;
        vqFieldUnit* u = find(a.label, known);
        if (!u) {
            out.push_back({a.line, "", (known ? "no live unit " : "no unit labelled ") + a.label});
            return;
        }
        if (a.what == "act")
            sendUnitAct(u, a.text.c_str(), &box_.context);
        else
            unitSetAct(u, uint8_t(a.x));
    }

    // Each branch fills got and want for the report and sets same; a single push at the end
    // reports the mismatch. Comparing text is enough for the lists, while positions are compared
    // as numbers.
    void check(const Expect& e, const std::vector<std::string>& calls, std::vector<vqTraceMismatch>& out) {
        std::string got, want;
        bool same = true;
        // Picks the recorded calls that begin with the prefix, lets make reshape what follows it
        // and compares the sorted result: with prefix "flag+ ", the call "flag+ 12" gives the item
        // "12".
        auto list = [&](const char* prefix, auto make) {
            std::vector<std::string> items;
            for (const std::string& c : calls)
                if (c.rfind(prefix, 0) == 0) items.push_back(make(c.substr(std::string(prefix).size())));
            got = joinSorted(items);
            want = e.fields.size() == 1 && e.fields[0] == "-" ? "-" : joinSorted(e.fields);
            same = got == want;
        };
        if (e.label == "sounds") {
            list("sound ", [](const std::string& s) { return s; });
        } else if (e.label == "flags") {
            list("flag+ ", [](const std::string& s) { return s; });
        } else if (e.label == "sections") {
            // "section NAME PRIORITY[ -]"
            list("section ", [](const std::string& s) {
                // Keeps the first two words and drops a trailing "-": "intro 3 -" becomes
                // "intro:3", the form an expect line uses.
                std::istringstream words(s);
                std::string name, priority;
                words >> name >> priority;
                return name + ":" + priority;
            });
        } else if (e.label == "requests") {
            std::vector<std::string> items;
            for (const vqSpawnRequest& r : updateRequests())
                items.push_back(std::string(traceKindName(r.kind)) + ":" + std::to_string(r.typeId));
            got = joinSorted(items);
            want = e.fields.size() == 1 && e.fields[0] == "-" ? "-" : joinSorted(e.fields);
            same = got == want;
        } else if (e.label == "request") {
            // Parsing has already made sure this is an integer from 0 to 100000, so atoi cannot
            // meet anything else.
            const int i = std::atoi(e.fields[0].c_str());
            for (size_t k = 1; k < e.fields.size(); ++k) want += (k > 1 ? " " : "") + e.fields[k];
            // Stands when the index is past the end of the list, so a request that was never made
            // is a mismatch.
            got = "none";
            same = false;
            const std::vector<vqSpawnRequest> all = updateRequests();
            if (i < int(all.size())) {
                const vqSpawnRequest& r = all[size_t(i)];
                char text[128];
                // The rounded text is for the report; the comparison below uses the request's own
                // values.
                std::snprintf(text, sizeof text, "%s:%d %.2f %.2f %d %d", traceKindName(r.kind), r.typeId,
                              r.x, r.y, r.param, r.direction);
                got = text;
                const float values[4] = {r.x, r.y, float(r.param), float(r.direction)};
                same = got.substr(0, got.find(' ')) == e.fields[1];
                // Fields 2 and 3 are x and y and get the tolerance; 4 and 5 are the parameter and
                // direction and must match exactly. The short form ends after y and leaves those
                // two unchecked.
                for (size_t k = 2; k < e.fields.size(); ++k) {
                    float expected = 0;
                    if (e.fields[k] == "-") continue;
                    const float allowed = k < 4 ? f_.tolerance : 0;
                    same = same && number(e.fields[k], expected) &&
                           std::fabs(expected - values[k - 2]) <= allowed;
                }
            }
        } else if (e.label == "error") {
            got = error_;
            want = e.fields[0];
            same = got == want;
        } else if (e.label == "cells") {
            const int row = std::atoi(e.fields[0].c_str());
            const vqTextGridMap& g = box_.map;
            // A row beyond the used ones leaves got empty. Tiles without a legend, such as those
            // units write from the table's last row, show as '?': an empty cell, legend a and such
            // a tile read ".a?".
            for (int c = 0; row < g.usedRows() && c < g.usedColumns(); ++c) {
                const uint16_t t = g.rawTile(c, row);
                auto ch = charOf_.find(t);
                got += t == 0 ? '.' : ch != charOf_.end() ? ch->second : '?';
            }
            want = e.fields[1];
            same = got == want;
        } else {
            bool known = false;
            const vqFieldUnit* u = find(e.label, known);
            // A label nobody defined is a mistake in the fixture, so it gets its own message
            // instead of passing for a removed unit.
            if (!known) return out.push_back({e.line, e.rule, "no unit labelled " + e.label});
            checkUnit(e, u, got, want, same);
        }
        if (!same)
            out.push_back({e.line, e.rule,
                           "update " + std::to_string(e.update) + " " + e.label + ": expected " + want +
                               ", got " + got});
    }

    // Takes a null unit as removed and otherwise compares the six fields one by one, with '-'
    // skipping a field.
    void checkUnit(const Expect& e, const vqFieldUnit* u, std::string& got, std::string& want, bool& same) {
        for (const std::string& s : e.fields) want += (want.empty() ? "" : " ") + s;
        if (!u) {
            got = "removed";
            same = want == "removed";
            return;
        }
        // A unit without parts reports column and row as -1.
        const vqFieldUnitPart* part = u->parts && u->partCapacity ? &u->parts[0] : nullptr;
        char text[128];
        std::snprintf(text, sizeof text, "%.2f %.2f %d %s %d %d", u->x, u->y, u->act,
                      u->drawFlags & unitDrawHidden ? "hidden" : "shown", part ? part->column : -1,
                      part ? part->row : -1);
        got = text;
        // The expect line said "removed" but the unit lives; leaving here also keeps the loop
        // below from indexing fields that are not there.
        if (e.fields.size() != 6) return void(same = false);
        std::istringstream words(got);
        std::vector<std::string> g;
        // Splits the text back into its six words so that act, visibility, column and row are
        // compared exactly as printed.
        for (std::string w; words >> w;) g.push_back(w);
        for (size_t i = 0; i < 6; ++i) {
            if (e.fields[i] == "-") continue;
            if (i < 2) {
                float v = 0;
                // Uses the unit's own coordinates, not the two printed decimals. With the default
                // tolerance of 0.05, an expected 10 accepts 10.04 and refuses 10.06.
                if (!number(e.fields[i], v) || std::fabs(v - (i ? u->y : u->x)) > f_.tolerance) same = false;
            } else if (e.fields[i] != g[i]) {
                same = false;
            }
        }
    }

    const Fixture& f_;
    vqUnitSandbox box_;
    std::map<char, uint16_t> tileOf_;
    std::map<uint16_t, char> charOf_;
    std::map<std::string, Placed> placed_;
    // Keys held in the update before, carried over to find the pressed and released edges.
    uint32_t previousHeld_ = 0;
    std::string error_ = "none";
    // Requests this update's acts queued, copied before the step drains them.
    std::vector<vqSpawnRequest> requests_;
};

} // namespace

// Returns true only when the fixture parsed, was set up and gave no mismatch. Parsing stops at the
// first bad statement, so a badly written fixture yields one entry, whereas a run gathers all its
// mismatches.
bool runTraceFixture(const std::string& text, std::vector<vqTraceMismatch>& mismatches, int32_t lastUpdate) {
    mismatches.clear();
    Fixture f;
    f.lastUpdate = lastUpdate;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Comments are cut first, so a rule cannot contain '#'.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::string rule;
        // The separator needs a space on both sides, which leaves the colon in KIND:TYPE and
        // NAME:PRIORITY words alone. The first one found splits the line, so later ones belong to
        // the rule.
        const size_t colon = line.find(" : ");
        if (colon != std::string::npos) {
            rule = line.substr(colon + 3);
            // A rule of blanks alone is erased whole, and an expect line is then refused for
            // having none.
            rule.erase(0, rule.find_first_not_of(" \t"));
            line.resize(colon);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string why = parseStatement(f, w, rule, number);
        if (!why.empty()) {
            mismatches.push_back({number, "", why});
            return false;
        }
    }
    if (f.expects.empty()) {
        mismatches.push_back({number, "", "a fixture without expect lines checks nothing"});
        return false;
    }
    // Seeding the list with "player" reserves that name. Labels must be unique because Run::find
    // stops at the first match and would hide the second unit; sorting puts equal labels side by
    // side.
    std::vector<std::string> labels{"player"};
    for (const Placement& p : f.placements) labels.push_back(p.label);
    for (const Watch& w : f.watches) labels.push_back(w.label);
    std::sort(labels.begin(), labels.end());
    const auto twice = std::adjacent_find(labels.begin(), labels.end());
    if (twice != labels.end()) {
        mismatches.push_back({number, "", "the label " + *twice + " is used twice"});
        return false;
    }
    // This state lives outside the sandbox and would carry over from whatever ran before, making a
    // fixture's result depend on the order of runs.
    resetHitSparkToggle();
    errorClear();
    auto run = std::make_unique<Run>(f);
    std::string why;
    if (!run->setUp(why)) {
        mismatches.push_back({0, "", why});
        return false;
    }
    run->run(mismatches);
    return mismatches.empty();
}
