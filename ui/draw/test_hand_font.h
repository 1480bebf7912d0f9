#pragma once
// A draw context on the recording renderer with one small texture (slot 14, 64 x 64, area 37 in
// cells of 8 x 8) and a font set up by hand on it, with advances that differ by class and
// spacing on both axes: for fuzz entries that draw text without reading a font's section.

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/graphics/test_recording_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"

struct znHandFont {
    znHandFont() {
        errorInit();
        drawSetRendererMaker([](vqRendererKind kind) -> zniDraw* {
            return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
        });
        draw.create(nullptr, "OpenGL", 64, 64, 1);
        draw.createTextureSized(textureDialog, 4096, 64, 64);
        draw.setAreaRect(areaFont0, textureDialog, 0, 0, 64, 64);
        draw.setAreaSize(8, 8, areaFont0);
        font.loaded = true;
        font.draw = &draw;
        font.area = areaFont0;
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
