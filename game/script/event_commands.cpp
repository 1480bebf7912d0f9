// The dispatcher of one command and the commands the reader carries out itself: the talk window,
// the flow of an event, the faders and the flash, and the system requests. Every other row reads
// its parameters here and goes to its family entry of the seam.
#include "game/script/event_reader.h"

#include "engine/data/error.h"
#include "engine/data/utility.h"
#include "ui/draw/faders.h"
#include "ui/screen/config_values.h"
#include "ui/screen/sys_request.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

struct vqEventReader::CommandContext {
    int32_t row;
    const vqScriptCommandRow* entry;
    vqScriptParams params;
    bool& stop;
    char (&jump)[32];
    vqSysRequest* request;
    const char* text(int32_t i) const { return params.texts[i]; }
    int32_t number(int32_t i) const { return params.numbers[i]; }
    bool is(const char* code) const { return std::memcmp(entry->code, code, 4) == 0; }
};

namespace {

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

constexpr int32_t slotChoice = 33;
constexpr int32_t slotLetterboxVoice = 36;

} // namespace

bool runFamilyCommand(vqScriptSeam& seam, vqScriptCommand& command, vqEventReader& reader) {
    switch (command.entry ? command.entry->family : familyCount) {
    case familyState:
        return seam.stateCommand(command, reader);
    case familySound:
        return seam.soundCommand(command, reader);
    case familyUnit:
        return seam.unitCommand(command, reader);
    case familyCamera:
        return seam.cameraCommand(command, reader);
    case familyScene:
        return seam.sceneCommand(command, reader);
    case familyDrama:
        return seam.dramaCommand(command, reader);
    default:
        return false;
    }
}

const vqEventReader::Handler* vqEventReader::handlers() {
    static const std::array<Handler, scriptCommandCount> table = [] {
        std::array<Handler, scriptCommandCount> rows{};
        for (int32_t row = 0; row < scriptCommandCount; ++row) {
            const vqScriptFamily family = scriptCommandTable[row].family;
            rows[row] = family == familyTalk || family == familyFlow ? &vqEventReader::cmdRefused
                                                                     : &vqEventReader::runFamily;
        }
        struct Named {
            const char* code;
            Handler handler;
        };
        const Named named[] = {
            {"algn", &vqEventReader::cmdAlgn},       {"atte", &vqEventReader::cmdAtte},
            {"blln", &vqEventReader::cmdBlln},       {"bllR", &vqEventReader::cmdBllR},
            {"blNE", &vqEventReader::cmdKeyWait},    {"nodc", &vqEventReader::cmdKeyWait},
            {"nodE", &vqEventReader::cmdKeyWait},    {"cler", &vqEventReader::cmdCler},
            {"facC", &vqEventReader::cmdFacC},       {"face", &vqEventReader::cmdFace},
            {"facL", &vqEventReader::cmdFacL},       {"hide", &vqEventReader::cmdHide},
            {"hidI", &vqEventReader::cmdNumberView}, {"shwI", &vqEventReader::cmdNumberView},
            {"intP", &vqEventReader::cmdIntP},       {"invS", &vqEventReader::cmdInvS},
            {"jmpS", &vqEventReader::cmdJmpS},       {"lump", &vqEventReader::cmdLump},
            {"namI", &vqEventReader::cmdNamI},       {"numP", &vqEventReader::cmdNumP},
            {"shwT", &vqEventReader::cmdShwT},       {"txtP", &vqEventReader::cmdTxtP},
            {"txtV", &vqEventReader::cmdTxtV},       {"txtW", &vqEventReader::cmdTxtW},
            {"exit", &vqEventReader::cmdExit},       {"jump", &vqEventReader::cmdJump},
            {"jWUL", &vqEventReader::cmdJump},       {"jmpC", &vqEventReader::cmdJmpC},
            {"jmpF", &vqEventReader::cmdJmpF},       {"jmpG", &vqEventReader::cmdJmpG},
            {"jmPh", &vqEventReader::cmdJmPh},       {"jmpI", &vqEventReader::cmdJmpI},
            {"jmpP", &vqEventReader::cmdJmpP},       {"flgO", &vqEventReader::cmdFlgO},
            {"gpfC", &vqEventReader::cmdGpfC},       {"rand", &vqEventReader::cmdRand},
            {"cRsv", &vqEventReader::cmdCRsv},       {"skip", &vqEventReader::cmdSkip},
            {"skpE", &vqEventReader::cmdSkpE},       {"skpS", &vqEventReader::cmdSkpS},
            {"dely", &vqEventReader::cmdDelay},      {"dl10", &vqEventReader::cmdDelay},
            {"dl15", &vqEventReader::cmdDelay},      {"dl20", &vqEventReader::cmdDelay},
            {"dl30", &vqEventReader::cmdDelay},      {"dl60", &vqEventReader::cmdDelay},
            {"dl2s", &vqEventReader::cmdDelay},      {"dl3s", &vqEventReader::cmdDelay},
            {"dl4s", &vqEventReader::cmdDelay},      {"frez", &vqEventReader::cmdHold},
            {"term", &vqEventReader::cmdHold},       {"stop", &vqEventReader::cmdHold},
            {"wtCr", &vqEventReader::cmdHold},       {"wtFa", &vqEventReader::cmdHold},
            {"wtFc", &vqEventReader::cmdHold},       {"wtFi", &vqEventReader::cmdHold},
            {"wtPl", &vqEventReader::cmdHold},       {"wtNB", &vqEventReader::cmdWtNB},
            {"wtNp", &vqEventReader::cmdWtNp},       {"lck0", &vqEventReader::cmdLock},
            {"lck1", &vqEventReader::cmdLock},       {"lck2", &vqEventReader::cmdLock},
            {"lck3", &vqEventReader::cmdLock},       {"lck4", &vqEventReader::cmdLock},
            {"lck5", &vqEventReader::cmdLock},       {"kyOn", &vqEventReader::cmdKey},
            {"kyOf", &vqEventReader::cmdKey},        {"dbgr", &vqEventReader::cmdNothing},
            {"oURL", &vqEventReader::cmdRefused},    {"shwS", &vqEventReader::cmdShwS},
            {"fadO", &vqEventReader::cmdFader},      {"fadI", &vqEventReader::cmdFader},
            {"fadS", &vqEventReader::cmdFader},      {"fadM", &vqEventReader::cmdFader},
            {"fadX", &vqEventReader::cmdFader},      {"fade", &vqEventReader::cmdFade},
            {"efct", &vqEventReader::cmdEfct},       {"boot", &vqEventReader::cmdSystem},
            {"shut", &vqEventReader::cmdSystem},     {"repo", &vqEventReader::cmdSystem},
        };
        for (const Named& n : named) rows[scriptCommandRow(n.code)] = n.handler;
        return rows;
    }();
    return table.data();
}

