/*
 * Reads the whole scenario first, gathering the sandbox shape, the grid text, the units and the
 * player, and builds a sandbox only once every line has parsed. A bad line therefore ends the call
 * before anything runs, with `out` holding just the message and the return value its line number.
 * After that the units are spawned and given the ballistic behaviour, the player is placed, and
 * each update appends one block of text. Zero is returned only when the updates have run.
 */
#include "field/units/sandbox/unit_trace.h"

#include "engine/data/error.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/sandbox/trace_words.h"
#include "field/units/type_registry.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

const char* const unitTraceHelp =
    "usage: unittrace SCENARIO\n"
    "A scenario is a text file of statements, one per line; '#' starts a comment.\n"
    "  cell W H                       cell size in pixels (default 16 16)\n"
    "  gap G                          corner gap in pixels (default 2)\n"
    "  row V V ...                    the next row of the attribute grid, decimal values\n"
    "  unit KIND TYPE X Y VX VY G FLAGS\n"
    "                                 a unit of KIND npc, blt, ptc or ntf and type id TYPE at\n"
    "                                 (X, Y), moved each update by its velocity, which gains G;\n"
    "                                 FLAGS are its unit flags (0x... or decimal)\n"
    "  player X Y G                   the player stub at (X, Y) falling with G, under the default\n"
    "                                 handling (pushed out, riding, touching)\n"
    "  updates N                      updates to run (default 1, at most 100000)\n"
    "Prints for each update and unit: x, y, contact bits in hex, life and act, then the first\n"
    "recorded error. A bad line prints its number and the tool exits with 1.\n";

namespace {

struct TraceUnit {
    int kind, typeId;
    float x, y, vx, vy, gravity;
    unsigned flags;
};

// Takes a kind by name or by its digit, so "npc" and "2" give the same unit; `kind` is left alone
// when nothing matches.
bool parseKind(const std::string& word, int& kind) {
    static const struct {
        const char* name;
        int kind;
    } kinds[] = {{"npc", unitKindNpc}, {"blt", unitKindBlt}, {"ptc", unitKindPtc}, {"ntf", unitKindNtf},
                 {"2", unitKindNpc},   {"5", unitKindBlt},   {"6", unitKindPtc},   {"7", unitKindNtf}};
    for (const auto& k : kinds)
        if (word == k.name) return kind = k.kind, true;
    return false;
}

bool parseNumber(const std::string& word, float& out) {
    return traceNumber(word, 1e7f, out);
}

// The attribute makes the compiler check the arguments against the format; 2 and 3 are the
// positions of the format and of the first value.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    // vsnprintf cuts longer text at 255 characters and still ends it with a zero.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

void printUnit(std::string& out, const char* label, const vqFieldUnit* u) {
    // The caller keeps its unit pointers across updates, so a unit may be gone by now; its fields
    // are read only after this test.
    if (!unitAlive(u)) {
        appendf(out, "  %s: removed\n", label);
        return;
    }
    appendf(out, "  %s: x=%.2f y=%.2f contact=0x%08x life=%d act=%d\n", label, u->x, u->y, u->contact,
            u->life, u->act);
}

} // namespace

