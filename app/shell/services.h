#pragma once
// The shell's calls into services that other parts of the game provide, in the order the shell
// reaches them. Each service fills in its own step here; until then a step does nothing and
// succeeds.

#include <cstdint>

class vqMainWindow;

// Start-up, after the log: keeps the sound library loaded; true when the audio layer is present.
bool serviceKeepAudioLibrary();
// Start-up, game initialisation: makes the platform service, hands it to the window and runs its
// init; false with the service's name in `name` when init fails.
bool serviceMakeCloud(vqMainWindow& window, const char*& name);
// Activation: the music output pauses while the window is inactive (its buffers fill with silence).
void serviceSetMusicPaused(bool paused);
// Deactivation stops every sound effect at once.
void serviceStopAllSoundEffects();
// Marks a sound-effect slot to play once (the rate change of F3 plays slot 30).
void serviceMarkSoundEffect(int32_t slot);
