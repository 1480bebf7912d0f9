/*
 * Carries out sound commands by matching the row's code and handing the parameters already read to
 * the music and effect functions. Those functions are not given the reader: its state and music
 * wait counter are copied into a vqRunnerMusic, changed there and copied back. The update of a
 * music wait takes the same path through plain references.
 */
#include "game/script/script_sound.h"

#include "game/script/event_reader.h"
#include "game/sound/sound_commands.h"

#include <cstdlib>
#include <cstring>

namespace {

float decimalOf(const char* text) {
    return std::strtof(text, nullptr);
}

} // namespace

bool runSoundCommand(vqBgm& bgm, vqSe& se, vqScriptCommand& command, vqEventReader& reader) {
    if (!command.entry) return false;
    // Compares exactly four bytes, so the code needs no terminating zero.
    const auto is = [&](const char* code) { return std::memcmp(command.entry->code, code, 4) == 0; };
    vqRunnerMusic music;
    music.state = reader.state();
    music.counter = reader.musicWaitCounter();
    bool done = false;
    if (is("muLd"))
        done = musicLoad(bgm, command.text(0), music);
    else if (is("muRe"))
        done = musicReload(bgm, music);
    else if (is("muLp"))
        done = musicPlayLooped(bgm);
    else if (is("muOc"))
        done = musicPlayOnce(bgm);
    else if (is("muFI") || is("muCo"))
        done = musicFadeIn(bgm, decimalOf(command.text(0)));
    else if (is("muFO"))
        done = musicFadeOut(bgm, decimalOf(command.text(0)));
    else if (is("muSt"))
        done = musicStop(bgm);
    else if (is("muVo"))
        done = musicVolume(bgm, command.number(0));
    else if (is("muWS"))
        done = musicWaitFor(command.number(0), music);
    else if (is("souv"))
        done = effectPlay(se, command.text(0));
    else if (is("soul"))
        done = effectLoop(se, command.text(0));
    else if (is("sous"))
        done = effectStopLoop(se, command.text(0));
    else if (is("sovo"))
        done = effectVolume(se, command.text(0), decimalOf(command.text(1)));
    else if (is("soum"))
        done = effectMute(se, command.number(0));
    else if (is("ldSE"))
        done = effectLoadExtra(se, command.text(0));
    // Written back for a refused command too; a code that matches no row leaves both values as
    // they were. The stop flag is only raised here, so one set earlier survives.
    reader.setState(music.state);
    reader.musicWaitCounter() = music.counter;
    if (music.stop) command.stop = true;
    if (music.hidePageIcon) reader.showPageIcon(false);
    return done;
}

void runMusicWaitState(vqBgm& bgm, int32_t& state, int32_t& counter) {
    vqRunnerMusic music;
    music.state = state;
    music.counter = counter;
    // When the state is not carried on, the event goes back to running, so it cannot hang in the
    // wait.
    if (!runMusicState(bgm, music)) music.state = eventRun;
    state = music.state;
    counter = music.counter;
}
