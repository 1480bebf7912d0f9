#pragma once
// The game's one music service and one sound-effect bank, made at the game object's
// initialisation into the slots it owns (vqGameSound) and freed by its teardown, with the steps of
// the game object that touch them (named by the game object's step numbers). Every function does
// nothing before they exist.

#include "engine/data/owned.h"

#include <cstdint>
#include <memory>

class vqBgm;
class vqSe;
class vqSeUnits;
class vqWaveQueue;
class znCatalog;
class znFolder;

vqBgm* gameBgm();
vqSe* gameSe();

// The owner's two slots: gameBgm and gameSe reach what they hold.
struct vqGameSound {
    vqGameSound();
    ~vqGameSound();
    znOwned<vqBgm> music;
    znOwned<vqSe> effects;
};

// Init step 16: logs "gini[ sound ]", makes both, initialises the bank ("voice init" when it
// fails), then the music service with the catalog ("prep-bgm"). False fails game init. Tests
// hand in recording units and a queue of their own; null ones are the real device's.
bool soundInit(vqGameSound& sound, const znCatalog& catalog, std::unique_ptr<vqSeUnits> units = nullptr,
               vqWaveQueue* queue = nullptr);
// Loading step 1: the bank reads section "se".
bool soundLoadList(const znCatalog& catalog);
// Loading step 2: one slice of at most 0.1 s; `done` once every built-in effect is in.
bool soundLoadSlice(bool& done);
// Loading step 3: mute while the profile folder holds a file "mute-se".
void soundSetMuteFromProfile(const znFolder* profile);
// Scene manager update, after the scenes: the bank carries the marks out.
void soundUpdateEffects();
// Running step 6: the music's update; a failure records "bgm" and the game goes on.
void soundUpdateMusic();
// Restart step 1 (its sound part): every effect stopped, mute off, every volume 1.0.
void soundRestartEffects();
// Restart step 2: the music stopped with a 0.1 s fade, waited for within its bound.
void soundRestartMusic();
// Restart step 8: the extra effects dropped.
void soundDropExtras();
// Teardown step 3: the music's shut-down (the game object sleeps 100 ms after it).
void soundShutdownMusic();
// Teardown step 4: the bank released and deleted.
void soundReleaseEffects(vqGameSound& sound);
// Teardown step 6: the music service released and deleted.
void soundReleaseMusic(vqGameSound& sound);
