#pragma once
// The sound commands of the scripts over the music service and the effect bank: the parameters
// read by the reader, the logic of game/sound/sound_commands.h, and the runner's music waits.

#include <cstdint>

class vqBgm;
class vqSe;
class vqEventReader;
struct vqScriptCommand;

// False for a refused name or volume, or a row that is not a sound command.
bool runSoundCommand(vqBgm& bgm, vqSe& se, vqScriptCommand& command, vqEventReader& reader);
// One update of a music wait state (21 to 24).
void runMusicWaitState(vqBgm& bgm, int32_t& state, int32_t& counter);
