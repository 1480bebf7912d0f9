// The event files in the script buffer: loading with the load check of every tag, the section
// tables and their search, the readers at the cursor and the error rows.
#include "game/script/event_text.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "game/script/command_table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Takes an int32_t so that the -1 of byteAt, past the end of the text, can be passed in and counts
// as no line end.
bool isLineEnd(int32_t c) {
    return c == '\r' || c == '\n';
}

void copyName(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text ? text : "");
}

} // namespace

// Adds a row for a file whose text begins at start. A full table or a name that would not fit with
// its terminator adds nothing and returns false.
bool vqScriptContainer::push(const char* fileName, int32_t start, bool resident) {
    if (count >= capacity || !fileName || std::strlen(fileName) >= sizeof rows[0].fileName) return false;
    Row& row = rows[count++];
    row.resident = resident;
    copyName(row.fileName, sizeof row.fileName, fileName);
    row.start = start;
    return true;
}

// Compacts the resident rows in place. kept never runs ahead of i, so no row is overwritten before
// it is looked at, and the rows stay in load order, which rowOfCursor relies on.
void vqScriptContainer::dropCurrent() {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].resident) rows[kept++] = rows[i];
    count = kept;
}

// ---- The buffer.

bool vqEventText::makeBuffer(int32_t allocate, int32_t maxAllocate) {
    // The section table is allocated once and kept over later calls, while the text buffer is
    // replaced each time.
    if (!sections_) sections_.reset(new (std::nothrow) vqEventSection[sectionCapacity]);
    text_.reset();
    capacity_ = used_ = residentLength_ = cursor_ = 0;
    sectionCount_ = residentSectionCount_ = searchStart_ = 0;
    container_.clear();
    currentFile_[0] = '\0';
    if (!sections_) {
        errorSet("event reader( mem 2 )");
        return false;
    }
    // A size of zero or less, or above maxAllocate, takes the same error path as a failed
    // allocation. capacity_ is set only after success, so a failure leaves it at 0.
    if (allocate > 0 && allocate <= maxAllocate) text_.reset(new (std::nothrow) uint8_t[allocate]());
    if (!text_) {
        errorSet("event reader( mem 2 )");
        return false;
    }
    capacity_ = allocate;
    return true;
}

// ---- Bytes at the cursor.

int32_t vqEventText::byteAt(int32_t at) const {
    // -1 is no byte value, so callers can look ahead, as for the LF after a CR, without a bounds
    // check of their own.
    if (!text_ || at < 0 || at >= used_) return -1;
    return text_[at];
}

bool vqEventText::startsWith(int32_t at, const char* text) const {
    const size_t n = std::strlen(text);
    // Summed in 64 bits so that a large offset cannot overflow before the compare with used_.
    if (at < 0 || static_cast<int64_t>(at) + static_cast<int64_t>(n) > used_) return false;
    return std::memcmp(text_.get() + at, text, n) == 0;
}

bool vqEventText::charAt(int32_t at, int32_t& length) const {
    if (!text_ || at < 0 || at >= used_) return false;
    // The decoder reads up to four bytes: give it a copy that ends where the text ends.
    char bytes[5] = {};
    const int32_t available = std::min(4, used_ - at);
    std::memcpy(bytes, text_.get() + at, static_cast<size_t>(available));
    uint32_t code = 0;
    // A character cut off by the end of the text has a length above the bytes left and is refused.
    return utf8Char(bytes, &code, &length) && length <= available;
}

// ---- Files.

void vqEventText::clearFiles() {
    sectionCount_ = residentSectionCount_ = used_ = residentLength_ = cursor_ = searchStart_ = 0;
    container_.clear();
    currentFile_[0] = '\0';
}

// Resident text and sections lie at the front of their arrays, so cutting the counts back is
// enough to drop the rest; no bytes are moved.
void vqEventText::dropCurrentFile() {
    sectionCount_ = residentSectionCount_;
    used_ = residentLength_;
    container_.dropCurrent();
}

// Opens the named file, appends it to the buffer through readFile and gives the stream back
// whether the load succeeded or not.
bool vqEventText::readCatalogFile(const znCatalog* catalog, const char* name, bool resident) {
    bool loaded = false;
    znStream* stream = nullptr;
    if (catalog && catalog->open(stream, "text", name, "zneve")) {
        loaded = readFile(*stream, name, resident);
    } else {
        // Not in the catalog, or empty: no row of it to report.
        errorSet("%s.zneve[ row 0 ]:-10:ever load", name);
    }
    deleteStream(stream);
    return loaded;
}

