#pragma once
// The interface services of the game, one global name each. The game object owns them (its
// services record, app/shell/game_services.h): game initialisation makes them in its fixed order
// and its teardown frees them in its own; outside that span the names are null. A name never owns
// what it points at.
// The game random source (game_rand.h) and the screen metrics (screen_metrics.h) keep their own
// headers; the word table is the engine's (gWordTable).
//
// Modules above this one reach the interface through these globals; where the interface must call
// up (the sound-effect bank, the save storage, the field), it calls through vqUiHooks, an
// interface the shell registers at start-up; a stand-in answers before and after.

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

// The calls of the interface into higher modules: the shell's answers from start-up to the
// teardown (app/shell/seams.cpp), the stand-in before and after.
class vqUiHooks {
public:
    virtual ~vqUiHooks() = default;
    // Marks a sound-effect slot to play once; the bank starts it at the end of the update.
    virtual void markSound(int32_t slot) = 0;
    // Stops every sound effect at once (returning from stacked scenes).
    virtual void stopAllSounds() = 0;
    // The bank starts and stops the slots marked during this update.
    virtual void startMarkedSounds() = 0;
    // The save storage's play status: 256 idle, 257 saving, others hold the scenes.
    virtual int32_t savePlayStatus() = 0;
    // The save storage's per-update status machine, and its status lines.
    virtual void updateSaveStatus() = 0;
    virtual void drawSaveStatus(vqDraw& draw) = 0;
    // The field's debug lines of the last phase change.
    virtual void drawPhaseOverlay(vqDraw& draw) = 0;
};
// Silent, idle (256), nothing drawn; tests derive their doubles from it.
class vqUiStandInHooks : public vqUiHooks {
public:
    void markSound(int32_t) override {}
    void stopAllSounds() override {}
    void startMarkedSounds() override {}
    int32_t savePlayStatus() override { return 256; }
    void updateSaveStatus() override {}
    void drawSaveStatus(vqDraw&) override {}
    void drawPhaseOverlay(vqDraw&) override {}
};
// The hooks in force; uiHooksSet(nullptr) restores the stand-in.
vqUiHooks& uiHooks();
void uiHooksSet(vqUiHooks* hooks);
vqUiHooks& uiStandInHooks();

// Interface elements mark the sound slots of their actions through this one entry.
void uiMarkSound(int32_t slot);
