/*
 * Holds the state of a cut-scene's pictures, filter and units and turns it into draw calls.
 * Commands only store: they set layer fields and the filter, or queue a unit. The next update
 * spawns the queued units, steps them, rebuilds the sprite list and moves the layers; loadPictures
 * then fetches pictures flagged as changed, and draw reads the result. init builds the layers and
 * lists these steps work on, and release takes them down again.
 */
#include "field/play/events/drama_stage.h"

#include "engine/data/error.h"
#include "field/play/field.h"
#include "field/units/type_registry.h"
#include "game/script/script_seam.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/texture_slots.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

vqDramaStage* gDramaStage = nullptr;

namespace {

// A position in [0, span): the remainder, so a value beyond one span lands inside too.
float wrapped(float value, float span) {
    // A span of zero or less gives no range to wrap into, and fmod by 0 would yield NaN, so the
    // value goes back as it came.
    if (!(span > 0)) return value;
    // fmod keeps the sign of the value: -1000 over 320 leaves -40, and adding the span gives 280.
    float r = std::fmod(value, span);
    if (r < 0) r += span;
    return r < span ? r : 0; // -tiny + span rounds up to the span itself
}

} // namespace

// ---- vqDramaLayer

vqDramaLayer::vqDramaLayer(int32_t sheetIndex, float screenWidth, float screenHeight)
    : sheet(sheetIndex), source{0, 0, screenWidth, screenHeight} {}

bool vqDramaLayer::setPicture(const char* name, bool wrapOn) {
    // Tested before anything is written, so a refused name leaves the old picture, position and
    // speed in place.
    if (name && std::strlen(name) >= nameBytes) return false;
    pictureName[0] = '\0';
    x = y = speedX = speedY = 0;
    changed = 0;
    if (name && name[0]) {
        std::strcpy(pictureName, name);
        // Set even when the name is the one already held, so the picture is loaded again.
        changed = 1;
    }
    wrap = wrapOn ? 1 : 0;
    return true;
}

void vqDramaLayer::wrapPosition() {
    // An unwrapped layer keeps its position as given, however far off the screen.
    if (!wrap) return;
    x = wrapped(x, spanX());
    y = wrapped(y, spanY());
}

void vqDramaLayer::setScroll(float toX, float toY) {
    x = toX;
    y = toY;
    wrapPosition();
}

void vqDramaLayer::advance() {
    // At x 318 with speed 3 a wrapped layer of span 320 reaches 321 and is stored at 1.
    x += speedX;
    y += speedY;
    wrapPosition();
}

void vqDramaLayer::draw(vqDraw& context) const {
    if (!pictureName[0]) return;
    context.put(x, y, sheet, source);
    if (!wrap) return;
    // Counts on the position being in [0, span): the picture then leaves a strip free only at the
    // left and top, which copies one span back fill. At (310, 5) on 320 by 240 the four puts are
    // at (310, 5), (-10, 5), (310, -235) and (-10, -235).
    const float w = spanX(), h = spanY();
    if (x > 0) {
        context.put(x - w, y, sheet, source);
        if (y > 0) {
            context.put(x, y - h, sheet, source);
            context.put(x - w, y - h, sheet, source);
        }
    } else if (y > 0) {
        context.put(x, y - h, sheet, source);
    }
}

// ---- vqDramaStage

constexpr int32_t vqDramaStage::layerSheets[layerCount];

bool vqDramaStage::init(float width, float height, float screenStretch, const vqUnitTypeRegistry* types) {
    // Frees what an earlier init made, so a second call does not leak the layers.
    release();
    screenWidth = width;
    screenHeight = height;
    stretch = screenStretch;
    registry = types;
    // The chain stops at the first failure and no layer is made after it; release below then
    // clears the part that was built.
    bool ok = requests.alloc(unitCapacity) && units.init(unitCapacity, fieldPartsPerUnit) &&
              sprites.init(unitCapacity, 0);
    for (int32_t i = 0; ok && i < layerCount; ++i) {
        layers[i] = new (std::nothrow) vqDramaLayer(layerSheets[i], width, height);
        if (!layers[i]) {
            errorSet("** znMEM **");
            ok = false;
        }
    }
    if (!ok) {
        release();
        return false;
    }
    filterRed = filterGreen = filterBlue = filterAlpha = 0;
    context = vqFieldContext{};
    context.unitTypes = types;
    // The units' boxes and frames are scaled as in the field; what they spawn joins the queue.
    context.stretch = stretch;
    // Points into this stage itself, so the context is good only while the stage stays at its
    // address; the class cannot be copied.
    context.spawnQueue = &requests;
    return true;
}

void vqDramaStage::release() {
    units.release();
    sprites.release();
    requests.release();
    // The pointers are nulled after the delete, so init, a failed init and the destructor may each
    // call this in turn.
    for (vqDramaLayer*& layer : layers) {
        delete layer;
        layer = nullptr;
    }
}

void vqDramaStage::reset() {
    for (vqDramaLayer* layer : layers)
        if (layer) layer->setPicture(nullptr, false);
    if (units.units) units.freeAll();
    // Alpha alone switches the filter off; the three colours keep their last values.
    filterAlpha = 0;
    sprites.clear();
}

bool vqDramaStage::setLayerPicture(int32_t layer, const char* name, bool wrap) {
    // The number can come straight from an event, so its range is tested before it is used as an
    // index.
    if (layer < 0 || layer >= layerCount || !layers[layer]) return false;
    return layers[layer]->setPicture(name, wrap);
}