// Keeps the high-water marks of text and sections. Both totals include the resident files, and a
// tie goes to the file noted later.
void vqEventText::noteLoaded(const char* name) {
    if (used_ >= longestText_) {
        longestText_ = used_;
        copyName(longestTextFile_, sizeof longestTextFile_, name);
    }
    if (sectionCount_ >= mostSections_) {
        mostSections_ = sectionCount_;
        copyName(mostSectionsFile_, sizeof mostSectionsFile_, name);
    }
}

// Appends one file behind the text already loaded, then checks it with scanFile. The container row
// comes first, with the file's start offset, so that errors can name the file and count rows from
// its first byte.
bool vqEventText::readFile(znStream& stream, const char* name, bool resident) {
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
    // Index of the first section this file will add, since readSectionHeader appends at
    // sectionCount_.
    searchStart_ = sectionCount_;
    // Checked before the read, in 64 bits, so an oversized file leaves the loaded text as it was.
    if (static_cast<int64_t>(used_) + n > capacity_) {
        errorSet("ever over size(%s %d/%d)", name, used_ + n, capacity_);
        return false;
    }
    const int32_t start = used_;
    uint8_t* text = text_.get();
    if (!stream.read(text + start, 1, static_cast<size_t>(n))) return false;
    // A UTF-8 byte order mark is cut out, so the first tag or header stands at the file's start
    // offset. A 10 byte file with the mark adds 7 bytes.
    if (n > 2 && text[start] == 0xEF && text[start + 1] == 0xBB && text[start + 2] == 0xBF) {
        std::memmove(text + start, text + start + 3, static_cast<size_t>(n - 3));
        n -= 3;
    }
    cursor_ = start;
    // used_ has to grow before the scan, because every reader at the cursor stops at used_.
    used_ += n;
    // Marks all text up to here as kept by dropCurrentFile, not just this file's, so resident
    // files have to be loaded before the others.
    if (resident) residentLength_ = used_;
    return scanFile(resident);
}

