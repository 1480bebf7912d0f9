/*
 * Fills a table of named counters from a text section, changes their values within limits, and
 * moves them to and from a stored record. Loading sets the capacity first, since additions beyond
 * it are refused, then adds each row and reads its display from further keys. Changes by name pass
 * through one lookup, which records an error on a miss, and then one clamp; initial values are
 * stored as they stand. Checking and reading a record share one parser that hands each entry to a
 * callback, so both accept the same bytes.
 */
#include "game/state/integers.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "game/save/record_io.h"
#include "game/state/state_screen.h"
#include "ui/screen/config_values.h"

#include <cstdio>
#include <cstring>

namespace {

znRectF scaledRect(const float (&r)[4], float stretch) {
    return {r[0] * stretch, r[1] * stretch, r[2] * stretch, r[3] * stretch};
}

bool readRect(const znTextTable& table, const char* key, float (&out)[4]) {
    const char* text = nullptr;
    return table.getCell(text, 1, key) && parseRectValue(out, text);
}

// The display part of integer `i` from its "int%02d..." keys.
bool readDisplay(const znTextTable& table, int32_t i, vqInteger& item, float stretch) {
    char key[32];
    const char* type = nullptr;
    std::snprintf(key, sizeof key, "int%02dtype", i);
    if (!table.getCell(type, 1, key)) return false;
    // A hidden integer succeeds here before its other keys are looked up, so they may be absent
    // and the view stays as add() initialised it.
    if (std::strcmp(type, "hide") == 0) return true;

    const char* layerName = nullptr;
    std::snprintf(key, sizeof key, "int%02dlayer", i);
    if (!table.getCell(layerName, 1, key)) return false;
    int32_t layer = 0;
    if (std::strcmp(layerName, "camp") == 0) {
        layer = vqIntegers::layerCamp;
    } else if (std::strcmp(layerName, "status") == 0) {
        layer = vqIntegers::layerStatus;
    } else if (std::strcmp(layerName, "zero") == 0) {
        layer = vqIntegers::layerZero;
    } else {
        errorSet("intt:%s", layerName);
        return false;
    }

    const char* position = nullptr;
    std::snprintf(key, sizeof key, "int%02dpos", i);
    // Parsed straight into the view, which add() has already given the screen size; readDisplay
    // therefore has to run after add().
    vqAnchor& anchor = item.view.anchor;
    if (!table.getCell(position, 1, key) || !parseAnchorValue(anchor.kind, anchor.x, anchor.y, position))
        return false;
    float icon[4] = {};
    std::snprintf(key, sizeof key, "int%02dicon", i);
    if (!readRect(table, key, icon)) return false;

    if (std::strcmp(type, "icon-frame") == 0) {
        item.view.setTextMode(layer, scaledRect(icon, stretch));
        return true;
    }
    if (std::strcmp(type, "icon-number") == 0) {
        float cell[4] = {};
        std::snprintf(key, sizeof key, "int%02dnmbr", i);
        if (!readRect(table, key, cell)) return false;
        // The icon is stretched but the digit cell is not: at stretch 2 an icon of 16 by 12
        // becomes 32 by 24, while a cell top of 16 stays 16.
        item.view.setDigitMode(layer, scaledRect(icon, stretch), scaledRect(cell, 1));
        return true;
    }
    errorSet("intu:%s", type);
    return false;
}

} // namespace

// Takes 64 bits so that a sum arrives whole: 2147483646 + 10 is cut to a ceiling of 2147483647
// instead of wrapping. Both limits are int32, so the final narrowing loses nothing.
void vqInteger::clampTo(int64_t v) {
    if (v < minimum) v = minimum;
    const int32_t ceiling = effectiveMaximum();
    if (v > ceiling) v = ceiling;
    value = static_cast<int32_t>(v);
}

bool vqIntegers::load(const znCatalog& catalog, const vqStateScreen& screen) {
    release();
    screenWidth_ = screen.width;
    screenHeight_ = screen.height;
    znTextTable table;
    int32_t wanted = 0;
    bool ok = catalog.loadIni(table, "integer", true) && iniGetInt(table, "int_num", wanted);
    if (ok && (wanted < 0 || wanted > maxCount)) {
        errorSet("inv-int");
        ok = false;
    }
    // Set only once the range is checked, because it bounds both the loop below and add(). Zero is
    // allowed and gives an empty table.
    if (ok) capacity = wanted;
    for (int32_t i = 0; ok && i < capacity; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "int%02d", i);
        const char* name = nullptr;
        int32_t minimum = 0, initial = 0, maximum = 0;
        // Cells 1 to 4 hold name, minimum, initial and maximum. The order of the && chain matters:
        // items.back() is this row's integer only after add() has succeeded.
        ok = table.getCell(name, 1, key) && iniGetIntCell(table, key, 2, minimum) &&
             iniGetIntCell(table, key, 3, initial) && iniGetIntCell(table, key, 4, maximum) &&
             add(name, minimum, initial, maximum) && readDisplay(table, i, *items.back(), screen.stretch);
    }
    table.release();
    if (!ok) {
        // Drops the rows added before the failure, so a refused section leaves the table empty.
        release();
        return false;
    }
    iconArea = iconImageArea;
    return true;
}

