#pragma once
// The event-script context of the game: the script buffer with the event files in it, their
// section tables, the runner that executes a started section update by update, and the command
// handlers of the talk window and the flow of an event.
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
// at the cursor stops at the used length, and a scan yields after a bounded amount of work so
// that a section that jumps to itself cannot hold an update for ever.

#include "ui/input/input.h"
#include "game/script/script_seam.h"
#include "game/script/program_seam.h"
#include "game/script/talk_window.h"
#include "game/state/section_texts.h"

#include <bitset>
#include <cstdint>

class vqFadeImage;
class vqPopMsg;
class vqScreenFade;
class vqScreenLog;
class vqSysRequest;
class znCatalog;
class znRand16;
class znStream;

enum vqEventState : int32_t {
    eventIdle = 0,
    eventKeyContinue = 2, // nodc
    eventKeyEnd = 3,      // nodE
    eventKeyClose = 4,    // blNE
    eventDelay = 5,
    eventFrozen = 6,
    eventAttention = 7,
    eventTerminated = 8,
    eventRun = 9,
    eventEnd = 10,
    eventInlineText = 11,
    eventWaitFaderA = 12,
    eventWaitFaderB = 13,
    eventWaitCredits = 14,
    eventWaitCamera = 15,
    eventWaitSilhouette = 16,
    eventWaitKillAll = 17,
    eventWaitPlayer = 18,
    eventWaitUnitCount = 19,
    eventWaitUnitFlag = 20,
    eventMusicStopLoad = 21,
    eventMusicWait = 22,
    eventMusicStopReload = 23,
    eventMusicLoadWait = 24,
    eventChoice = 25,
    eventStopped = 26,
    eventTransferFade = 27,
    eventError = 28,
};

// The talk flags.
enum : int32_t {
    talkTyped = 0x1,      // the current message line has typed text
    talkNumberView = 0x2, // the number view is drawn with the talk window
    talkShown = 0x8,      // the talk window is drawn
    talkLetterbox = 0x100 // the text was placed on the letterbox; choices follow the text
};

// The request a finished event leaves for its scene. Its names are set only through the setters,
// which refuse a text that does not fit (false, nothing changed).
class vqEventExit {
public:
    enum Code : int32_t {
        none = 0,
        enterRoom = 1,
        worldMap = 2,
        drama = 3,
        worldLinkRoom = 4,
        slotStart = 6,
        slotAuto = 7,
        slotSave = 8,
        manual = 10,
        reload = 11,
    };
    void clear();
    bool setRoom(const char* text) { return setName(room_, sizeof room_, text); }
    bool setLabel(const char* text) { return setName(label_, sizeof label_, text); }
    bool setGate(const char* text) { return setName(gate_, sizeof gate_, text); }
    bool setSecondLabel(const char* text) { return setName(secondLabel_, sizeof secondLabel_, text); }
    const char* room() const { return room_; }
    const char* label() const { return label_; }
    const char* gate() const { return gate_; }
    const char* secondLabel() const { return secondLabel_; }

    int32_t code = none;
    int32_t argument = 0;
    int32_t direction = 4; // 4 keeps the facing
    int32_t placement = 4;

private:
    static bool setName(char* field, size_t size, const char* text);
    char room_[16] = {};
    char label_[32] = {};
    char gate_[32] = {};
    char secondLabel_[32] = {};
};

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

// Calls nest four deep; a deeper call still runs but its return point is lost.
class vqEventCallStack {
public:
    static constexpr int32_t capacity = 4;
    void init() { depth_ = 0; }
    bool push(const char* fileName, int32_t offset);
    bool pop(int32_t& outOffset, char (&outFileName)[24]);
    int32_t depth() const { return depth_; }

private:
    struct Entry {
        char fileName[24] = {};
        int32_t offset = 0;
    };
    Entry entries_[capacity];
    int32_t depth_ = 0;
};

// The keys of section "script"; the talk window is made from them.
struct vqScriptSettings {
    int32_t numX = 0, numY = 0, lineDef = 0;
    float talkWidth = 0;
    float tailOffsetY = -1; // -1: automatic
    float faceWidth = 0, faceHeight = 0, faceMarginLeft = 0, faceMarginRight = 0;
    int32_t allocate = 0;
};

// The interface services the reader uses beside the seam: the faders, the flash, the screen log,
// the pop-up, the game random generator and the screen size. Missing ones are skipped.
struct vqEventServices {
    vqFadeImage* faderA = nullptr;
    vqFadeImage* faderB = nullptr;
    vqScreenFade* screenFade = nullptr;
    vqScreenLog* screenLog = nullptr;
    vqPopMsg* popMsg = nullptr;
    znRand16* rand = nullptr;
    float screenWidth = 320, screenHeight = 240, stretch = 1;
};
// The game's own, from its globals.
vqEventServices eventServicesOfGame();

