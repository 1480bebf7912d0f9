// Fuzz entry: the meter sections "meter_mpc", "meter_npc" and "meter_beat" from bytes (three texts
// split at zero bytes), loaded as the field loads them; every meter that loads is bound to a
// 16-bit or 32-bit pair, then updated and drawn on the recording renderer for values taken from
// the bytes after the third text, which are also read back as a stopwatch slot.
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "field/hud/meter.h"
#include "field/hud/stopwatch.h"
#include "game/save/memory_records.h"
#include "ui/fixture/ui_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t word() {
        uint32_t v = 0;
        for (int32_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The draw context's layout (area 31 on its texture) without the fonts.
    static znUiFixture* ui = [] {
        errorInit();
        return new znUiFixture(znUiFixtureOptions{.layoutOnly = true});
    }();
    if (!ui->ready) return 0;
    errorClear();
    static const char* const names[3] = {"meter_mpc", "meter_npc", "meter_beat"};
    std::vector<std::string> texts(3);
    size_t at = 0;
    for (size_t part = 0; at < size && part < 3; ++at) {
        if (data[at] == 0)
            ++part;
        else
            texts[part] += static_cast<char>(data[at]);
    }
    dpPackage package;
    dpGroup system;
    system.name = "system";
    for (size_t i = 0; i < 3; ++i)
        if (!texts[i].empty()) system.entries.push_back({names[i], "ini", -1, texts[i], ""});
    if (system.entries.empty()) return 0;
    package.groups.push_back(system);
    const std::string bytes = dpEncode(package);
    znRegion region;
    region.index = 0;
    znCatalog catalog;
    catalog.setRegion(&region);
    znStream stream;
    if (!stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) || !catalog.importStream(stream))
        return 0;

    Bytes rest(data + at, size - at);
    vqMeter meters[3];
    int16_t short16[2] = {};
    int32_t long32[2] = {};
    for (int32_t i = 0; i < 3; ++i) {
        if (!meters[i].load(catalog, names[i], ui->metrics)) continue;
        if (i == 0)
            meters[i].bindInt(&long32[0], &long32[1]);
        else
            meters[i].bindShort(&short16[0], &short16[1]);
    }
    for (int32_t step = 0; step < 48 && rest.more(); ++step) {
        const uint8_t what = rest.byte();
        if (what & 1) long32[what >> 1 & 1] = rest.word();
        if (what & 4) short16[what >> 3 & 1] = static_cast<int16_t>(rest.word());
        if (what & 16) meters[what % 3].resync();
        ui->resetQueues();
        for (vqMeter& m : meters) {
            m.update();
            m.draw(ui->draw);
        }
    }

    vqMemoryRecords records;
    std::string slot;
    while (rest.more()) slot += static_cast<char>(rest.byte());
    records.records["slot"] = slot;
    vqStopwatch watch;
    if (records.openRead("slot")) {
        watch.readSlot(records);
        records.close();
    }
    watch.value = static_cast<uint32_t>(watch.firstWord);
    char text[vqStopwatch::textSize];
    watch.text(text);
    ui->resetQueues();
    errorClear();
    return 0;
}
