#pragma once
// Scenes and the scene manager. Every screen of the running game is a scene; the manager holds
// the 15 scenes by index, the record of the current scene with its arguments, and a stack of up
// to 8 saved records so a scene can call another and be returned to. A switch runs the old
// scene's leave at once and the new scene's enter at the start of the next scene update.
//
// The concrete scenes live above this module: the shell gives createScenes a table of makers,
// one per index, that build them, and the interface services the manager draws and steps with.
// Each scene is registered with the manager that made it and switches scenes through it.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>
#include <functional>

class vqBackImage;
class vqDraw;
class vqFadeImage;
class vqFont;
class vqFrames;
class vqPopMsg;
class vqSceneManager;
class vqScreenFade;
class vqScreenLog;
class vqSysRequest;
class vqToolbar;
class znCatalog;
class znPointerSet;
struct vqDebugFlags;
struct vqInput;
struct vqScreenMetrics;

enum vqSceneIndex : int32_t {
    sceneAuto = 0,
    sceneDebugBgm = 1,
    sceneDebugFlags = 2,
    sceneDebugMenu = 3,
    sceneDebugParams = 4,
    sceneDebugInteger = 5,
    sceneDrama = 6,
    sceneSlotOperations = 7,
    sceneField = 8,
    sceneWorld = 9,
    sceneKeyConfig = 10,
    sceneLanguage = 11,
    sceneManual = 12,
    sceneSystemMenu = 13,
    sceneSlots = 14,
};
constexpr int32_t sceneCount = 15;
constexpr int32_t sceneStackLimit = 8;
constexpr int32_t sceneNameLimit = 31; // characters of a text argument
// The scene names of the log line "scene[%s]", by index.
extern const char* const sceneNameTable[sceneCount];

// The caption box shared by all scenes: a word in font0 in frame 3 ("subject"), sliding in from
// the left.
class vqSceneCaption {
public:
    void setWord(int32_t word);
    void hide() { shown = false; }
    // One update of the slide: a twelfth of the full width until x reaches the padding.
    void slide();
    void draw(vqDraw& context);

    vqFont* font = nullptr;
    vqFrames* frames = nullptr; // frame 3 is drawn from them when hasFrame
    float stretch = 1;
    float padX = 0, padY = 0;
    bool hasFrame = false;
    int32_t word = 0;
    const char* text = "";
    float x = 0, y = 0;
    bool shown = false;
    float fullWidth = 0;
};

// A pointer that the direction buttons steer, on in the debug scenes 2..5 only; ok holds a point
// of the pointer set at its place.
class vqVirtualPointer {
public:
    void update(const vqInput& input);
    void draw(vqDraw& context) const;
    // Off, releasing the point it holds.
    void turnOff();

    int32_t area = areaCursor;
    bool on = true;
    // The screen it stays on, in base pixels, and the stretch of its picture.
    float screenWidth = 0, screenHeight = 0, stretch = 1;
    float x = 0, y = 0;
    int32_t frames = 0;
    bool pressed = false;
    znPointerSet* pointers = nullptr;
};

class vqScene {
public:
    virtual ~vqScene();
    // After new arguments were stored.
    virtual bool onArguments() { return true; }
    virtual bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption);
    virtual bool update(vqInput& input, vqSysRequest& request);
    virtual bool preDraw(znCatalog& catalog, vqDraw& context);
    virtual bool draw(vqDraw& context, const znRectF& view);
    virtual bool leave() { return true; }
    virtual void onResourcesReloaded() {}

    // Names of 32 or more characters record "snov:%s" and fail; empty or missing ones clear.
    bool setArguments(const char* name, const char* name2, int32_t value);
    // The first update of a press of the first pointer point, with its position.
    bool takeClick(float& x, float& y);
    // The manager's switches of the same names, on the manager the scene is registered with;
    // false without one.
    bool switchScene(int32_t index, bool clearStack);
    bool switchSceneWithArg(int32_t index, bool clearStack, int32_t value);
    bool switchToField(const char* name);
    bool popScenes(int32_t count);

    char* name = nullptr; // owned; the log line "scene[%s]"
    int32_t argValue = 0;
    char argName[32] = {};
    char argName2[32] = {};
    vqBackImage* backImage = nullptr;
    vqSceneCaption* caption = nullptr;
    znPointerSet* pointers = nullptr;
    vqSceneManager* manager = nullptr; // the one that made it, set as it is registered
    bool clickLatch = false;
};

