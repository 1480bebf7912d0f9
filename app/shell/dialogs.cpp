/*
 * Runs two blocking dialogs and cuts UTF-8 text to a character count. The language choice has its
 * own small loop: window events go to the dialog object, which queues its picture on a temporary
 * draw context, and each pass presents that queue and sleeps. The dialog object outlives the
 * context, because its result is read after the context is gone. The report keeps asking through
 * the window host's message box until it is closed, remembering between rounds whether the copy
 * succeeded.
 */
#include "app/shell/dialogs.h"

#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/startup.h"
#include "engine/data/catalog.h"
#include "engine/data/region.h"
#include "engine/data/text_table.h"
#include "engine/graphics/texture.h"
#include "engine/platform/window_host.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"
#include "ui/screen/language_dialog.h"
#include "ui/screen/screen_metrics.h"

#include <cstring>
#include <string>

// Counts lead bytes only and cuts at the lead byte of the first character past the limit, so no
// character is split. With limit 2, "aéb" counts a as 0 and é as 1, skips é's second byte, and
// ends the text at b.
void cutUtf8Characters(char* text, int limit) {
    if (!text) return;
    int count = 0;
    for (size_t i = 0; text[i]; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue; // a continuation byte
        if (count++ == limit) {
            text[i] = '\0';
            return;
        }
    }
}

namespace {

// The dialog draws on a context of its own on the main window, released before game
// initialisation makes the game's: a fill texture under font0's, in the game's slots for them.
constexpr int32_t dialogFillSlot = textureBack, dialogFontSlot = textureDialog, dialogFontArea = areaFont0;
constexpr int32_t dialogFillQueue = 128;
// A 16 ms sleep per pass holds the loop to at most 62.5 frames a second.
constexpr uint64_t dialogFrameMicroseconds = 16000;

// The renderer "option.ini" asks for, OpenGL when it names none.
std::string askedRenderer() {
    znTextTable options;
    const char* name = openOptionIni(options) ? iniGetOptional(options, "draw") : nullptr;
    return name ? name : "OpenGL";
}

// Each step needs the one before it, so the first failure ends the chain; the caller owns `draw`
// and `font` and drops whatever was made.
bool openDialogDraw(vqMainWindow& window, vqDraw& draw, vqFont& font) {
    znTextTable game;
    const char* name = nullptr;
    if (!gCatalog || !gCatalog->loadIni(game, "game", true) || !game.getCell(name, 1, "font0")) return false;
    return draw.create(window.host.handle(), askedRenderer().c_str(), static_cast<int32_t>(metricsWidth()),
                       static_cast<int32_t>(metricsHeight()), static_cast<float>(window.magnification)) &&
           draw.createFillTexture(dialogFillSlot, dialogFillQueue) &&
           loadFontOnOwnTexture(draw, *gCatalog, name, font, dialogFontSlot, dialogFontArea);
}

void presentDialog(vqDraw& draw) {
    draw.table.uploadSurfaces(false);
    if (draw.table.beginFrame()) {
        // The fill slot goes first so that the text lands on top of it.
        for (const int32_t slot : {dialogFillSlot, dialogFontSlot})
            if (znwTexture* t = draw.texture(slot)) t->drawQueue();
        draw.renderer->endFrame(true);
    }
    // Also runs when the frame could not begin, so undrawn entries don't pile up under the next
    // pass's.
    draw.table.resetQueues();
}

void takeEvent(vqMainWindow& window, vqLanguageDialog& dialog, const znWindowEvent& e) {
    // Mouse positions arrive in window pixels and the dialog works in base-size units: at
    // magnification 2 a press at (300, 200) reaches it as (150, 100). The floor of 1 keeps the
    // division valid.
    const float m = static_cast<float>(window.magnification < 1 ? 1 : window.magnification);
    switch (e.kind) {
    case znWindowEventKind::close:
    case znWindowEventKind::quit:
        dialog.cancel();
        break;
    case znWindowEventKind::keyDown:
        dialog.keyDown(e.key);
        break;
    case znWindowEventKind::systemKeyDown:
        if (e.key == 115) dialog.cancel(); // Alt+F4 closes a dialog
        break;
    case znWindowEventKind::buttonDown:
        if (e.button == 0) dialog.pressMouse(static_cast<float>(e.x) / m, static_cast<float>(e.y) / m);
        break;
    case znWindowEventKind::buttonUp:
        if (e.button == 0) dialog.releaseMouse(static_cast<float>(e.x) / m, static_cast<float>(e.y) / m);
        break;
    case znWindowEventKind::activated:
    case znWindowEventKind::deactivated:
    case znWindowEventKind::moved:
    case znWindowEventKind::padDevicesChanged:
        window.handleMessage(e); // the window's own state goes on as in the game
        break;
    default:
        break;
    }
}

} // namespace

bool runLanguageDialog(vqMainWindow& window, bool& quit, const char* caption) {
    vqLanguageDialog dialog;
    {
        vqDraw draw;
        vqFont font;
        // `quit` stays as the caller set it here, which tells a failed opening from a cancel.
        if (!openDialogDraw(window, draw, font)) return false;
        dialog.open(font, metricsWidth(), metricsHeight());
        window.host.show();
        while (!dialog.ended()) {
            znWindowEvent e;
            while (!dialog.ended() && window.host.pollEvent(e)) takeEvent(window, dialog, e);
            // The choice may have come from the events just polled; no further frame is drawn
            // after it.
            if (dialog.ended()) break;
            dialog.draw(draw, font, dialogFillSlot, caption);
            presentDialog(draw);
            loopClock().sleepMicroseconds(dialogFrameMicroseconds);
        }
    }
    // Checked before the save, so a cancelled dialog never reaches `regionSet`.
    if (dialog.result() == vqLanguageDialog::cancelled) {
        quit = true;
        return false;
    }
    return regionSet(dialog.result());
}

void runReportDialog(vqMainWindow& window, const char* text) {
    const bool japanese = gRegion && gRegion->index == 1;
    const char* title = japanese ? "レポート" : "Report";
    const std::string message =
        std::string(text ? text : "") + "\n\n" +
        (japanese ? "このテキストを twitter でリプライしてね" : "Please reply to Qen this text on twitter.");
    bool copied = false;
    for (;;) {
        const char* label[] = {copied ? "OK" : "Copy"};
        // Any answer but the button closes at once; after a successful copy the button does too.
        if (window.host.chooseButton(title, message.c_str(), label, 1, 0, -1) != 0 || copied) return;
        // At most 255 bytes and the terminating zero, never ending inside a character.
        char clip[256] = {};
        std::strncpy(clip, text ? text : "", 255);
        size_t n = std::strlen(clip);
        if (n == 255) {
            // Steps back over trailing continuation bytes to just after the last lead byte, whose
            // value gives the length needed. A three-byte character starting at index 253 has only
            // 2 bytes here, so the text ends at 253; one starting at 252 is complete and stays.
            size_t start = n;
            while (start > 0 && (static_cast<unsigned char>(clip[start - 1]) & 0xC0) == 0x80) --start;
            if (start > 0) {
                const unsigned char lead = static_cast<unsigned char>(clip[start - 1]);
                const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (n - (start - 1) < need) clip[start - 1] = '\0';
            }
        }
        // If the clipboard refuses, the box comes back still offering Copy.
        if (window.host.setClipboard(clip)) copied = true;
    }
}
