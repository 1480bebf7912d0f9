/*
 * Keeps one area key, finds its display text and runs the timed banner that shows it. load
 * supplies anchor, frame and lengths, and loadTexts the table; setArea or readSlot then fills key
 * and text, start begins the timeline, update moves it one step a call, and draw renders the
 * current state. text points into table or at key, so it is cleared before the table is deleted.
 * After loadTexts the key must be looked up again before draw has a text.
 */
#include "ui/screen/area_name.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The product is cut, not rounded: "0.5" gives 30, while "0.01" gives 0.6 and so 0.
int32_t secondsToUpdates(const char* text) {
    const double updates = std::strtod(text ? text : "", nullptr) * 60.0;
    // A negative length would never end its state; a length of 0 shows at once.
    if (!(updates > 0)) return 0;
    // Converting a double beyond the int32 range is undefined, so the limit is applied before the
    // cast.
    if (updates >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(updates);
}

bool vqAreaName::load(const znCatalog& catalog, const vqFrame* frameDefinition) {
    // The frame is replaced even when load fails; the anchor and lengths change only once all
    // three values have been read.
    frame = frameDefinition;
    znTextTable section;
    const char *position = nullptr, *fade = nullptr, *show = nullptr;
    int32_t kind = 0;
    float x = 0, y = 0;
    if (!catalog.loadIni(section, "areaname", true) || !section.getCell(position, 1, "position") ||
        !parseAnchorValue(kind, x, y, position) || !section.getCell(fade, 1, "fade_sec") ||
        !section.getCell(show, 1, "show_sec"))
        return false;
    anchor = screenAnchor(kind, x, y);
    fadeLength = secondsToUpdates(fade);
    showLength = secondsToUpdates(show);
    return true;
}

bool vqAreaName::loadTexts(const znCatalog& catalog) {
    text = nullptr;
    delete table;
    table = nullptr;
    auto* made = new (std::nothrow) znTextTable;
    znStream* stream = nullptr;
    bool ok = made && catalog.open(stream, "text", "areas", "txt");
    if (ok) {
        made->setConfigForm();
        made->trim = 0;
        ok = made->load(stream);
    }
    if (stream) deleteStream(stream);
    if (!ok) {
        delete made;
        errorSet("areas.txt");
        // release also drops the anchor and the key, so load and setArea have to run again after a
        // failure.
        release();
        return false;
    }
    table = made;
    return true;
}

void vqAreaName::lookUpText(bool recordMissing) {
    text = key;
    int32_t row = 0;
    if (!table || key[0] == '\0' || !table->findRow(row, key)) {
        if (recordMissing && key[0] != '\0') errorSet("areann:%s", key);
        return;
    }
    const znTextTableRow& r = table->rows[row];
    text = r.cellCount > 1 && r.cells[1] ? r.cells[1] : "";
}

const char* vqAreaName::textOfKey(const char* wanted) const {
    int32_t row = 0;
    if (!table || !wanted || !wanted[0] || !table->findRow(row, wanted)) return nullptr;
    const znTextTableRow& r = table->rows[row];
    // A row without a text gives null here, where lookUpText gives an empty string.
    return r.cellCount > 1 && r.cells[1] ? r.cells[1] : nullptr;
}

bool vqAreaName::setArea(const char* newKey) {
    // Clearing comes first, so a rejected key leaves the banner hidden and empty; newKey must
    // therefore not point at key itself.
    key[0] = '\0';
    text = nullptr;
    state = hidden;
    counter = 0;
    if (!newKey || newKey[0] == '\0') return true;
    if (std::strlen(newKey) >= sizeof key) {
        errorSet("areaov:%s", newKey);
        return false;
    }
    std::memcpy(key, newKey, std::strlen(newKey) + 1);
    lookUpText(true);
    return true;
}

bool vqAreaName::start() {
    if (key[0] == '\0') return false;
    state = fadingIn;
    counter = 0;
    return true;
}

bool vqAreaName::readSlot(const uint8_t* stored) {
    if (!stored) return false;
    std::memcpy(key, stored, sizeof key);
    key[sizeof key - 1] = '\0';
    lookUpText(false);
    return true;
}

// The states are tested in order without else, so a used-up state passes into the next within the
// same update. With a fade of 30, update 31 enters showing and already counts 1 there.
void vqAreaName::update() {
    if (state == fadingIn) {
        if (counter < fadeLength) {
            ++counter;
            return;
        }
        state = showing;
        counter = 0;
    }
    if (state == showing) {
        if (counter < showLength) {
            ++counter;
            return;
        }
        state = fadingOut;
        counter = fadeLength;
    }
    if (state == fadingOut) {
        if (counter > 0)
            --counter;
        else
            state = hidden;
    }
}

float vqAreaName::opacity() const {
    if (state == showing) return 1.0f;
    // Without a fade the banner is at full opacity in every state.
    if (fadeLength <= 0) return 1.0f;
    // The counter rises while fading in and falls while fading out, so one ratio serves both.
    return static_cast<float>(counter) / static_cast<float>(fadeLength);
}

void vqAreaName::draw(vqDraw& context) const {
    if (state == hidden || !text || !gFont0 || !gFont0->loaded) return;
    const float w = static_cast<float>(std::max(0, gFont0->textWidth(text)));
    const float h = static_cast<float>(gFont0->cellHeight);
    float x = 0, y = 0;
    // The anchor places the text alone; the frame's padding is added outside it and does not shift
    // the text.
    resolveAnchor(anchor, w, x, y, h);
    const float alpha = opacity();
    if (frame)
        context.putFrame(frame->area, frame->outer, frame->inner,
                         {x - frame->padX, y - frame->padY, x + w + frame->padX, y + h + frame->padY}, alpha);
    gFont0->drawText(x, y, alignLeft, alpha, nullptr, text);
}

void vqAreaName::release() {
    text = nullptr;
    delete table;
    table = nullptr;
    anchor = vqAnchor{};
    key[0] = '\0';
    state = hidden;
    counter = 0;
}