// A talk window that shows nothing and takes every character: the reader's until one is attached.
class vqSilentTalkWindow : public vqTalkWindow {
public:
    void textReset() override {}
    bool textAddChar(const char*, int32_t length, int32_t& consumed) override;
    void textNewLine() override {}
    bool textPageFull() override { return false; }
    void textScroll() override {}
    void textResetPrompt() override {}
    void textShowPageIcon(bool) override {}
    void textRestoreLinesPerPage() override {}
    void textBindToBalloon() override {}
    void textUnbind() override {}
    void textSetPosition(float, float) override {}
    void textSetX(float) override {}
    void textSetAlignment(int32_t) override {}
    vqTalkTextShape textShape() override { return {}; }
    float textLineHeight() override { return 16; }
    void balloonPlace(vqBalloonPlace, vqFieldUnit*) override {}
    void balloonShow() override {}
    void balloonHide() override {}
    void balloonMakeFaceRoom() override {}
    void balloonFollow(float, float) override {}
    void balloonForget(const vqFieldUnit*) override {}
    vqTalkBalloonShape balloonShape() override { return {}; }
    bool faceLoad(const char*) override { return true; }
    void faceClear() override {}
    bool faceSet(int32_t, const char*) override { return true; }
    bool faceSetExpression(const char*) override { return true; }
    void faceFadeOut() override {}
    void faceHide() override {}
    void captionShow(const znRectF&) override {}
    void captionHide() override {}
    void step() override {}
    void choiceOpen(const char*, const char*, bool) override {}
    void choiceUpdate(const vqInput&) override {}
    bool choiceShown() override { return false; }
    bool choiceDecided(int32_t& type) override;
    void choiceHide() override {}
    vqTalkChoiceShape choiceShape() override { return {}; }
    void choicePlace(float, float, int32_t) override {}
};

class vqEventReader : public vqSectionTexts {
public:
    static constexpr int32_t sectionCapacity = 512;
    static constexpr int32_t nameBytes = 32;
    static constexpr int32_t fileNameBytes = 16;
    // The most a scan does in one update before it yields: commands, calls and typing steps. It
    // also yields when it enters a section a second time.
    static constexpr int32_t scanWorkLimit = 1000;
    // The largest buffer section "script" may ask for.
    static constexpr int32_t maxAllocate = 16 << 20;

    vqEventReader();
    ~vqEventReader() override;
    vqEventReader(const vqEventReader&) = delete;
    vqEventReader& operator=(const vqEventReader&) = delete;

    // Reads section "script" and makes the buffer; false when a key is missing or the buffer
    // cannot be made ("event reader( mem 2 )").
    bool init(const znCatalog& catalog, bool quicktalk);
    // The same from settings already read; files come from `catalog`.
    bool create(const vqScriptSettings& values, const znCatalog* catalog, bool quicktalk);
    // What the reader drives; null keeps (or restores) the silent talk window and a program seam
    // of its own.
    void attach(vqScriptSeam* seam, vqTalkWindow* talk, const vqEventServices& services);

