/*
 * Runs the save storage through two state machines that share one status: updatePrepare sets up
 * and loads the image at start-up, and updateStatus saves changes during play and shows failures.
 * Both advance by at most a few steps per update, asking whether the worker is busy before they
 * collect its job. setStatus enters a status, fetching its texts and restarting its counters.
 * Drawing is split in two: a plan is computed from the status and texts, then handed to the draw
 * target.
 */
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "game/save/save_storage.h"
#include "game/state/section_texts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The event section whose first line is each status's text; 256 has none.
const struct {
    int32_t status;
    const char* section;
} statusSections[] = {
    {0, "sv_prep_start"},        {1, "sv_prep_setup"},        {2, "sv_prep_load"},
    {3, "sv_prep_brkn_bkup_ok"}, {4, "sv_prep_brkn_bkup_no"}, {5, "sv_prep_rstr_start"},
    {6, "sv_prep_rstr_wait"},    {7, "sv_prep_rstr_result"},  {8, "sv_prep_complete"},
    {9, "sv_prep_clean_start"},  {10, "sv_prep_clean_wait"},  {11, "sv_prep_clean_end"},
    {12, "sv_prep_no_space"},    {255, "sv_prep_error"},      {257, "sv_stat_saving"},
    {258, "sv_stat_broken"},     {259, "sv_stat_no_space"},   {260, "sv_stat_clean"},
    {261, "sv_stat_setup"},      {262, "sv_stat_error"},
};

const char* statusSection(int32_t status) {
    for (const auto& s : statusSections)
        if (s.status == status) return s.section;
    return nullptr;
}

// Keys are every game button but the four directions.
constexpr uint32_t keyMask = 0xFFFF0;
// Updates the counted statuses last, and the updates before a key is taken.
constexpr int32_t statusUpdates = 30;
// A notice takes its key from the tenth update on; earlier presses are ignored.
constexpr int32_t keyDelay = 10;

} // namespace

bool vqSaveStorage::setStatus(int32_t status) {
    line1_[0] = '\0';
    line2_[0] = '\0';
    const char* section = statusSection(status);
    // Idle has no section and is let through with both lines empty; another status without a
    // section is refused and the current one stays.
    if (!section && status != vqSaveStatus::idle) return false;
    if (section && texts_) texts_->copySectionText(section, line1_, sizeof line1_, true);
    if (status == vqSaveStatus::broken && texts_)
        texts_->copySectionText("sv_sub_pushkey", line2_, sizeof line2_, true);
    status_ = status;
    // Entering the current status again also restarts its counters.
    framesInStatus_ = 0;
    playWait_ = 0;
    return true;
}

