/*
 * Lets a test run an event reader without a game: event texts are packed into a catalog held in
 * memory, and the reader is attached to two doubles that log what it asks of them. Both doubles
 * inherit the same call log, but each has its own list, so the order between a seam call and a
 * talk-window call is not kept. Answers come from public fields that a test fills before the
 * update that needs them. The usual order is to build the rig, set those fields, call make, run
 * updates or button presses, then compare the logged lines and the modelled page.
 */
#pragma once
// For the event scripts' tests and fuzz entry: the recording doubles of the script seam and of
// the talk window, and a catalog of event files given as text.
//
// The seam double keeps every call that changes something as a line of text ("lock 1",
// "sound 29", "unit trns[A;B;C]") and answers every question from its fields. The talk-window
// double keeps its calls the same way and models the message text: lines of a capacity, a page of
// some lines that fills and scrolls, and the text typed so far.

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "game/script/event_reader.h"
#include "game/state/test_state.h"
#include "ui/screen/sys_request.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace scripttest {

// Files of group "text" (name -> text, as event files "name.zneve") and configuration sections
// (name -> text), every language.
using vqFiles = std::vector<std::pair<std::string, std::string>>;

// Encodes the texts as a data pack and imports it through a memory stream, so tests go through the
// pack format as well. False when the stream does not open or the import fails.
inline bool scriptCatalog(znCatalog& catalog, const vqFiles& events, const vqFiles& sections = {}) {
    dpPackage package;
    dpGroup text, system;
    text.name = "text";
    system.name = "system";
    for (const auto& [name, bytes] : events) text.entries.push_back({name, "zneve", -1, bytes, name});
    for (const auto& [name, bytes] : sections) system.entries.push_back({name, "ini", -1, bytes, name});
    // A group without entries is left out of the pack, so a catalog made from events alone has no
    // "system" group.
    if (!system.entries.empty()) package.groups.push_back(system);
    if (!text.entries.empty()) package.groups.push_back(text);
    const std::string bytes = dpEncode(package);
    znStream stream;
    // The stream is given a pointer into the local string, so opening and importing must both
    // happen before this function returns. The import is tried only after a successful open.
    return stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) &&
           catalog.importStream(stream);
}

// Units are only pointers to the reader: these are distinct addresses that are never read.
inline vqFieldUnit* fakeUnit(int32_t i) {
    // The index wraps at 64: fakeUnit(64) is the same address as fakeUnit(0), which is the default
    // player. Being a static of an inline function, the array is shared by all source files, so an
    // index gives the same pointer everywhere.
    static char storage[64][8];
    return reinterpret_cast<vqFieldUnit*>(&storage[i & 63][0]);
}

// The line a sound mark of that slot leaves: "sound N".
inline std::string soundLine(int32_t slot) {
    return "sound " + std::to_string(slot);
}

// The call log shared by both doubles: one line per recorded call, oldest first.
class vqLines {
public:
    // Hands over the lines so far and leaves the log empty, so the next take holds just what
    // happened in between.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Compares whole lines and removes nothing: "lock 1" is not found in "lock 10".
    bool called(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line) return true;
        return false;
    }
    // The format is argument 2 for the attribute because the hidden object pointer counts as
    // argument 1.
    void record(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Longer lines are cut to 255 characters. Family commands, which can carry long texts, are
        // pushed to the log directly and are not cut.
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        calls.emplace_back(line);
    }
    std::vector<std::string> calls;
};

