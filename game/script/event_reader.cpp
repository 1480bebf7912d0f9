// Making the reader, loading its files, starting and stopping events, the units it points at and
// the lock level.
#include "game/script/event_reader.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "ui/draw/faders.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_log.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Cuts a text that is too long and always terminates it; null becomes an empty text. A field of 24
// bytes keeps at most 23 characters.
void copyName(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text ? text : "");
}

} // namespace

// ---- Small records.

void vqEventExit::clear() {
    code = none;
    argument = 0;
    direction = 4;
    placement = 0;
    // Only the first byte of each name is cleared, which is enough for it to read as empty.
    room_[0] = label_[0] = gate_[0] = secondLabel_[0] = '\0';
}

// A text needs room for its terminator, so the 16 bytes of the room take at most 15 characters.
// Null clears the field.
bool vqEventExit::setName(char* field, size_t size, const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    if (length >= size) return false;
    // Zeroing the whole field supplies the terminator, since the copy below leaves it out, and
    // removes the rest of a longer earlier name.
    std::memset(field, 0, size);
    std::memcpy(field, text, length);
    return true;
}

// Stores the file together with the offset, because an offset means nothing without its file. When
// four entries are in use nothing is written and the result is false.
bool vqEventCallStack::push(const char* fileName, int32_t offset) {
    if (depth_ >= capacity) return false;
    copyName(entries_[depth_].fileName, sizeof entries_[depth_].fileName, fileName);
    entries_[depth_].offset = offset;
    ++depth_;
    return true;
}

// Gives back the newest return point. The outputs stay untouched when the stack is empty. The
// array reference fixes the size at that of the stored name, so the whole field, terminator
// included, can be copied.
bool vqEventCallStack::pop(int32_t& outOffset, char (&outFileName)[24]) {
    if (depth_ <= 0) return false;
    --depth_;
    outOffset = entries_[depth_].offset;
    std::memcpy(outFileName, entries_[depth_].fileName, sizeof outFileName);
    return true;
}

// Reports the full length as taken, so that typing moves on through the text although nothing is
// shown.
bool vqSilentTalkWindow::textAddChar(const char*, int32_t length, int32_t& consumed) {
    consumed = length;
    return length > 0;
}

// Answers at once with type 0, so a choice does not wait for a player who cannot see it.
bool vqSilentTalkWindow::choiceDecided(int32_t& type) {
    type = 0;
    return true;
}

// ---- Making the reader.

vqEventReader::vqEventReader(const vqEventServices& services) : services_(services) {}

vqEventReader::~vqEventReader() = default;

// Null selects the reader's own object, so seam_ and talk_ always point at something and the other
// methods call them without a check. Attached objects are not owned and must outlive their use
// here.
void vqEventReader::attach(vqScriptSeam* seam, vqTalkWindow* talk) {
    seam_ = seam ? seam : &ownSeam_;
    talk_ = talk ? talk : &ownTalk_;
}

// Sizes that init has already scaled keep the former stretch; only later uses see the new
// services.
void vqEventReader::attach(vqScriptSeam* seam, vqTalkWindow* talk, const vqEventServices& services) {
    attach(seam, talk);
    services_ = services;
}