    // ---- Files and sections.
    void clearFiles();
    bool loadFile(const char* name, bool resident);
    bool switchFile(const char* name);
    // At boot: every file forgotten, the event stopped, "fix" and "explain" loaded resident.
    bool loadResidentFiles();
    // From the search index when given (and then from 0 up to it), else from 0.
    bool findSection(vqEventSection& out, const char* name, int32_t* searchIndex, bool report);
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit);
    void stopEvent();
    void clearTalk();
    void setTalkOrigin(float x, float y);
    // The first text line of a section (up to CR, LF or '<'), for display texts.
    bool copySectionText(const char* name, char* destination, int32_t size, bool report) override;
    // "%s[ row %d ]:%d:%s" with the file and row of the cursor; gives back the code.
    int32_t reportError(const char* text, int32_t code);

    // ---- The runner: one update; the result is the exit block.
    const vqEventExit* update(const vqInput& input, vqSysRequest* request);

    // ---- Parameters at the cursor (0 or a negative code). Flags: 0x10 the first (opened by
    // '['), 0x1 the last (closed by ']').
    static constexpr int32_t paramFirst = 0x10, paramLast = 0x1;
    int32_t readParam(char* destination, int32_t size, int32_t flags);
    int32_t readIntParam(int32_t& out, int32_t flags);
    // One choice line of jmpS: TABs, ';', the text (at most 63 bytes), the line end.
    bool readJumpLabel(char (&destination)[64]);
    // "-", "npc", "mpc" or an npc name; the unit becomes the current one.
    bool resolveUnit(vqFieldUnit** out, const char* argument, bool report);
    // A flag: a unit's flag id, a user flag name, or digits; 0..31 from a unit or digits are bits
    // of the current room.
    bool resolveUnitId(int32_t& outNumber, const char* argument, bool& outRoomBit);
    // The load check of the tag at the cursor: 0 or a negative code.
    int32_t checkTag();

    // ---- What the family entries and scenes use.
    int32_t state() const { return state_; }
    void setState(int32_t value) { state_ = value; }
    vqEventExit& exitBlock() { return exit_; }
    const vqEventExit& exitBlock() const { return exit_; }
    vqFieldUnit* currentUnit() const { return currentUnit_; }
    void setCurrentUnit(vqFieldUnit* unit) { currentUnit_ = unit; }
    vqFieldUnit* runningUnit() const { return runningUnit_; }
    // A unit that goes away is forgotten wherever the reader points at it.
    void forgetUnit(const vqFieldUnit* unit);
    int32_t& musicWaitCounter() { return musicWaitCounter_; }
    int32_t lastAddedAmount() const { return lastAdded_; }
    void setLastAddedAmount(int32_t amount) { lastAdded_ = amount; }
    void showPageIcon(bool shown) { talk_->textShowPageIcon(shown); }
    vqInput& scriptedInput() { return scripted_; }
    void clearSkip() { skipState_ = 0; }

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
    const char* currentSection() const { return currentSection_; }
    int32_t runningPriority() const { return runningPriority_; }
    int32_t talkFlags() const { return talkFlags_; }
    int32_t typingInterval() const { return typingInterval_; }
    int32_t typingVoice() const { return typingVoice_; }
    bool quickText() const { return quickText_; }
    bool fastTyping() const { return fastTyping_; }
    bool keyLatch() const { return keyLatch_; }
    int32_t waitCounter() const { return waitCounter_; }
    int32_t delayCounter() const { return delayCounter_; }
    int32_t touchCountdown() const { return touchCountdown_; }
    int32_t skipState() const { return skipState_; }
    const char* skipLabel() const { return skipLabel_; }
    const char* reservedCallLabel() const { return reservedCall_; }
    const char* choiceJumpLabel() const { return choiceLabel_; }
    const char* numberText() const { return numberText_; }
    int32_t callDepth() const { return calls_.depth(); }
    int32_t waitValue() const { return waitValue_; }
    const vqScriptSettings& settings() const { return settings_; }
    // The most sections and the longest text reached, with the file that reached them.
    int32_t mostSections() const { return mostSections_; }
    int32_t longestText() const { return longestText_; }
    const char* mostSectionsFile() const { return mostSectionsFile_; }
    const char* longestTextFile() const { return longestTextFile_; }