// Setters log their call first or last but keep the arguments as given; lookups that can fail
// return false and leave their output untouched.
class vqRecordingScriptSeam : public vqScriptSeam, public vqLines {
public:
    bool fieldExists() override { return field; }
    int32_t lockLevel() override { return lock; }
    void setLockLevel(int32_t level) override {
        lock = level;
        record("lock %d", level);
    }
    void setHudShown(bool shown) override { record("hud %d", shown ? 1 : 0); }
    vqFieldUnit* player() override { return playerUnit; }
    // Compares with the part of the unit's name before '[', so "guard[2]" is found as "guard" but
    // not as "guar". Units of a kind other than 2 are skipped, and the first match in list order
    // wins.
    vqFieldUnit* findNpc(const char* name) override {
        for (const auto& [unit, facts] : units) {
            if (facts.kind != 2) continue;
            const char* bracket = std::strchr(facts.name, '[');
            const size_t length = bracket ? size_t(bracket - facts.name) : std::strlen(facts.name);
            if (std::strlen(name) == length && std::strncmp(facts.name, name, length) == 0) return unit;
        }
        return nullptr;
    }
    bool unitFacts(const vqFieldUnit* unit, vqScriptUnitFacts& out) override {
        for (const auto& [u, facts] : units) {
            if (u != unit) continue;
            out = facts;
            return true;
        }
        return false;
    }
    bool playerTouches(const vqFieldUnit* unit) override { return touching.count(unit) != 0; }
    void endPlayerInteraction() override { record("interaction end"); }
    void cameraOrigin(float& x, float& y) override { x = originX, y = originY; }
    bool cameraSettled() override { return settled; }
    int32_t silhouetteState() override { return silhouette; }
    int32_t killAllState() override { return killAll; }
    int32_t creditsState() override { return credits; }
    void stopCredits() override { record("credits stop"); }
    float letterboxHeight() override { return letterbox; }
    // The type id is the first half of the pair in npcTypes; the damage class below is the second.
    bool findNpcTypeId(const char* name, int32_t& out) override {
        const auto found = npcTypes.find(name);
        if (found == npcTypes.end()) return false;
        out = found->second.first;
        return true;
    }
    bool npcTypeDamageClass(const char* name, int32_t& out) override {
        const auto found = npcTypes.find(name);
        if (found == npcTypes.end()) return false;
        out = found->second.second;
        return true;
    }

    // Bit 1 always reads as set, and 2 to 31 come from the mask. Anything else is false, and the
    // range is tested before the shift because shifting a 32-bit value by 32 or more is undefined.
    bool roomBit(int32_t bit) override { return bit == 1 || (bit >= 2 && bit < 32 && (roomBits >> bit & 1)); }
    // The call is logged even for a bit outside 2 to 31, which then changes nothing. Setting bit 5
    // adds 32 to the mask.
    void setRoomBit(int32_t bit, bool on) override {
        record("room bit %d %d", bit, on ? 1 : 0);
        if (bit >= 2 && bit < 32) roomBits = on ? roomBits | 1u << bit : roomBits & ~(1u << bit);
    }
    bool isCurrentRoomPhase(const char* name) override { return phase == name; }
    // Logged without any state behind it: roomBit does not see bits set for a named room.
    void setNamedRoomBit(const char* room, int32_t bit, bool on) override {
        record("room %s bit %d %d", room, bit, on ? 1 : 0);
    }

    // Valid numbers run from 1 to flagCount - 1, so 63 is the last with the default count.
    bool userFlag(int32_t n) override { return n >= 1 && n < flagCount && flags.count(n); }
    void setUserFlag(int32_t n, bool on) override {
        record("flag %d %d", n, on ? 1 : 0);
        // Flags 0 and 1 cannot be changed through the seam, though the call is logged. Flag 1
        // reads as set when the test puts it into the set itself.
        if (n < 2 || n >= flagCount) return;
        if (on)
            flags.insert(n);
        else
            flags.erase(n);
    }
    bool userFlagId(const char* name, int32_t& out) override {
        const auto found = flagNames.find(name);
        if (found == flagNames.end()) return false;
        out = found->second;
        return true;
    }
    int32_t userFlagCount() override { return flagCount; }
    // The count test comes first so that asking for an unknown name does not add it to the map.
    bool globalFlag(const char* name) override { return globals.count(name) && globals[name]; }
    // Pours nothing: the flags stay as they are and the answer is whatever the test chose.
    bool pourGlobalFlags(const char* name, int32_t count) override {
        record("pour %s %d", name, count);
        return pourAnswer;
    }
    bool integerValue(const char* name, int32_t& out) override {
        const auto found = integers.find(name);
        if (found == integers.end()) return false;
        out = found->second;
        return true;
    }
    bool goodsText(const char* name, char* out, int32_t size) override {
        const auto found = goods.find(name);
        // The text must fit with its terminator: 15 bytes go into a buffer of 16, while 16 bytes
        // are refused rather than cut.
        if (found == goods.end() || static_cast<int32_t>(found->second.size()) >= size) return false;
        std::snprintf(out, static_cast<size_t>(size), "%s", found->second.c_str());
        return true;
    }
    bool goodsIcon(const char* name, znRectF& out) override {
        if (!goods.count(name)) return false;
        // Every known goods name gets this same rectangle, so the numbers tell nothing about which
        // goods was asked for.
        out = {1, 2, 3, 4};
        return true;
    }

