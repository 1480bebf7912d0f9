#pragma once
// The seven nine-slice frame styles of the interface, from section "frames": each names an outer
// and an inner rectangle in the "dialog" image (image area 30) and the padding by which a frame
// reaches beyond what it surrounds. Rows: outer rectangle, "-" (no frame) or "same" (the previous
// row's frame); inner rectangle or "-" (the outer one); padding x and y (integers). Every value
// is multiplied by the screen stretch.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>

class vqDraw;
class znCatalog;

struct vqFrame {
    int32_t area = areaDialog;
    znRectF outer, inner;
    float padX = 0, padY = 0;
};

enum vqFrameIndex : int32_t {
    frameNormal = 0,
    frameNoExpand = 1,
    frameSelected = 2,
    frameSubject = 3,
    frameInteger = 4,
    frameBlur0 = 5,
    frameBlur1 = 6,
};
constexpr int32_t frameCount = 7;
extern const char* const frameNameTable[frameCount];

class vqFrames {
public:
    vqFrames() = default;
    ~vqFrames() { release(); }
    vqFrames(const vqFrames&) = delete;
    vqFrames& operator=(const vqFrames&) = delete;

    // "%s.ini" with "frames" on any failure, and the table left empty.
    bool load(const znCatalog& catalog);
    void release();
    // The frame of an index, null when it is not defined.
    const vqFrame* frame(int32_t index) const;
    // Draws frame `index` over `destination` (nothing when it is not defined).
    bool draw(vqDraw& context, int32_t index, const znRectF& destination, float alpha) const;

    int32_t count = 0;
    vqFrame* frames[frameCount] = {};
};
