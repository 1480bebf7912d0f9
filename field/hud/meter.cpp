/*
 * Turns a watched value and maximum into flashing sprites. Loading fills the look from a section,
 * a bind call points at the variables and resyncs, update moves a signed counter one step towards
 * zero, and draw reads this state without changing it. The counter's sign tells a rise from a
 * fall, and its quotient by the period gives the phase that the cells, the bar and the blanking
 * share. The meter keeps pointers to the variables, not copies, so they must stay alive until it
 * is unbound or bound elsewhere.
 */
#include "field/hud/meter.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/screen/screen_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

znRectF scaled(const float (&r)[4], float stretch) {
    return {r[0] * stretch, r[1] * stretch, r[2] * stretch, r[3] * stretch};
}

bool readRect(const znTextTable& table, const char* key, float stretch, znRectF& out) {
    const char* text = nullptr;
    float r[4] = {};
    // The parser runs after a successful lookup, and out stays unchanged when either fails.
    if (!table.getCell(text, 1, key) || !parseRectValue(r, text)) return false;
    out = scaled(r, stretch);
    return true;
}

// The flash lengths and period are 16-bit counts; a value that does not fit fails the load
// instead of wrapping into a negative length.
bool readCount(const znTextTable& table, const char* key, int16_t& out) {
    int32_t value = 0;
    // The range is tested on the 32-bit value: cast first, 70000 would become 4464 and pass.
    if (!iniGetInt(table, key, value) || value < 0 || value > std::numeric_limits<int16_t>::max())
        return false;
    out = static_cast<int16_t>(value);
    return true;
}

int16_t saturated(int32_t value) {
    constexpr int32_t most = std::numeric_limits<int16_t>::max();
    // The limits are symmetrical, -32767 to 32767, so a fall can last exactly as long as a rise.
    return static_cast<int16_t>(std::clamp(value, -most, most));
}

