// The runner: one update of a started event. It reads the text at the cursor, types it into the
// message text, executes commands, waits for keys, time, faders, the field and units, keeps the
// talk window moving, and leaves the exit request for the scene.
#include "game/script/event_reader.h"

#include "game/script/flow_commands.h"

#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "engine/data/utility.h"
#include "engine/data/words.h"
#include "ui/draw/faders.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/sound_slots.h"
#include "ui/text/credits.h"

#include <cstring>

namespace {

// Either button is enough wherever this mask is tested. The pair of jump and shot below counts
// only when both bits are held, so it is compared with the whole mask.
constexpr uint32_t okOrCancel = buttonOk | buttonCancel;
constexpr uint32_t jumpAndShot = buttonJump | buttonShot;
constexpr int32_t touchStopUpdates = 60;
constexpr int32_t skipWord = 40;

// A missing fader counts as done, so an event cannot hang in a fader wait when the services have
// none. Any state other than off and shown is still moving.
bool faderDone(const vqFadeImage* fader) {
    return !fader || fader->state == vqFadeImage::off || fader->state == vqFadeImage::shown;
}

} // namespace

// The steps below depend on their order: typing speed is settled before the handler types, and the
// choice list is placed after the balloon has moved. The result points at a member, so it stays
// valid, but later updates and section starts change what it holds.
const vqEventExit* vqEventReader::update(const vqInput& input, vqSysRequest* request) {
    // The scan budget is for one update. Without this reset a long section would stop for good
    // once scanWorkLimit was reached.
    work_ = 0;
    startedNow_.reset();
    yield_ = false;
    // 1. The skip of a scene.
    if (run_.skipState == skipArmedAllowed && (input.pressed & (buttonMenu | buttonEnter)) &&
        eventSkipAllowed(*seam_)) {
        // The rest of the update is left out on purpose: the skip label's section becomes current
        // here, and its text is first typed by the next update.
        skipScene();
        return &exit_;
    }
    // 2. A touch event ends a while after the player stopped touching its unit.
    if (runningPriority_ == 1 && runningUnit_) {
        // Touching reloads the countdown. After the player lets go, 59 updates bring it from 60 to
        // 1 and the sixtieth brings it to 0 and stops the event.
        if (seam_->playerTouches(runningUnit_))
            touchCountdown_ = touchStopUpdates;
        else if (--touchCountdown_ <= 0)
            stopEvent();
    }
    // 3. Fast typing while ok or cancel is held again after the latch let go.
    fastTyping_ = false;
    // Touch events run at priority 1 and so keep their ordinary typing speed, whatever the player
    // holds. The other states type nothing and need no speed.
    if (runningPriority_ > 1 && (run_.state == eventRun || run_.state == eventInlineText))
        setFastTyping(input);
    // 4. The state's handler.
    handleState(input, request);
    // 5. The text scrolls; the page icon blinks only while a key is awaited.
    if (run_.state != eventIdle) {
        // The handler has already run, so text typed in this update is part of what scrolls, and
        // an event that has just become idle no longer scrolls.
        talk_->textScroll();
        if (run_.state != eventKeyContinue && run_.state != eventKeyEnd && run_.state != eventKeyClose &&
            run_.state != eventAttention)
            talk_->textResetPrompt();
    }
    // 6. The balloon follows its speaker.
    if (seam_->fieldExists()) {
        float x = 0, y = 0;
        seam_->cameraOrigin(x, y);
        talk_->balloonFollow(x, y);
    }
    // 7. The caption and the faces fade.
    talk_->step();
    // 8. The choice list.
    talk_->choiceUpdate(input);
    // Placed again in each update while the list is shown, because the balloon it stands beside
    // has just been moved.
    if (talk_->choiceShown()) placeChoice();
    // 9. The scripted buttons' edges, seen by the next field step.
    run_.scripted.pressed = run_.scripted.held & ~run_.scripted.previous;
    // With previous 0x4 and held 0x10, pressed becomes 0x10 and released becomes 0x4. A button
    // held in both updates is in neither.
    run_.scripted.released = run_.scripted.previous & ~run_.scripted.held;
    // Must come after both edges, which compare with the old value.
    run_.scripted.previous = run_.scripted.held;
    return &exit_;
}