// Reads the settings and scales them, then leaves the set-up to create. A missing key returns
// before create, so the reader keeps its former settings and buffer.
bool vqEventReader::init(const znCatalog& catalog, bool quicktalk) {
    znTextTable table;
    if (!catalog.loadIni(table, "script", true)) return false;
    vqScriptSettings values;
    int32_t talkWidth = 0, faceWidth = 0, faceHeight = 0, marginLeft = 0, marginRight = 0;
    const char* tail = nullptr;
    if (!iniGetInt(table, "num_x", values.numX) || !iniGetInt(table, "num_y", values.numY) ||
        !iniGetInt(table, "line_def", values.lineDef) || !iniGetInt(table, "talk_w", talkWidth) ||
        !table.getCell(tail, 1, "tail_ofy") || !iniGetInt(table, "face_w", faceWidth) ||
        !iniGetInt(table, "face_h", faceHeight) || !iniGetInt(table, "face_mgn_l", marginLeft) ||
        !iniGetInt(table, "face_mgn_r", marginRight) || !iniGetInt(table, "allocate", values.allocate))
        return false;
    // The widths, heights, margins and tail offset are multiplied by the stretch, so a talk_w of
    // 100 at stretch 2 becomes 200. Counts and the buffer size are taken as they are.
    const float s = services_.stretch;
    values.talkWidth = static_cast<float>(talkWidth) * s;
    // The -1 for "auto" is a marker and is therefore not scaled; a number is, so "12" at stretch 2
    // gives 24.
    values.tailOffsetY =
        tail && std::strcmp(tail, "auto") == 0 ? -1.0f : static_cast<float>(parseIntValue(tail)) * s;
    values.faceWidth = static_cast<float>(faceWidth) * s;
    values.faceHeight = static_cast<float>(faceHeight) * s;
    values.faceMarginLeft = static_cast<float>(marginLeft) * s;
    values.faceMarginRight = static_cast<float>(marginRight) * s;
    return create(values, &catalog, quicktalk);
}

// Puts typing, calls, scripted input and the exit block at their start values before making the
// buffer. The catalog is kept as a pointer for later loads and must outlive them.
bool vqEventReader::create(const vqScriptSettings& values, const znCatalog* catalog, bool quicktalk) {
    settings_ = values;
    catalog_ = catalog;
    quicktalk_ = quicktalk;
    run_.typingInterval = 3;
    run_.typingVoice = 0;
    run_.delayCounter = run_.typingCounter = run_.talkFlags = 0;
    run_.calls.init();
    run_.scripted = vqInput();
    exit_.clear();
    currentSection_[0] = '\0';
    return makeBuffer(values.allocate, maxAllocate);
}

// ---- Files.

bool vqEventReader::loadFile(const char* name, bool resident) {
    logPrintf("ever load:%s", name ? name : "");
    bool loaded = false;
    if (!name || std::strlen(name) >= fileNameBytes) {
        // The current file name and the container's row could not hold it.
        errorSet("scr cntr push:%s", name ? name : "");
    } else {
        copyName(currentFile_, sizeof currentFile_, name);
        // A reserved call is dropped before the file is read, so it is gone even when the load
        // fails.
        run_.reservedCall[0] = '\0';
        loaded = readCatalogFile(catalog_, name, resident);
    }
    if (!loaded) {
        // Forgotten, so that switching to the name again loads it again.
        currentFile_[0] = '\0';
        reportError("ever load", -10);
        return false;
    }
    // Reached only after a successful load; a failed one leaves the cursor, the calls and the unit
    // pointers as they were. The run state is not changed here.
    cursor_ = 0;
    run_.calls.init();
    currentUnit_ = runningUnit_ = nullptr;
    run_.lastAdded = 0;
    talk_->textReset();
    talk_->textRestoreLinesPerPage();
    run_.talkFlags &= ~talkLetterbox;
    noteLoaded(name);
    return true;
}

bool vqEventReader::switchFile(const char* name) {
    // The file already current is not read again, so its cursor and calls survive. The test for an
    // empty current name keeps an empty argument from matching after a failed load.
    if (name && currentFile_[0] && std::strcmp(name, currentFile_) == 0) return true;
    dropCurrentFile();
    return loadFile(name, false);
}

// The second file is not tried when the first one fails. After success "explain" is the current
// file.
bool vqEventReader::loadResidentFiles() {
    clearFiles();
    stopEvent();
    return loadFile("fix", true) && loadFile("explain", true);
}

// ---- Sections.

