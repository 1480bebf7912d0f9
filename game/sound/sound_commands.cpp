/*
 * Turns the runner's sound commands into requests to the music service and the bank, and steps the
 * waits that some of them need. A music command that must wait leaves a state and a counter in
 * vqRunnerMusic and sets stop; runMusicState then advances that state once per update until a
 * handler puts runnerRun back. A load follows a stop request and a bounded wait for it, and a
 * reload adds a second wait that ends in looped play. Effect commands finish within the call.
 */
#include "game/sound/sound_commands.h"

#include "engine/data/error.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"

namespace {
// Updates the music states wait for the service (stop, then the load).
constexpr int32_t musicWaitUpdates = 30;
} // namespace

bool musicLoad(vqBgm& bgm, const char* name, vqRunnerMusic& runner) {
    if (bgm.isCurrent(name)) return true;
    // Asked before the stop, so a refused name leaves the playing music and the runner as they
    // were.
    if (!bgm.requestName(name)) return false;
    bgm.requestStop(0);
    runner.counter = musicWaitUpdates;
    runner.state = runnerMusicStopLoad;
    runner.stop = true;
    return true;
}

bool musicReload(vqBgm& bgm, vqRunnerMusic& runner) {
    if (!bgm.isLoadPending()) return true;
    bgm.requestStop(0);
    runner.counter = musicWaitUpdates;
    runner.state = runnerMusicStopReload;
    runner.stop = true;
    return true;
}

bool musicPlayLooped(vqBgm& bgm) {
    bgm.requestPlay(0, true);
    return true;
}

bool musicPlayOnce(vqBgm& bgm) {
    bgm.requestPlay(0, false);
    return true;
}

bool musicFadeIn(vqBgm& bgm, float seconds) {
    bgm.requestPlay(seconds, true);
    return true;
}

bool musicFadeOut(vqBgm& bgm, float seconds) {
    bgm.requestStop(seconds);
    return true;
}

bool musicStop(vqBgm& bgm) {
    bgm.requestStop(0);
    return true;
}

bool musicVolume(vqBgm& bgm, int32_t percent) {
    // Not clamped here: 50 gives 0.5, and 150 would give 1.5.
    bgm.setVolume(static_cast<float>(percent) / 100.0f);
    return true;
}

bool musicWaitFor(int32_t updates, vqRunnerMusic& runner) {
    runner.hidePageIcon = true;
    runner.counter = updates;
    runner.state = runnerMusicWait;
    runner.stop = true;
    return true;
}

void waitMusic(vqBgm& bgm, vqRunnerMusic& runner) {
    if (runner.counter > 0) --runner.counter;
    // A count of 0 or less ends the wait too: a negative one would wait as long as a looped piece
    // plays, since the service stays busy all that time.
    if (runner.counter <= 0 || !bgm.isBusy()) runner.state = runnerRun;
}

namespace {
// True once the stop has been waited for and the load requested.
bool stopThenLoad(vqBgm& bgm, vqRunnerMusic& runner) {
    if (runner.counter > 0) --runner.counter;
    // The load goes ahead once the service is idle or the counter has run out, even if it is still
    // busy then.
    if (runner.counter > 0 && bgm.isBusy()) return false;
    if (bgm.ready()) bgm.requestLoad();
    return true;
}
} // namespace

void waitMusicStop(vqBgm& bgm, vqRunnerMusic& runner) {
    if (stopThenLoad(bgm, runner)) runner.state = runnerRun;
}

void waitMusicStopReload(vqBgm& bgm, vqRunnerMusic& runner) {
    if (!stopThenLoad(bgm, runner)) return;
    // The load gets a full count of its own, whatever the stop used up.
    runner.counter = musicWaitUpdates;
    runner.state = runnerMusicLoadWait;
}

void waitMusicLoad(vqBgm& bgm, vqRunnerMusic& runner) {
    if (runner.counter > 0) --runner.counter;
    // Tested before the counter, so a load that arrives on the last update still plays instead of
    // recording an error.
    if (bgm.ready() && bgm.loaded()) {
        bgm.requestPlay(0, true);
        runner.state = runnerRun;
        return;
    }
    if (runner.counter <= 0) {
        errorSet("muld");
        runner.state = runnerRun;
    }
}

bool runMusicState(vqBgm& bgm, vqRunnerMusic& runner) {
    switch (runner.state) {
    case runnerMusicStopLoad:
        waitMusicStop(bgm, runner);
        return true;
    case runnerMusicWait:
        waitMusic(bgm, runner);
        return true;
    case runnerMusicStopReload:
        waitMusicStopReload(bgm, runner);
        return true;
    case runnerMusicLoadWait:
        waitMusicLoad(bgm, runner);
        return true;
    default:
        return false;
    }
}

bool effectPlay(vqSe& se, const char* name) {
    se.play(name);
    return true;
}

bool effectLoop(vqSe& se, const char* name) {
    se.loop(name);
    return true;
}

bool effectStopLoop(vqSe& se, const char* name) {
    se.stopLoop(name);
    return true;
}

// Unlike play, loop and stop, this passes the bank's failure on as the command's error.
bool effectVolume(vqSe& se, const char* name, float volume) {
    return se.setVolume(name, volume);
}

bool effectMute(vqSe& se, int32_t on) {
    se.mute = on != 0;
    return true;
}

bool effectLoadExtra(vqSe& se, const char* name) {
    return se.loadExtra(name);
}
