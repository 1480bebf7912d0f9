#pragma once
// The services the game object owns, one slot each, in the order game initialisation makes them.
// Each slot is bound to the global name the rest of the game reaches the service by: the init step
// that makes a service sets its name, the teardown step that frees it clears it (engine/data/
// owned.h). The teardown frees them row by row in its own order (game.cpp); what a failed
// initialisation left made is freed the same way.

#include "engine/data/owned.h"
#include "field/play/game_field.h"
#include "game/script/game_script.h"
#include "game/sound/game_sound.h"
#include "game/state/game_rand.h"

class vqAchievements;
class vqAreaName;
class vqDraw;
class vqDramaStage;
class vqFadeImage;
class vqFlags;
class vqFont;
class vqFrames;
class vqGoodsList;
class vqIntegers;
class vqLastTime;
class vqListCursor;
class vqPopMsg;
class vqProfiles;
class vqSaveStorage;
class vqSceneManager;
class vqScreenFade;
class vqScreenLog;
class vqToolbar;
class vqUnitTypeRegistry;
class vqWorld;
class znRand16;
struct vqInput;
struct vqPlayTime;

struct vqGameServices {
    vqGameServices();
    ~vqGameServices();
    vqGameServices(const vqGameServices&) = delete;
    vqGameServices& operator=(const vqGameServices&) = delete;

    znOwned<vqFadeImage> faderA, faderB;          // 1
    znOwned<vqDraw> draw;                         // 3
    znOwned<vqFrames> frames;                     // 6
    znOwned<vqListCursor> listCursor;             // 7
    znOwned<vqFont> font0, font1;                 // 8
    znOwned<vqAreaName> areaName;                 // 9
    znOwned<vqIntegers> integers;                 // 10
    znOwned<vqAchievements> achievements;         // 11
    vqGameSound sound;                            // 16: music and sound effects
    znOwned<vqInput> input;                       // 17
    znOwned<znRand16> random;                     // 19
    znOwned<vqPlayTime> playTime;                 // 20
    vqGameRandBags randomBags;                    // loading step 1
    znOwned<vqSaveStorage> saveStorage;           // 21
    znOwned<vqUnitTypeRegistry> unitTypes;        // 22
    znOwned<vqToolbar> toolbar;                   // 23
    vqGameEventReader eventReader;                // 24: the reader and its talk window
    znOwned<vqScreenLog> screenLog;               // 25
    znOwned<vqFlags> globalFlags;                 // 26
    znOwned<vqFlags> userFlags;                   // 26, made anew by the restart
    znOwned<vqPopMsg> popMsg;                     // 27
    znOwned<vqDramaStage> dramaStage;             // 28
    znOwned<vqWorld> world;                       // 29
    znOwned<vqGoodsList> items, artifacts, equip; // 30
    znOwned<vqLastTime> lastTime;                 // 33
    znOwned<vqProfiles> profiles;                 // 34
    znOwned<vqScreenFade> screenFade;             // 35
    vqGameField field;                            // 36, before the scenes
    znOwned<vqSceneManager> scenes;               // 36
};