bool vqEventReader::execCommand(bool& stop, char (&jumpLabel)[32], vqSysRequest* request) {
    ++cursor_;
    int32_t row = 0;
    if (used_ - cursor_ < 4 || !findScriptCommand(row, reinterpret_cast<const char*>(text_ + cursor_)))
        return false;
    cursor_ += 4;
    CommandContext context{row, &scriptCommandTable[row], {}, stop, jumpLabel, request};
    if (!readParams(context) || !(this->*handlers()[row])(context)) {
        fail(context.entry->code);
        return false;
    }
    return true;
}

bool vqEventReader::readParams(CommandContext& c) {
    const int32_t count = c.entry->readCount;
    c.params.count = count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t flags = (i == 0 ? paramFirst : 0) | (i == count - 1 ? paramLast : 0);
        const int32_t field = c.entry->fields[i];
        const int32_t result = field == paramInt ? readIntParam(c.params.numbers[i], flags)
                                                 : readParam(c.params.texts[i], field, flags);
        if (result < 0) return false;
    }
    // One blank directly after a command without parameters belongs to the command.
    if (c.entry->declaredCount == 0 && byteAt(cursor_) == ' ') ++cursor_;
    return true;
}

void vqEventReader::fail(const char* code) {
    runtimeError("EVER f:%s, s:%s, t:%c%c%c%c", currentFile_, currentSection_, code[0], code[1], code[2],
                 code[3]);
    holdError();
}

bool vqEventReader::runFamily(CommandContext& c) {
    vqScriptCommand command;
    command.row = c.row;
    command.entry = c.entry;
    command.params = c.params;
    const bool done = runFamilyCommand(*seam_, command, *this);
    if (command.stop) c.stop = true;
    return done;
}

// ---- The talk window.

bool vqEventReader::cmdAlgn(CommandContext& c) {
    switch (c.text(0)[0]) {
    case 'C':
        if (!talk_->balloonShape().shown) {
            talk_->textUnbind();
            talk_->textSetX(services_.screenWidth / 2);
        }
        talk_->textSetAlignment(talkAlignCentre);
        return true;
    case 'L':
        talk_->textSetAlignment(talkAlignLeft);
        return true;
    case 'R':
        talk_->textSetAlignment(talkAlignRight);
        return true;
    default:
        return false;
    }
}

