// Fuzz entry: bytes typed into the talk window's text box and set into a line. The first two bytes
// give the box's size (cells of a line, lines), the icon, the alignment and the font (the demo's
// font0 with its glyph table, or a small font made by hand), the rest is the text, offered one
// character at a time as the event runner does, scrolling whenever the page is full and drawing
// as it goes.
#include "ui/draw/test_hand_font.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/ui_services.h"
#include "ui/text/message_parts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The hand-made font as font0, and the dialog image's area for the icon.
struct Context : znHandFont {
    Context() {
        draw.setAreaRect(areaDialog, textureDialog, 0, 0, 64, 64);
        font.spacingY = 3;
        gFont0 = &font;
    }
};

} // namespace

// The demo package's fonts, frames and pictures, the dialog image's area among them.
struct Demo {
    Demo() : ui(new znUiFixture) {}
    znUiFixture* ui;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Context c;
    static Demo demo;
    if (size < 2) return 0;
    const bool demoFont = (data[0] & 0x40) != 0 && demo.ui->ready;
    vqDraw& draw = demoFont ? demo.ui->draw : c.draw;
    vqFont& font = demoFont ? demo.ui->font0 : c.font;
    gFont0 = &font;
    const auto resetQueues = [&] {
        if (demoFont)
            demo.ui->resetQueues();
        else
            c.draw.table.resetQueues();
    };
    const int32_t numX = data[0] % 24, numY = data[1] % 6;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    vqMsgText box;
    if (box.create(numX, numY, {0, 0, 4, 6})) {
        box.iconShown = (data[0] & 0x80) != 0;
        box.alignment = data[1] % 3;
        size_t at = 0;
        for (int32_t steps = 0; at < text.size() && steps < 4096; ++steps) {
            int32_t consumed = 0;
            if (!box.addChar(text.c_str() + at, consumed)) break;
            at += static_cast<size_t>(consumed);
            if (consumed == 0 && box.fullFlag == 1)
                for (int32_t i = 0; i < 64 && box.fullFlag == 1; ++i) box.scroll();
            if (steps % 7 == 0) {
                resetQueues();
                box.draw(draw);
            }
        }
        int32_t alignment = 0;
        box.measure(alignment);
        resetQueues();
        box.draw(draw);
    }
    vqMsgLine line;
    if (line.allocate(numX * 2)) {
        line.setText(text.c_str());
        line.hasWidth(font);
        resetQueues();
        line.draw(0, 0, font, data[1] % 3);
    }
    errorClear();
    return 0;
}