    void markSound(int32_t mark) override { record("%s", soundLine(mark).c_str()); }
    // Logs the values as they were on entry. Without a musicWait hook the state becomes eventRun
    // in the same call, so no wait takes place; with one, the hook alone decides the state and the
    // counter.
    void runMusicState(int32_t& state, int32_t& counter) override {
        record("music %d %d", state, counter);
        if (musicWait) {
            musicWait(state, counter);
            return;
        }
        state = eventRun;
    }

    int32_t currentSlot() override { return slot; }

    // The six command families differ here only in the word that starts their log line; the answer
    // comes from the shared helper.
    bool stateCommand(vqScriptCommand& c, vqEventReader& r) override { return family("state", c, r); }
    bool soundCommand(vqScriptCommand& c, vqEventReader& r) override { return family("sound", c, r); }
    bool unitCommand(vqScriptCommand& c, vqEventReader& r) override { return family("unit", c, r); }
    bool cameraCommand(vqScriptCommand& c, vqEventReader& r) override { return family("camera", c, r); }
    bool sceneCommand(vqScriptCommand& c, vqEventReader& r) override { return family("scene", c, r); }
    bool dramaCommand(vqScriptCommand& c, vqEventReader& r) override { return family("drama", c, r); }

    // The command as the script would write it: "unit trns[A;B;C]", "scene ncon".
    static std::string commandLine(const char* family, const vqScriptCommand& c) {
        // The command code is taken as exactly four characters, so it needs no terminator.
        std::string line = std::string(family) + " " + std::string(c.entry->code, 4);
        for (int32_t i = 0; i < c.params.count; ++i) {
            line += i == 0 ? "[" : ";";
            // The command table's field type decides whether a parameter is read as a number or as
            // text.
            line += c.entry->fields[i] == paramInt ? std::to_string(c.number(i)) : std::string(c.text(i));
        }
        if (c.params.count) line += "]";
        return line;
    }

    bool field = true;
    int32_t lock = 0;
    // Shares its address with addUnit(0, ...), so other units should take an index from 1 to 63.
    vqFieldUnit* playerUnit = fakeUnit(0);
    // Live units by pointer, in the order of the npc list.
    std::vector<std::pair<vqFieldUnit*, vqScriptUnitFacts>> units;
    std::set<const vqFieldUnit*> touching;
    float originX = 0, originY = 0;
    bool settled = true;
    int32_t silhouette = 0, killAll = 0, credits = 0;
    float letterbox = 32;
    std::map<std::string, std::pair<int32_t, int32_t>> npcTypes; // name -> type id, damage class
    // Bits 0 and 1 of this mask are never read.
    uint32_t roomBits = 0;
    std::string phase;
    std::set<int32_t> flags;
    int32_t flagCount = 64;
    std::map<std::string, int32_t> flagNames;
    std::map<std::string, bool> globals;
    bool pourAnswer = true;
    std::map<std::string, int32_t> integers;
    std::map<std::string, std::string> goods;
    std::function<void(int32_t&, int32_t&)> musicWait;
    int32_t slot = -1; // the current save slot
    // A family command's answer; unset codes succeed. A hook acts for it when set.
    std::map<std::string, bool> familyAnswers;
    // Runs after the command is logged and before its answer is looked up, so a hook can still set
    // the answer for the command it is handling.
    std::function<void(vqScriptCommand&, vqEventReader&)> familyHook;

