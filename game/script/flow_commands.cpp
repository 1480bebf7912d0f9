// The flow of an event: its end and the way back from a call, the jumps on flags, integers,
// phases and chance, the reserved call, the skip of a scene, the delays and holds, the waits for
// units, the lock levels and the scripted buttons.
#include "game/script/flow_commands.h"

#include "engine/data/error.h"
#include "game/state/game_rand.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// A handler returns false for a command error and sets c.stop to end the update. With no call
// open, exit ends the event; otherwise it goes back to the last return point. Testing the depth
// first keeps pop off an empty stack.
bool cmdExit(vqEventCommand& c) {
    if (c.run.calls.depth() == 0) {
        c.run.state = eventEnd;
        c.stop = true;
        return true;
    }
    int32_t offset = 0;
    char fileName[24];
    c.run.calls.pop(offset, fileName);
    // An offset means something only in the text it was taken from, so a return point of a file
    // other than the current one is refused.
    if (std::strcmp(fileName, c.reader.currentFile()) != 0) {
        c.reader.runtimeError("everstck: oth map");
        return false;
    }
    c.reader.seek(offset);
    c.run.state = eventRun;
    c.run.typingCounter = 0;
    return true;
}

// Nothing moves here: the label copied into c.jump is the request. An unmet condition is no error,
// so both ways return true.
bool jumpIf(vqEventCommand& c, bool condition, int32_t labelIndex) {
    if (condition) std::memcpy(c.jump, c.text(labelIndex), sizeof c.jump);
    return true;
}

// The number is 64 bits wide so that jmpC can count up from a number near INT32_MAX without
// overflow. User flags count from 1; 0 and below read as not set.
bool testFlag(vqScriptSeam& seam, int64_t number, bool roomBit) {
    if (number > INT32_MAX) return false;
    if (roomBit) return seam.roomBit(static_cast<int32_t>(number));
    return number >= 1 && seam.userFlag(static_cast<int32_t>(number));
}

bool cmdJump(vqEventCommand& c) {
    return jumpIf(c, true, 0);
}

// Jumps when a run of flags is set throughout: first 10 and count 3 test 10, 11 and 12, stopping
// at the first clear one. A count of 0 does not jump.
bool cmdJmpC(vqEventCommand& c) {
    int32_t first = 0;
    bool roomBit = false;
    if (!c.reader.resolveUnitId(first, c.text(0), roomBit)) return false;
    const int32_t count = c.number(1);
    bool all = count != 0;
    for (int32_t i = 0; i < count && all; ++i)
        all = testFlag(c.seam, static_cast<int64_t>(first) + i, roomBit);
    return jumpIf(c, all, 2);
}

bool cmdJmpF(vqEventCommand& c) {
    int32_t number = 0;
    bool roomBit = false;
    if (!c.reader.resolveUnitId(number, c.text(0), roomBit)) return false;
    return jumpIf(c, testFlag(c.seam, number, roomBit), 1);
}

bool cmdJmpG(vqEventCommand& c) {
    return jumpIf(c, c.seam.globalFlag(c.text(0)), 1);
}

bool cmdJmPh(vqEventCommand& c) {
    return jumpIf(c, c.seam.isCurrentRoomPhase(c.text(0)), 1);
}

// jmpI[coins;>=;5;rich] jumps to rich when coins is 5 or more. An integer the seam does not find,
// or an operator outside the five, is a command error and not an unmet condition.
bool cmdJmpI(vqEventCommand& c) {
    int32_t v = 0;
    if (!c.seam.integerValue(c.text(0), v)) return false;
    const char* op = c.text(1);
    const int32_t n = c.number(2);
    bool holds = false;
    if (same(op, "<"))
        holds = v < n;
    else if (same(op, ">"))
        holds = v > n;
    else if (same(op, "<="))
        holds = v <= n;
    else if (same(op, ">="))
        holds = v >= n;
    else if (same(op, "=="))
        holds = v == n;
    else
        return false;
    return jumpIf(c, holds, 3);
}

bool cmdJmpP(vqEventCommand& c) {
    return jumpIf(c, c.seam.currentSlot() >= 0, 0);
}

