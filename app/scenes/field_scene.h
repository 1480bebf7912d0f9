#pragma once
// Scene 8, room play. Its init makes and loads the game's field (field/play/game_field.h) and reads
// section "command"; its update steps the field and handles the player's death; its draw queues
// the field; its pre-draw loads the images the room asks for.
//
// Its update runs the game's event reader while an event runs and carries out the exit request a
// finished event leaves (executeFieldRequest); its draw adds the event windows. Still to come with
// the menus: the Menu button with the command menu, the item and equipment lists and the game-over
// menu. Their steps are named below and do nothing yet.

#include "app/scenes/core/scene.h"
#include "app/scenes/field_requests.h"
#include "app/ui/select_list.h"

#include <cstdint>

class vqEventExit;
class vqField;

class vqScene_field : public vqScene {
public:
    enum MenuButton : int32_t { menuNone = 0, menuSystem = 1, menuCommand = 2 };
    enum SubMode : int32_t {
        subPlay = 0,
        subCommandMenu = 1,
        subItems = 2,
        subEquipment = 3,
        subGameOver = 5
    };

    // Name "field"; section "command"; the game's field made and loaded.
    bool init(znCatalog& catalog, float screenWidth, float screenHeight);
    // "menu_btn": none, system or command; with command also com_num (1..6, "comnum:%s") and the
    // item names ("comna:%s").
    bool loadCommandMenu(const znCatalog& catalog);

    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool preDraw(znCatalog& catalog, vqDraw& context) override;
    bool draw(vqDraw& context, const znRectF& view) override;
    bool leave() override;
    // The conditions under which the Menu button opens a menu in play, the button aside.
    bool menuMayOpen(bool menuAllowed);
    void onResourcesReloaded() override { subMode = subPlay; }

    bool updatePlay(vqInput& input, vqSysRequest& request);
    // The runner's update while an event runs; true when its exit request was carried out (then
    // the field does not step in this update).
    bool updateEvents(vqInput& input, vqSysRequest& request);
    // Step 6 of play: a new press of Menu, with both faders off and no event above priority 1,
    // opens the system menu (the stack kept); true when it did.
    bool openMenu(const vqInput& input, bool menuAllowed);
    // The exit request of a finished event: 1 a room, 2 the world map, 3 drama, 4 back from the
    // world link, 6 save slots, 7 title (or save slots), 8 save slots with names, 10 manual,
    // 11 reload; 5, 9 and others ask for nothing. True when it was carried out. A room that cannot be
    // entered fails play (the scene manager's playFailed).
    bool executeFieldRequest(const vqEventExit& exit);
    // The room loaded (its play state reset or not), the player placed, its event file and label.
    bool enterRoom(const char* room, bool reset, const char* place, int32_t mode, int32_t direction,
                   const char* label);
    bool updateCommandMenu(vqInput& input);
    bool updateItemList(vqInput& input, vqSysRequest& request);
    bool updateEquipList(vqInput& input, vqSysRequest& request);
    bool updateGameOverMenu(vqInput& input, vqSysRequest& request);

    vqField* field = nullptr;
    // The scenes and profiles the exit requests reach: the game's unless a test gives its own.
    vqFieldRequestSeam* requests = &gameFieldRequests();
    int32_t menuButton = menuNone;
    int32_t subMode = subPlay;
    int32_t commandItems = 0;
    int32_t commandTypes[6] = {};
    // After the player's death: 0 continue from the resume record, 1 back to the start.
    vqSelectList gameOverMenu;
    int32_t layerPasses = 1;
};

// The scene maker of index 8.
vqScene* makeFieldScene(int32_t index, const vqSceneSetup& setup);