bool vqEventReader::cmdAtte(CommandContext& c) {
    state_ = eventAttention;
    seam_->setLockLevel(0);
    talk_->textShowPageIcon(true);
    c.stop = true;
    return true;
}

bool vqEventReader::cmdBlln(CommandContext& c) {
    const char* who = c.text(0);
    if (same(who, "mpc")) {
        talk_->balloonPlace(balloonSpeaker, seam_->player());
    } else if (same(who, "over")) {
        talk_->balloonPlace(balloonTop, nullptr);
    } else if (same(who, "under")) {
        talk_->balloonPlace(balloonBottom, nullptr);
    } else if (same(who, "none")) {
        talk_->balloonPlace(balloonNoSpeaker, nullptr);
    } else if (same(who, "center")) {
        talk_->balloonPlace(balloonCentre, nullptr);
    } else if (same(who, "avoid-mpc")) {
        vqScriptUnitFacts player;
        float originX = 0, originY = 0;
        seam_->cameraOrigin(originX, originY);
        const bool low =
            seam_->unitFacts(seam_->player(), player) && player.y - originY > services_.screenHeight / 2;
        talk_->balloonPlace(low ? balloonTop : balloonBottom, nullptr);
    } else {
        vqFieldUnit* unit = nullptr;
        if (!resolveUnit(&unit, who, true)) return false;
        vqScriptUnitFacts facts;
        if (seam_->unitFacts(unit, facts)) setVoiceByCode(facts.damageClass);
        talk_->balloonPlace(balloonSpeaker, unit);
    }
    talk_->balloonShow();
    talk_->textBindToBalloon();
    talkFlags_ |= talkShown;
    quickText_ = false;
    return true;
}

bool vqEventReader::cmdBllR(CommandContext&) {
    clearTalk();
    return true;
}