bool vqDramaStage::setLayerScroll(float x, float y, int32_t layer) {
    if (layer < 0 || layer >= layerCount || !layers[layer]) return false;
    layers[layer]->setScroll(x, y);
    return true;
}

void vqDramaStage::setLayerSpeed(int32_t layer, float speedX, float speedY) {
    if (layer < 0 || layer >= layerCount || !layers[layer]) return;
    layers[layer]->speedX = speedX;
    layers[layer]->speedY = speedY;
}

void vqDramaStage::setFilter(float red, float green, float blue, float alpha) {
    filterRed = red;
    filterGreen = green;
    filterBlue = blue;
    filterAlpha = alpha;
}

void vqDramaStage::queueUnit(const char* typeName, float x, float y) {
    int32_t typeId = 0;
    if (!registry || !typeName || !registry->findTypeIdByName(typeId, unitKindDrm, typeName)) return;
    requests.pushDrm(x, y, typeId);
}

void vqDramaStage::update(const vqInput* input) {
    sprites.clear();
    vqSpawnRequest request;
    // popLast takes the newest request first and removes it. A break therefore loses the request
    // in hand, while the older ones wait for the next update.
    while (registry && requests.popLast(request)) {
        if (request.kind != unitKindDrm) {
            errorSet("drmu");
            break;
        }
        const int32_t slot = units.freeSlot(0);
        if (slot < 0) {
            errorSet("fuGov:%d", units.capacity);
            break;
        }
        vqFieldUnit* unit = &units.units[slot];
        const vqSpawnResult result = registry->spawnFromRequest(&context, unit, request);
        if (result == vqSpawnResult::failed) {
            errorSet("fus:%d-%d", request.kind, request.typeId);
            break;
        }
        // A result that is neither failed nor made uses up no serial, and the loop goes on to the
        // next request.
        if (result != vqSpawnResult::made) continue;
        unit->serial = units.serialCounter;
        units.serialCounter = nextUnitSerial(units.serialCounter);
    }
    if (units.units) {
        // Step, rectangles, sprites, in this order, so the list shows where the units are after
        // this update, new ones included.
        units.step(&context, input);
        units.updatePartRects();
        units.pushSprites(sprites);
    }
    for (vqDramaLayer* layer : layers)
        if (layer) layer->advance();
}

bool vqDramaStage::loadPictures(znCatalog& catalog, vqDraw& drawContext) {
    for (vqDramaLayer* layer : layers) {
        if (!layer || !layer->changed) continue;
        // Cleared before the load, so a picture that fails is not tried again on each call. Layers
        // after the failed one keep their flag for the next call.
        layer->changed = 0;
        if (!layer->pictureName[0]) continue;
        if (!drawContext.loadToArea(catalog, layer->sheet, layer->pictureName, stretch)) {
            errorSet("stl:%s", layer->pictureName);
            return false;
        }
    }
    return true;
}

void vqDramaStage::draw(vqDraw& drawContext, const znRectF& view) {
    drawContext.fill(textureBack, {0, 0, screenWidth, screenHeight}, 0, 0, 0, 1);
    for (vqDramaLayer* layer : layers)
        if (layer) layer->draw(drawContext);
    if (filterAlpha > 0) drawContext.fill(filterSheet, view, filterRed, filterGreen, filterBlue, filterAlpha);
    for (int32_t i = 0; i < sprites.count; ++i) {
        const vqSpriteEntry& e = *sprites.entries[i];
        const float w = e.right - e.left, h = e.bottom - e.top;
        // An entry's position is its centre. Truncating puts the sprite on whole pixels: 15 wide
        // at x 100 starts at 92.5 and is drawn at 92.
        drawContext.putAlpha(std::trunc(e.x - w / 2), std::trunc(e.y + e.drawOffsetY - h / 2), e.sheet,
                             {e.left, e.top, e.right, e.bottom}, e.opacity);
    }
}

// ---- The commands

bool runDramaCommand(vqDramaStage& stage, const vqScriptCommand& command) {
    if (!command.entry) return false;
    // Exactly four bytes are compared, so the code needs no terminator, and case counts: stil and
    // stiL differ only in wrapping.
    const auto is = [&](const char* code) { return std::memcmp(command.entry->code, code, 4) == 0; };
    // "-" names no picture: the layer is cleared.
    const auto picture = [&](int32_t i) {
        return std::strcmp(command.text(i), "-") == 0 ? "" : command.text(i);
    };
    if (is("stil") || is("stiL")) return stage.setLayerPicture(command.number(0), picture(1), is("stiL"));
    if (is("stiP"))
        return stage.setLayerScroll(static_cast<float>(command.number(1)),
                                    static_cast<float>(command.number(2)), command.number(0));
    if (is("stiM")) {
        stage.setLayerSpeed(command.number(0), static_cast<float>(command.number(1)),
                            static_cast<float>(command.number(2)));
        return true;
    }
    // The values are parsed from text, so fractions work, and text that is no number gives 0.
    // Nothing is clamped; an alpha of NaN is not above 0, so draw skips the filter.
    if (is("stiF")) {
        stage.setFilter(std::strtof(command.text(0), nullptr), std::strtof(command.text(1), nullptr),
                        std::strtof(command.text(2), nullptr), std::strtof(command.text(3), nullptr));
        return true;
    }
    if (is("stiU")) {
        stage.queueUnit(command.text(0), static_cast<float>(command.number(1)),
                        static_cast<float>(command.number(2)));
        return true;
    }
    return false;
}
