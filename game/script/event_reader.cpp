// The event files in the script buffer: loading with the load check of every tag, the section
// tables and their search, starting and stopping events, the parameter readers and the error rows.
#include "game/script/event_reader.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "game/state/game_rand.h"
#include "ui/draw/faders.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool isLineEnd(int32_t c) {
    return c == '\r' || c == '\n';
}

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
    room_[0] = label_[0] = gate_[0] = secondLabel_[0] = '\0';
}

bool vqEventExit::setName(char* field, size_t size, const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    if (length >= size) return false;
    std::memset(field, 0, size);
    std::memcpy(field, text, length);
    return true;
}

bool vqScriptContainer::push(const char* fileName, int32_t start, bool resident) {
    if (count >= capacity || !fileName || std::strlen(fileName) >= sizeof rows[0].fileName) return false;
    Row& row = rows[count++];
    row.resident = resident;
    copyName(row.fileName, sizeof row.fileName, fileName);
    row.start = start;
    return true;
}

void vqScriptContainer::dropCurrent() {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].resident) rows[kept++] = rows[i];
    count = kept;
}

bool vqEventCallStack::push(const char* fileName, int32_t offset) {
    if (depth_ >= capacity) return false;
    copyName(entries_[depth_].fileName, sizeof entries_[depth_].fileName, fileName);
    entries_[depth_].offset = offset;
    ++depth_;
    return true;
}

bool vqEventCallStack::pop(int32_t& outOffset, char (&outFileName)[24]) {
    if (depth_ <= 0) return false;
    --depth_;
    outOffset = entries_[depth_].offset;
    std::memcpy(outFileName, entries_[depth_].fileName, sizeof outFileName);
    return true;
}

vqEventServices eventServicesOfGame() {
    vqEventServices services;
    services.faderA = gFaderA;
    services.faderB = gFaderB;
    services.screenFade = gScreenFade;
    services.screenLog = gScreenLog;
    services.popMsg = gPopMsg;
    services.rand = gGameRand;
    if (gScreenMetrics) {
        services.screenWidth = gScreenMetrics->baseWidth;
        services.screenHeight = gScreenMetrics->baseHeight;
        services.stretch = gScreenMetrics->stretch;
    }
    return services;
}

bool vqSilentTalkWindow::textAddChar(const char*, int32_t length, int32_t& consumed) {
    consumed = length;
    return length > 0;
}

bool vqSilentTalkWindow::choiceDecided(int32_t& type) {
    type = 0;
    return true;
}

// ---- Making the reader.

vqEventReader::vqEventReader() : services_(eventServicesOfGame()) {}

vqEventReader::~vqEventReader() {
    delete[] text_;
    delete[] sections_;
}

void vqEventReader::attach(vqScriptSeam* seam, vqTalkWindow* talk, const vqEventServices& services) {
    seam_ = seam ? seam : &ownSeam_;
    talk_ = talk ? talk : &ownTalk_;
    services_ = services;
}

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
    const float s = services_.stretch;
    values.talkWidth = static_cast<float>(talkWidth) * s;
    values.tailOffsetY =
        tail && std::strcmp(tail, "auto") == 0 ? -1.0f : static_cast<float>(parseIntValue(tail)) * s;
    values.faceWidth = static_cast<float>(faceWidth) * s;
    values.faceHeight = static_cast<float>(faceHeight) * s;
    values.faceMarginLeft = static_cast<float>(marginLeft) * s;
    values.faceMarginRight = static_cast<float>(marginRight) * s;
    return create(values, &catalog, quicktalk);
}

