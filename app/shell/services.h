#pragma once
// The shell's calls into services that other parts of the game provide, in the order the shell
// reaches them. A call whose service is not there (before game initialisation makes it, after the
// teardown frees it) does nothing, or the least the game needs to go on (said at each).

#include <cstdint>

class vqMainWindow;
class vqDraw;
struct vqGameServices;
class vqScriptSeam;
class vqSectionTexts;
class zniSpeakers;
struct vqGameServices;

// Start-up, after the log: keeps the sound library loaded; true when the audio layer is present.
bool serviceKeepAudioLibrary();
// Start-up, game initialisation: makes the platform service, hands it to the window and runs its
// init; false with the service's name in `name` when init fails.
bool serviceMakeCloud(vqMainWindow& window, const char*& name);
// Activation: the music output pauses while the window is inactive (its buffers fill with silence).
void serviceSetMusicPaused(bool paused);
// Deactivation stops every sound effect at once.
void serviceStopAllSoundEffects();
// Marks a sound-effect slot to play once (the rate change of F3 plays dlg_ok).
void serviceMarkSoundEffect(int32_t slot);
// The bank starts and stops the marked slots, once per update.
void serviceStartMarkedSoundEffects();

// The event sections that give the save storage its status texts: the game's event reader's once
// game initialisation has made it (before that, and after the teardown, none is found).
vqSectionTexts* serviceSectionTexts();
// What the game's event scripts reach (game/script/script_seam.h): the field's script seam over the
// game's field, the music and the sound effects, and the game state and the area banner of the
// owner's slots. The teardown takes the slots away again with the reader.
vqScriptSeam* serviceScriptSeam(const vqGameServices& services);
void serviceScriptSeamForgetsGame();
// The teardown: the script seam lets go of the field before it is freed.
void serviceForgetField();
// The game's script seam answers the rooms' bits and phase, the current slot and the save and slot
// rows from the slots of the game's world and profiles (given at start-up), or from none (null, the
// teardown).
void serviceScriptSeamReachesGame(vqGameServices* services);
// The save storage's play status (256, idle, without a storage); its machine, one step per
// running update with the game buttons pressed in it; its status lines over the game.
int32_t serviceSavePlayStatus();
void serviceUpdateSaveStatus();
void serviceDrawSaveStatus(vqDraw& draw);
// The boot of the game (loading step 3 and the restart): the game-state reset's steps for the
// game state (clearGameStateParts), the script seam bound to the field, then the event files and
// the first room.
bool serviceBootGame();
// The field's debug lines of the last phase change.
void serviceDrawPhaseOverlay(vqDraw& draw);

// The answers to the talk window's questions about units (ui/text/speakers.h): the unit-type rows
// by kind and type id (and by name) from the game's registry, or, until game initialisation makes
// one, from a registry of the same tables of its own; speakers stand where their units are in the
// game's field. Registered with the other seams (seams.h).
zniSpeakers* serviceSpeakers();
