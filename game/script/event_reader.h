#pragma once
// The event-script context of the game: the section loader (event_text.h) with the runner that
// executes a started section update by update. The runner's state machine lives here and in
// event_runner.cpp; the commands it carries out itself are the talk commands (talk_commands.h),
// the flow commands (flow_commands.h) and the screen and system commands beside the dispatcher
// (event_commands.cpp). A scan yields after a bounded amount of work so that a section that
// jumps to itself cannot hold an update for ever.

#include "engine/data/owned.h"
#include "game/script/event_text.h"
#include "game/script/program_seam.h"
#include "game/script/script_seam.h"
#include "game/script/talk_window.h"
#include "ui/input/input.h"

#include <bitset>
#include <cstdint>

class vqFadeImage;
class vqFont;
class vqFrames;
class vqIntegers;
class vqListCursor;
class vqPopMsg;
class vqScreenFade;
class vqScreenLog;
class vqSysRequest;
class znCatalog;
class znRand16;
struct vqEventCommand;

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

// The skip of a scene: none, armed with its label ("skip"), or armed where skipping is allowed.
enum vqSkipState : int32_t { skipNone = 0, skipArmed = 1, skipArmedAllowed = 2 };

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

// What the reader, its talk window and their drawing use beside the seam: the faders, the flash,
// the screen log, the pop-up, the game random generator and the screen size; font0, the frames
// and the list cursor of the talk window's parts; the named integers of the number view. The game
// hands over its owner's slots when it makes the reader, so that the services made after the
// reader (the screen log, the pop-up, the flash) are reached once they are made. Missing ones are
// skipped.
struct vqEventServices {
    znServiceRef<vqFadeImage> faderA, faderB;
    znServiceRef<vqScreenFade> screenFade;
    znServiceRef<vqScreenLog> screenLog;
    znServiceRef<vqPopMsg> popMsg;
    znServiceRef<znRand16> rand;
    znServiceRef<vqFont> font0;
    znServiceRef<vqFrames> frames;
    znServiceRef<vqListCursor> listCursor;
    znServiceRef<vqIntegers> integers;
    float screenWidth = 320, screenHeight = 240, stretch = 1;
};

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
    void draw(vqDraw&, bool) override {}
};

// What the runner and the commands it carries out itself keep of a running event: its state, the
// typing, the waits, the skip and the calls. A plain record: the commands write it directly.
struct vqEventRunState {
    int32_t state = eventIdle;
    int32_t delayCounter = 0;
    vqEventCallStack calls;

    // Typing.
    int32_t talkFlags = 0;
    int32_t typingCounter = 0;
    int32_t typingInterval = 3;
    int32_t typingVoice = 0;
    bool quickText = false;
    char choiceLabel[32] = {};

    int32_t skipState = skipNone;
    char skipLabel[32] = {};
    char reservedCall[32] = {};

    // The inline text (a number or a goods text) being typed.
    char inlineText[64] = {};
    int32_t inlinePosition = 0;
    int32_t inlineLength = 0;
    int32_t lastAdded = 0;
    // "%d" of any int32 fits.
    char numberText[12] = {};

    bool keyLatch = false;
    int32_t waitCounter = 0;
    int32_t waitValue = 0;
    vqInput scripted;

    // False when the text does not fit.
    bool setInlineText(const char* text);
};

class vqEventReader : public vqEventText {
public:
    // The most a scan does in one update before it yields: commands, calls and typing steps. It
    // also yields when it enters a section a second time.
    static constexpr int32_t scanWorkLimit = 1000;
    // The largest buffer section "script" may ask for.
    static constexpr int32_t maxAllocate = 16 << 20;

    // The services are the reader's for good; the talk window and the seam are attached.
    explicit vqEventReader(const vqEventServices& services = vqEventServices());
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
    void attach(vqScriptSeam* seam, vqTalkWindow* talk);
    // The same with services in place of those it was made with (tests, whose doubles come after
    // their reader).
    void attach(vqScriptSeam* seam, vqTalkWindow* talk, const vqEventServices& services);

