#pragma once
// A meter of the room's heads-up display: it watches a value and a maximum that live elsewhere
// (a 16-bit or a 32-bit pair), flashes the difference for a while when the value rises or falls,
// and draws from image area 31 ("dialo2") either as a row of cells, one per unit of the maximum,
// or as a bar with an icon. Its look comes from a configuration section named after it:
//
//   type        none | capcell | meter | unique (any other word fails the load)
//   rc_icon     capcell, meter: {l,t,r,b}, x stretch; for cells the first of three pictures side
//               by side (empty, full, gained), for the bar the icon left of it
//   num_x       capcell: cells per row (below 1 counts as 1)
//   stride_x/y  capcell: cell strides, x stretch
//   rc_meter    meter: {l,t,r,b}, x stretch; the first of four pictures stacked downwards, each as
//               tall as it: background, value, previous value, previous value in odd phases
//   flash_up, flash_down, flsh_ani_wt   capcell, meter, unique: flash lengths and the updates per
//               flash phase, 0..32767 (a period of 0 counts as 1); anything else fails the load
//   flash_all   capcell, meter, unique: "yes" blanks the whole meter in even phases of a fall
//   anchor      capcell, meter, unique: {kind,x,y} on the screen, offsets not scaled
//
// A failed load records the meter's name (unless an error stands, such as a missing key's).

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"

#include <cstdint>
#include <optional>
#include <string>

class vqDraw;
class znCatalog;
struct vqScreenMetrics;

class vqMeter {
public:
    enum Kind : int32_t { kindNone = 0, kindCells = 1, kindBar = 2, kindUnique = 3 };
    static constexpr int32_t area = areaDialo2;

    // The section's look, its pixels scaled by the screen's stretch and its anchor placed on the
    // screen's base size.
    bool load(const znCatalog& catalog, const char* section, const vqScreenMetrics& screen);

    // A binding sets one pair and clears the other; the shown value becomes the bound value at
    // once. Two null pointers unbind the meter.
    void bindShort(const int16_t* value, const int16_t* maximum);
    void bindInt(const int32_t* value, const int32_t* maximum);
    // Unbinds the meter only while it shows exactly this 16-bit value (a unit that goes away).
    bool unbindShort(const int16_t* value);
    // The bound value is shown as it is, without a flash (room entry, life set by a command).
    void resync();
    // Once per field step: starts, continues or ends the flash.
    void update();
    // Cells or the bar; nothing unless a whole pair is bound.
    void draw(vqDraw& context) const;

    // The 16-bit pointer when set, else the 32-bit one, else 0.
    int32_t boundValue() const;
    int32_t boundMaximum() const;
    bool bound() const { return (value16 && maximum16) || (value32 && maximum32); }
    // Odd while (counter / period) is odd, the quotient truncated toward zero.
    bool oddPhase() const;

    // With flash all, the whole meter is hidden in the even phases of a fall.
    bool blanked() const { return flashAll && flashCounter < 0 && !oddPhase(); }
    // Which of the three cell pictures cell i shows: 0 empty, 1 full, 2 gained.
    int32_t cellPicture(int32_t i) const;
    // Bar fill widths in pixels: even, at least 2 for a value above 0, at most the bar's width;
    // 0 for a maximum of 0 or less.
    int32_t barFill(int32_t shown) const;

    std::string name;
    int32_t kind = kindNone;
    int16_t flashUp = 0, flashDown = 0;
    int16_t flashPeriod = 2;
    znRectF icon;
    znRectF bar;
    std::optional<vqAnchor> anchor;
    int32_t cellsPerRow = 1;
    float strideX = 0, strideY = 0;
    bool flashAll = false;

    const int16_t* value16 = nullptr;
    const int16_t* maximum16 = nullptr;
    const int32_t* value32 = nullptr;
    const int32_t* maximum32 = nullptr;
    int32_t lastValue = 0;
    int16_t flashCounter = 0; // above 0 while a rise flashes, below 0 while a fall does
    int32_t previousValue = 0;

private:
    bool readLook(const znTextTable& table, const vqScreenMetrics& screen);
    void drawCells(vqDraw& context) const;
    void drawBar(vqDraw& context) const;
    int32_t period() const { return flashPeriod > 0 ? flashPeriod : 1; }
};
