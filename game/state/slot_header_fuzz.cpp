// Reads the input as a slot header, then uses its bytes as an area name: a refused read clears the
// header, an accepted one writes back what it read (its name cut at the last byte) and is drawn as
// the slot screens draw it, and a name is taken only when it is UTF-8 below 64 bytes.
#include "game/state/slot_header.h"
#include "game/state/state_draw.h"
#include "game/state/test_fuzz_fixtures.h"
#include "ui/draw/game_textures.h"
#include "ui/fixture/ui_fixture.h"

#include <cstdint>
#include <cstring>
#include <string>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The demo's fonts, frames and pictures (the clock and the calendar of area 31), and the box
    // of its section "slothead".
    static znUiFixture* ui = [] {
        errorInit();
        auto* made = new znUiFixture;
        if (made->ready) loadTextureImages(made->draw, made->catalog);
        return made;
    }();
    static vqSlotHeader layout = [] {
        vqSlotHeader h;
        if (!h.loadLayout(ui->catalog, 1)) {
            h.boxWidth = 208;
            h.boxHeight = 32;
        }
        return h;
    }();
    vqSlotHeader header;
    header.flags = 9;
    vqMemoryRecords io;
    io.records["h"] = std::string(reinterpret_cast<const char*>(data), size);
    check(io.openRead("h"));
    if (!header.read(io)) {
        check(size < size_t(vqSlotHeader::storedBytes) && header.flags == 0 && header.areaName[0] == '\0');
    } else {
        check(header.areaName[63] == '\0');
        vqMemoryRecords out;
        check(out.openWrite("h") && header.write(out) && out.close());
        std::string expected(reinterpret_cast<const char*>(data), vqSlotHeader::storedBytes);
        expected[7] = '\0';
        expected[20 + 63] = '\0';
        check(out.records["h"] == expected);
        char text[32];
        vqSlotHeader::formatPlayTime(header.playFrames, text, sizeof text);
        header.formatDate(text, sizeof text);
        if (ui->ready) {
            const vqStatePainter painter{ui->draw, ui->font0, &ui->frames};
            header.boxWidth = layout.boxWidth;
            header.boxHeight = layout.boxHeight;
            ui->resetQueues();
            header.draw(painter, 160, 40, int32_t(size % 4), (size & 1) != 0);
            header.drawPlayTime(painter, 8, 8);
            header.drawDate(painter, 8, 24);
        }
    }
    const std::string name(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    header.setName(name.c_str());
    const size_t kept = std::strlen(header.areaName);
    check(kept == 0 ||
          (kept == name.size() && kept < 64 && std::strcmp(header.displayName(), name.c_str()) == 0));
    return 0;
}