// Covers the screen at once instead of fading, clears the talk text and moves the event to its
// skip label.
void vqEventReader::skipScene() {
    if (services_.faderA) services_.faderA->show();
    // Disarmed before the new section starts, so a further press of the same buttons does not skip
    // again unless a script arms it anew.
    run_.skipState = skipNone;
    seam_->stopCredits();
    if (services_.popMsg && gWordTable.ready) services_.popMsg->show(wordGet(skipWord));
    talk_->textReset();
    // The label lies in run_, the state of the running section, so a copy is handed to
    // startSection rather than a pointer into what the start may change.
    char label[sizeof run_.skipLabel];
    std::memcpy(label, run_.skipLabel, sizeof label);
    if (!startSection(label, -1, nullptr)) runtimeError("inv-skp:%s", label);
    // Drops an exit request that the skipped part may have left, since update returns exit_ right
    // after this.
    exit_.code = vqEventExit::none;
}

// The latch keeps a button that answered a wait or a choice from also rushing the text that
// follows. The update that sees ok and cancel released merely opens the latch; fast typing can
// begin in the one after. With quicktalk, holding jump and shot together opens the latch and
// speeds the text in the same update.
void vqEventReader::setFastTyping(const vqInput& input) {
    if (quicktalk_ && (input.held & jumpAndShot) == jumpAndShot) {
        run_.keyLatch = false;
        fastTyping_ = true;
    } else if (run_.keyLatch) {
        if (!(input.held & okOrCancel)) run_.keyLatch = false;
    } else if (input.held & okOrCancel) {
        fastTyping_ = true;
    }
}

// The error state has no handler, so the event stays put until it is stopped or replaced. Lock
// level 0 is set first because no later command of this event will do it, and the raised priority
// turns away starts below 4.
void vqEventReader::holdError() {
    seam_->setLockLevel(0);
    run_.state = eventError;
    runningPriority_ = 4;
}

// Handles one state per update. A wait that ends sets eventRun and returns, so the scan goes on in
// the next update and not in this one.
void vqEventReader::handleState(const vqInput& input, vqSysRequest* request) {
    switch (run_.state) {
    case eventKeyContinue:
    case eventKeyEnd:
    case eventKeyClose:
        keyWaitState(input);
        return;
    case eventDelay:
        // Counts before it tests: a counter of 10 leaves the delay in the tenth update, and one of
        // zero or less leaves it in the first.
        if (run_.delayCounter > 0) --run_.delayCounter;
        if (run_.delayCounter <= 0) run_.state = eventRun;
        return;
    // A failing command may already have moved the event to another state; the test of the state
    // keeps that choice instead of overwriting it with the error hold.
    case eventRun:
        // A text or header that cannot be read would fail again every update: hold it.
        if (!scan(request) && run_.state == eventRun) holdError();
        return;
    case eventEnd:
        stopEvent();
        seam_->endPlayerInteraction();
        return;
    case eventInlineText:
        if (!flushText()) holdError();
        return;
    case eventWaitFaderA:
    case eventWaitFaderB:
        // Two wait states share this branch, and the state tells which fader is meant.
        if (faderDone(run_.state == eventWaitFaderA ? services_.faderA.get() : services_.faderB.get()))
            run_.state = eventRun;
        return;
    case eventWaitCredits:
    case eventWaitSilhouette:
    case eventWaitKillAll:
    case eventWaitPlayer:
        if (fieldWaitOver(run_.state)) run_.state = eventRun;
        return;
    case eventWaitCamera:
        waitFocus();
        return;
    case eventWaitUnitCount:
    case eventWaitUnitFlag:
        if (unitWaitOver()) run_.state = eventRun;
        return;
    case eventMusicStopLoad:
    case eventMusicWait:
    case eventMusicStopReload:
    case eventMusicLoadWait:
        // The state and the counter are handed over to the seam, which ends the wait by changing
        // the state; nothing here does so.
        seam_->runMusicState(run_.state, musicWaitCounter_);
        return;
    case eventChoice:
        runChoice();
        return;
    case eventTransferFade:
        // The command that began the fade has filled in the destination before. The code is set
        // once the fader rests, so the scene does not leave the room while the fade can still be
        // seen moving.
        if (faderDone(services_.faderA.get())) {
            exit_.code = vqEventExit::enterRoom;
            run_.state = eventIdle;
        }
        return;
    default:
        // Idle, and the holds (frozen, attention, terminated, stopped, error).
        return;
    }
}

