#pragma once
// Scene 8, room play. Its init takes the record's field (made and loaded by game initialisation,
// field/play/game_field.h) and reads section "command"; its update steps the field and handles the
// player's death; its draw queues the field; its pre-draw loads the images the room asks for.
//
// Its update runs the field's event runner while an event runs and carries out the exit request a
// finished event leaves (executeFieldRequest) through the record's requests; its draw adds the
// event windows.
//
// The Menu button opens the system menu or, with menu_btn = command, the command menu of section
// "command": com_num items (1..6) named by com00, com01, ... ("interact", "item", "save", "map",
// "equip", "system"), laid out in com_clmn columns at (com_posx, com_posy) x stretch. Interact
// starts the event of the unit the player stands at (its kind picks the item's word: 18, 16 or 17
// for kinds 1, 2 and 3, else 15), item and equip open the goods listboxes with their explanations,
// save asks through "sureSave" (greyed unless the room allowed it with sav1), map opens the world
// map, system the system menu. After the player's death the game-over menu continues from the
// resume record or starts again.

#include "app/scenes/field_requests.h"
#include "app/scenes/scene_services.h"
#include "game/script/goods_list_box.h"
#include "ui/input/input.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"

#include <cstdint>

// The game buttons the command menu reads: Menu opens it, the arrows move in it and in the lists
// and talks it leads to, OK decides and cancel goes back.
constexpr uint32_t commandMenuButtons =
    buttonMenu | buttonLeft | buttonUp | buttonRight | buttonDown | buttonOk | buttonCancel;

class vqEventExit;
class vqField;
class vqFont;
class vqWorld;

class vqScene_field : public vqGameScene {
public:
    explicit vqScene_field(const vqSceneServices& services);

    enum MenuButton : int32_t { menuNone = 0, menuSystem = 1, menuCommand = 2 };
    enum SubMode : int32_t {
        subPlay = 0,
        subCommandMenu = 1,
        subItems = 2,
        subEquipment = 3,
        subGameOver = 5
    };

    // The command menu's items by type.
    enum CommandItem : int32_t {
        commandInteract = 0,
        commandItem = 1,
        commandSave = 2,
        commandMap = 3,
        commandEquip = 4,
        commandSystem = 5
    };

    // The menus and lists of the scene over the record's field, which it takes, never frees.
    bool init(znCatalog& catalog);
    // "menu_btn": none, system or command; with command also com_num (1..6, "comnum:%s"), com_clmn
    // (at least 1), com_posx, com_posy and the item names ("comna:%s"). A missing key records the
    // section's lookup error.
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
    // opens the system menu (the stack kept) or the command menu; true when it did.
    bool openMenu(const vqInput& input, bool menuAllowed);
    // The command menu over the field: the running event stopped, the interact item's word by the
    // kind of the unit the player may talk to, that unit's event queued, the player halted, the
    // save item greyed unless the room allows saving.
    void openCommandMenu();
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
    // The goods listbox of sub-mode 2 or 3 (none before the lists are made).
    vqGoodsListBox* shownList();

    vqField* field = nullptr;
    // The scenes and profiles the exit requests reach: the record's unless a test gives its own;
    // without any no request is carried out.
    vqFieldRequestSeam* requests = nullptr;
    int32_t menuButton = menuNone;
    int32_t subMode = subPlay;
    // Mode command only: the items' types in their order, the columns and the menu's corner.
    int32_t commandCount = 0;
    int32_t commandTypes[6] = {};
    int32_t commandColumns = 1;
    float commandX = 0, commandY = 0;
    vqSelectList commandMenu;
    // The item and equipment lists as the command menu shows them; made at init over the record's
    // lists (not without them).
    vqGoodsListBox itemList, equipList;
    bool goodsListsMade = false;
    // After the player's death: 0 continue from the resume record, 1 back to the start.
    vqSelectList gameOverMenu;
    int32_t layerPasses = 1;
};

// The scene maker of index 8.
vqScene* makeFieldScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);

// The debug overlays of room play, drawn only with "show info", in the record's font1. Resource
// bars: the use of eleven texture slots' queues, each held at its peak for 60 draws, right-aligned
// from the top; the script buffer's and section table's fill; the lock level, phase counter and
// the first two achievements; and (from the scene manager's overlays, which the shell draws with
// the game's world, font1, stretch and switch) the room and phase of the last phase change.
void drawResourceLoadOverlay(const vqSceneServices& services, vqField& field, vqDraw& context);
void drawResourceLoadBar(const vqSceneServices& services, vqField& field, vqDraw& context, int32_t bar,
                         float y);
void drawLockLevelOverlay(const vqSceneServices& services, const vqField& field, float x, float y);
void drawPhaseOverlay(const vqWorld* world, vqFont* font1, float stretch, bool showInfo);