    // A live npc (or another kind) with a name.
    vqFieldUnit* addUnit(int32_t index, const char* name, int32_t kind = 2) {
        // A name too long for the facts is cut to fit. Adding an index twice makes two entries
        // with one pointer, and lookups by pointer then find the first.
        vqScriptUnitFacts facts;
        facts.kind = kind;
        std::snprintf(facts.name, sizeof facts.name, "%s", name);
        units.emplace_back(fakeUnit(index), facts);
        return fakeUnit(index);
    }
    // Finds the unit's facts or adds default ones, after which the unit counts as known to
    // unitFacts. The reference points into a vector: adding another unit may move the entries and
    // leave it dangling.
    vqScriptUnitFacts& facts(vqFieldUnit* unit) {
        for (auto& [u, f] : units)
            if (u == unit) return f;
        units.emplace_back(unit, vqScriptUnitFacts{});
        return units.back().second;
    }

private:
    bool family(const char* name, vqScriptCommand& c, vqEventReader& r) {
        calls.push_back(commandLine(name, c));
        if (familyHook) familyHook(c, r);
        // Looked up by the four-character code without the family name, so the same code in two
        // families shares one answer.
        const auto found = familyAnswers.find(std::string(c.entry->code, 4));
        return found == familyAnswers.end() || found->second;
    }
};

// Models typed text in detail but the other parts as little more than shown flags. Hiding a part
// is logged only when it was shown, and calls expected on each update are counted instead of
// logged, which keeps the log short.
class vqRecordingTalkWindow : public vqTalkWindow, public vqLines {
public:
    // Default member values are set before this body runs, so pageLines is already 3 here.
    vqRecordingTalkWindow() {
        lines.assign(static_cast<size_t>(pageLines), "");
        counts.assign(static_cast<size_t>(pageLines), 0);
    }
    // A page of another size, emptied.
    void setPage(int32_t capacity, int32_t pageLineCount) {
        // The page needs at least one line, since current becomes 0 and is used as an index. Lines
        // and counts are resized together because they are indexed in parallel.
        lineCapacity = capacity;
        pageLines = pageLineCount;
        lines.assign(static_cast<size_t>(pageLines), "");
        counts.assign(static_cast<size_t>(pageLines), 0);
        current = 0;
    }

    // Empties the page but not typed, which goes on collecting text across resets.
    void textReset() override {
        record("text reset");
        lines.assign(static_cast<size_t>(pageLines), "");
        counts.assign(static_cast<size_t>(pageLines), 0);
        current = 0;
        full = false;
        scrolled = 0;
    }
    bool textAddChar(const char* bytes, int32_t length, int32_t& consumed) override {
        consumed = 0;
        // There is no real UTF-8 check: a sequence is refused when its length is not positive or
        // when it equals the one the test named in invalid.
        if (length <= 0 || (!invalid.empty() && std::string(bytes, size_t(length)) == invalid)) return false;
        // A full line takes nothing and returns true with consumed 0. With a capacity of 16, the
        // 17th character just moves current to the next line and is stored when offered again; on
        // the last line it marks the page full instead.
        if (counts[size_t(current)] >= lineCapacity) {
            if (current == pageLines - 1)
                full = true;
            else
                ++current;
            return true;
        }
        const std::string c =
            length == 1 && bytes[0] == '_' ? std::string(" ") : std::string(bytes, size_t(length));
        lines[size_t(current)] += c;
        // Counts characters, not bytes, so a three-byte character takes one place in the line.
        ++counts[size_t(current)];
        // A wrap at the line's capacity leaves no mark in typed; "\n" comes from textNewLine
        // alone.
        typed += c;
        consumed = length;
        return true;
    }
    // On the last line nothing moves yet: the page is marked full, and the empty line appears once
    // textScroll has shifted it.
    void textNewLine() override {
        typed += "\n";
        if (current < pageLines - 1)
            ++current;
        else
            full = true;
    }
    bool textPageFull() override { return full; }
    void textScroll() override {
        ++scrolls;
        // The test order matters: scrolled advances only while the page is full. With
        // scrollUpdates at 3, two calls return here and the third shifts the page.
        if (!full || ++scrolled < scrollUpdates) return;
        lines.erase(lines.begin());
        lines.emplace_back();
        counts.erase(counts.begin());
        counts.push_back(0);
        // The cursor goes to the fresh empty line at the bottom, and the page accepts text again.
        current = pageLines - 1;
        full = false;
        scrolled = 0;
    }
    void textResetPrompt() override { ++promptResets; }
    void textShowPageIcon(bool shown) override {
        // Logged on a change only, so showing the icon again on later updates adds no lines.
        if (shown != pageIcon) record("page icon %d", shown ? 1 : 0);
        pageIcon = shown;
    }
    void textRestoreLinesPerPage() override { ++restores; }
    // Leaves two log lines, "text bind balloon" and then "text reset", because it empties the text
    // through textReset.
    void textBindToBalloon() override {
        record("text bind balloon");
        shape.alignment = talkAlignLeft;
        bound = true;
        textReset();
    }
    void textUnbind() override {
        record("text unbind");
        bound = false;
    }
    void textSetPosition(float x, float y) override {
        record("text at %g %g", x, y);
        shape.x = x, shape.y = y;
    }
    void textSetX(float x) override {
        record("text x %g", x);
        shape.x = x;
    }
    void textSetAlignment(int32_t alignment) override {
        record("text align %d", alignment);
        shape.alignment = alignment;
    }
    // The visible rectangle is not worked out from the lines; a test that needs one sets it in
    // shape.
    vqTalkTextShape textShape() override { return shape; }
    float textLineHeight() override { return lineHeight; }