// Continue resumes the scan behind the wait and keeps the talk flags. End and close drop them and
// pass through eventEnd, so the event itself stops one update after the key.
void vqEventReader::keyWaitState(const vqInput& input) {
    // Steps before the key is looked at, so the generator advances once per waiting update,
    // including the one that takes the key.
    if (services_.rand) services_.rand->next(1);
    if (!waitKey(input)) return;
    if (run_.state == eventKeyContinue) {
        run_.state = eventRun;
        return;
    }
    if (run_.state == eventKeyClose) clearTalk();
    run_.talkFlags &= ~(talkNumberView | talkShown);
    run_.state = eventEnd;
}

// Without a current unit, or when the seam has no facts for it, the wait is over, so a vanished
// unit cannot hold the event. The child count has to equal waitValue exactly.
bool vqEventReader::unitWaitOver() {
    vqScriptUnitFacts facts;
    return !currentUnit_ || !seam_->unitFacts(currentUnit_, facts) ||
           (run_.state == eventWaitUnitCount ? facts.childCount == run_.waitValue
                                             : (facts.stateFlags & unitFactActClear) != 0);
}

bool vqEventReader::fieldWaitOver(int32_t state) {
    // Without room play there is nothing to wait for.
    if (!seam_->fieldExists()) return true;
    switch (state) {
    case eventWaitCredits:
        return seam_->creditsState() == vqCredits::creditsStopped;
    case eventWaitSilhouette: {
        // States 1 and 2 are the ones still waited for; any other value ends the wait.
        const int32_t silhouette = seam_->silhouetteState();
        return silhouette != 1 && silhouette != 2;
    }
    case eventWaitKillAll:
        return seam_->killAllState() <= 0;
    default: {
        // The wait for the player is the one state that gets here. It ends when the flag is set or
        // when there are no facts for the player.
        vqScriptUnitFacts facts;
        run_.waitCounter = 0;
        return !seam_->unitFacts(seam_->player(), facts) || (facts.stateFlags & unitFactActClear) != 0;
    }
    }
}

// The camera has to stay settled: from a counter of 0, six settled updates in a row raise it to 6,
// above the limit of 5. One unsettled update starts the count again.
void vqEventReader::waitFocus() {
    if (!seam_->fieldExists()) {
        run_.state = eventRun;
        return;
    }
    if (!seam_->cameraSettled()) {
        run_.waitCounter = 0;
        return;
    }
    if (++run_.waitCounter > 5) run_.state = eventRun;
}

// The counter includes the current update. Ok or cancel needs a new press in the tenth waiting
// update or later, and an earlier press is dropped, not remembered. Quicktalk looks at held
// buttons instead and accepts from the second update.
bool vqEventReader::waitKey(const vqInput& input) {
    ++run_.waitCounter;
    bool accepted = false;
    if (quicktalk_ && (input.held & jumpAndShot) == jumpAndShot)
        accepted = run_.waitCounter >= 2;
    else
        accepted = (input.pressed & okOrCancel) != 0 && run_.waitCounter >= 10;
    if (accepted) {
        seam_->markSound(seDlgNod);
        // The button is probably still down when the next text starts, and the latch keeps it from
        // typing that text fast.
        run_.keyLatch = true;
    }
    return accepted;
}