struct vqSceneEntry {
    int32_t index = 0;
    vqScene* scene = nullptr;
    int32_t value = 0;
    char name[32] = {};
    char name2[32] = {};
};

// What a scene maker gets; each scene takes what its initialisation needs.
struct vqSceneSetup {
    znCatalog* catalog = nullptr;
    vqInput* input = nullptr;
    znPointerSet* pointers = nullptr;
};
// Builds the scene of one index (its name set), or null with the error recorded.
using vqSceneMaker = std::function<vqScene*(int32_t index, const vqSceneSetup& setup)>;

// What the manager draws and steps with beside its scenes: the caption's font and frames, the
// screen the virtual pointer stays on, the faders it steps after the scene, the screen log, the
// pop-up and the screen fade over every scene, and the debug switch that shows the log. Made by
// the shell from the services it owns; what is absent is neither stepped nor drawn.
struct vqSceneManagerServices {
    const vqScreenMetrics* metrics = nullptr;
    vqFont* font0 = nullptr;
    vqFrames* frames = nullptr;
    vqFadeImage* faderA = nullptr;
    vqFadeImage* faderB = nullptr;
    vqScreenLog* screenLog = nullptr;
    vqPopMsg* popMsg = nullptr;
    vqScreenFade* screenFade = nullptr;
    const vqDebugFlags* debugFlags = nullptr;
};

class vqSceneManager {
public:
    vqSceneManager() = default;
    ~vqSceneManager();
    vqSceneManager(const vqSceneManager&) = delete;
    vqSceneManager& operator=(const vqSceneManager&) = delete;

    // The caption, the virtual pointer, the back image (section "backimg") and the 15 scenes, each
    // registered with this manager; the services are kept for the manager's own steps.
    bool createScenes(const vqSceneMaker (&makers)[sceneCount], const vqSceneManagerServices& services,
                      vqInput* input, znPointerSet* pointers, znCatalog& catalog);
    // A bad index fails before anything changes ("overstk: %d" from the callers below).
    bool select(int32_t index, bool clearStack);
    bool selectNamed(int32_t index, bool clearStack, const char* name, const char* name2, int32_t value);
    bool switchScene(int32_t index, bool clearStack);
    bool switchSceneWithArg(int32_t index, bool clearStack, int32_t value);
    bool switchToField(const char* name);
    // Back to the scene stacked `count` levels down; fewer entries record "scn stck udr:%d" and
    // change nothing.
    bool popScenes(int32_t count);
    // A ninth entry records "scn stck ovr:%d" and is dropped.
    bool push(const vqSceneEntry& entry);
    bool pop(vqSceneEntry& out);

    // Once per running update, and once per frame. Every scene enter sets the toolbar's mode (when
    // there is one): switched off in the debug scenes, else hidden.
    void update(vqDraw& context, vqInput& input, vqToolbar* toolbar, vqSysRequest& request);
    void draw(vqDraw& context, const znRectF& view);
    void callResourcesReloaded();

    vqScene* scene(int32_t index) const { return index >= 0 && index < sceneCount ? scenes[index] : nullptr; }
    vqScene* current() const { return entry.scene; }

    vqScene* scenes[sceneCount] = {};
    vqScene* lastUpdated = nullptr;
    bool clearStackPending = false;
    vqSceneEntry entry;
    vqSceneEntry stack[sceneStackLimit];
    int32_t depth = 0;
    bool pending = false;
    vqBackImage* backImage = nullptr; // owned
    vqVirtualPointer pointer;
    vqSceneCaption caption;
    znCatalog* catalog = nullptr;
    vqSceneManagerServices services;
    // Set by a scene whose fault leaves nothing to play (a room load that failed after it emptied
    // the room it left): the game's running state fails with the recorded error.
    bool playFailed = false;

private:
    void destroyScenes();
    bool showLogs() const;
};
