// Fuzz entry: a font's character table, then text drawn with it. The input is the table's bytes,
// a zero byte, and lines of text (one string each) drawn, measured and formatted.
#include "app/ui/draw_context.h"
#include "app/ui/font.h"
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/graphics/test_recording_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
        // A loaded font with distinct advances, set by hand: the section's reader has its own target.
        font.loaded = true;
        font.draw = &draw;
        font.area = 37;
        font.cellWidth = font.cellHeight = 8;
        font.byteWidth = 4, font.narrowWidth = 2, font.wideWidth = 6, font.digitWidth = 5;
        font.spacingX = 1, font.spacingY = 1;
        font.columnsPerRow = 8;
        zeroAlloc(font.buffer, 128);
        font.bufferSize = 128;
    }
    vqDraw draw;
    vqFont font;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Context c;
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t split = std::find(bytes, bytes + size, '\0') - bytes;
    c.font.parseTable(bytes, static_cast<int32_t>(split));
    std::string rest(bytes + (split < size ? split + 1 : size), bytes + size);
    size_t start = 0;
    for (int lines = 0; start <= rest.size() && lines < 64; ++lines) {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        const std::string line = rest.substr(start, end - start);
        c.draw.table.resetQueues();
        c.font.textWidth(line.c_str());
        c.font.drawText(10, 10, lines % 3, 1.0f, nullptr, line.c_str());
        c.font.drawf(0, 0, "%s", line.c_str());
        int32_t value = 0;
        std::memcpy(&value, line.data(), std::min(line.size(), sizeof value));
        c.font.drawNumber(32, 0, value, lines % 3, (lines & 1) != 0);
        start = end + 1;
    }
    errorClear();
    return 0;
}