bool vqEventReader::create(const vqScriptSettings& values, const znCatalog* catalog, bool quicktalk) {
    settings_ = values;
    catalog_ = catalog;
    quicktalk_ = quicktalk;
    if (!sections_) sections_ = new (std::nothrow) vqEventSection[sectionCapacity];
    delete[] text_;
    text_ = nullptr;
    capacity_ = used_ = residentLength_ = cursor_ = 0;
    sectionCount_ = residentSectionCount_ = searchStart_ = 0;
    typingInterval_ = 3;
    typingVoice_ = 0;
    delayCounter_ = typingCounter_ = talkFlags_ = 0;
    calls_.init();
    container_.clear();
    scripted_ = vqInput();
    exit_.clear();
    currentFile_[0] = currentSection_[0] = '\0';
    if (!sections_) {
        errorSet("event reader( mem 2 )");
        return false;
    }
    if (values.allocate <= 0 || values.allocate > maxAllocate ||
        !(text_ = new (std::nothrow) uint8_t[values.allocate]())) {
        errorSet("event reader( mem 2 )");
        return false;
    }
    capacity_ = values.allocate;
    return true;
}

// ---- Bytes at the cursor.

int32_t vqEventReader::byteAt(int32_t at) const {
    if (!text_ || at < 0 || at >= used_) return -1;
    return text_[at];
}

bool vqEventReader::startsWith(int32_t at, const char* text) const {
    const size_t n = std::strlen(text);
    if (at < 0 || static_cast<int64_t>(at) + static_cast<int64_t>(n) > used_) return false;
    return std::memcmp(text_ + at, text, n) == 0;
}

bool vqEventReader::charAt(int32_t at, int32_t& length) const {
    if (!text_ || at < 0 || at >= used_) return false;
    // The decoder reads up to four bytes: give it a copy that ends where the text ends.
    char bytes[5] = {};
    const int32_t available = std::min(4, used_ - at);
    std::memcpy(bytes, text_ + at, static_cast<size_t>(available));
    uint32_t code = 0;
    return utf8Char(bytes, &code, &length) && length <= available;
}

// ---- Files.

void vqEventReader::clearFiles() {
    sectionCount_ = residentSectionCount_ = used_ = residentLength_ = cursor_ = searchStart_ = 0;
    container_.clear();
    currentFile_[0] = '\0';
}

bool vqEventReader::loadFile(const char* name, bool resident) {
    logPrintf("ever load:%s", name ? name : "");
    bool loaded = false;
    if (!name || std::strlen(name) >= fileNameBytes) {
        // The current file name and the container's row could not hold it.
        errorSet("scr cntr push:%s", name ? name : "");
    } else {
        copyName(currentFile_, sizeof currentFile_, name);
        reservedCall_[0] = '\0';
        znStream* stream = nullptr;
        if (catalog_ && catalog_->open(stream, "text", name, "zneve")) {
            loaded = readFile(*stream, name, resident);
        } else {
            // Not in the catalog, or empty: no row of it to report.
            errorSet("%s.zneve[ row 0 ]:-10:ever load", name);
        }
        deleteStream(stream);
    }
    if (!loaded) {
        // Forgotten, so that switching to the name again loads it again.
        currentFile_[0] = '\0';
        reportError("ever load", -10);
        return false;
    }
    cursor_ = 0;
    calls_.init();
    currentUnit_ = runningUnit_ = nullptr;
    lastAdded_ = 0;
    talk_->textReset();
    talk_->textRestoreLinesPerPage();
    talkFlags_ &= ~talkLetterbox;
    if (used_ >= longestText_) {
        longestText_ = used_;
        copyName(longestTextFile_, sizeof longestTextFile_, name);
    }
    if (sectionCount_ >= mostSections_) {
        mostSections_ = sectionCount_;
        copyName(mostSectionsFile_, sizeof mostSectionsFile_, name);
    }
    return true;
}

