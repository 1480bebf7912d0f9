#pragma once
// Scene 8, room play. Its init makes and loads the game's field (field/play/game_field.h) and reads
// section "command"; its update steps the field and handles the player's death; its draw queues
// the field; its pre-draw loads the images the room asks for.
//
// Still to come with the event runner and the input bindings: the runner's update and the exit
// requests of finished events (updateEvents, executeFieldRequest), the Menu button with the
// command menu, the item and equipment lists, the game-over menu and the event windows. Their steps
// are named below and do nothing yet.

#include "app/scenes/core/scene.h"

#include <cstdint>

class vqField;
struct vqEventExit;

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
    bool executeFieldRequest(const vqEventExit& exit);
    bool updateCommandMenu(vqInput& input);
    bool updateItemList(vqInput& input, vqSysRequest& request);
    bool updateEquipList(vqInput& input, vqSysRequest& request);
    bool updateGameOverMenu(vqInput& input, vqSysRequest& request);

    vqField* field = nullptr;
    int32_t menuButton = menuNone;
    int32_t subMode = subPlay;
    int32_t commandItems = 0;
    int32_t commandTypes[6] = {};
    int32_t layerPasses = 1;
};

// The scene maker of index 8.
vqScene* makeFieldScene(int32_t index, const vqSceneSetup& setup);
