// Fuzz entry: bytes typed into the talk window's text box and set into a line. The first two bytes
// give the box's size (cells of a line, lines), the rest is the text, offered one character at a
// time as the event runner does, scrolling whenever the page is full and drawing as it goes.
#include "app/ui/draw_context.h"
#include "app/ui/font.h"
#include "app/ui/message_parts.h"
#include "app/ui/ui_services.h"
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/graphics/test_recording_draw.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

zniDraw* makeRecording(vqRendererKind kind) {
    return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
}

struct Context {
    Context() {
        errorInit();
        drawSetRendererMaker(makeRecording);
        draw.create(nullptr, "OpenGL", 64, 64, 1);
        draw.createTextureSized(14, 4096, 64, 64);
        draw.setAreaRect(37, 14, 0, 0, 64, 64);
        draw.setAreaSize(8, 8, 37);
        draw.setAreaRect(30, 14, 0, 0, 64, 64);
        // A loaded font set by hand, with advances that differ by class and spacing on both axes.
        font.loaded = true;
        font.draw = &draw;
        font.area = 37;
        font.cellWidth = font.cellHeight = 8;
        font.byteWidth = 4, font.narrowWidth = 2, font.wideWidth = 6, font.digitWidth = 5;
        font.spacingX = 1, font.spacingY = 3;
        font.columnsPerRow = 8;
        gFont0 = &font;
    }
    vqDraw draw;
    vqFont font;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Context c;
    if (size < 2) return 0;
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
                c.draw.table.resetQueues();
                box.draw(c.draw);
            }
        }
        int32_t alignment = 0;
        box.measure(alignment);
        c.draw.table.resetQueues();
        box.draw(c.draw);
    }
    vqMsgLine line;
    if (line.allocate(numX * 2)) {
        line.setText(text.c_str());
        line.hasWidth(c.font);
        c.draw.table.resetQueues();
        line.draw(0, 0, c.font, data[1] % 3);
    }
    errorClear();
    return 0;
}
