// Fuzz entry: a credits text laid out, started, scrolled and drawn, with group texts given to
// start, and a saved area key for the banner. The input is 16 bytes of the key, a line of group
// texts separated by blanks, then the credits text.
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "ui/draw/frames.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/area_name.h"
#include "ui/text/credits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

struct Context {
    Context() {
        banner.load(ui.catalog, ui.frames.frame(frameSubject));
        banner.loadTexts(ui.catalog);
        credits.init();
        credits.create();
    }
    znUiFixture ui;
    vqAreaName banner;
    vqCredits credits;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Context* c = new Context;
    if (!c->ui.ready) return 0;
    uint8_t key[vqAreaName::keySize] = {};
    std::memcpy(key, data, std::min(size, sizeof key));
    const size_t used = std::min(size, sizeof key);
    c->banner.readSlot(key);
    c->banner.start();
    for (int i = 0; i < 3; ++i) c->banner.update();
    c->banner.draw(c->ui.draw);

    const char* rest = reinterpret_cast<const char*>(data) + used;
    const size_t restSize = size - used;
    const size_t newline = std::find(rest, rest + restSize, '\n') - rest;
    const std::string groups(rest, newline);
    const size_t textAt = std::min(restSize, newline + 1);
    znStream stream;
    if (stream.openMemory(rest + textAt, static_cast<int32_t>(restSize - textAt)))
        c->credits.loadStream(&stream);
    restartFieldCredits(c->credits);
    for (int i = 0; i < 300; ++i) {
        c->credits.fast = (i / 50) % 2 == 1;
        c->credits.update();
    }
    c->ui.resetQueues();
    c->credits.draw(c->ui.draw, true);
    std::istringstream words(groups);
    for (std::string word; words >> word;) {
        c->credits.start(word.c_str());
        c->credits.update();
        c->ui.resetQueues();
        c->credits.draw(c->ui.draw, false);
    }
    c->credits.stop();
    c->ui.resetQueues();
    errorClear();
    return 0;
}