    void balloonPlace(vqBalloonPlace where, vqFieldUnit* unit) override {
        // Indexed by vqBalloonPlace, so the words must stay in the order of that enum.
        static const char* names[] = {"top", "bottom", "no speaker", "centre", "speaker"};
        // A speaker placement without a unit is logged as "balloon speaker none".
        record("balloon %s%s", names[where], where == balloonSpeaker && !unit ? " none" : "");
        speaker = unit;
    }
    void balloonShow() override {
        record("balloon show");
        balloon.shown = true;
    }
    void balloonHide() override {
        if (balloon.shown) record("balloon hide");
        balloon.shown = false;
    }
    void balloonMakeFaceRoom() override { record("balloon face room"); }
    void balloonFollow(float x, float y) override { followX = x, followY = y, ++follows; }
    // Leaves the stored speaker as it is; the log line is the only trace.
    void balloonForget(const vqFieldUnit*) override { record("balloon forget"); }
    vqTalkBalloonShape balloonShape() override { return balloon; }

    bool faceLoad(const char* name) override {
        record("face load %s", name);
        if (!loadableFaces.count(name)) return false;
        loadedFaces.insert(name);
        return true;
    }
    void faceClear() override {
        record("face clear");
        loadedFaces.clear();
    }
    // Needs two things: a name for the type id in faceNames, and that name loaded before. By
    // default type 0 works after faceLoad("kix"). The expression is logged but not checked here.
    bool faceSet(int32_t typeId, const char* expression) override {
        record("face set %d %s", typeId, expression);
        const auto found = faceNames.find(typeId);
        if (found == faceNames.end() || !loadedFaces.count(found->second)) return false;
        faceShown = true;
        return true;
    }
    bool faceSetExpression(const char* expression) override {
        record("face expression %s", expression);
        static const std::set<std::string> words = {"nrml", "mout", "nega", "posi"};
        return words.count(expression) != 0;
    }
    // The face still counts as shown after this, so a later faceHide is logged.
    void faceFadeOut() override { record("face fade out"); }
    void faceHide() override {
        if (faceShown) record("face hide");
        faceShown = false;
    }

    void captionShow(const znRectF& icon) override {
        record("caption %g %g %g %g", icon.left, icon.top, icon.right, icon.bottom);
        caption = true;
    }
    void captionHide() override {
        if (caption) record("caption hide");
        caption = false;
    }
    void step() override { ++steps; }