// Lets the event go on once: a clear flag is set and the text after the command runs; from then
// on, while the flag stays set, the command jumps.
bool cmdFlgO(vqEventCommand& c) {
    int32_t number = 0;
    bool roomBit = false;
    if (!c.reader.resolveUnitId(number, c.text(0), roomBit)) return false;
    if (testFlag(c.seam, number, roomBit)) return jumpIf(c, true, 1);
    if (roomBit)
        c.seam.setRoomBit(number, true);
    else
        c.seam.setUserFlag(number, true);
    return true;
}

// The answer is turned round: the label is taken when pourGlobalFlags gives false.
bool cmdGpfC(vqEventCommand& c) {
    return jumpIf(c, !c.seam.pourGlobalFlags(c.text(0), c.number(1)), 2);
}

bool cmdRand(vqEventCommand& c) {
    const int32_t v = c.services.rand ? c.services.rand->next(c.number(1)) : 0;
    char label[vqEventText::nameBytes];
    const int written = std::snprintf(label, sizeof label, "%s%d", c.text(0), v);
    // The number is written behind the prefix, so way and 2 give way2. A prefix of 31 bytes and
    // one digit make 32, which leaves no place for the closing zero; the command fails rather than
    // jump to a shortened label.
    if (written < 0 || written >= static_cast<int>(sizeof label)) return false;
    std::memcpy(c.jump, label, sizeof c.jump);
    return true;
}

bool cmdCRsv(vqEventCommand& c) {
    std::memcpy(c.run.reservedCall, c.text(0), sizeof c.run.reservedCall);
    return true;
}

// Only stores the label. Whether the skip is allowed is decided at this moment, so a skpS that is
// to count has to run before it.
bool cmdSkip(vqEventCommand& c) {
    std::memcpy(c.run.skipLabel, c.text(0), sizeof c.run.skipLabel);
    c.run.skipState = eventSkipAllowed(c.seam) ? skipArmedAllowed : skipArmed;
    return true;
}

// Works once for each skip: it clears the state, so a second skpE without a new skip fails with
// inv-skpE. A "-" stands for the label that skip stored.
bool cmdSkpE(vqEventCommand& c) {
    if (c.run.skipState == skipNone) {
        errorSet("inv-skpE");
        return false;
    }
    std::memcpy(c.jump, same(c.text(0), "-") ? c.run.skipLabel : c.text(0), sizeof c.jump);
    c.run.skipState = skipNone;
    return true;
}

bool cmdSkpS(vqEventCommand& c) {
    if (c.seam.globalFlag(c.text(0))) c.seam.setUserFlag(43, true);
    return true;
}

bool cmdDelay(vqEventCommand& c) {
    struct Delay {
        const char* code;
        int32_t updates;
    };
    static constexpr Delay delays[] = {{"dl10", 10}, {"dl15", 15},  {"dl20", 20},  {"dl30", 30},
                                       {"dl60", 60}, {"dl2s", 120}, {"dl3s", 180}, {"dl4s", 240}};
    // A code that reads a parameter takes its number from the script; the fixed codes then get
    // theirs from the table, so dl2s waits 120 updates.
    c.run.delayCounter = c.entry->readCount > 0 ? c.number(0) : 0;
    for (const Delay& d : delays)
        if (c.is(d.code)) c.run.delayCounter = d.updates;
    c.talk.textShowPageIcon(false);
    c.run.state = eventDelay;
    c.stop = true;
    return true;
}

bool cmdHold(vqEventCommand& c) {
    struct Hold {
        const char* code;
        int32_t state;
    };
    static constexpr Hold holds[] = {{"frez", eventFrozen},         {"term", eventTerminated},
                                     {"stop", eventStopped},        {"wtCr", eventWaitCredits},
                                     {"wtFa", eventWaitFaderA},     {"wtFc", eventWaitCamera},
                                     {"wtFi", eventWaitSilhouette}, {"wtPl", eventWaitPlayer}};
    for (const Hold& h : holds)
        if (c.is(h.code)) c.run.state = h.state;
    if (c.is("frez")) {
        c.seam.setLockLevel(0);
        c.talk.textShowPageIcon(false);
    }
    // The counter starts again from 0, so that nothing counted by an earlier wait is carried into
    // this one.
    if (c.is("wtFc")) c.run.waitCounter = 0;
    c.stop = true;
    return true;
}

