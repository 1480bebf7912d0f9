// Fuzz entry: a manual text read into pages, then snapped, turned, slid and drawn. The first byte
// picks the page to turn to.
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/text/manual.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Context {
    Context() { manual.create(); }
    znUiFixture ui;
    vqManual manual;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Context* c = new Context;
    if (!c->ui.ready || size == 0) return 0;
    znTextTable table;
    vqManual::setTableForm(table);
    znStream stream;
    if (!stream.openMemory(data + 1, static_cast<int32_t>(size - 1)) || !table.load(&stream)) return 0;
    vqManual& manual = c->manual;
    manual.currentPage = 0;
    if (!manual.loadTable(table)) return 0;
    manual.snapPages();
    manual.currentPage = data[0] % (manual.pageCount > 0 ? manual.pageCount : 1);
    for (int32_t i = 0; i < 12; ++i) manual.slidePages();
    c->ui.resetQueues();
    manual.draw(c->ui.draw);
    return 0;
}
