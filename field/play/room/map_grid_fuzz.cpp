// Grids and attribute tables from bytes: the first byte chooses the scroll type and the view's
// offsets, the rest is a tile grid followed by an attribute file; both are read, every cell's
// attribute is looked up under each mask, and the layer is drawn (tiles, cover, attributes) into
// the headless draw context.
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "field/play/room/map_layer.h"
#include "ui/fixture/ui_fixture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static znUiFixture* ui = [] {
        errorInit();
        return new znUiFixture(znUiFixtureOptions{.layoutOnly = true});
    }();
    static vqMapLayer* layer = [] {
        auto* l = new vqMapLayer;
        l->create(128, 64, true);
        l->setView(320, 240, 16, 16, 19, 21);
        return l;
    }();
    if (!ui->ready || size < 1) return 0;
    errorClear();
    const uint8_t control = data[0];
    znStream tiles;
    if (size > 1 && tiles.openMemory(data + 1, int32_t(size - 1))) {
        layer->read(tiles, control % 10);
        // What follows the tile grid is read as an attribute table.
        const int32_t used = tiles.position();
        znStream table;
        if (size_t(used) + 1 < size && table.openMemory(data + 1 + used, int32_t(size - 1 - size_t(used))))
            readMapGrid(table, layer->attributes);
    }
    for (int32_t r = -1; r <= layer->usedRows(); ++r)
        for (int32_t c = -1; c <= layer->usedColumns(); ++c)
            for (uint8_t mask : {0, 1, 2, 4, 7}) layer->attributeAt(c, r, mask);
    layer->countDots();
    layer->dissolveCover(float(control * 3), float(control), control & 1, uint16_t(control * 257));
    ui->resetQueues();
    const float sx = float(control * 7 % 900), sy = float(control * 5 % 700);
    layer->drawTiles(ui->draw, sx, sy);
    layer->drawCover(ui->draw, sx, sy);
    layer->drawAttributes(ui->draw, sx, sy);
    layer->clearDots();
    return 0;
}