private:
    struct CommandContext;
    using Handler = bool (vqEventReader::*)(CommandContext&);

    // Files.
    bool readFile(znStream& stream, const char* name, bool resident);
    bool scanFile(bool resident);
    int32_t readSectionHeader(bool resident);
    void runPrefix();
    // Bytes at the cursor, bounded by the used length: -1 beyond it.
    int32_t byteAt(int32_t at) const;
    bool startsWith(int32_t at, const char* text) const;
    // One UTF-8 character at `at`, bounded by the used length.
    bool charAt(int32_t at, int32_t& length) const;
    int32_t rowOfCursor(int32_t& outContainerRow) const;
    // A run-time error: recorded (the first of the game stays) and logged with the file and row.
    void runtimeError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The runner.
    void handleState(const vqInput& input, vqSysRequest* request);
    bool scan(vqSysRequest* request);
    bool typeText(bool& stop);
    bool flushText();
    bool waitKey(const vqInput& input);
    bool callLabel();
    bool nextLineContinues() const;
    bool setInlineText(const char* text);
    void skipLine();
    void lineBreak();
    void holdError();
    void runChoice();
    void waitFocus();
    bool fieldWaitOver(int32_t state);
    void placeChoice();
    int32_t placeChoiceByTalk(float& x, float& y);
    int32_t placeChoiceByMessage(float& x, float& y);
    void setVoiceByCode(int32_t code);
    void setLockLevel(int32_t level);
    void fail(const char* code4);

    // Commands.
    bool execCommand(bool& stop, char (&jumpLabel)[32], vqSysRequest* request);
    bool readParams(CommandContext& context);
    bool runFamily(CommandContext& context);
    bool jumpIf(CommandContext& context, bool condition, int32_t labelIndex);
    bool testFlag(int64_t number, bool roomBit);
    bool skipAllowed();
    bool typeInline(CommandContext& c, const char* text);
    static const Handler* handlers();
    bool cmdAlgn(CommandContext& c);
    bool cmdAtte(CommandContext& c);
    bool cmdBlln(CommandContext& c);
    bool cmdBllR(CommandContext& c);
    bool cmdKeyWait(CommandContext& c);
    bool cmdCler(CommandContext& c);
    bool cmdFacC(CommandContext& c);
    bool cmdFace(CommandContext& c);
    bool cmdFacL(CommandContext& c);
    bool cmdHide(CommandContext& c);
    bool cmdNumberView(CommandContext& c);
    bool cmdIntP(CommandContext& c);
    bool cmdInvS(CommandContext& c);
    bool cmdJmpS(CommandContext& c);
    bool cmdLump(CommandContext& c);
    bool cmdNamI(CommandContext& c);
    bool cmdNumP(CommandContext& c);
    bool cmdShwT(CommandContext& c);
    bool cmdTxtP(CommandContext& c);
    bool cmdTxtV(CommandContext& c);
    bool cmdTxtW(CommandContext& c);
    bool cmdExit(CommandContext& c);
    bool cmdJump(CommandContext& c);
    bool cmdJmpC(CommandContext& c);
    bool cmdJmpF(CommandContext& c);
    bool cmdJmpG(CommandContext& c);
    bool cmdJmPh(CommandContext& c);
    bool cmdJmpI(CommandContext& c);
    bool cmdJmpP(CommandContext& c);
    bool cmdFlgO(CommandContext& c);
    bool cmdGpfC(CommandContext& c);
    bool cmdRand(CommandContext& c);
    bool cmdCRsv(CommandContext& c);
    bool cmdSkip(CommandContext& c);
    bool cmdSkpE(CommandContext& c);
    bool cmdSkpS(CommandContext& c);
    bool cmdDelay(CommandContext& c);
    bool cmdHold(CommandContext& c);
    bool cmdWtNB(CommandContext& c);
    bool cmdWtNp(CommandContext& c);
    bool cmdLock(CommandContext& c);
    bool cmdKey(CommandContext& c);
    bool cmdNothing(CommandContext& c);
    bool cmdRefused(CommandContext& c);
    bool cmdFader(CommandContext& c);
    bool cmdFade(CommandContext& c);
    bool cmdEfct(CommandContext& c);
    bool cmdSystem(CommandContext& c);
    bool cmdShwS(CommandContext& c);

    // The buffer and its files.
    uint8_t* text_ = nullptr;
    int32_t capacity_ = 0;
    int32_t state_ = eventIdle;
    int32_t cursor_ = 0;
    int32_t used_ = 0;
    int32_t residentLength_ = 0;
    int32_t delayCounter_ = 0;
    int32_t touchCountdown_ = 0;
    vqEventCallStack calls_;
    vqScriptContainer container_;
    vqEventSection* sections_ = nullptr;
    int32_t sectionCount_ = 0;
    int32_t residentSectionCount_ = 0;
    int32_t searchStart_ = 0;

    // Typing.
    int32_t talkFlags_ = 0;
    int32_t typingCounter_ = 0;
    int32_t typingInterval_ = 3;
    int32_t typingVoice_ = 0;
    char choiceLabel_[32] = {};

    vqEventExit exit_;
    int32_t skipState_ = 0; // 0 none, 1 armed, 2 armed and allowed
    char skipLabel_[32] = {};
    char reservedCall_[32] = {};

    // The inline text (a number or a goods text) being typed.
    char inline_[64] = {};
    int32_t inlinePosition_ = 0;
    int32_t inlineLength_ = 0;
    int32_t lastAdded_ = 0;

    bool keyLatch_ = false;
    int32_t waitCounter_ = 0;
    bool fastTyping_ = false;
    bool quickText_ = false;
    bool quicktalk_ = false;
    vqInput scripted_;
    int32_t runningPriority_ = 0;
    char currentFile_[fileNameBytes] = {};
    char currentSection_[nameBytes] = {};
    // "%d" of any int32 fits.
    char numberText_[12] = {};

    int32_t mostSections_ = 0;
    char mostSectionsFile_[fileNameBytes] = {};
    int32_t longestText_ = 0;
    char longestTextFile_[fileNameBytes] = {};

    vqFieldUnit* currentUnit_ = nullptr;
    vqFieldUnit* runningUnit_ = nullptr;
    int32_t waitValue_ = 0;
    int32_t musicWaitCounter_ = 0;
    bool scanning_ = false;
    int32_t work_ = 0;                        // commands, calls and typing steps of this update's scan
    std::bitset<sectionCapacity> startedNow_; // sections started by this update's scan
    bool yield_ = false;
    char lastLogged_[320] = {};

    vqScriptSettings settings_;
    const znCatalog* catalog_ = nullptr;
    vqProgramScriptSeam ownSeam_;
    vqSilentTalkWindow ownTalk_;
    vqScriptSeam* seam_ = &ownSeam_;
    vqTalkWindow* talk_ = &ownTalk_;
    vqEventServices services_;
};