// Returns true because the step was handled, even though its outcome is an error status. A cause
// longer than 159 characters is cut.
bool vqSaveStorage::failPrepare(int32_t status, const char* format, ...) {
    char cause[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(cause, sizeof cause, format, args);
    va_end(args);
    setStatus(status);
    // The error screen shows it, also when the splash shows no texts; the log keeps it.
    errorSet("svprep:%d,%s", status, cause);
    return true;
}

// Busy: keep waiting. Otherwise collect the job with a 1-second wait; false when that fails.
bool vqSaveStorage::jobWaitStep(int32_t& result, bool& waiting) {
    // Callers must check the return value first and `waiting` second: `result` holds the job's
    // outcome only when the call gives true and `waiting` is false.
    waiting = isJobBusy();
    if (waiting) return true;
    return waitJob(1.0f, result);
}

bool vqSaveStorage::updatePrepare() {
    ++blinkCounter_;
    return prepareStep();
}

bool vqSaveStorage::prepareStep() {
    int32_t result = 0;
    bool waiting = false;
    switch (status_) {
    case vqSaveStatus::start:
        // setStatus puts the count back to 0 and the next line makes it 1, so the texts are
        // fetched again once, not on every update.
        if (framesInStatus_ == 0) setStatus(vqSaveStatus::start); // the event texts may be in now
        if (++framesInStatus_ < statusUpdates) return true;
        // Disk mode has no image to load, so the worker's steps are skipped.
        if (mode_ == modeDisk) return setStatus(vqSaveStatus::complete);
        if (requestSetup()) return setStatus(vqSaveStatus::setup);
        return failPrepare(vqSaveStatus::error, "setup refused");
    case vqSaveStatus::setup:
        if (!jobWaitStep(result, waiting)) return failPrepare(vqSaveStatus::error, "setup wait");
        if (waiting) return true;
        switch (result) {
        case vqSaveResult::done:
            if (requestLoad()) return setStatus(vqSaveStatus::load);
            return failPrepare(vqSaveStatus::error, "load refused");
        case vqSaveResult::noSpace:
            return failPrepare(vqSaveStatus::noSpace, "no space");
        case vqSaveResult::brokenBackup:
            return setStatus(vqSaveStatus::brokenBackup);
        case vqSaveResult::brokenNoBackup:
            return setStatus(vqSaveStatus::brokenNoBackup);
        default:
            return failPrepare(vqSaveStatus::error, "setup result %d", result);
        }
    case vqSaveStatus::load:
        // The load is collected through waitLoadJob, not jobWaitStep, because that call also
        // checks the bytes and puts them into the image. A file that was read but does not hold a
        // proper image comes back as unreadable.
        if (isJobBusy()) return true;
        if (!waitLoadJob(1.0f, result)) return failPrepare(vqSaveStatus::error, "load wait");
        switch (result) {
        case vqSaveResult::done:
        // Having no file yet is a good start: the image was emptied and counts as loaded.
        case vqSaveResult::nothingToLoad:
            return setStatus(vqSaveStatus::complete);
        case vqSaveResult::brokenBackup:
            return setStatus(vqSaveStatus::brokenBackup);
        case vqSaveResult::brokenNoBackup:
            return setStatus(vqSaveStatus::brokenNoBackup);
        default:
            if (loadCause_.empty()) return failPrepare(vqSaveStatus::error, "load result %d", result);
            // The cause goes through "%s" so that a percent sign in it is not taken as a format.
            return failPrepare(vqSaveStatus::error, "%s", loadCause_.c_str());
        }
    case vqSaveStatus::brokenBackup:
        return setStatus(vqSaveStatus::restoreStart);
    case vqSaveStatus::brokenNoBackup:
        return setStatus(vqSaveStatus::cleanStart);
    case vqSaveStatus::restoreStart:
        if (requestRestore()) return setStatus(vqSaveStatus::restoreWait);
        return failPrepare(vqSaveStatus::error, "restore refused");
    case vqSaveStatus::restoreWait:
        if (!jobWaitStep(result, waiting)) return failPrepare(vqSaveStatus::error, "restore wait");
        if (waiting) return true;
        if (result == vqSaveResult::done) return setStatus(vqSaveStatus::restoreResult);
        // A backup that cannot be restored leads to the clean, not to the error status.
        if (result == vqSaveResult::restoreFailed) return setStatus(vqSaveStatus::cleanStart);
        return failPrepare(vqSaveStatus::error, "restore result %d", result);
    case vqSaveStatus::restoreResult:
    case vqSaveStatus::cleanEnd:
        // Going back to start repeats the setup and load, so what was restored or cleaned is
        // loaded like any other image.
        if (++framesInStatus_ == statusUpdates) setStatus(vqSaveStatus::start);
        return true;
    case vqSaveStatus::complete:
        // The count goes on past 30 while this status lasts; the flag keeps the hooks from running
        // again.
        if (++framesInStatus_ >= statusUpdates && !preparationFinished_) {
            // What game init read came from the image before it was loaded: read it again.
            runReloadHooks();
            preparationFinished_ = true;
        }
        return true;
    case vqSaveStatus::cleanStart:
        // This false return leaves the status unchanged, which is what makes the next update ask
        // again.
        if (!requestClean()) return false; // tried again next update
        setStatus(vqSaveStatus::cleanWait);
        [[fallthrough]];
    case vqSaveStatus::cleanWait:
        if (!jobWaitStep(result, waiting)) return failPrepare(vqSaveStatus::error, "clean wait");
        if (waiting) return true;
        // The clean's result is not looked at; the new pass from start decides how things stand.
        return setStatus(vqSaveStatus::cleanEnd);
    default: // 12 and 255 are final; play statuses are not this machine's
        return true;
    }
}

void vqSaveStorage::updateStatus(uint32_t pressedButtons) {
    const bool key = (pressedButtons & keyMask) != 0;
    int32_t result = 0;
    bool waiting = false;
    switch (status_) {
    case vqSaveStatus::complete:
        // The fall-through lets a change made before play began be saved in this same update.
        setStatus(vqSaveStatus::idle);
        [[fallthrough]];
    case vqSaveStatus::idle:
        if (!changed_) return;
        // After a failure only a new change or the end of the wait tries again, never every update.
        if (!freshChange_ && retryWait_ > 0) {
            --retryWait_;
            return;
        }
        // A fresh change arrives here with part of the wait left, and that rest is dropped.
        retryWait_ = 0;
        if (requestSave())
            setStatus(vqSaveStatus::saving);
        else
            saveFailed(vqSaveStatus::playError, "refused");
        return;
    case vqSaveStatus::saving:
        if (!jobWaitStep(result, waiting)) {
            // The job was not collected, so nothing else has marked its change as unsaved. No
            // saver was told either, hence the flag is cleared.
            changed_ = true;
            saverTold_ = false;
            saveFailed(vqSaveStatus::playError, "wait");
            return;
        }
        if (waiting) return;
        // A save that failed left the change unsaved (waitJob marked it): 256 tries again later.
        if (result == vqSaveResult::done)
            setStatus(vqSaveStatus::idle);
        else if (result == vqSaveResult::noSpace)
            saveFailed(vqSaveStatus::playNoSpace, failureCause_);
        else if (result == vqSaveResult::brokenBackup || result == vqSaveResult::brokenNoBackup)
            setStatus(vqSaveStatus::broken);
        else
            saveFailed(vqSaveStatus::playError, failureCause_);
        return;
    case vqSaveStatus::broken:
        // The count stands first in the condition so that it rises on every update; behind the key
        // test it would count key presses.
        if (++playWait_ < keyDelay || !key) return;
        setStatus(requestClean() ? vqSaveStatus::playClean : vqSaveStatus::playError);
        return;
    case vqSaveStatus::playClean:
    case vqSaveStatus::playSetup: {
        if (!jobWaitStep(result, waiting)) {
            setStatus(vqSaveStatus::playError);
            return;
        }
        if (waiting) return;
        // Read before setStatus replaces the status. A clean that gives done leads to playSetup, a
        // setup that gives done leads to saving, and a bad result or a refused request ends in
        // playError.
        const bool clean = status_ == vqSaveStatus::playClean;
        const bool next = result == vqSaveResult::done && (clean ? requestSetup() : requestSave());
        setStatus(!next ? vqSaveStatus::playError : clean ? vqSaveStatus::playSetup : vqSaveStatus::saving);
        return;
    }
    case vqSaveStatus::playNoSpace:
    case vqSaveStatus::playError:
        // The key closes the notice and goes no further: the scenes do not update in this update.
        if (++playWait_ < keyDelay || !key || isJobBusy()) return;
        // If an earlier wait for a save failed, that save is settled here: waitJob itself marks it
        // written or unsaved.
        waitJob(1.0f, result); // collects the worker; what it gives is not used
        setStatus(vqSaveStatus::idle);
        retryWait_ = retryUpdates;
        forgetRecordedFault();
        return;
    default: // start-up statuses are not this machine's
        return;
    }
}

void vqSaveStorage::saveFailed(int32_t status, const std::string& cause) {
    // The first playError is shown; a retry failing with the same status is quiet, unless a
    // waiting saver has just been told of it. A different status is shown again, and a save that
    // succeeds resets the memory.
    const bool shown = status != faultShown_ || saverTold_;
    saverTold_ = false;
    logPrintf("svfail:%s,%s", shown ? "shown" : "quiet", cause.c_str());
    if (!shown) {
        // The change is still marked unsaved, so idle tries again once the wait has run out.
        setStatus(vqSaveStatus::idle);
        retryWait_ = retryUpdates;
        return;
    }
    // Recorded with its notice, so the error screen shows the cause beside it until the key.
    if (errorSet("svsave:%s", cause.c_str())) recordedKey_ = "svsave:" + cause;
    faultShown_ = status;
    setStatus(status);
}

void vqSaveStorage::forgetRecordedFault() {
    // Only the storage's own record goes; an error recorded before it stays.
    char text[1024] = {};
    errorText(text, sizeof text);
    // An empty key means the storage has no error of its own on record; otherwise the current text
    // must match in full before it is cleared.
    if (!recordedKey_.empty() && recordedKey_ == text) errorClear();
    recordedKey_.clear();
}

// ---- drawing

vqSaveDrawPlan planSavePrepare(int32_t status, int32_t blinkCounter, const char* line1, const char* line2,
                               vqSaveDrawTarget& target) {
    vqSaveDrawPlan plan;
    const bool startUp =
        (status >= vqSaveStatus::start && status <= vqSaveStatus::noSpace) || status == vqSaveStatus::error;
    if (!startUp) return plan;
    const float s = target.stretch();
    // Nothing is awaited any more in the two final statuses: their texts stand alone.
    if (status != vqSaveStatus::noSpace && status != vqSaveStatus::error && target.hasMarkerImage()) {
        // Each frame lasts two updates: counts 0 and 1 give frame 0, 6 and 7 give frame 3, and 8
        // starts over. With stretch 2 and count 5, frame 2 spans 48 to 72 across.
        const int32_t frame = status == vqSaveStatus::complete ? 4 : (blinkCounter / 2) % 4;
        vqSaveMarkerDraw& m = plan.marker;
        m.shown = true;
        m.left = 12 * s * float(frame);
        m.top = 108 * s;
        m.right = m.left + 12 * s;
        m.bottom = 120 * s;
        // The corner is cut to whole pixels: a stretch of 1.3 gives 20 and 15, not 20.8 and 15.6.
        m.x = std::trunc(16 * s);
        m.y = std::trunc(12 * s);
    }
    const char* texts[2] = {line1, line2};
    for (int i = 0; i < 2; ++i) {
        if (!texts[i] || !*texts[i]) continue;
        // 28 is the marker's left edge, 16, plus its width, 12. The second line keeps its own row
        // even when the first is empty. The plan stores the text pointers, so the texts must
        // outlive it.
        plan.lines[i] = {texts[i], 28 * s, 12 * s + float(i) * target.lineStep()};
    }
    return plan;
}

vqSaveDrawPlan planSaveStatus(const char* line1, const char* line2, vqSaveDrawTarget& target) {
    vqSaveDrawPlan plan;
    const float s = target.stretch();
    const char* texts[2] = {line1, line2};
    for (int i = 0; i < 2; ++i) {
        if (!texts[i] || !*texts[i]) continue;
        // On a screen 640 wide at stretch 1, a text 100 wide starts at 508 and ends at 608.
        const float x = target.screenWidth() - 32 * s - target.textWidth(texts[i]);
        plan.lines[i] = {texts[i], x, 12 * s + float(i) * target.lineStep()};
    }
    return plan;
}

void drawSavePlan(const vqSaveDrawPlan& plan, vqSaveDrawTarget& target) {
    if (plan.marker.shown) target.drawMarker(plan.marker);
    for (const vqSaveLineDraw& line : plan.lines)
        if (line.text) target.drawText(line.text, line.x, line.y);
}

void vqSaveStorage::drawPrepare(vqSaveDrawTarget& target) const {
    drawSavePlan(planSavePrepare(status_, blinkCounter_, line1_, line2_, target), target);
}

void vqSaveStorage::drawStatus(vqSaveDrawTarget& target) const {
    // The status is not passed on, so whatever lines are set get drawn; in idle both are empty and
    // nothing appears.
    drawSavePlan(planSaveStatus(line1_, line2_, target), target);
}