bool vqEventReader::cmdKeyWait(CommandContext& c) {
    if (c.is("blNE")) {
        state_ = eventKeyClose;
    } else {
        talk_->textShowPageIcon(true);
        state_ = c.is("nodc") ? eventKeyContinue : eventKeyEnd;
    }
    waitCounter_ = 0;
    keyLatch_ = false;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdCler(CommandContext&) {
    talk_->textReset();
    talkFlags_ &= ~talkTyped;
    return true;
}

bool vqEventReader::cmdFacC(CommandContext&) {
    talk_->faceClear();
    return true;
}

bool vqEventReader::cmdFace(CommandContext& c) {
    const char* who = c.text(0);
    const char* expression = c.text(1);
    if (same(who, "none")) {
        talk_->faceFadeOut();
        return true;
    }
    if (same(who, "-")) return talk_->faceSetExpression(expression);
    int32_t typeId = 0;
    if (same(who, "npc")) {
        vqScriptUnitFacts facts;
        if (!currentUnit_ || !seam_->unitFacts(currentUnit_, facts)) return false;
        typeId = facts.typeId;
    } else if (!same(who, "mpc") && !seam_->findNpcTypeId(who, typeId)) {
        return false;
    }
    if (!talk_->faceSet(typeId, expression)) return false;
    talk_->balloonMakeFaceRoom();
    return true;
}

bool vqEventReader::cmdFacL(CommandContext& c) {
    return talk_->faceLoad(c.text(0));
}

bool vqEventReader::cmdHide(CommandContext&) {
    talk_->textReset();
    talkFlags_ &= ~(talkTyped | talkShown);
    return true;
}

bool vqEventReader::cmdNumberView(CommandContext& c) {
    int32_t value = 0;
    if (!seam_->integerValue(c.text(0), value)) return false;
    if (c.is("shwI"))
        talkFlags_ |= talkNumberView;
    else
        talkFlags_ &= ~talkNumberView;
    return true;
}

bool vqEventReader::typeInline(CommandContext& c, const char* text) {
    if (!setInlineText(text)) return false;
    state_ = eventInlineText;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdIntP(CommandContext& c) {
    int32_t value = 0;
    if (!seam_->integerValue(c.text(0), value)) return false;
    std::snprintf(numberText_, sizeof numberText_, "%d", value);
    return typeInline(c, numberText_);
}

bool vqEventReader::cmdNumP(CommandContext& c) {
    std::snprintf(numberText_, sizeof numberText_, "%d", lastAdded_);
    return typeInline(c, numberText_);
}

bool vqEventReader::cmdNamI(CommandContext& c) {
    const char* name = c.text(0);
    vqScriptUnitFacts facts;
    if (same(name, "npc")) {
        if (!currentUnit_ || !seam_->unitFacts(currentUnit_, facts) || !facts.name[0]) {
            errorSet("npcn");
            return false;
        }
        name = facts.name;
    }
    char text[vqScriptParams::textBytes];
    if (!seam_->goodsText(name, text, sizeof text)) {
        errorSet("namI:%s", name);
        return false;
    }
    return typeInline(c, text);
}

bool vqEventReader::cmdInvS(CommandContext& c) {
    if (same(c.text(0), "none")) {
        talk_->captionHide();
        return true;
    }
    znRectF icon;
    if (!seam_->goodsIcon(c.text(0), icon)) {
        errorSet("invS:%s", c.text(0));
        return false;
    }
    talk_->captionShow(icon);
    return true;
}

bool vqEventReader::cmdJmpS(CommandContext& c) {
    std::memcpy(choiceLabel_, c.text(0), sizeof choiceLabel_);
    skipLine();
    char first[64], second[64];
    if (!readJumpLabel(first) || !readJumpLabel(second)) return false;
    talk_->choiceOpen(first, second, (talkFlags_ & talkLetterbox) || talk_->balloonShape().shown);
    talk_->textShowPageIcon(false);
    seam_->markSound(slotChoice);
    talkFlags_ |= talkShown;
    state_ = eventChoice;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdLump(CommandContext& c) {
    quickText_ = c.number(0) != 0;
    return true;
}

bool vqEventReader::cmdShwT(CommandContext&) {
    talkFlags_ |= talkShown;
    return true;
}

bool vqEventReader::cmdTxtP(CommandContext& c) {
    const float s = services_.stretch;
    const char* xText = c.text(0);
    const char* yText = c.text(1);
    int32_t alignment = talkAlignLeft;
    float x = 0;
    if (same(xText, "C")) {
        x = services_.screenWidth / 2;
        alignment = talkAlignCentre;
    } else {
        x = static_cast<float>(parseIntValue(xText)) * 4 * s;
    }
    const float letterbox = seam_->letterboxHeight(), line = talk_->textLineHeight();
    float y = 0;
    if (same(yText, "LB-top")) {
        talkFlags_ |= talkLetterbox;
        y = letterbox / 2 - line / 2;
    } else {
        talkFlags_ &= ~talkLetterbox;
        y = same(yText, "LB-btm") ? services_.screenHeight - letterbox / 2 - line / 2
                                  : static_cast<float>(parseIntValue(yText)) * 4 * s;
    }
    typingVoice_ = slotLetterboxVoice;
    talk_->textUnbind();
    talk_->textSetPosition(x, y);
    talk_->textSetAlignment(alignment);
    talk_->textReset();
    talkFlags_ &= ~talkTyped;
    return true;
}

bool vqEventReader::cmdTxtV(CommandContext& c) {
    const char* voice = c.text(0);
    if (voice[0] >= '0' && voice[0] <= '9') {
        static constexpr int32_t slots[] = {0, 37, 39, 38, 40};
        const int32_t n = parseIntValue(voice);
        typingVoice_ = n >= 1 && n <= 4 ? slots[n] : 0;
        return true;
    }
    int32_t damageClass = 0;
    if (seam_->npcTypeDamageClass(voice, damageClass)) setVoiceByCode(damageClass);
    return true;
}

bool vqEventReader::cmdTxtW(CommandContext& c) {
    typingInterval_ = c.number(0);
    return true;
}

// ---- Flow.

bool vqEventReader::cmdExit(CommandContext& c) {
    if (calls_.depth() == 0) {
        state_ = eventEnd;
        c.stop = true;
        return true;
    }
    int32_t offset = 0;
    char fileName[24];
    calls_.pop(offset, fileName);
    if (std::strcmp(fileName, currentFile_) != 0) {
        runtimeError("everstck: oth map");
        return false;
    }
    cursor_ = offset;
    state_ = eventRun;
    typingCounter_ = 0;
    return true;
}

bool vqEventReader::jumpIf(CommandContext& c, bool condition, int32_t labelIndex) {
    if (condition) std::memcpy(c.jump, c.text(labelIndex), sizeof c.jump);
    return true;
}

bool vqEventReader::testFlag(int64_t number, bool roomBit) {
    if (number > INT32_MAX) return false;
    if (roomBit) return seam_->roomBit(static_cast<int32_t>(number));
    return number >= 1 && seam_->userFlag(static_cast<int32_t>(number));
}

bool vqEventReader::cmdJump(CommandContext& c) {
    return jumpIf(c, true, 0);
}

bool vqEventReader::cmdJmpC(CommandContext& c) {
    int32_t first = 0;
    bool roomBit = false;
    if (!resolveUnitId(first, c.text(0), roomBit)) return false;
    const int32_t count = c.number(1);
    bool all = count != 0;
    for (int32_t i = 0; i < count && all; ++i) all = testFlag(static_cast<int64_t>(first) + i, roomBit);
    return jumpIf(c, all, 2);
}

bool vqEventReader::cmdJmpF(CommandContext& c) {
    int32_t number = 0;
    bool roomBit = false;
    if (!resolveUnitId(number, c.text(0), roomBit)) return false;
    return jumpIf(c, testFlag(number, roomBit), 1);
}

bool vqEventReader::cmdJmpG(CommandContext& c) {
    return jumpIf(c, seam_->globalFlag(c.text(0)), 1);
}

bool vqEventReader::cmdJmPh(CommandContext& c) {
    return jumpIf(c, seam_->isCurrentRoomPhase(c.text(0)), 1);
}

bool vqEventReader::cmdJmpI(CommandContext& c) {
    int32_t v = 0;
    if (!seam_->integerValue(c.text(0), v)) return false;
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

bool vqEventReader::cmdJmpP(CommandContext& c) {
    return jumpIf(c, seam_->currentSlot() >= 0, 0);
}

bool vqEventReader::cmdFlgO(CommandContext& c) {
    int32_t number = 0;
    bool roomBit = false;
    if (!resolveUnitId(number, c.text(0), roomBit)) return false;
    if (testFlag(number, roomBit)) return jumpIf(c, true, 1);
    if (roomBit)
        seam_->setRoomBit(number, true);
    else
        seam_->setUserFlag(number, true);
    return true;
}

bool vqEventReader::cmdGpfC(CommandContext& c) {
    return jumpIf(c, !seam_->pourGlobalFlags(c.text(0), c.number(1)), 2);
}

bool vqEventReader::cmdRand(CommandContext& c) {
    const int32_t v = services_.rand ? services_.rand->next(c.number(1)) : 0;
    char label[nameBytes];
    const int written = std::snprintf(label, sizeof label, "%s%d", c.text(0), v);
    if (written < 0 || written >= static_cast<int>(sizeof label)) return false;
    std::memcpy(c.jump, label, sizeof c.jump);
    return true;
}

bool vqEventReader::cmdCRsv(CommandContext& c) {
    std::memcpy(reservedCall_, c.text(0), sizeof reservedCall_);
    return true;
}

bool vqEventReader::skipAllowed() {
    return seam_->userFlagCount() > 43 && seam_->userFlag(43);
}

bool vqEventReader::cmdSkip(CommandContext& c) {
    std::memcpy(skipLabel_, c.text(0), sizeof skipLabel_);
    skipState_ = skipAllowed() ? 2 : 1;
    return true;
}

bool vqEventReader::cmdSkpE(CommandContext& c) {
    if (skipState_ == 0) {
        errorSet("inv-skpE");
        return false;
    }
    std::memcpy(c.jump, same(c.text(0), "-") ? skipLabel_ : c.text(0), sizeof c.jump);
    skipState_ = 0;
    return true;
}

bool vqEventReader::cmdSkpS(CommandContext& c) {
    if (seam_->globalFlag(c.text(0))) seam_->setUserFlag(43, true);
    return true;
}

bool vqEventReader::cmdDelay(CommandContext& c) {
    struct Delay {
        const char* code;
        int32_t updates;
    };
    static constexpr Delay delays[] = {{"dl10", 10}, {"dl15", 15},  {"dl20", 20},  {"dl30", 30},
                                       {"dl60", 60}, {"dl2s", 120}, {"dl3s", 180}, {"dl4s", 240}};
    delayCounter_ = c.entry->readCount > 0 ? c.number(0) : 0;
    for (const Delay& d : delays)
        if (c.is(d.code)) delayCounter_ = d.updates;
    talk_->textShowPageIcon(false);
    state_ = eventDelay;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdHold(CommandContext& c) {
    struct Hold {
        const char* code;
        int32_t state;
    };
    static constexpr Hold holds[] = {{"frez", eventFrozen},         {"term", eventTerminated},
                                     {"stop", eventStopped},        {"wtCr", eventWaitCredits},
                                     {"wtFa", eventWaitFaderA},     {"wtFc", eventWaitCamera},
                                     {"wtFi", eventWaitSilhouette}, {"wtPl", eventWaitPlayer}};
    for (const Hold& h : holds)
        if (c.is(h.code)) state_ = h.state;
    if (c.is("frez")) {
        seam_->setLockLevel(0);
        talk_->textShowPageIcon(false);
    }
    if (c.is("wtFc")) waitCounter_ = 0;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdWtNB(CommandContext& c) {
    if (!resolveUnit(nullptr, c.text(0), true)) return false;
    waitValue_ = c.number(1);
    state_ = eventWaitUnitCount;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdWtNp(CommandContext& c) {
    if (!resolveUnit(nullptr, c.text(0), true)) return false;
    state_ = eventWaitUnitFlag;
    c.stop = true;
    return true;
}

bool vqEventReader::cmdLock(CommandContext& c) {
    setLockLevel(c.row - rowLck0);
    return true;
}

bool vqEventReader::cmdKey(CommandContext& c) {
    struct Button {
        const char* name;
        uint32_t bit;
    };
    static constexpr Button buttons[] = {{"L", 0x1},     {"U", 0x2},     {"R", 0x4},     {"D", 0x8},
                                         {"jump", 0x10}, {"intr", 0x10}, {"dash", 0x20}, {"shot", 0x40}};
    for (const Button& b : buttons) {
        if (!same(c.text(0), b.name)) continue;
        if (c.is("kyOn"))
            scripted_.held |= b.bit;
        else
            scripted_.held &= ~b.bit;
        return true;
    }
    return false;
}

bool vqEventReader::cmdNothing(CommandContext&) {
    return true;
}

bool vqEventReader::cmdRefused(CommandContext&) {
    return false;
}

bool vqEventReader::cmdShwS(CommandContext& c) {
    seam_->setHudShown(c.number(0) != 0);
    return true;
}

// ---- Faders, flash and system requests.

bool vqEventReader::cmdFader(CommandContext& c) {
    vqFadeImage* a = services_.faderA;
    if (c.is("fadO")) {
        if (a) a->fadeOut();
        state_ = eventWaitFaderA;
        c.stop = true;
    } else if (c.is("fadI")) {
        if (a && a->state != vqFadeImage::off && a->state != vqFadeImage::fadingIn) a->fadeIn();
        c.stop = true;
    } else if (c.is("fadS")) {
        if (a) {
            a->counter = 0;
            a->length = 10 * a->defaultLength;
            a->state = c.number(0) < 0 ? vqFadeImage::fadingOut : vqFadeImage::fadingIn;
        }
        state_ = eventWaitFaderA;
        c.stop = true;
    } else if (c.is("fadM")) {
        if (a) a->show();
    } else if (a) {
        a->reset();
    }
    return true;
}

bool vqEventReader::cmdFade(CommandContext& c) {
    const char* how = c.text(0);
    vqFadeImage* a = services_.faderA;
    vqFadeImage* b = services_.faderB;
    if (same(how, "sys-out")) {
        // The update goes on: text after it is typed before the wait begins.
        if (b) b->fadeOut();
        state_ = eventWaitFaderB;
    } else if (same(how, "sys-in")) {
        if (b) b->fadeIn();
    } else if (same(how, "white") && a) {
        a->red = a->green = a->blue = 1;
    } else if (same(how, "black") && a) {
        a->red = a->green = a->blue = 0.05f;
        a->alpha = 1;
    }
    return true;
}

bool vqEventReader::cmdEfct(CommandContext& c) {
    if (!same(c.text(0), "flash")) {
        errorSet("efct:%s", c.text(0));
        return false;
    }
    if (services_.screenFade) services_.screenFade->startFlash(c.number(1), 6, 0.8f, 0.8f, 0.8f, 0.7f);
    return true;
}

bool vqEventReader::cmdSystem(CommandContext& c) {
    if (c.is("repo")) {
        if (c.request) c.request->post(vqSysRequest::report, 0);
        return true;
    }
    if (c.request) c.request->post(c.is("boot") ? vqSysRequest::restart : vqSysRequest::quit, 0);
    c.stop = true;
    return true;
}
