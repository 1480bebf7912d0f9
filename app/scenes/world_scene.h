#pragma once
// Scene 9, "world": the world map. The rooms on their grid with the player's marker, browsing
// with a pop-over naming the room under the cursor, the animations events ask for (flying to a
// room, opening a neighbour, storing an artifact), and the ways back into the field.
//
// Pictures: "mptWorld" in area 1 (the scene's back rectangle 0, the world's back rectangle, the
// room tiles, the holes and the symbols), "fuWorld" on texture 6, area 12 (the units and the
// shadow). The event file of the map is "island": "islaGoField", "islaSkip" and the pop-over texts
// "rm-<room>".

#include "app/scenes/scene_services.h"
#include "field/world/world_units.h"
#include "ui/draw/back_image.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"

#include <cstdint>
#include <memory>

class vqWorld;
class vqEventExit;
class vqFont;
class vqFrames;

// The box naming the room under the cursor: it grows from the room's centre to its place.
struct vqWorldPopover {
    enum State : int32_t { closed = 0, opening = 1, open = 2 };
    // A text of 32 bytes or more records "popov:%s" and closes it; none closes it.
    bool show(float x, float y, const char* text);
    void update();
    // The text in `font` over frame 0 of `frames`; nothing without the font.
    void draw(vqDraw& context, vqFont* font, vqFrames* frames) const;

    znRectF box; // info_rect: its size; placed centred above the point
    int32_t openFrames = 0;
    bool tail = false, morph = false;
    int32_t state = closed;
    int32_t timer = 0;
    float startX = 0, startY = 0, x = 0, y = 0, currentX = 0, currentY = 0;
    char text[32] = {};
};

class vqScene_world : public vqGameScene {
public:
    explicit vqScene_world(const vqSceneServices& given) : vqGameScene(given) {}

    enum Mode : int32_t {
        modeStoreArtifact = 1,
        modeEnterBySide = 2,
        modeFly = 3,
        modeBrowse = 4,
        modeMenu = 5,
        modeToRoom = 6,
        modeArtifactStored = 7,
        modeGoField = 8,
        modeSkip = 9
    };

    bool init();
    bool onArguments() override;
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    void setMode(int32_t newMode);
    // Direction buttons move the cursor room, OK decides and cancel (when allowed) cancels; the
    // view follows the cursor.
    void updateWorldCursor(const vqInput& input);
    void updateWorld();
    void clampWorldCamera(float& x, float& y) const;
    // The room exit requests of a world-map event (types 1 and 4); false when a room fails.
    bool serveExit(const vqEventExit& exit, bool& served);
    // Fader B covers the screen, then room play starts the label.
    void returnToField(const char* label);
    // Loads the named room into the field; false when it cannot be entered (the map stays, under
    // the error), and play stops too when the load had already emptied the room it left.
    bool enterWorldRoom(const char* roomName, bool reset);
    // After a good load the room is played even where the player could not be placed.
    void placeOrLog(const char* place, int32_t placement, int32_t direction);

    int32_t mode = modeBrowse;
    bool eventStarted = false;
    int32_t counter = 0;
    bool travelAllowed = false;
    bool backToField = false;
    bool cancelAllowed = true;
    bool allRooms = false; // the cursor reaches closed rooms too (value 0)
    // The browse result: 0 none, 1 decided, 2 cancelled.
    int32_t browseResult = 0;
    vqRoom* lastCursor = nullptr;
    float scrollX = 0, scrollY = 0;
    vqSelectList sceneMenu;
    vqBackImage worldBack;
    vqWorldPopover popover;
    std::unique_ptr<vqWorldUnits> units;
};

vqScene* makeWorldScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