// Walks the file from the cursor to used_ without running anything: tags are checked, headers
// enter the section table, and other text must decode as whole characters. The first fault ends
// the load. A '*' without '[' behind it is plain text.
bool vqEventText::scanFile(bool resident) {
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

// Reads "*[name]" at the cursor and records where its text begins. With "*[T]" and an LF at offset
// 0, the section's offset is 5, the first byte of the next line; text on the header's own line
// starts right after the ']'.
int32_t vqEventText::readSectionHeader(bool resident) {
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
    // readParam zero-fills name first, so this fixed-size copy carries no stray bytes behind the
    // terminator.
    std::memcpy(section.name, name, sizeof section.name);
    section.offset = cursor_;
    if (resident) residentSectionCount_ = sectionCount_;
    return 0;
}

// ---- Sections.

bool vqEventText::findSection(vqEventSection& out, const char* name, int32_t* searchIndex, bool report) {
    if (name && sections_) {
        const int32_t start = searchIndex ? std::max(0, *searchIndex) : 0;
        int32_t found = -1;
        for (int32_t i = start; i < sectionCount_ && found < 0; ++i)
            if (std::strcmp(sections_[i].name, name) == 0) found = i;
        // Second half of the wrap. The min keeps a hint beyond the table in range; such a hint
        // skips the first loop and searches the whole table here.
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

// Copies the plain text that opens a section, up to the first line end, tag or end of text,
// without moving the cursor. "Hello<frez" gives "Hello". The destination is emptied first, so it
// holds an empty string on failure.
bool vqEventText::copySectionText(const char* name, char* destination, int32_t size, bool report) {
    if (!destination || size <= 0) return false;
    destination[0] = '\0';
    for (int32_t i = 0; name && sections_ && i < sectionCount_; ++i) {
        if (std::strcmp(sections_[i].name, name) != 0) continue;
        int32_t end = sections_[i].offset;
        while (end < used_ && !isLineEnd(text_[end]) && text_[end] != '<') ++end;
        const int32_t length = end - sections_[i].offset;
        // With a size of 64, at most 62 bytes of text are accepted; longer text is refused, not
        // cut.
        if (length > size - 2) {
            errorSet("scrtxtov:%s", name);
            return false;
        }
        std::memcpy(destination, text_.get() + sections_[i].offset, static_cast<size_t>(length));
        destination[length] = '\0';
        return true;
    }
    if (report) errorSet("inv-section: %s", name ? name : "");
    return false;
}

// ---- Errors with their rows.

int32_t vqEventText::rowOfCursor(int32_t& outContainerRow) const {
    outContainerRow = -1;
    for (int32_t i = 0; i < container_.count; ++i)
        if (container_.rows[i].start <= cursor_) outContainerRow = i;
    if (outContainerRow < 0) return 0;
    int32_t row = 1;
    const int32_t end = std::min(cursor_, used_);
    for (int32_t at = container_.rows[outContainerRow].start; at < end; ++at) {
        // The CR of a CR LF pair is left to its LF, so the pair counts once. In "a", CR LF, "b",
        // CR, "c", a cursor at "c" is on row 3.
        if (text_[at] == '\n' || (text_[at] == '\r' && !(at + 1 < end && text_[at + 1] == '\n'))) ++row;
    }
    return row;
}

// Hands the code back so that a caller can report and return in one statement. The row comes from
// the cursor, which therefore has to stand at the fault when this is called.
int32_t vqEventText::reportError(const char* text, int32_t code) {
    int32_t containerRow = -1;
    const int32_t row = rowOfCursor(containerRow);
    if (containerRow < 0)
        errorSet("get error row:%s", text);
    else
        errorSet("%s[ row %d ]:%d:%s", container_.rows[containerRow].fileName, row, code, text);
    return code;
}

void vqEventText::runtimeError(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    va_end(args);
    // The error state gets the bare message; the file and row go only to the log line. Passing it
    // through "%s" keeps a percent sign in the message from being read as a format.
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

// ---- Reads at the cursor.

int32_t vqEventText::readParam(char* destination, int32_t size, int32_t flags) {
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
        // One byte stays free for the terminator: a 64 byte field takes 63 bytes. The memset above
        // has already written the zero.
        if (copied + length >= size) return -6;
        std::memcpy(destination + copied, text_.get() + at, static_cast<size_t>(length));
        copied += length;
        at += length;
    }
    while (copied > 0 && destination[copied - 1] == ' ') destination[--copied] = '\0';
    // The last parameter consumes its ']'. For others the cursor stays on the delimiter, so in
    // "[a;b]" the first read stops on the ';' that the second read expects as its opening.
    if (flags & paramLast) {
        if (text_[at] != ']') return -8;
        ++at;
    }
    cursor_ = at;
    return 0;
}

// Reads a decimal parameter. Spaces between digits are skipped, so "[1 2]" gives 12. On failure
// neither out nor the cursor changes.
int32_t vqEventText::readIntParam(int32_t& out, int32_t flags) {
    const int32_t open = flags & paramFirst ? '[' : ';';
    if (!text_ || cursor_ >= used_ || text_[cursor_] != open) return -1;
    int32_t at = cursor_ + 1;
    if (at >= used_) return -3;
    char digits[9] = {};
    int32_t n = 0;
    // At most eight characters are taken. A ninth digit ends the loop, and in a last parameter it
    // then fails as a missing ']': "[123456789]" returns -5.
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

// Reads a label from the rest of the line and leaves the cursor on the next line. The label must
// open with ';'; tabs and further semicolons are skipped, so ";ab;c" gives "abc". The end of the
// text also ends the label. On failure the cursor stays where it was.
bool vqEventText::readJumpLabel(char (&destination)[64]) {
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
        // 63 bytes at most, so the zero from the memset remains as terminator.
        if (copied + length > 63) {
            errorSet("inv[jmpS size]");
            return false;
        }
        std::memcpy(destination + copied, text_.get() + at, static_cast<size_t>(length));
        copied += length;
        at += length;
    }
    cursor_ = at;
    return true;
}

// Moves the cursor behind the next line end, or to the end of the text if there is none.
void vqEventText::skipLine() {
    while (cursor_ < used_) {
        const int32_t c = text_[cursor_];
        if (c == '\r') {
            cursor_ += byteAt(cursor_ + 1) == '\n' ? 2 : 1;
            return;
        }
        if (c == '\n') {
            ++cursor_;
            return;
        }
        int32_t length = 1;
        // An undecodable byte is stepped over singly, so the loop always advances.
        if (!charAt(cursor_, length)) length = 1;
        cursor_ += length;
    }
}

// Checks one tag at the cursor and moves past it, without running it. Two forms pass: "<[name]",
// and '<' with a four-letter code from the command table followed by as many parameters as that
// command declares.
int32_t vqEventText::checkTag() {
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
    if (!findScriptCommand(row, reinterpret_cast<const char*>(text_.get() + cursor_ + 1)))
        return reportError("check tags", -6);
    cursor_ += 5;
    const int32_t count = scriptCommandTable[row].declaredCount;
    for (int32_t i = 0; i < count; ++i) {
        // With three parameters the flags run first, none, last, as in "[a;b;c]"; a single one
        // carries both flags. A command that declares none skips the loop, leaving the cursor
        // right behind its code.
        const int32_t flags = (i == 0 ? paramFirst : 0) | (i == count - 1 ? paramLast : 0);
        if (readParam(field, sizeof field, flags) < 0) {
            // Reported at the tag, so the row is the tag's own.
            cursor_ = start;
            return reportError("scrprm", -5);
        }
    }
    return 0;
}