    void choiceOpen(const char* first, const char* second, bool framed) override {
        record("choice %s|%s%s", first, second, framed ? " framed" : "");
        choice = true;
        // Clears the last decision, so a test must set decided after the list opens, not before.
        decided = -1;
    }
    // Input does not move a cursor or decide anything; the test answers by setting decided to 0 or
    // 1.
    void choiceUpdate(const vqInput&) override {}
    bool choiceShown() override { return choice; }
    bool choiceDecided(int32_t& type) override {
        if (!choice || decided < 0) return false;
        type = decided;
        return true;
    }
    void choiceHide() override {
        if (choice) record("choice hide");
        choice = false;
    }
    vqTalkChoiceShape choiceShape() override { return choiceMeasure; }
    // Kept in fields and not logged; an alignment of -1 means the list was never placed.
    void choicePlace(float x, float y, int32_t alignment) override {
        choiceX = x, choiceY = y, choiceAlignment = alignment;
    }
    void draw(vqDraw&, bool shown) override { record(shown ? "draw shown" : "draw"); }

    // The page as shown: its lines, the empty ones at the end left out.
    std::string page() const {
        // Drops empty lines at the end only: "A", "", "B" gives "A", a blank line and "B", while
        // "A", "", "" gives just "A".
        size_t last = lines.size();
        while (last > 0 && lines[last - 1].empty()) --last;
        std::string out;
        for (size_t i = 0; i < last; ++i) out += (i ? "\n" : "") + lines[i];
        return out;
    }

    // The message text.
    int32_t lineCapacity = 16;
    // Must match the size of lines and counts; use setPage to change it.
    int32_t pageLines = 3;
    int32_t scrollUpdates = 3;
    std::vector<std::string> lines;
    std::vector<int32_t> counts;
    // Stays between 0 and pageLines - 1.
    int32_t current = 0;
    bool full = false;
    int32_t scrolled = 0;
    std::string typed;   // every character added, "\n" for a line break
    std::string invalid; // a character the text refuses
    bool pageIcon = false;
    bool bound = false;
    vqTalkTextShape shape;
    float lineHeight = 16;
    int32_t scrolls = 0, promptResets = 0, restores = 0, steps = 0, follows = 0;
    float followX = 0, followY = 0;
    // The balloon, faces, caption and choice list.
    vqTalkBalloonShape balloon;
    vqFieldUnit* speaker = nullptr;
    std::set<std::string> loadableFaces = {"kix"};
    std::set<std::string> loadedFaces;
    std::map<int32_t, std::string> faceNames = {{0, "kix"}};
    bool faceShown = false;
    bool caption = false;
    bool choice = false;
    int32_t decided = -1;
    vqTalkChoiceShape choiceMeasure;
    float choiceX = 0, choiceY = 0;
    int32_t choiceAlignment = -1;
};

// A reader over the doubles with a catalog of event files.
struct vqScriptRig {
    // The 16 by 3 set here equals the default line capacity and page size of the talk double.
    explicit vqScriptRig(int32_t capacity = 1 << 16) {
        settings.numX = 16;
        settings.numY = 3;
        settings.allocate = capacity;
    }
    // Makes the catalog and the reader; false when either fails.
    bool make(const vqFiles& files, bool quicktalk = false) {
        // Stops before touching the reader when the catalog cannot be made. The doubles are
        // attached before create is called.
        if (!scriptCatalog(catalog, files)) return false;
        reader.attach(&seam, &talk, services);
        return reader.create(settings, &catalog, quicktalk);
    }
    void attach() { reader.attach(&seam, &talk, services); }
    // One update with nothing held.
    const vqEventExit* update() { return reader.update(input, &request); }
    // `n` updates; the input's pressed mask counts only for the first.
    void run(int32_t n) {
        // Clearing the mask after each update makes a press last one update; held buttons are left
        // alone.
        for (int32_t i = 0; i < n; ++i) {
            update();
            input.pressed = 0;
        }
    }
    void press(uint32_t buttons) {
        input.pressed = buttons;
        update();
        input.pressed = 0;
    }

    vqScriptSettings settings;
    // The catalog, the doubles and the services are declared before the reader, so the reader,
    // which is given pointers to them, is destroyed first.
    znCatalog catalog;
    vqRecordingScriptSeam seam;
    vqRecordingTalkWindow talk;
    vqEventServices services;
    vqEventReader reader;
    vqInput input;
    vqSysRequest request;
};

} // namespace scripttest
