#pragma once
// The stage cut-scenes play on: three scrolling picture layers, a colour filter over them and a
// few drama units (kind 8) that events spawn. The drama scene resets it when it starts a scene,
// steps it while the event runs and draws it; the game's restart resets it too. Events reach it
// through the drama commands (runDramaCommand).
//
// Positions, speeds and the layers' source rectangle are in screen pixels (base pixels x
// stretch). Layer 2 lies farthest back, layer 0 in front. A wrapped layer keeps its position in
// [0, span) on each axis, so its picture and the copies drawn left of and above it cover the
// screen.

#include "engine/graphics/rect.h"
#include "field/units/field_context.h"
#include "field/units/unit_list.h"

#include <cstdint>

class vqDraw;
class znCatalog;
class vqUnitTypeRegistry;
struct vqInput;
struct vqScriptCommand;

class vqDramaLayer {
public:
    static constexpr int32_t nameBytes = 16;

    vqDramaLayer(int32_t sheet, float screenWidth, float screenHeight);
    // A name of more than 15 bytes fails; an empty or missing one leaves no picture. Position and
    // speed start at 0.
    bool setPicture(const char* name, bool wrap);
    void setScroll(float x, float y);
    // One update's move.
    void advance();
    void draw(vqDraw& context) const;
    float spanX() const { return source.right - source.left; }
    float spanY() const { return source.bottom - source.top; }

    int32_t sheet;
    uint8_t changed = 0;
    uint8_t wrap = 0;
    char pictureName[nameBytes] = {};
    float x = 0, y = 0;
    float speedX = 0, speedY = 0;
    znRectF source;

private:
    void wrapPosition();
};

class vqDramaStage {
public:
    static constexpr int32_t layerCount = 3;
    static constexpr int32_t unitCapacity = 64;
    static constexpr int32_t filterSheet = 12;
    // The draw-context areas of the layers. Each is on a texture of its own, so the layer order
    // of the textures stacks them: layer 2 farthest back, layer 0 in front, as the field's map
    // layers on the same areas.
    static constexpr int32_t layerSheets[layerCount] = {19, 2, 1};

    vqDramaStage() = default;
    ~vqDramaStage() { release(); }
    vqDramaStage(const vqDramaStage&) = delete;
    vqDramaStage& operator=(const vqDramaStage&) = delete;

    // The queue, units, sprite list and layers for a screen of the size (screen pixels); units
    // are made from `registry`. False with "** znMEM **" (nothing kept) when memory runs out.
    bool init(float screenWidth, float screenHeight, float stretch, const vqUnitTypeRegistry* registry);
    void release();
    // No pictures, no speeds, no units, no filter, no sprites.
    void reset();

    bool setLayerPicture(int32_t layer, const char* name, bool wrap);
    bool setLayerScroll(float x, float y, int32_t layer);
    // Layers 0..2; other numbers change nothing.
    void setLayerSpeed(int32_t layer, float speedX, float speedY);
    void setFilter(float red, float green, float blue, float alpha);
    // The drama unit type of that name queued at (x, y); an unknown name queues nothing.
    void queueUnit(const char* typeName, float x, float y);

    // Spawns what is queued, steps the units and fills the sprite list, moves the layers.
    void update(const vqInput* input);
    // The pictures of layers whose name changed; a failed load records "stl:%s".
    bool loadPictures(znCatalog& catalog, vqDraw& context);
    // Black, the layers 0 to 2, the filter while its alpha is above 0, the units' sprites.
    void draw(vqDraw& context, const znRectF& view);

    vqDramaLayer* layers[layerCount] = {};
    float filterRed = 0, filterGreen = 0, filterBlue = 0, filterAlpha = 0;
    vqFieldUnitList units;
    vqSpriteSortList sprites;
    vqSpawnQueue requests;
    vqFieldContext context{};
    const vqUnitTypeRegistry* registry = nullptr;
    float screenWidth = 0, screenHeight = 0, stretch = 1;
};

// The drama commands stil, stiL, stiP, stiM, stiF and stiU on a stage; false for a command of
// another family or a failed layer change (a layer number outside 0..2).
bool runDramaCommand(vqDramaStage& stage, const vqScriptCommand& command);

// The game's stage: made at game init into the game object's slot, freed at teardown.
extern vqDramaStage* gDramaStage;
