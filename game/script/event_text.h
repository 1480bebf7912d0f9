#pragma once
// The section loader: the script buffer with the event files in it, their section tables, the
// load check of every tag, the readers of text and parameters at the cursor and the error rows.
//
// Event files are UTF-8 texts "text"/<name>.zneve of the catalog. The buffer holds the resident
// files ("fix", "explain") and then the event file of the current room or scene, appended without
// separators; dropping the current file sets the used length back to the resident length.
//
// Text grammar (CR LF, CR and LF each end a line):
//   section   '*' '[' name (at most 31 bytes) ']', then the line end or text
//   command   '<' four code bytes, then for n > 0 parameters '[' p1 ';' ... ';' pn ']'; one blank
//             after a command without parameters is swallowed
//   call      '<' '[' section name ']'
//   comment   "//" to the line end (skipped when run, checked at load)
//   '>'       a line break of the message text; TAB is ignored; anything else is typed
// Loading checks every tag against the command table and registers the sections; a file of
// invalid UTF-8, an unknown code, a bad parameter or header fails the load with the file's row.
//
// Limits: files of names below 16 bytes, 4 files, 512 sections, the buffer's capacity; every read
// at the cursor stops at the used length.

#include "game/state/section_texts.h"

#include <cstdint>
#include <memory>

class znCatalog;
class znStream;

struct vqEventSection {
    char name[32] = {};
    int32_t offset = 0; // the first byte after the header
};

// The files in the buffer, for the rows of error reports.
struct vqScriptContainer {
    static constexpr int32_t capacity = 4;
    struct Row {
        bool resident = false;
        char fileName[23] = {}; // name.zneve
        int32_t start = 0;
    };
    bool push(const char* fileName, int32_t start, bool resident);
    void clear() { count = 0; }
    void dropCurrent();
    Row rows[capacity];
    int32_t count = 0;
};

class vqEventText : public vqSectionTexts {
public:
    static constexpr int32_t sectionCapacity = 512;
    static constexpr int32_t nameBytes = 32;
    static constexpr int32_t fileNameBytes = 16;

    vqEventText() = default;
    ~vqEventText() override = default;
    vqEventText(const vqEventText&) = delete;
    vqEventText& operator=(const vqEventText&) = delete;

    // ---- Files and sections.
    void clearFiles();
    // From the search index when given (and then from 0 up to it), else from 0.
    bool findSection(vqEventSection& out, const char* name, int32_t* searchIndex, bool report);
    // The first text line of a section (up to CR, LF or '<'), for display texts.
    bool copySectionText(const char* name, char* destination, int32_t size, bool report) override;
    // "%s[ row %d ]:%d:%s" with the file and row of the cursor; gives back the code.
    int32_t reportError(const char* text, int32_t code);
    // A run-time error: recorded (the first of the game stays) and logged with the file and row.
    void runtimeError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- Reads at the cursor (0 or a negative code). Flags: 0x10 the first parameter (opened
    // by '['), 0x1 the last (closed by ']').
    static constexpr int32_t paramFirst = 0x10, paramLast = 0x1;
    int32_t readParam(char* destination, int32_t size, int32_t flags);
    int32_t readIntParam(int32_t& out, int32_t flags);
    // One choice line of jmpS: TABs, ';', the text (at most 63 bytes), the line end.
    bool readJumpLabel(char (&destination)[64]);
    // Past the line end.
    void skipLine();
    // The load check of the tag at the cursor: 0 or a negative code.
    int32_t checkTag();
    // The cursor set back to a return point.
    void seek(int32_t at) { cursor_ = at; }

    // ---- Inspection.
    int32_t cursor() const { return cursor_; }
    int32_t usedLength() const { return used_; }
    int32_t residentLength() const { return residentLength_; }
    int32_t capacity() const { return capacity_; }
    int32_t sectionCount() const { return sectionCount_; }
    int32_t residentSectionCount() const { return residentSectionCount_; }
    int32_t searchStart() const { return searchStart_; }
    const vqEventSection& section(int32_t i) const { return sections_[i]; }
    const vqScriptContainer& container() const { return container_; }
    const char* currentFile() const { return currentFile_; }
    // The most sections and the longest text reached, with the file that reached them.
    int32_t mostSections() const { return mostSections_; }
    int32_t longestText() const { return longestText_; }
    const char* mostSectionsFile() const { return mostSectionsFile_; }
    const char* longestTextFile() const { return longestTextFile_; }

protected:
    // A buffer of `allocate` bytes, every file and section forgotten; false with "event reader(
    // mem 2 )" when it cannot be made.
    bool makeBuffer(int32_t allocate, int32_t maxAllocate);
    // The file `name` of the catalog appended and checked.
    bool readCatalogFile(const znCatalog* catalog, const char* name, bool resident);
    // The record of the most sections and the longest text, after `name` loaded.
    void noteLoaded(const char* name);
    // The current file's sections and text dropped, the resident ones kept.
    void dropCurrentFile();
    // Bytes at the cursor, bounded by the used length: -1 beyond it.
    int32_t byteAt(int32_t at) const;
    bool startsWith(int32_t at, const char* text) const;
    // One UTF-8 character at `at`, bounded by the used length.
    bool charAt(int32_t at, int32_t& length) const;

    std::unique_ptr<uint8_t[]> text_;
    int32_t capacity_ = 0;
    int32_t cursor_ = 0;
    int32_t used_ = 0;
    int32_t residentLength_ = 0;
    vqScriptContainer container_;
    std::unique_ptr<vqEventSection[]> sections_;
    int32_t sectionCount_ = 0;
    int32_t residentSectionCount_ = 0;
    int32_t searchStart_ = 0;
    char currentFile_[fileNameBytes] = {};

private:
    bool readFile(znStream& stream, const char* name, bool resident);
    bool scanFile(bool resident);
    int32_t readSectionHeader(bool resident);
    int32_t rowOfCursor(int32_t& outContainerRow) const;

    int32_t mostSections_ = 0;
    char mostSectionsFile_[fileNameBytes] = {};
    int32_t longestText_ = 0;
    char longestTextFile_[fileNameBytes] = {};
    char lastLogged_[320] = {};
};