int runUnitTrace(const std::string& scenario, std::string& out) {
    out.clear();
    vqUnitSandboxShape shape;
    std::string grid;
    size_t columns = 0, rows = 0;
    std::vector<TraceUnit> units;
    bool hasPlayer = false;
    float playerX = 0, playerY = 0, playerGravity = 0;
    long updates = 1;
    std::istringstream lines(scenario);
    std::string line;
    int number = 0;
    // Replaces whatever is in `out` and returns the current line number, so a statement can be
    // refused with a single return.
    auto bad = [&](const char* what) {
        out = "line " + std::to_string(number) + ": " + what + "\n";
        return number;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows: in "\n\nfly 1\n" the bad line is 3.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "cell") {
            // The word count is tested first because the later operands index into `w`; the same
            // order holds in each statement below.
            if (w.size() != 3 || !parseNumber(w[1], shape.cellW) || !parseNumber(w[2], shape.cellH) ||
                shape.cellW < 1 || shape.cellH < 1 || shape.cellW > 256 || shape.cellH > 256)
                return bad("cell W H, 1 to 256 pixels");
        } else if (w[0] == "gap") {
            if (w.size() != 2 || !parseNumber(w[1], shape.cornerGap) || shape.cornerGap < 0)
                return bad("gap G, 0 or more");
        } else if (w[0] == "row") {
            if (w.size() < 2) return bad("an empty row");
            // Zero columns means no row has been read yet; the first row fixes the width for the
            // rest.
            if (columns && w.size() - 1 != columns) return bad("rows of different lengths");
            // 1025 words are the keyword and 1024 values.
            if (++rows > 1024 || w.size() > 1025) return bad("the grid is too large");
            columns = w.size() - 1;
            for (size_t i = 1; i < w.size(); ++i) {
                long v = 0;
                // traceInteger alone would also take a sign or 0x10; the digits test comes first
                // because the word itself, not the parsed value, is copied into the grid text.
                if (w[i].find_first_not_of("0123456789") != std::string::npos ||
                    !traceInteger(w[i], 0, 65535, v))
                    return bad("row values are decimal, 0 to 65535");
                grid += w[i] + " ";
            }
            grid += "\n";
        } else if (w[0] == "unit") {
            TraceUnit u{};
            long type = 0, flags = 0;
            // Nine words are the keyword and eight fields. Flags stop at 0xffff because they are
            // later stored in 16 bits.
            if (w.size() != 9 || !parseKind(w[1], u.kind) || !traceInteger(w[2], 0, 65535, type) ||
                !parseNumber(w[3], u.x) || !parseNumber(w[4], u.y) || !parseNumber(w[5], u.vx) ||
                !parseNumber(w[6], u.vy) || !parseNumber(w[7], u.gravity) ||
                !traceInteger(w[8], 0, 0xffff, flags))
                return bad("unit KIND TYPE X Y VX VY G FLAGS");
            u.typeId = int(type);
            u.flags = unsigned(flags);
            units.push_back(u);
        } else if (w[0] == "player") {
            if (w.size() != 4 || !parseNumber(w[1], playerX) || !parseNumber(w[2], playerY) ||
                !parseNumber(w[3], playerGravity))
                return bad("player X Y G");
            hasPlayer = true;
        } else if (w[0] == "updates") {
            if (w.size() != 2 || !traceInteger(w[1], 0, 100000, updates))
                return bad("updates N, 0 to 100000");
        } else {
            return bad("unknown statement");
        }
    }

    // Drops errors recorded before this run, so the last line of the output speaks of this
    // scenario only.
    errorClear();
    vqUnitSandbox box;
    if (!box.create(shape) || !box.setMap(grid)) {
        out = "the sandbox could not be made\n";
        // An empty scenario has read no line, and 0 would mean success, so 1 stands in for it.
        return number > 0 ? number : 1;
    }
    box.outside.recording = false;
    struct Made {
        vqFieldUnit* unit;
        std::string label;
    };
    // Holds only the units that were really spawned. The number in a label is the place in this
    // list: if the second of three units gets no slot, the third is printed as #1.
    std::vector<Made> made;
    for (const TraceUnit& t : units) {
        vqFieldUnit* u = box.spawn(t.kind, t.typeId, t.x, t.y);
        if (!u) continue;
        // The test behaviour stands in for the row's, whose init may have cleared the cell mask.
        u->behaviour = sandboxBallisticBehaviour;
        // Set by kind after the spawn; ptc and ntf units get an empty mask.
        u->cellMask = t.kind == unitKindNpc ? unitCellNpc : (t.kind == unitKindBlt ? unitCellBullet : 0);
        u->vx = t.vx;
        u->vy = t.vy;
        u->scratchF = t.gravity;
        u->unitFlags = static_cast<uint16_t>(t.flags);
        made.push_back({u, std::string(traceKindName(t.kind)) + "#" + std::to_string(made.size()) + " " +
                               std::to_string(t.typeId)});
    }
    if (hasPlayer) {
        box.resetPlayer(sandboxPlayerStub);
        // The previous position is set along with the current one, so the first update sees no
        // jump from where the reset left the player.
        box.playerUnit.x = box.playerUnit.prevX = playerX;
        box.playerUnit.y = box.playerUnit.prevY = playerY;
        box.playerUnit.scratchF = playerGravity;
    }
    // With "updates 0" the loop is skipped and the output is the error line alone.
    for (long n = 1; n <= updates; ++n) {
        box.update();
        appendf(out, "update %ld\n", n);
        for (const Made& m : made) printUnit(out, m.label.c_str(), m.unit);
        if (hasPlayer) printUnit(out, "player", &box.playerUnit);
    }
    char error[256] = "none";
    if (errorRecorded()) errorText(error, sizeof error);
    appendf(out, "error: %s\n", error);
    return 0;
}