// Walks from the cursor and picks a handler by the next one or two bytes. Returns false for a
// failure alone; a full page, a stopping command, the end of the text and a spent budget all
// return true and leave the cursor where the next update goes on.
bool vqEventReader::scan(vqSysRequest* request) {
    scanning_ = true;
    bool ok = true;
    bool stop = false;
    while (ok && !stop && !talk_->textPageFull() && cursor_ < used_) {
        // Bounded work: a section that jumps to itself yields until the next update.
        if (work_ >= scanWorkLimit || yield_) break;
        const int32_t c = text_[cursor_];
        const int32_t next = byteAt(cursor_ + 1);
        if (c == '*' && next == '[') {
            // A header met while running is read and dropped, so a section without an end runs on
            // into the next one.
            ++cursor_;
            char name[nameBytes];
            ok = readParam(name, sizeof name, paramFirst | paramLast) == 0;
        } else if (c == '<' && next == '[') {
            // Has to be tested before the plain '<', or the label would be taken for a command
            // name.
            ++work_;
            ok = callLabel();
        } else if (c == '<') {
            ++work_;
            // Zeroed so that an empty name means no jump. The jump is made after the command has
            // finished, not from within it.
            char jump[nameBytes] = {};
            ok = execCommand(stop, jump, request) && (!jump[0] || startSection(jump, -1, nullptr));
        } else if (c == '/' && next == '/') {
            skipLine();
        } else if (c == '>') {
            // An explicit break is made even with nothing typed before it. Clearing the flag keeps
            // a line end right behind the '>' from adding a second one.
            run_.talkFlags &= ~talkTyped;
            lineBreak();
            ++cursor_;
        } else if (c == '\r' || c == '\n') {
            // Breaks once per typed line: in "Next\n\nline" the first line end clears the flag and
            // the second adds nothing. Before a command that continues the line the flag stays
            // set, so the break is made later, when more text follows the wait.
            if (!nextLineContinues() && (run_.talkFlags & talkTyped)) {
                run_.talkFlags &= ~talkTyped;
                lineBreak();
            }
            ++cursor_;
        } else if (c == '\t') {
            ++cursor_;
        } else {
            ++work_;
            ok = typeText(stop);
        }
    }
    if (!ok) runtimeError("ever act scan(0x%x,0x%x)", cursor_, cursor_ - residentLength_);
    scanning_ = false;
    return ok;
}

void vqEventReader::lineBreak() {
    talk_->textNewLine();
}

// Looks past all line ends in a row to the next line with content. A wait or choice there belongs
// to the text just typed, and a break in front of it would show as an empty line.
bool vqEventReader::nextLineContinues() const {
    int32_t at = cursor_;
    while (byteAt(at) == '\r' || byteAt(at) == '\n') ++at;
    // Fewer than five bytes cannot hold '<' and a four-letter name, and the lookup gets a bare
    // pointer without a length.
    if (used_ - at < 5 || text_[at] != '<') return false;
    int32_t row = 0;
    if (!findScriptCommand(row, reinterpret_cast<const char*>(text_.get() + at + 1))) return false;
    return row == rowBlNE || row == rowJmpS || row == rowNodc || row == rowNodE;
}

// In slow typing most calls just count and stop the scan. With an interval of 3, "Hello world."
// appears as "Hell", "o ", "worl" and "d." in updates 3, 6, 9 and 12. Fast and quick text skip the
// count and run to the next special byte, leaving stop as it was.
bool vqEventReader::typeText(bool& stop) {
    const bool slow = !run_.quickText && !fastTyping_;
    if (slow && ++run_.typingCounter < run_.typingInterval) {
        stop = true;
        return true;
    }
    run_.typingCounter = 0;
    int32_t added = 0;
    while (cursor_ < used_) {
        int32_t length = 0;
        if (!charAt(cursor_, length)) return false;
        int32_t consumed = 0;
        if (!talk_->textAddChar(reinterpret_cast<const char*>(text_.get() + cursor_), length, consumed))
            return false;
        // A full line: the same character is offered again at the next step.
        if (consumed == 0) break;
        const int32_t c = text_[cursor_];
        // The byte count before this character decides the chunk: the fourth letter of "Hello"
        // ends one, while in "Then go" the blank after the fourth letter is still taken.
        const int32_t before = added;
        cursor_ += length;
        added += length;
        const int32_t next = byteAt(cursor_);
        // Chunks of up to four letters that end at a blank or a period; wide characters one at a time.
        if (slow && (c == '.' || c == ' ' || (before >= 3 && next != ' ') || length >= 3)) break;
        // These bytes mean something to scan, so the run ends in front of them. A single slash is
        // ordinary text; two start a comment.
        if (next < 0 || next == '<' || next == '>' || next == '\r' || next == '\n' || next == '\t' ||
            (next == '/' && byteAt(cursor_ + 1) == '/'))
            break;
    }
    if (added > 0) {
        talk_->textShowPageIcon(true);
        run_.talkFlags |= talkTyped | talkShown;
        // One sound per chunk, not per letter. Fast typing still makes it; quick text does not.
        if (!run_.quickText && run_.typingVoice != 0) seam_->markSound(run_.typingVoice);
    }
    if (slow) stop = true;
    return true;
}