bool vqEventReader::startSection(const char* name, int32_t priority, vqFieldUnit* unit) {
    if (!sections_ || sectionCount_ == 0) return false;
    // Starting again for the unit whose event is running counts as success but does not restart
    // the event or renew its countdown.
    if (priority == 1 && unit && unit == runningUnit_) return true;
    // Priority -1 moves to another section within the running event and keeps its calls, typing
    // settings and priority. Other values replace an event of equal or lower priority: with 2
    // running, 1 is refused while 2 and 3 take over.
    if (priority != -1) {
        // A refused start leaves the running event as it is, its calls included.
        if (runningPriority_ > priority) return false;
        run_.calls.init();
        stopEvent();
        run_.typingInterval = 3;
        run_.typingVoice = 0;
        run_.quickText = false;
        run_.talkFlags = 0;
        // Set after stopEvent, which puts the priority back to 0.
        runningPriority_ = priority;
    }
    vqEventSection found;
    if (!findSection(found, name, &searchStart_, true)) {
        run_.state = eventIdle;
        return false;
    }
    if (scanning_) {
        // A section entered twice in one update loops without waiting: the scan yields here.
        if (startedNow_[static_cast<size_t>(searchStart_)]) yield_ = true;
        // The first entry only sets the mark. A second one finds it set and asks for the yield,
        // but the section is still started.
        startedNow_[static_cast<size_t>(searchStart_)] = true;
    }
    // Without a unit the current one stays, so "-" still refers to it.
    if (unit) currentUnit_ = unit;
    if (priority == 1) {
        runningUnit_ = unit;
        touchCountdown_ = 60;
    }
    fastTyping_ = false;
    run_.keyLatch = true;
    cursor_ = found.offset;
    // Must come before runPrefix, which may replace this state with the wait for the fader.
    run_.state = eventRun;
    run_.typingCounter = 0;
    exit_.code = vqEventExit::none;
    if (services_.screenLog) services_.screenLog->push("*[%s]", name);
    copyName(currentSection_, sizeof currentSection_, name);
    runPrefix();
    return true;
}

// Carries out the lock, HUD and fade-out commands at the head of a section as part of its start,
// before the runner's next step. The first other command ends the loop with the cursor still on
// its '<'.
void vqEventReader::runPrefix() {
    // A command is '<' and a code of four characters; the length test keeps the lookup from
    // reading past the loaded text.
    while (byteAt(cursor_) == '<' && used_ - cursor_ >= 5) {
        int32_t row = 0;
        if (!findScriptCommand(row, reinterpret_cast<const char*>(text_.get() + cursor_ + 1))) return;
        const int32_t start = cursor_;
        cursor_ += 5;
        if (row >= rowLck0 && row <= rowLck5) {
            // The six lock rows follow one another, so the distance from the first is the level:
            // the fourth row gives 3.
            setLockLevel(row - rowLck0);
        } else if (row == rowShwS) {
            int32_t shown = 0;
            if (readIntParam(shown, paramFirst | paramLast) < 0) {
                // Left for the runner, whose command error reports it.
                cursor_ = start;
                return;
            }
            seam_->setHudShown(shown != 0);
        } else if (row == rowFadO) {
            if (services_.faderA) services_.faderA->fadeOut();
            // The rest of the section has to wait for the fade, so the prefix ends here with the
            // cursor behind the command.
            run_.state = eventWaitFaderA;
            if (byteAt(cursor_) == ' ') ++cursor_;
            return;
        } else {
            cursor_ = start;
            return;
        }
    }
}

// Ends the event and hides its talk display. The calls, the skip and the current unit are not
// cleared; startSection clears the calls itself.
void vqEventReader::stopEvent() {
    talk_->balloonHide();
    talk_->captionHide();
    talk_->choiceHide();
    talk_->textReset();
    talk_->textShowPageIcon(false);
    run_.talkFlags &= ~talkNumberView;
    talk_->faceHide();
    // The next search for a section begins behind the resident ones.
    searchStart_ = residentSectionCount_;
    run_.state = eventIdle;
    runningPriority_ = 0;
    runningUnit_ = nullptr;
    // Goes straight to the seam, and only while there is a field; the scripted buttons are let go
    // below in either case.
    if (seam_->fieldExists()) seam_->setLockLevel(0);
    run_.scripted.held = run_.scripted.pressed = run_.scripted.released = run_.scripted.previous = 0;
    talk_->textRestoreLinesPerPage();
}

// Takes the talk display away while the event goes on: state, cursor, priority and an open choice
// are left alone.
void vqEventReader::clearTalk() {
    run_.talkFlags &= ~(talkNumberView | talkShown);
    talk_->balloonHide();
    talk_->captionHide();
    talk_->textReset();
    talk_->faceHide();
}