bool vqEventReader::readFile(znStream& stream, const char* name, bool resident) {
    char fileName[sizeof container_.rows[0].fileName];
    std::snprintf(fileName, sizeof fileName, "%s.%s", name, "zneve");
    if (!container_.push(fileName, used_, resident)) {
        errorSet("scr cntr push:%s", fileName);
        return false;
    }
    // Failures from here on report this file.
    cursor_ = used_;
    int32_t n = 0;
    if (!stream.getSize(&n) || n <= 0) return false;
    searchStart_ = sectionCount_;
    if (static_cast<int64_t>(used_) + n > capacity_) {
        errorSet("ever over size(%s %d/%d)", name, used_ + n, capacity_);
        return false;
    }
    const int32_t start = used_;
    if (!stream.read(text_ + start, 1, static_cast<size_t>(n))) return false;
    if (n > 2 && text_[start] == 0xEF && text_[start + 1] == 0xBB && text_[start + 2] == 0xBF) {
        std::memmove(text_ + start, text_ + start + 3, static_cast<size_t>(n - 3));
        n -= 3;
    }
    cursor_ = start;
    used_ += n;
    if (resident) residentLength_ = used_;
    return scanFile(resident);
}

bool vqEventReader::scanFile(bool resident) {
    while (cursor_ < used_) {
        const int32_t c = text_[cursor_];
        if (c == '<') {
            if (checkTag() < 0) return false;
        } else if (c == '*' && byteAt(cursor_ + 1) == '[') {
            if (readSectionHeader(resident) < 0) return false;
        } else if (c == '\r') {
            cursor_ += byteAt(cursor_ + 1) == '\n' ? 2 : 1;
        } else if (c == '\n') {
            ++cursor_;
        } else {
            int32_t length = 0;
            if (!charAt(cursor_, length)) return false;
            cursor_ += length;
        }
    }
    return true;
}

int32_t vqEventReader::readSectionHeader(bool resident) {
    if (!sections_) return reportError("sec ad", -1);
    if (cursor_ >= used_) return reportError("sec ad", -2);
    if (text_[cursor_] != '*') return reportError("sec ad", -3);
    ++cursor_;
    if (cursor_ >= used_) return reportError("sec ad", -4);
    char name[nameBytes];
    if (readParam(name, sizeof name, paramFirst | paramLast) < 0) return reportError("sec ad", -5);
    const int32_t next = byteAt(cursor_);
    if (isLineEnd(next)) {
        // CR LF, CR and LF each end the header line.
        cursor_ += next == '\r' && byteAt(cursor_ + 1) == '\n' ? 2 : 1;
        if (cursor_ >= used_) return reportError("sec ad", -7);
    }
    if (sectionCount_ >= sectionCapacity) {
        errorSet("max section:%d", sectionCapacity);
        return reportError("sec ad", -8);
    }
    vqEventSection& section = sections_[sectionCount_++];
    std::memcpy(section.name, name, sizeof section.name);
    section.offset = cursor_;
    if (resident) residentSectionCount_ = sectionCount_;
    return 0;
}

bool vqEventReader::switchFile(const char* name) {
    if (name && currentFile_[0] && std::strcmp(name, currentFile_) == 0) return true;
    sectionCount_ = residentSectionCount_;
    used_ = residentLength_;
    container_.dropCurrent();
    return loadFile(name, false);
}

bool vqEventReader::loadResidentFiles() {
    clearFiles();
    stopEvent();
    return loadFile("fix", true) && loadFile("explain", true);
}

// ---- Sections.

bool vqEventReader::findSection(vqEventSection& out, const char* name, int32_t* searchIndex, bool report) {
    if (name && sections_) {
        const int32_t start = searchIndex ? std::max(0, *searchIndex) : 0;
        int32_t found = -1;
        for (int32_t i = start; i < sectionCount_ && found < 0; ++i)
            if (std::strcmp(sections_[i].name, name) == 0) found = i;
        if (found < 0 && searchIndex)
            for (int32_t i = 0; i < std::min(start, sectionCount_) && found < 0; ++i)
                if (std::strcmp(sections_[i].name, name) == 0) found = i;
        if (found >= 0) {
            out = sections_[found];
            if (searchIndex) *searchIndex = found;
            return true;
        }
    }
    if (report) runtimeError("inv-section: %s", name ? name : "");
    return false;
}