znRectF shifted(const znRectF& r, float dx, float dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// Fields are written as they are read, so a failure leaves a partly new look; load then resets
// kind and anchor, which keeps draw from using it.
bool vqMeter::readLook(const znTextTable& table, const vqScreenMetrics& screen) {
    const float stretch = screen.stretch;
    if (kind == kindCells) {
        int32_t perRow = 0, sx = 0, sy = 0;
        if (!readRect(table, "rc_icon", stretch, icon) || !iniGetInt(table, "num_x", perRow) ||
            !iniGetInt(table, "stride_x", sx) || !iniGetInt(table, "stride_y", sy))
            return false;
        cellsPerRow = perRow;
        strideX = static_cast<float>(sx) * stretch;
        strideY = static_cast<float>(sy) * stretch;
    } else if (kind == kindBar) {
        if (!readRect(table, "rc_icon", stretch, icon) || !readRect(table, "rc_meter", stretch, bar))
            return false;
    }
    const char* position = nullptr;
    // Filled apart from the member, so anchor gets a value only after the other keys have been
    // read.
    vqAnchor placed;
    if (!readCount(table, "flash_up", flashUp) || !readCount(table, "flash_down", flashDown) ||
        !readCount(table, "flsh_ani_wt", flashPeriod) || !iniGetYes("flash_all", table, flashAll) ||
        !table.getCell(position, 1, "anchor") || !parseAnchorValue(placed.kind, placed.x, placed.y, position))
        return false;
    placed.containerWidth = screen.baseWidth;
    placed.containerHeight = screen.baseHeight;
    anchor = placed;
    return true;
}

bool vqMeter::load(const znCatalog& catalog, const char* section, const vqScreenMetrics& screen) {
    name = section ? section : "";
    // A section of type none never reaches readLook, so an anchor from an earlier load has to go
    // here.
    anchor.reset();
    znTextTable table;
    const char* type = nullptr;
    bool ok = section && catalog.loadIni(table, section, true) && table.getCell(type, 1, "type");
    if (ok) {
        // The index of a word is its Kind value, so the order must match the enum: "meter" at 2 is
        // kindBar.
        static constexpr const char* kinds[] = {"none", "capcell", "meter", "unique"};
        ok = false;
        for (int32_t i = 0; i < 4 && !ok; ++i)
            if (std::strcmp(type, kinds[i]) == 0) {
                kind = i;
                ok = true;
            }
    }
    ok = ok && (kind == kindNone || readLook(table, screen));
    table.release();
    if (!ok) {
        // Reported before the name is cleared, because the message is the name.
        errorSet("%s", name.c_str());
        name.clear();
        anchor.reset();
        kind = kindNone;
    }
    return ok;
}

void vqMeter::bindShort(const int16_t* value, const int16_t* maximum) {
    value32 = nullptr;
    maximum32 = nullptr;
    value16 = value;
    maximum16 = maximum;
    // Comes last because it reads through the new pointers.
    resync();
}

bool vqMeter::unbindShort(const int16_t* value) {
    // An unbound meter holds a null value16 too, so null is refused before the comparison.
    if (!value || value16 != value) return false;
    bindShort(nullptr, nullptr);
    return true;
}

void vqMeter::bindInt(const int32_t* value, const int32_t* maximum) {
    value16 = nullptr;
    maximum16 = nullptr;
    value32 = value;
    maximum32 = maximum;
    resync();
}

int32_t vqMeter::boundValue() const {
    return value16 ? *value16 : value32 ? *value32 : 0;
}

int32_t vqMeter::boundMaximum() const {
    return maximum16 ? *maximum16 : maximum32 ? *maximum32 : 0;
}

void vqMeter::resync() {
    lastValue = previousValue = boundValue();
    flashCounter = 0;
}

void vqMeter::update() {
    const int32_t v = boundValue();
    // The remainder keeps the phase of a flash that is still running; the sum is held to 16 bits
    // so that a long flash on top of a running one cannot wrap into the other direction.
    int32_t counter = flashCounter;
    // The flash loses its first step in this same update: from rest, a flashUp of 6 leaves the
    // counter at 5.
    if (v > lastValue) counter = flashUp ? counter % period() + flashUp : 0;
    if (v < lastValue) counter = flashDown ? counter % period() - flashDown : 0;
    lastValue = v;
    counter = saturated(counter);
    if (counter > 0) --counter;
    if (counter < 0) ++counter;
    flashCounter = static_cast<int16_t>(counter);
    // Stays at the value from before the flash until the counter reaches 0, even if the value
    // changes again meanwhile.
    if (flashCounter == 0) previousValue = v;
}

bool vqMeter::oddPhase() const {
    // Compared with 0 rather than 1, since a fall gives a negative remainder: -5 / 3 is -1, and -1
    // % 2 is -1.
    return flashCounter / period() % 2 != 0;
}

int32_t vqMeter::cellPicture(int32_t i) const {
    const int32_t value = std::max(boundValue(), 0);
    const bool odd = oddPhase();
    if (flashCounter == 0) return i < value ? 1 : 0;
    if (flashCounter > 0) {
        // Rising from 1 to 3, cell 0 is full, cells 1 and 2 are gained and cell 3 is empty.
        if (odd) return i < previousValue ? 1 : i < value ? 2 : 0;
        return i < previousValue || i < value ? 1 : 0;
    }
    if (!odd) return i < previousValue ? 1 : 0;
    return i < value ? 1 : 0;
}

int32_t vqMeter::barFill(int32_t shown) const {
    const int32_t maximum = boundMaximum();
    const double width = std::floor(bar.width());
    if (maximum <= 0 || shown <= 0 || width <= 0) return 0;
    // A value above the maximum would reach left of the picture: held to the bar's width.
    const double wide = std::min(static_cast<double>(shown) * bar.width() / maximum, width);
    int64_t w = static_cast<int64_t>(wide);
    w -= w % 2;
    // The minimum comes before the cap, so a bar 1 pixel wide yields 1 and not 2.
    w = std::max<int64_t>(w, 2);
    return static_cast<int32_t>(std::min<int64_t>(w, static_cast<int64_t>(width)));
}

void vqMeter::draw(vqDraw& context) const {
    if (!bound() || !anchor) return;
    if (kind == kindCells) drawCells(context);
    if (kind == kindBar) drawBar(context);
}

void vqMeter::drawCells(vqDraw& context) const {
    const int32_t count = std::max(boundMaximum(), 0);
    const float w = icon.width();
    // An empty picture queues nothing, so the loop below would never meet a refusal.
    if (count == 0 || w <= 0 || icon.height() <= 0 || blanked()) return;
    float x = 0, y = 0;
    // The width counts the cells as one line, whatever perRow is: 5 cells at stride 11 give 55.
    resolveAnchor(*anchor, static_cast<float>(count) * strideX, x, y, icon.height());
    // Keeps the remainder and quotient below from dividing by zero.
    const int32_t perRow = std::max(cellsPerRow, 1);
    for (int32_t i = 0; i < count; ++i) {
        const float cx = std::trunc(x + static_cast<float>(i % perRow) * strideX);
        const float cy = std::trunc(y + static_cast<float>(i / perRow) * strideY);
        const float dx = static_cast<float>(cellPicture(i)) * w;
        // A maximum in the millions would walk every cell each frame: the first cell the queue
        // refuses ends the row.
        if (!context.put(cx, cy, area, shifted(icon, dx, 0))) return;
    }
}

void vqMeter::drawBar(vqDraw& context) const {
    const float iconWidth = icon.width(), h = bar.height();
    float x = 0, y = 0;
    resolveAnchor(*anchor, iconWidth + bar.width(), x, y, icon.height());
    context.put(x, y, area, icon);
    const float barX = x + iconWidth;
    context.put(barX, y, area, bar);
    const auto fill = [&](int32_t w, int32_t row) {
        if (w <= 0) return;
        const float top = bar.top + static_cast<float>(row) * h;
        // The source is cut from the right end but placed at the bar's left: 48 pixels of a bar
        // from 48 to 144 start at 96.
        context.put(barX, y, area, {bar.right - static_cast<float>(w), top, bar.right, top + h});
    };
    // Queued ahead of the current value, whose fill is shorter after a fall.
    fill(barFill(std::max(previousValue, 0)), flashCounter != 0 && oddPhase() ? 3 : 2);
    fill(barFill(std::max(boundValue(), 0)), 1);
}
