// Fuzz entry: the interface's configuration sections through their loaders over the recording
// renderer. The input is seven texts separated by zero bytes: sections "game", "texture", "field",
// "frames", "backimg", "popmsg" and a font section; missing ones are empty.
#include "app/shell/game.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/graphics/test_recording_draw.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/game_textures.h"
#include "ui/scene/scene.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_metrics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

zniDraw* makeRecording(vqRendererKind kind) {
    return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
}

// Layouts of every texture at a large stretch take gigabytes, more than a fuzz run may use:
// such inputs are passed over here (the loaders refuse only what no surface can hold).
bool affordable(const znCatalog& catalog) {
    znTextTable table;
    if (!catalog.loadIni(table, "texture", false)) return true;
    const char* stretch = nullptr;
    const char* fontWidth = nullptr;
    int32_t row = 0;
    if (table.findRow(row, "stretch") && table.getCell(stretch, 1, "stretch") && std::atoi(stretch) > 2)
        return false;
    if (table.findRow(row, "font_w") && table.getCell(fontWidth, 1, "font_w") && std::atoi(fontWidth) > 1024)
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        errorInit();
        drawSetRendererMaker(makeRecording);
        return true;
    }();
    (void)once;
    static const char* const names[7] = {"game", "texture", "field", "frames", "backimg", "popmsg", "font0"};
    std::vector<std::string> parts(7);
    size_t part = 0;
    for (size_t i = 0; i < size && part < 7; ++i) {
        if (data[i] == 0)
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    dpPackage package;
    dpGroup system;
    system.name = "system";
    for (size_t i = 0; i < 7; ++i)
        if (!parts[i].empty()) system.entries.push_back({names[i], "ini", -1, parts[i], ""});
    if (system.entries.empty()) return 0;
    package.groups.push_back(system);
    const std::string bytes = dpEncode(package);
    znCatalog catalog;
    znStream stream;
    if (!stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) || !catalog.importStream(stream))
        return 0;
    if (!affordable(catalog)) return 0;
    vqScreenMetrics metrics{320, 240, 1};
    gScreenMetrics = &metrics;
    {
        vqGame game;
        game.catalog = &catalog;
        game.initGameSection();
    }
    {
        vqDraw draw;
        vqLayerOrder order;
        if (draw.create(nullptr, "OpenGL", 320, 240, 1) && createDrawTextures(draw, catalog, order))
            createFieldTextures(draw, 320, 240, catalog);
        vqFrames frames;
        if (frames.load(catalog))
            for (int32_t i = 0; i < frameCount; ++i) frames.draw(draw, i, {0, 0, 100, 60}, 1);
        vqBackImage back;
        if (back.load(catalog))
            for (int32_t i = 0; i < back.count; ++i) {
                back.current = i;
                back.draw(draw, {0, 0, 320, 240}, 13, -7);
            }
        vqPopMsg pop;
        if (pop.load(catalog) && pop.show("fuzz")) pop.draw(draw);
        vqFont font;
        if (font.load(catalog, "font0", &draw, 37)) {
            font.parseTable("ab c", 4);
            font.drawText(0, 0, alignCentre, 1, nullptr, "abc d");
        }
    }
    gScreenMetrics = nullptr;
    errorClear();
    return 0;
}