bool vqEventReader::startSection(const char* name, int32_t priority, vqFieldUnit* unit) {
    if (!sections_ || sectionCount_ == 0) return false;
    if (priority == 1 && unit && unit == runningUnit_) return true;
    if (priority != -1) {
        // A refused start leaves the running event as it is, its calls included.
        if (runningPriority_ > priority) return false;
        calls_.init();
        stopEvent();
        typingInterval_ = 3;
        typingVoice_ = 0;
        quickText_ = false;
        talkFlags_ = 0;
        runningPriority_ = priority;
    }
    vqEventSection found;
    if (!findSection(found, name, &searchStart_, true)) {
        state_ = eventIdle;
        return false;
    }
    if (scanning_) {
        // A section entered twice in one update loops without waiting: the scan yields here.
        if (startedNow_[static_cast<size_t>(searchStart_)]) yield_ = true;
        startedNow_[static_cast<size_t>(searchStart_)] = true;
    }
    if (unit) currentUnit_ = unit;
    if (priority == 1) {
        runningUnit_ = unit;
        touchCountdown_ = 60;
    }
    fastTyping_ = false;
    keyLatch_ = true;
    cursor_ = found.offset;
    state_ = eventRun;
    typingCounter_ = 0;
    exit_.code = vqEventExit::none;
    if (services_.screenLog) services_.screenLog->push("*[%s]", name);
    copyName(currentSection_, sizeof currentSection_, name);
    runPrefix();
    return true;
}

void vqEventReader::runPrefix() {
    while (byteAt(cursor_) == '<' && used_ - cursor_ >= 5) {
        int32_t row = 0;
        if (!findScriptCommand(row, reinterpret_cast<const char*>(text_ + cursor_ + 1))) return;
        const int32_t start = cursor_;
        cursor_ += 5;
        if (row >= rowLck0 && row <= rowLck5) {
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
            state_ = eventWaitFaderA;
            if (byteAt(cursor_) == ' ') ++cursor_;
            return;
        } else {
            cursor_ = start;
            return;
        }
    }
}

void vqEventReader::stopEvent() {
    talk_->balloonHide();
    talk_->captionHide();
    talk_->choiceHide();
    talk_->textReset();
    talk_->textShowPageIcon(false);
    talkFlags_ &= ~talkNumberView;
    talk_->faceHide();
    searchStart_ = residentSectionCount_;
    state_ = eventIdle;
    runningPriority_ = 0;
    runningUnit_ = nullptr;
    if (seam_->fieldExists()) seam_->setLockLevel(0);
    scripted_.held = scripted_.pressed = scripted_.released = scripted_.previous = 0;
    talk_->textRestoreLinesPerPage();
}

void vqEventReader::clearTalk() {
    talkFlags_ &= ~(talkNumberView | talkShown);
    talk_->balloonHide();
    talk_->captionHide();
    talk_->textReset();
    talk_->faceHide();
}

void vqEventReader::setTalkOrigin(float x, float y) {
    talk_->textUnbind();
    talk_->textSetPosition(x, y);
    talk_->textSetAlignment(talkAlignLeft);
    talk_->balloonHide();
    talk_->captionHide();
    talk_->choiceHide();
    talk_->textReset();
    talk_->faceHide();
    talkFlags_ &= ~talkNumberView;
}

void vqEventReader::forgetUnit(const vqFieldUnit* unit) {
    if (!unit) return;
    if (currentUnit_ == unit) currentUnit_ = nullptr;
    if (runningUnit_ == unit) runningUnit_ = nullptr;
    talk_->balloonForget(unit);
}

bool vqEventReader::copySectionText(const char* name, char* destination, int32_t size, bool report) {
    if (!destination || size <= 0) return false;
    destination[0] = '\0';
    for (int32_t i = 0; name && sections_ && i < sectionCount_; ++i) {
        if (std::strcmp(sections_[i].name, name) != 0) continue;
        int32_t end = sections_[i].offset;
        while (end < used_ && !isLineEnd(text_[end]) && text_[end] != '<') ++end;
        const int32_t length = end - sections_[i].offset;
        if (length > size - 2) {
            errorSet("scrtxtov:%s", name);
            return false;
        }
        std::memcpy(destination, text_ + sections_[i].offset, static_cast<size_t>(length));
        destination[length] = '\0';
        return true;
    }
    if (report) errorSet("inv-section: %s", name ? name : "");
    return false;
}

