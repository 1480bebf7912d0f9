#pragma once
// The one object of room play: the player and its two companions, the unit pools, the spawn queue
// and the room's placements, the three map layers, the camera, the meters, the stopwatch, the
// letterbox, the colour overlay and the credits, and the bookkeeping that events and saving read.
// Its context (`vqFieldContext`) is what every unit behaviour receives. Made once by game
// initialisation (game_field.h), loaded from section "field" with the services it reaches
// (field_services.h), then rooms are loaded into it (room.h), it is stepped once per update and
// drawn once per frame (field_step.h).
//
// Section "field", every key required: grid_w, grid_h (the cell size), guide_x, guide_y (field
// cells per world-map cell), max_npc, max_blt, max_ptc, max_ntf (pool sizes), fllr_mv (the
// silhouette's speed, 0 none), crnr_gap, put_sort ("y" sorts sprites by depth), mpc_life
// ("default" or "integer"), map_max_x, map_max_y (the largest room in cells) and dead_stun (the
// updates frozen after the player dies). A value that would divide by zero, make a negative pool
// or freeze the field for good fails the load naming its key ("field.ini(grid_w)"); so does a
// size no room could use.

#include "field/hud/meter.h"
#include "field/hud/stopwatch.h"
#include "field/play/camera/camera_focus.h"
#include "field/play/field_services.h"
#include "field/play/fllr.h"
#include "field/play/room/map_layer.h"
#include "field/units/field_context.h"
#include "field/units/passes.h"
#include "field/units/unit_list.h"
#include "ui/draw/letterbox.h"
#include "ui/text/credits.h"

#include <cstdint>

class znCatalog;
class vqFieldEvents;
class vqUnitOutside;
struct vqRoom;

constexpr int32_t roomUnitCapacity = 1024;
constexpr int32_t spawnQueueCapacity = 128;
constexpr int32_t fieldPartsPerUnit = 2;

struct vqLayerScroll {
    float x = 0, y = 0, vx = 0, vy = 0;
};

// Where play resumes after a load: valid, room, label, position and facing. Its stored form
// (52 bytes) is room.h's.
struct vqRestartPoint {
    uint8_t valid = 0;
    char room[16] = {};
    char label[16] = {};
    float x = 0, y = 0;
    int32_t direction = 0;
};

struct vqFieldLayerHeader {
    char image[16] = {};
    uint8_t param = 0;
    uint8_t scrollType = 0;
};

// The header of a room file.
struct vqFieldHeader {
    char room[32] = {};
    char backImage[16] = {};
    uint8_t red = 0, green = 0, blue = 0;
    vqFieldLayerHeader layers[3];
};

// Field flags.
constexpr int32_t fieldSaveAllowed = 0x1;

// A debug resource bar's held peak: a new peak holds for 60 draws.
struct vqLoadBarPeak {
    int32_t percent = 0;
    int32_t hold = 0;
};
constexpr int32_t loadBarCount = 11;

class vqField {
public:
    vqField();
    ~vqField() { release(); }
    vqField(const vqField&) = delete;
    vqField& operator=(const vqField&) = delete;

    // Reads section "field" and builds everything; the services are those it keeps, the outside
    // and the event seam the ones units and rooms reach the game through, the screen size the
    // view's. On failure the field is released.
    bool load(const znCatalog& catalog, const vqFieldServices& services, vqUnitOutside* outside,
              vqFieldEvents* events, float screenWidth, float screenHeight);
    void release();
    // "- max units -" and the high-water mark of each list, then release.
    void shutdown();
    // A new game or a save load: the player and companions fresh, the camera on the player,
    // stopwatch, counters, letterbox, overlay, silhouette and stored npcs cleared. False (the
    // player's error recorded) when the player could not be made; no room loads until it is.
    bool resetPlayState();

    bool setBackImage(const char* name);
    bool setMapImage(int32_t layer, const char* name, int32_t param);

    // The meters take their bound values as shown; the dead-stun countdown ends.
    void resetMeters();
    void bindGaugeMeter(const int16_t* value, const int16_t* maximum);
    bool unbindGaugeMeter(const int16_t* value);
    bool restartCredits();

    // The camera's bounds and fixed axes from layer 0's size and the screen.
    void setCameraBounds();
    // Moves every live unit of the lists, the player and companions and the queued requests.
    int32_t shiftAll(float dx, float dy);
    void removeParticlesOfType(int32_t typeId);
    bool getRoomName(const char*& out) const;
    // View mode 2 becomes 0; the camera follows the player with the default offset.
    void resetCameraFocus(bool snap);
    // The unit pools as the unit passes take them.
    vqUnitPools pools();

    int32_t guideX = 20, guideY = 22;
    vqSpriteSortList sprites;
    vqFieldUnitHandle playerHandle, armHandle, aerHandle;
    vqFieldUnit player{}, arm{}, aer{};
    vqFieldUnitList blt, npc, storedNpc, ptc, ntf;
    vqFllr* fllr = nullptr; // owned; only with fllr_mv
    vqMapLayer layers[3];
    vqLayerScroll scrolls[3];
    vqSpawnQueue roomUnits; // the current room's placements
    vqSpawnQueue spawnQueue;
    vqCameraFocus camera;
    vqStopwatch stopwatch;
    vqEnemyCounter enemies{};
    vqDotCounter dots{};
    vqLetterbox letterbox;
    vqOverlayRect overlay;
    vqMeter playerMeter, gaugeMeter, beatMeter;
    vqCredits credits;
    vqRoom* room = nullptr; // the world's; not owned
    int32_t killAllState = 0, killAllCounter = 0;
    int32_t phaseCounter = 0;
    vqFieldContext context{};
    vqRestartPoint restart;
    int32_t flags = 0;
    float transferX = 0, transferY = 0;
    char backImage[16] = {};
    char pendingLabel[32] = {};
    vqFieldHeader header;
    bool reloadLayer[3] = {};
    bool reloadBack = false;
    bool hudShown = false;
    bool playerInitFailed = false; // the last play reset could not make the player
    int32_t deadStunCountdown = 0, deadStun = 0;
    int32_t highWater[4] = {}; // npc, blt, ptc, ntf
    vqLoadBarPeak loadBars[loadBarCount]; // the debug resource bars; a room load resets them

    // Section "field" values the loaded field keeps.
    float cellW = 0, cellH = 0;
    int32_t maxNpc = 0, maxBlt = 0, maxPtc = 0, maxNtf = 0;
    float fllrSpeed = 0;
    float cornerGap = 0;
    bool sortSprites = false;
    int32_t mapMaxX = 0, mapMaxY = 0;
    float screenWidth = 0, screenHeight = 0;
    bool loaded = false;

    const znCatalog* catalog = nullptr;
    vqFieldServices services;
    vqUnitOutside* outside = nullptr;
    vqFieldEvents* events = nullptr;
};

// The images an event loads by key: "V" the back image, "M0", "M1", "M2" the image of map layer
// 0, 1, 2 with its parameter (each reloaded before the next draw); any other key does nothing.
bool setFieldImageByKey(vqField& field, const char* key, const char* name, int32_t param);