// Destroys the integers, so pointers obtained from find() must not be used afterwards.
void vqIntegers::release() {
    items.clear();
    capacity = 0;
    iconArea = -1;
}

bool vqIntegers::add(const char* name, int32_t minimum, int32_t initial, int32_t maximum) {
    const char* shown = name ? name : "";
    if (count() >= capacity) {
        errorSet("int-ov:%s", shown);
        return false;
    }
    // The full table is tested before this, so a taken name reports "int-ov" once there is no
    // room.
    if (name && exists(name)) {
        errorSet("int-ext:%s", name);
        return false;
    }
    const size_t length = name ? std::strlen(name) : 0;
    if (length == 0 || length > vqInteger::maxNameLength) {
        errorSet("int-ov:%s", shown);
        return false;
    }
    // Each integer has its own allocation, so the pointers held by find() callers and
    // linkedMaximum stay valid when the vector grows.
    auto item = std::make_unique<vqInteger>();
    item->name = name;
    item->minimum = minimum;
    item->initial = initial;
    item->maximum = maximum;
    item->value = initial;
    item->view.init(screenWidth_, screenHeight_);
    items.push_back(std::move(item));
    return true;
}

// A null name matches nothing, and `out` is left untouched on a miss.
bool vqIntegers::find(const char* name, vqInteger*& out) const {
    for (const auto& item : items) {
        if (name && item->name == name) {
            out = item.get();
            return true;
        }
    }
    errorSet("int-nf:%s", name ? name : "");
    return false;
}

bool vqIntegers::indexOf(const char* name, int32_t& out) const {
    for (int32_t i = 0; i < count(); ++i) {
        if (name && items[i]->name == name) {
            out = i;
            return true;
        }
    }
    errorSet("intget:%s", name ? name : "");
    return false;
}

// Records no error, which lets add() test for duplicates and checkSlot() test a record silently.
bool vqIntegers::exists(const char* name) const {
    for (const auto& item : items)
        if (name && item->name == name) return true;
    return false;
}

bool vqIntegers::get(int32_t* out, const char* name) const {
    vqInteger* item = nullptr;
    if (!find(name, item)) return false;
    if (out) *out = item->value;
    return true;
}

bool vqIntegers::set(const char* name, int32_t v) {
    vqInteger* item = nullptr;
    if (!find(name, item)) return false;
    item->clampTo(v);
    return true;
}

bool vqIntegers::addTo(const char* name, int32_t delta) {
    vqInteger* item = nullptr;
    if (!find(name, item)) return false;
    item->clampTo(static_cast<int64_t>(item->value) + delta);
    return true;
}

// Unlike the changes by name, a bad index fails without recording an error.
bool vqIntegers::setAt(int32_t index, int32_t v) {
    if (index < 0 || index >= count()) return false;
    items[index]->clampTo(v);
    return true;
}

void vqIntegers::zeroAll() {
    for (const auto& item : items) item->clampTo(0);
}

void vqIntegers::resetToInitial() {
    for (const auto& item : items) item->value = item->initial;
}

bool vqIntegers::linkMaximum(const char* name, const char* maximumName) {
    vqInteger *item = nullptr, *ceiling = nullptr;
    // Both names are looked up before anything changes. The current value is not clamped here; the
    // new ceiling counts from the next change.
    if (!find(name, item) || !find(maximumName, ceiling)) return false;
    item->linkedMaximum = ceiling;
    return true;
}

bool vqIntegers::writeSlot(vqRecordIo& io) const {
    if (!recordWriteU8(io, static_cast<uint8_t>(count()))) return false;
    for (const auto& item : items) {
        const int32_t length = static_cast<int32_t>(item->name.size());
        if (!recordWriteU8(io, static_cast<uint8_t>(length)) || !io.write(item->name.data(), 1, length) ||
            !recordWriteI32(io, item->value))
            return false;
    }
    return true;
}

bool vqIntegers::parseSlot(vqRecordIo& io, const std::function<bool(const char*, int32_t)>& take) const {
    uint8_t stored = 0;
    // A record may hold fewer integers than the table but not more.
    bool ok = recordReadU8(io, stored) && stored <= count();
    for (int32_t i = 0; ok && i < stored; ++i) {
        uint8_t length = 0;
        // One byte longer than the longest name and zeroed, so the name ends in a zero although
        // the record stores none.
        char name[vqInteger::maxNameLength + 1] = {};
        int32_t v = 0;
        // The length is checked before the name is read, which keeps the read inside the buffer.
        // `take` runs last, so an entry cut short changes nothing.
        ok = recordReadU8(io, length) && length >= 1 && length <= vqInteger::maxNameLength &&
             io.read(name, 1, length) && recordReadI32(io, v) && take(name, v);
    }
    return ok;
}

bool vqIntegers::checkSlot(vqRecordIo& io) const {
    return parseSlot(io, [this](const char* name, int32_t) { return exists(name); });
}

bool vqIntegers::readSlot(vqRecordIo& io) {
    zeroAll();
    const bool ok = parseSlot(io, [this](const char* name, int32_t v) { return set(name, v); });
    if (!ok) errorSet("inv-int");
    return ok;
}