// ---- Errors with their rows.

int32_t vqEventReader::rowOfCursor(int32_t& outContainerRow) const {
    outContainerRow = -1;
    for (int32_t i = 0; i < container_.count; ++i)
        if (container_.rows[i].start <= cursor_) outContainerRow = i;
    if (outContainerRow < 0) return 0;
    int32_t row = 1;
    const int32_t end = std::min(cursor_, used_);
    for (int32_t at = container_.rows[outContainerRow].start; at < end; ++at) {
        if (text_[at] == '\n' || (text_[at] == '\r' && !(at + 1 < end && text_[at + 1] == '\n'))) ++row;
    }
    return row;
}

int32_t vqEventReader::reportError(const char* text, int32_t code) {
    int32_t containerRow = -1;
    const int32_t row = rowOfCursor(containerRow);
    if (containerRow < 0)
        errorSet("get error row:%s", text);
    else
        errorSet("%s[ row %d ]:%d:%s", container_.rows[containerRow].fileName, row, code, text);
    return code;
}

void vqEventReader::runtimeError(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    va_end(args);
    errorSet("%s", message);
    int32_t containerRow = -1;
    const int32_t row = rowOfCursor(containerRow);
    char line[sizeof message + 64];
    if (containerRow < 0)
        std::snprintf(line, sizeof line, "%s", message);
    else
        std::snprintf(line, sizeof line, "%s[ row %d ]:%s", container_.rows[containerRow].fileName, row,
                      message);
    // A script that repeats its fault every step logs it once.
    if (std::strcmp(line, lastLogged_) == 0) return;
    copyName(lastLogged_, sizeof lastLogged_, line);
    logPrintf("%s", line);
}

// ---- Parameters.

int32_t vqEventReader::readParam(char* destination, int32_t size, int32_t flags) {
    if (destination && size > 0) std::memset(destination, 0, static_cast<size_t>(size));
    if (!text_ || !destination || size <= 0 || cursor_ >= used_) return -1;
    const int32_t open = flags & paramFirst ? '[' : ';';
    if (text_[cursor_] != open) return -2;
    int32_t at = cursor_ + 1;
    if (at >= used_) return -3;
    int32_t copied = 0;
    while (true) {
        if (at >= used_) return -7;
        const int32_t c = text_[at];
        if (c == ';' || c == ']') break;
        if (isLineEnd(c)) return -4;
        int32_t length = 0;
        if (!charAt(at, length)) return -5;
        if (copied + length >= size) return -6;
        std::memcpy(destination + copied, text_ + at, static_cast<size_t>(length));
        copied += length;
        at += length;
    }
    while (copied > 0 && destination[copied - 1] == ' ') destination[--copied] = '\0';
    if (flags & paramLast) {
        if (text_[at] != ']') return -8;
        ++at;
    }
    cursor_ = at;
    return 0;
}

int32_t vqEventReader::readIntParam(int32_t& out, int32_t flags) {
    const int32_t open = flags & paramFirst ? '[' : ';';
    if (!text_ || cursor_ >= used_ || text_[cursor_] != open) return -1;
    int32_t at = cursor_ + 1;
    if (at >= used_) return -3;
    char digits[9] = {};
    int32_t n = 0;
    while (n < 8) {
        if (at >= used_) return -4;
        const int32_t c = text_[at];
        if (c == ' ') {
            ++at;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            digits[n++] = static_cast<char>(c);
            ++at;
        } else {
            break;
        }
    }
    if (flags & paramLast) {
        if (at >= used_) return -4;
        if (text_[at] != ']') return -5;
        ++at;
    }
    cursor_ = at;
    // As atoi reads it: "12-3" is 12, "-" and "" are 0; eight characters always fit.
    out = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
    return 0;
}