bool cmdWtNB(vqEventCommand& c) {
    // With null passed, no unit comes back here. The answer is what counts: a name that does not
    // resolve fails the command before the state changes.
    if (!c.reader.resolveUnit(nullptr, c.text(0), true)) return false;
    c.run.waitValue = c.number(1);
    c.run.state = eventWaitUnitCount;
    c.stop = true;
    return true;
}

bool cmdWtNp(vqEventCommand& c) {
    if (!c.reader.resolveUnit(nullptr, c.text(0), true)) return false;
    c.run.state = eventWaitUnitFlag;
    c.stop = true;
    return true;
}

bool cmdLock(vqEventCommand& c) {
    // The level is the distance from the row of lck0, so lck3 gives 3 only while lck0 to lck5 stay
    // consecutive in the command table.
    c.reader.setLockLevel(c.row - rowLck0);
    return true;
}

bool cmdKey(vqEventCommand& c) {
    struct Button {
        const char* name;
        uint32_t bit;
    };
    static constexpr Button buttons[] = {{"L", 0x1},     {"U", 0x2},     {"R", 0x4},     {"D", 0x8},
                                         {"jump", 0x10}, {"intr", 0x10}, {"dash", 0x20}, {"shot", 0x40}};
    // jump and intr share bit 0x10, so releasing one releases the other: L and jump held make
    // 0x11, and kyOf[intr] leaves 0x1. An unknown name fails the command.
    for (const Button& b : buttons) {
        if (!same(c.text(0), b.name)) continue;
        if (c.is("kyOn"))
            c.run.scripted.held |= b.bit;
        else
            c.run.scripted.held &= ~b.bit;
        return true;
    }
    return false;
}

bool cmdNothing(vqEventCommand&) {
    return true;
}

bool cmdShwS(vqEventCommand& c) {
    c.seam.setHudShown(c.number(0) != 0);
    return true;
}

} // namespace

bool eventSkipAllowed(vqScriptSeam& seam) {
    // The count is compared first, so flag 43 is read only when there are more than 43 flags.
    return seam.userFlagCount() > 43 && seam.userFlag(43);
}

vqEventHandlers flowCommandHandlers() {
    // cmdDelay and cmdHold look their code up again in tables of their own, so a new code needs a
    // row in both places; a delay without parameter added only here would wait 0 updates. The rows
    // are static and outlive the call that returns them.
    static constexpr vqEventHandlerRow rows[] = {
        {"exit", cmdExit},  {"jump", cmdJump},  {"jWUL", cmdJump},  {"jmpC", cmdJmpC},    {"jmpF", cmdJmpF},
        {"jmpG", cmdJmpG},  {"jmPh", cmdJmPh},  {"jmpI", cmdJmpI},  {"jmpP", cmdJmpP},    {"flgO", cmdFlgO},
        {"gpfC", cmdGpfC},  {"rand", cmdRand},  {"cRsv", cmdCRsv},  {"skip", cmdSkip},    {"skpE", cmdSkpE},
        {"skpS", cmdSkpS},  {"dely", cmdDelay}, {"dl10", cmdDelay}, {"dl15", cmdDelay},   {"dl20", cmdDelay},
        {"dl30", cmdDelay}, {"dl60", cmdDelay}, {"dl2s", cmdDelay}, {"dl3s", cmdDelay},   {"dl4s", cmdDelay},
        {"frez", cmdHold},  {"term", cmdHold},  {"stop", cmdHold},  {"wtCr", cmdHold},    {"wtFa", cmdHold},
        {"wtFc", cmdHold},  {"wtFi", cmdHold},  {"wtPl", cmdHold},  {"wtNB", cmdWtNB},    {"wtNp", cmdWtNp},
        {"lck0", cmdLock},  {"lck1", cmdLock},  {"lck2", cmdLock},  {"lck3", cmdLock},    {"lck4", cmdLock},
        {"lck5", cmdLock},  {"kyOn", cmdKey},   {"kyOf", cmdKey},   {"dbgr", cmdNothing}, {"shwS", cmdShwS},
    };
    return rows;
}