bool vqEventRunState::setInlineText(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    // A text as long as the buffer is refused, because the closing zero needs a byte. The old text
    // is then left untouched. Null is taken as an empty text.
    if (length >= sizeof inlineText) return false;
    std::memset(inlineText, 0, sizeof inlineText);
    if (length) std::memcpy(inlineText, text, length);
    inlinePosition = 0;
    inlineLength = static_cast<int32_t>(length);
    return true;
}

// Types text that a command produced, such as a number, one character per step, and hands back to
// the scan in the update that types the last one. False means a character that cannot be read or
// added, and the caller holds the event.
bool vqEventReader::flushText() {
    const bool slow = !run_.quickText && !fastTyping_;
    if (slow && ++run_.typingCounter < run_.typingInterval) return true;
    while (run_.inlinePosition < run_.inlineLength) {
        if (run_.inlineText[run_.inlinePosition] == '>') {
            // Unlike in the script text, '>' breaks the line here just when something has been
            // typed since the last break.
            if (run_.talkFlags & talkTyped) {
                run_.talkFlags &= ~talkTyped;
                lineBreak();
            }
            ++run_.inlinePosition;
            continue;
        }
        // The fifth byte stays zero, so a character cut off at the end of the text is followed by
        // a zero and not by stray bytes; a length beyond what is available is refused.
        char bytes[5] = {};
        const int32_t available = std::min(4, run_.inlineLength - run_.inlinePosition);
        std::memcpy(bytes, run_.inlineText + run_.inlinePosition, static_cast<size_t>(available));
        uint32_t code = 0;
        int32_t length = 0;
        if (!utf8Char(bytes, &code, &length) || length > available) return false;
        int32_t consumed = 0;
        if (!talk_->textAddChar(bytes, length, consumed)) return false;
        if (consumed == 0) break;
        run_.inlinePosition += length;
        // Reset after the character was taken. When a full line took nothing, the counter stays at
        // the interval and the next update tries again at once.
        run_.typingCounter = 0;
        talk_->textShowPageIcon(true);
        run_.talkFlags |= talkTyped | talkShown;
        if (slow && run_.typingVoice > 0) seam_->markSound(run_.typingVoice);
        // Fast typing drops the wait between characters but still shows one per update. Quick text
        // alone goes through the whole loop.
        if (!run_.quickText) break;
    }
    if (run_.inlinePosition >= run_.inlineLength) {
        run_.state = eventRun;
        run_.talkFlags &= ~talkTyped;
    }
    return true;
}

bool vqEventReader::callLabel() {
    // Steps from '<' to '[', where the label begins. After the read the cursor is behind the
    // label, and that is the place pushed as the way back.
    ++cursor_;
    char label[nameBytes];
    if (readParam(label, sizeof label, paramFirst | paramLast) < 0) return false;
    // The label "-" is a placeholder for the reserved call, if one is set; otherwise it is looked
    // up as it stands.
    if (std::strcmp(label, "-") == 0 && run_.reservedCall[0])
        std::memcpy(label, run_.reservedCall, sizeof label);
    // A fifth call still runs; only its way back is lost.
    if (!run_.calls.push(currentFile_, cursor_)) runtimeError("everstck: over");
    return startSection(label, -1, nullptr);
}

