/*
 * Reads the look of a brief notice from configuration, then holds one message and counts it down.
 * load() sets the anchor and the text or icon look, show() copies a message and starts the timer,
 * countDown() lowers it, and draw() derives blinking, animation and fade from the timer. Nothing
 * is drawn once the timer reaches 0, though the text stays stored.
 */
#include "ui/screen/pop_msg.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <cstring>

bool vqPopMsg::load(const znCatalog& catalog) {
    znTextTable table;
    const char *layout = nullptr, *type = nullptr, *detail = nullptr;
    int32_t kind = 0;
    float x = 0, y = 0, rect[4] = {};
    bool ok = catalog.loadIni(table, "popmsg", true) && table.getCell(layout, 1, "layout") &&
              parseAnchorValue(kind, x, y, layout) && table.getCell(type, 1, "type") &&
              table.getCell(detail, 2, "type");
    const bool isIcon = ok && std::strcmp(type, "icon") == 0;
    if (isIcon) ok = parseRectValue(rect, detail);
    if (!ok) {
        errorSet("popmsg");
        return false;
    }
    // Members are written only past the failure check, so a failed load keeps the former look.
    // Screen size and stretch are copied here, so a later change of either needs another load.
    anchor = screenAnchor(kind, x, y);
    iconMode = isIcon;
    fontChoice = !isIcon && std::strcmp(type, "text") == 0 && std::strcmp(detail, "font1") == 0 ? 1 : 0;
    const float s = gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
    icon = isIcon ? znRectF{rect[0] * s, rect[1] * s, rect[2] * s, rect[3] * s} : znRectF{};
    return true;
}

bool vqPopMsg::show(const char* message) {
    // At most 63 bytes pass, as the copy below includes the terminator.
    if (!message || std::strlen(message) >= sizeof text) return false;
    std::memcpy(text, message, std::strlen(message) + 1);
    timer = shownUpdates;
    return true;
}

void vqPopMsg::clear() {
    text[0] = '\0';
    timer = 0;
}

void vqPopMsg::countDown() {
    if (timer != 0) --timer;
}

void vqPopMsg::draw(vqDraw& context) {
    if (text[0] == '\0' || timer == 0) return;
    float x = 0, y = 0;
    if (iconMode) {
        const float w = icon.width(), h = icon.height();
        resolveAnchor(anchor, w, x, y, h);
        // Each frame lasts two updates and the frames run backwards: timer 117 gives 58 % 4 = 2,
        // two widths to the right, and 115 gives 1.
        const float shift = static_cast<float>((timer / 2) % 4) * w;
        context.putAlpha(x, y, iconArea, {icon.left + shift, icon.top, icon.right + shift, icon.bottom},
                         static_cast<float>(timer) / shownUpdates);
        return;
    }
    // From 100 up the text blinks, two updates on and two off: 119 and 118 halve to 59, odd and
    // shown; 117 and 116 halve to 58, hidden.
    if (!(timer < 100 || (timer / 2) % 2 == 1)) return;
    vqFont* font = fontChoice == 1 ? gFont1 : gFont0;
    if (!font || !font->loaded) return;
    resolveAnchor(anchor, static_cast<float>(font->textWidth(text)), x, y,
                  static_cast<float>(font->cellHeight));
    font->drawText(x, y, alignLeft, 1.0f, nullptr, text);
}
