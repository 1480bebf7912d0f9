#pragma once
// Scenes and the scene manager. Every screen of the running game is a scene; the manager holds
// the 15 scenes by index, the record of the current scene with its arguments, and a stack of up
// to 8 saved records so a scene can call another and be returned to. A switch runs the old
// scene's leave at once and the new scene's enter at the start of the next scene update.
//
// The concrete scenes live above this module: the shell gives createScenes a table of makers,
// one per index, that build them.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>

class vqBackImage;
class vqDraw;
class vqFont;
class vqSysRequest;
class vqToolbar;
class znCatalog;
class znPointerSet;
struct vqInput;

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

    char* name = nullptr; // owned; the log line "scene[%s]"
    int32_t argValue = 0;
    char argName[32] = {};
    char argName2[32] = {};
    vqBackImage* backImage = nullptr;
    vqSceneCaption* caption = nullptr;
    znPointerSet* pointers = nullptr;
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
using vqSceneMaker = vqScene* (*)(int32_t index, const vqSceneSetup& setup);

class vqSceneManager {
public:
    vqSceneManager() = default;
    ~vqSceneManager();
    vqSceneManager(const vqSceneManager&) = delete;
    vqSceneManager& operator=(const vqSceneManager&) = delete;

    // The caption, the virtual pointer, the back image (section "backimg") and the 15 scenes.
    bool createScenes(const vqSceneMaker (&makers)[sceneCount], vqInput* input, znPointerSet* pointers,
                      znCatalog& catalog);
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
    // Set by a scene whose fault leaves nothing to play (a room that cannot be entered): the
    // game's running state fails with the recorded error.
    bool playFailed = false;

private:
    void destroyScenes();
};

// The same on the game's manager (gScenes); false when there is none.
bool switchScene(int32_t index, bool clearStack);
bool switchSceneWithArg(int32_t index, bool clearStack, int32_t value);
bool switchToField(const char* name);
bool popScenes(int32_t count);
