#pragma once
// The game state on the screen: the named integers of a display layer and a single number view,
// the goods listbox and the item list's status row, and the save storage's status texts. Each
// takes its plan from the state it draws and queues it through the draw context, font0 and the
// frames.

#include "engine/graphics/rect.h"
#include "game/save/save_draw.h"

#include <cstdint>

class vqDraw;
class vqFont;
class vqFrames;
class vqGoodsList;
class vqIntegers;
class vqSelectList;
struct vqInteger;

// What the state draws with.
struct vqStatePainter {
    vqDraw& draw;
    vqFont& font0;
    const vqFrames* frames; // none: no frames drawn
};

// One integer's display: kind 1 in the integer frame (frame 4, or 3 without it) at `frameAlpha`
// with its value in font0; kind 2 as digit sprites at `frameAlpha`; the icon from `iconArea` (none
// when negative) at the box's corner.
void drawNumberView(const vqStatePainter& painter, const vqInteger& integer, const znRectF* clip,
                    int32_t iconArea, float frameAlpha);
// Every integer of `layer`, in table order: the frames at `frameAlpha`, the digits at `digitAlpha`.
void drawIntegers(const vqStatePainter& painter, const vqIntegers& integers, int32_t layer, float frameAlpha,
                  float digitAlpha);

// A listbox: frame `frameIndex` around the list (and around the explanation while it is shown),
// the cursor of `selection` when given (the list's corner as its origin), then the icon and, for
// goods with a name and text, the text of every held slot, clipped to the list and moved up by
// `scrollY`.
void drawGoodsList(const vqStatePainter& painter, const vqGoodsList& list, int32_t frameIndex, float scrollY,
                   vqSelectList* selection = nullptr);
// The status row of held goods, their icons one icon width and margin apart.
void drawGoodsStatus(const vqStatePainter& painter, const vqGoodsList& list, const znRectF* clip);

// The save storage's texts drawn with the draw context and font0 (the marker from area 30).
class vqScreenSaveTarget : public vqSaveDrawTarget {
public:
    vqScreenSaveTarget(vqDraw& draw, vqFont& font0) : draw_(draw), font_(font0) {}
    float stretch() override;
    float screenWidth() override;
    bool hasMarkerImage() override;
    float lineStep() override;
    float textWidth(const char* text) override;
    void drawMarker(const vqSaveMarkerDraw& marker) override;
    void drawText(const char* text, float x, float y) override;

private:
    vqDraw& draw_;
    vqFont& font_;
};
