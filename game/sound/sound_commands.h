#pragma once
// What the event runner's sound commands and music wait states do, over the music service and the
// sound-effect bank. The runner parses the parameters and keeps its own fields; it hands these
// functions the part of its state they change. A false result is the command's error (the runner
// records its "EVER ..." line and enters its error state).

#include <cstdint>

class vqBgm;
class vqSe;

// The runner's states that the music commands enter and leave.
enum : int32_t {
    runnerRun = 9,
    runnerMusicStopLoad = 21,   // muLd
    runnerMusicWait = 22,       // muWS
    runnerMusicStopReload = 23, // muRe
    runnerMusicLoadWait = 24,
};

// The runner's fields the music commands touch.
struct vqRunnerMusic {
    int32_t state = runnerRun;
    int32_t counter = 0;       // the music wait counter
    bool stop = false;         // the scan ends for this update
    bool hidePageIcon = false; // muWS hides the message text's page icon
};

// Music.
bool musicLoad(vqBgm& bgm, const char* name, vqRunnerMusic& runner); // muLd
bool musicReload(vqBgm& bgm, vqRunnerMusic& runner);                 // muRe
bool musicPlayLooped(vqBgm& bgm);                                    // muLp
bool musicPlayOnce(vqBgm& bgm);                                      // muOc
bool musicFadeIn(vqBgm& bgm, float seconds);                         // muFI, muCo
bool musicFadeOut(vqBgm& bgm, float seconds);                        // muFO
bool musicStop(vqBgm& bgm);                                          // muSt
bool musicVolume(vqBgm& bgm, int32_t percent);                       // muVo
bool musicWaitFor(int32_t updates, vqRunnerMusic& runner);           // muWS

// The wait states, once per update: each sets the runner's next state.
void waitMusic(vqBgm& bgm, vqRunnerMusic& runner);           // 22
void waitMusicStop(vqBgm& bgm, vqRunnerMusic& runner);       // 21
void waitMusicStopReload(vqBgm& bgm, vqRunnerMusic& runner); // 23
void waitMusicLoad(vqBgm& bgm, vqRunnerMusic& runner);       // 24
// The handler of a music state; false for any other state.
bool runMusicState(vqBgm& bgm, vqRunnerMusic& runner);

// Sound effects. souv, soul and sous never fail the command.
bool effectPlay(vqSe& se, const char* name);                 // souv
bool effectLoop(vqSe& se, const char* name);                 // soul
bool effectStopLoop(vqSe& se, const char* name);             // sous
bool effectVolume(vqSe& se, const char* name, float volume); // sovo
bool effectMute(vqSe& se, int32_t on);                       // soum
bool effectLoadExtra(vqSe& se, const char* name);            // ldSE