    // ---- Files and sections.
    bool loadFile(const char* name, bool resident);
    bool switchFile(const char* name);
    // At boot: every file forgotten, the event stopped, "fix" and "explain" loaded resident.
    bool loadResidentFiles();
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit);
    void stopEvent();
    void clearTalk();
    void setTalkOrigin(float x, float y);

    // ---- The runner: one update; the result is the exit block.
    const vqEventExit* update(const vqInput& input, vqSysRequest* request);

    // "-", "npc", "mpc" or an npc name; the unit becomes the current one.
    bool resolveUnit(vqFieldUnit** out, const char* argument, bool report);
    // A flag: a unit's flag id, a user flag name, or digits; 0..31 from a unit or digits are bits
    // of the current room.
    bool resolveUnitId(int32_t& outNumber, const char* argument, bool& outRoomBit);
    // The field's lock level; entering level 1 lets the scripted buttons go.
    void setLockLevel(int32_t level);

    // ---- What the family entries and scenes use.
    int32_t state() const { return run_.state; }
    void setState(int32_t value) { run_.state = value; }
    vqEventExit& exitBlock() { return exit_; }
    const vqEventExit& exitBlock() const { return exit_; }
    vqFieldUnit* currentUnit() const { return currentUnit_; }
    void setCurrentUnit(vqFieldUnit* unit) { currentUnit_ = unit; }
    vqFieldUnit* runningUnit() const { return runningUnit_; }
    // A unit that goes away is forgotten wherever the reader points at it.
    void forgetUnit(const vqFieldUnit* unit);
    int32_t& musicWaitCounter() { return musicWaitCounter_; }
    int32_t lastAddedAmount() const { return run_.lastAdded; }
    void setLastAddedAmount(int32_t amount) { run_.lastAdded = amount; }
    void showPageIcon(bool shown) { talk_->textShowPageIcon(shown); }
    vqInput& scriptedInput() { return run_.scripted; }
    const vqInput& scriptedInput() const { return run_.scripted; }
    void clearSkip() { run_.skipState = skipNone; }

    // ---- Inspection.
    const char* currentSection() const { return currentSection_; }
    int32_t runningPriority() const { return runningPriority_; }
    int32_t talkFlags() const { return run_.talkFlags; }
    int32_t typingInterval() const { return run_.typingInterval; }
    int32_t typingVoice() const { return run_.typingVoice; }
    bool quickText() const { return run_.quickText; }
    bool fastTyping() const { return fastTyping_; }
    bool keyLatch() const { return run_.keyLatch; }
    int32_t waitCounter() const { return run_.waitCounter; }
    int32_t delayCounter() const { return run_.delayCounter; }
    int32_t touchCountdown() const { return touchCountdown_; }
    int32_t skipState() const { return run_.skipState; }
    const char* skipLabel() const { return run_.skipLabel; }
    const char* reservedCallLabel() const { return run_.reservedCall; }
    const char* choiceJumpLabel() const { return run_.choiceLabel; }
    const char* numberText() const { return run_.numberText; }
    int32_t callDepth() const { return run_.calls.depth(); }
    int32_t waitValue() const { return run_.waitValue; }
    const vqScriptSettings& settings() const { return settings_; }
    const vqEventServices& services() const { return services_; }
    vqTalkWindow& talkWindow() const { return *talk_; }

private:
    void runPrefix();

    // The runner.
    void skipScene();
    void setFastTyping(const vqInput& input);
    void handleState(const vqInput& input, vqSysRequest* request);
    void keyWaitState(const vqInput& input);
    bool unitWaitOver();
    bool scan(vqSysRequest* request);
    bool typeText(bool& stop);
    bool flushText();
    bool waitKey(const vqInput& input);
    bool callLabel();
    bool nextLineContinues() const;
    void lineBreak();
    void holdError();
    void runChoice();
    void waitFocus();
    bool fieldWaitOver(int32_t state);
    void placeChoice();
    int32_t placeChoiceByTalk(float& x, float& y);
    int32_t placeChoiceByMessage(float& x, float& y);

    // Commands (event_commands.cpp).
    bool execCommand(bool& stop, char (&jumpLabel)[32], vqSysRequest* request);
    bool readParams(vqEventCommand& command);
    void fail(const char* code4);

    vqEventRunState run_;
    int32_t touchCountdown_ = 0;
    vqEventExit exit_;
    bool fastTyping_ = false;
    bool quicktalk_ = false;
    int32_t runningPriority_ = 0;
    char currentSection_[nameBytes] = {};

    vqFieldUnit* currentUnit_ = nullptr;
    vqFieldUnit* runningUnit_ = nullptr;
    int32_t musicWaitCounter_ = 0;
    bool scanning_ = false;
    int32_t work_ = 0;                        // commands, calls and typing steps of this update's scan
    std::bitset<sectionCapacity> startedNow_; // sections started by this update's scan
    bool yield_ = false;

    vqScriptSettings settings_;
    const znCatalog* catalog_ = nullptr;
    vqProgramScriptSeam ownSeam_;
    vqSilentTalkWindow ownTalk_;
    vqScriptSeam* seam_ = &ownSeam_;
    vqTalkWindow* talk_ = &ownTalk_;
    vqEventServices services_;
};