void vqEventReader::runChoice() {
    int32_t type = 0;
    if (!talk_->choiceDecided(type)) return;
    // The button that decided the list may still be held and must not rush the next text.
    run_.keyLatch = true;
    // Type 0 goes on at the cursor, behind the list; any other answer jumps to the label kept with
    // the choice.
    if (type == 0) {
        run_.state = eventRun;
    } else {
        char label[sizeof run_.choiceLabel];
        std::memcpy(label, run_.choiceLabel, sizeof label);
        if (!startSection(label, -1, nullptr)) runtimeError("iSel2");
    }
    talk_->choiceHide();
}

// A shown balloon comes first, then the letterbox, then the text's own position. Centred letterbox
// text gets the list at a fixed place at the top middle, since neither side of it is the natural
// one.
void vqEventReader::placeChoice() {
    float x = 0, y = 0;
    int32_t alignment = talkAlignLeft;
    if (talk_->balloonShape().shown) {
        alignment = placeChoiceByTalk(x, y);
    } else if (run_.talkFlags & talkLetterbox) {
        if (talk_->textShape().alignment == talkAlignCentre) {
            x = services_.screenWidth / 2;
            y = 64 * services_.stretch;
            alignment = talkAlignCentre;
        } else {
            alignment = placeChoiceByMessage(x, y);
        }
    } else {
        const vqTalkTextShape text = talk_->textShape();
        x = text.x;
        y = text.y;
        alignment = text.alignment;
    }
    talk_->choicePlace(x, y, alignment);
}

int32_t vqEventReader::placeChoiceByTalk(float& x, float& y) {
    const vqTalkBalloonShape balloon = talk_->balloonShape();
    const vqTalkChoiceShape list = talk_->choiceShape();
    const float s = services_.stretch;
    const float g = list.widestText / 2;
    int32_t result = 0;
    // The balloon's left edge decides, not its centre. With a screen of 640, stretch 2 and a
    // widest text of 40, a balloon of width 256 at 200 starts at 72, so x is 200 + 128 - 40 + 8 =
    // 296. At 500 it starts at 372, and x is 372 + 40 - 8 = 404 with alignment 1.
    if (balloon.centreX - balloon.width / 2 < services_.screenWidth / 2) {
        x = balloon.centreX + balloon.width / 2 - 2 * g + 4 * s;
    } else {
        x = balloon.centreX - balloon.width / 2 + 2 * g - 4 * s;
        result = 1;
    }
    // Above the balloon's centre when the tail points down, below it otherwise, then moved up by
    // half the list's height.
    y = (balloon.tailBelow ? balloon.centreY - 48 * s : balloon.centreY + 48 * s) - list.height / 2;
    return result;
}

// Puts the list above or below the visible text, toward the middle of the screen, and lines it up
// with the text's outer edge.
int32_t vqEventReader::placeChoiceByMessage(float& x, float& y) {
    const znRectF rect = talk_->textShape().visible;
    const vqTalkChoiceShape list = talk_->choiceShape();
    const float o = list.width / 2, r = 4 * services_.stretch, h = list.height;
    const float centreX = (rect.left + rect.right) / 2, centreY = (rect.top + rect.bottom) / 2;
    int32_t result = 0;
    if (centreX > services_.screenWidth / 2) {
        // The half widths add up and the margins cancel: right - width - padX. With right 600,
        // width 60 and padX 8 that is 532.
        x = rect.right - (o + r + list.padX) - o + r;
        result = 1;
    } else {
        // Here the half widths cancel, leaving left + 2 * r + padX: for left 80, r 8 and padX 8
        // that is 104.
        x = rect.left + o + r + list.padX - o + r;
    }
    if (centreY > services_.screenHeight / 2)
        y = rect.top - (h / 2 + r + list.padY) - h / 2;
    else
        y = rect.bottom + r + list.padY;
    return result;
}