bool vqEventReader::readJumpLabel(char (&destination)[64]) {
    std::memset(destination, 0, sizeof destination);
    int32_t at = cursor_;
    bool opened = false;
    int32_t copied = 0;
    while (at < used_) {
        const int32_t c = text_[at];
        if (c == '\r') {
            at += byteAt(at + 1) == '\n' ? 2 : 1;
            break;
        }
        if (c == '\n') {
            ++at;
            break;
        }
        if (c == '\t') {
            ++at;
            continue;
        }
        if (!opened) {
            if (c != ';') {
                errorSet("inv[jmpS ;]");
                return false;
            }
            opened = true;
            ++at;
            continue;
        }
        if (c == ';') {
            ++at;
            continue;
        }
        int32_t length = 0;
        if (!charAt(at, length)) return false;
        if (copied + length > 63) {
            errorSet("inv[jmpS size]");
            return false;
        }
        std::memcpy(destination + copied, text_ + at, static_cast<size_t>(length));
        copied += length;
        at += length;
    }
    cursor_ = at;
    return true;
}

bool vqEventReader::resolveUnit(vqFieldUnit** out, const char* argument, bool report) {
    if (!argument) argument = "";
    vqScriptUnitFacts facts;
    if (std::strcmp(argument, "-") == 0 || std::strcmp(argument, "npc") == 0) {
        const bool npcOnly = argument[0] == 'n';
        if (!currentUnit_ || (npcOnly && (!seam_->unitFacts(currentUnit_, facts) || facts.kind != 2))) {
            errorSet("crntfu");
            return false;
        }
    } else {
        vqFieldUnit* unit = std::strcmp(argument, "mpc") == 0 ? seam_->player() : seam_->findNpc(argument);
        if (!unit) {
            if (report) errorSet("nfnd:%s", argument);
            return false;
        }
        currentUnit_ = unit;
    }
    if (out) *out = currentUnit_;
    return true;
}

bool vqEventReader::resolveUnitId(int32_t& outNumber, const char* argument, bool& outRoomBit) {
    outRoomBit = false;
    if (!argument) return false;
    vqFieldUnit* unit = nullptr;
    if (std::strcmp(argument, "-") == 0 || std::strcmp(argument, "npc") == 0) {
        unit = currentUnit_;
    } else {
        unit = std::strcmp(argument, "mpc") == 0 ? seam_->player() : seam_->findNpc(argument);
        if (unit) currentUnit_ = unit;
    }
    vqScriptUnitFacts facts;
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
        if (value > INT32_MAX) return false;
    }
    outNumber = static_cast<int32_t>(value);
    outRoomBit = value <= 31;
    return true;
}

int32_t vqEventReader::checkTag() {
    if (!text_ || used_ == 0) return reportError("check tags", -1);
    if (cursor_ >= used_ || text_[cursor_] != '<') return reportError("check tags", -2);
    if (cursor_ + 1 >= used_) return reportError("check tags", -3);
    const int32_t start = cursor_;
    char field[64];
    if (text_[cursor_ + 1] == '[') {
        ++cursor_;
        if (readParam(field, sizeof field, paramFirst | paramLast) < 0) {
            cursor_ = start;
            return reportError("CALLprm", -5);
        }
        return 0;
    }
    // Counted before the code is compared, so the compare never reads past the text.
    if (used_ - cursor_ < 5) return reportError("check tags", -4);
    int32_t row = 0;
    if (!findScriptCommand(row, reinterpret_cast<const char*>(text_ + cursor_ + 1)))
        return reportError("check tags", -6);
    cursor_ += 5;
    const int32_t count = scriptCommandTable[row].declaredCount;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t flags = (i == 0 ? paramFirst : 0) | (i == count - 1 ? paramLast : 0);
        if (readParam(field, sizeof field, flags) < 0) {
            // Reported at the tag, so the row is the tag's own.
            cursor_ = start;
            return reportError("scrprm", -5);
        }
    }
    return 0;
}

void vqEventReader::setLockLevel(int32_t level) {
    if (level == 1 && seam_->lockLevel() != 1)
        scripted_.held = scripted_.pressed = scripted_.released = scripted_.previous = 0;
    seam_->setLockLevel(level);
}