// Places the text at a fixed point instead of binding it to a balloon, and starts it empty. Unlike
// clearTalk it also hides the choice and leaves talkShown as it is.
void vqEventReader::setTalkOrigin(float x, float y) {
    talk_->textUnbind();
    talk_->textSetPosition(x, y);
    talk_->textSetAlignment(talkAlignLeft);
    talk_->balloonHide();
    talk_->captionHide();
    talk_->choiceHide();
    talk_->textReset();
    talk_->faceHide();
    run_.talkFlags &= ~talkNumberView;
}

// Compares pointers without reading the unit. The event itself keeps running; "-" then fails until
// another unit becomes current.
void vqEventReader::forgetUnit(const vqFieldUnit* unit) {
    if (!unit) return;
    if (currentUnit_ == unit) currentUnit_ = nullptr;
    if (runningUnit_ == unit) runningUnit_ = nullptr;
    talk_->balloonForget(unit);
}

// ---- Units and the lock.

bool vqEventReader::resolveUnit(vqFieldUnit** out, const char* argument, bool report) {
    if (!argument) argument = "";
    vqScriptUnitFacts facts;
    if (std::strcmp(argument, "-") == 0 || std::strcmp(argument, "npc") == 0) {
        // Only "-" and "npc" get here, so the first letter tells them apart. "-" takes any current
        // unit, "npc" only one of kind 2.
        const bool npcOnly = argument[0] == 'n';
        if (!currentUnit_ || (npcOnly && (!seam_->unitFacts(currentUnit_, facts) || facts.kind != 2))) {
            // Reported whatever the report argument says; that argument covers only the lookups
            // below.
            errorSet("crntfu");
            return false;
        }
    } else {
        vqFieldUnit* unit = std::strcmp(argument, "mpc") == 0 ? seam_->player() : seam_->findNpc(argument);
        if (!unit) {
            if (report) errorSet("nfnd:%s", argument);
            return false;
        }
        // Changed only after a successful lookup, so a wrong name keeps the former unit.
        currentUnit_ = unit;
    }
    if (out) *out = currentUnit_;
    return true;
}

bool vqEventReader::resolveUnitId(int32_t& outNumber, const char* argument, bool& outRoomBit) {
    // Cleared first because a user flag name returns without setting it: such a flag is not a room
    // bit even when its number is 7.
    outRoomBit = false;
    if (!argument) return false;
    vqFieldUnit* unit = nullptr;
    if (std::strcmp(argument, "-") == 0 || std::strcmp(argument, "npc") == 0) {
        // Here "npc" is not checked for its kind, and a missing current unit is no error; the
        // argument is simply tried as a flag name next.
        unit = currentUnit_;
    } else {
        unit = std::strcmp(argument, "mpc") == 0 ? seam_->player() : seam_->findNpc(argument);
        // The unit becomes current even if it turns out to have no flag id and the call fails.
        if (unit) currentUnit_ = unit;
    }
    vqScriptUnitFacts facts;
    // An id of -1 means the unit has no flag, and the argument is then tried as a name and as
    // digits.
    if (unit && seam_->unitFacts(unit, facts) && facts.flagId != -1) {
        outNumber = facts.flagId;
        outRoomBit = facts.flagId >= 0 && facts.flagId <= 31;
        return true;
    }
    if (seam_->userFlagId(argument, outNumber)) return true;
    // Digits only; a number that does not fit names no flag.
    if (!argument[0]) return false;
    int64_t value = 0;
    for (const char* p = argument; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is:
        // 2147483647 passes, 2147483648 is refused.
        if (value > INT32_MAX) return false;
    }
    outNumber = static_cast<int32_t>(value);
    outRoomBit = value <= 31;
    return true;
}

void vqEventReader::setLockLevel(int32_t level) {
    // The old level must be read before the new one is set. Setting level 1 again while it holds
    // leaves the scripted buttons pressed.
    if (level == 1 && seam_->lockLevel() != 1)
        run_.scripted.held = run_.scripted.pressed = run_.scripted.released = run_.scripted.previous = 0;
    seam_->setLockLevel(level);
}
