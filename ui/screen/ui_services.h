#pragma once
// The interface services of the game, one global each. Game initialisation (app/shell/game.cpp)
// makes them in its fixed order and its teardown destroys them in reverse; outside that span they
// are null. The global is the one owner: only the teardown frees one (serviceDestroy).
// The game random source (game_rand.h) and the screen metrics (screen_metrics.h) keep their own
// headers; the word table is the engine's (gWordTable).
//
// Modules above this one reach the interface through these globals; where the interface must call
// up (the sound-effect bank, the save storage, the field), it calls through gUiHooks, a table of
// functions the shell fills at start-up. Every entry has a stand-in until its module is built.

#include <cstdint>

class vqDraw;
class vqFont;
class vqFrames;
class vqScreenLog;
class vqPopMsg;
class vqFadeImage;
class vqScreenFade;
class vqSceneManager;
class vqAreaName;
class vqToolbar;
class vqListCursor;
struct vqInput;

extern vqDraw* gDraw;
extern vqFont* gFont0;
extern vqFont* gFont1;
extern vqFrames* gFrames;
extern vqScreenLog* gScreenLog;
extern vqPopMsg* gPopMsg;
extern vqFadeImage* gFaderA; // texture slot 12, "FIL_field"
extern vqFadeImage* gFaderB; // texture slot 17, "FIL_system"
extern vqScreenFade* gScreenFade;
extern vqSceneManager* gScenes;
extern vqInput* gInput;
extern vqAreaName* gAreaName;
extern vqToolbar* gToolbar; // the game object's, drawn last in every frame
// The frame cursor every selection list shares (frames "blur0" and "blur1").
extern vqListCursor* gListCursor;

// The six debug switches, all off; nothing in the game sets them (tests do).
struct vqDebugFlags {
    bool bgm = false;
    bool invulnerable = false;
    bool showLogs = false;
    bool showInfo = false;
    bool showTouch = false;
    bool god = false;
};
extern vqDebugFlags gDebugFlags;

// Settings of section "game" that the selection lists read.
struct vqListSettings {
    int32_t preDelay = 0;          // sel_pre_delay
    int32_t blurCount = 0;         // blur_num
    int32_t blurAnimationWait = 0; // blur_ani_wt
};
extern vqListSettings gListSettings;

// The calls of the interface into higher modules.
struct vqUiHooks {
    // Marks a sound-effect slot to play once; the bank starts it at the end of the update.
    void (*markSound)(int32_t slot);
    // Stops every sound effect at once (returning from stacked scenes).
    void (*stopAllSounds)();
    // The bank starts and stops the slots marked during this update.
    void (*startMarkedSounds)();
    // The save storage's play status: 256 idle, 257 saving, others hold the scenes.
    int32_t (*savePlayStatus)();
    // The save storage's per-update status machine, and its status lines.
    void (*updateSaveStatus)();
    void (*drawSaveStatus)(vqDraw& draw);
    // The field's debug lines of the last phase change.
    void (*drawPhaseOverlay)(vqDraw& draw);
};
// Stand-ins until the modules fill them: silent, idle (256), nothing drawn.
extern vqUiHooks gUiHooks;
vqUiHooks uiStandInHooks();

// Interface elements mark the sound slots of their actions through this one entry.
void uiMarkSound(int32_t slot);

// Frees a service and clears its global (the teardown's one way to release).
template <class T> void serviceDestroy(T*& service) {
    delete service;
    service = nullptr;
}
