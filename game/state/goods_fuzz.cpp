// Reads the input as a goods list's section and its stored form: the section "item", NUL, the
// record (vqFuzzFixtures::goodsInput). A list that loads reads the record: a refused read leaves the
// bag empty, an accepted one writes back what it read. Then the bag is shown and changed as the
// game would.
#include "game/state/test_fuzz_fixtures.h"

#include <cstdint>
#include <cstring>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = vqFuzzFixtures::splitInput(data, size, 1);
    znCatalog catalog;
    if (!vqFuzzFixtures::sectionCatalog(catalog, {{"item", parts[0]}})) return 0;
    const auto* record = reinterpret_cast<const uint8_t*>(parts[1].data());
    const size_t recordSize = parts[1].size();

    vqGoodsList goods;
    if (!goods.load(catalog, "item", vqStateScreen{})) return 0;
    check(goods.slotCount >= 1 && goods.slotCount <= vqGoodsList::maxSlotCount);
    check(int32_t(goods.table.size()) <= vqGoodsList::maxTableSize);
    goods.define(3, "potion", "Potion");
    goods.define(5, "ether", "Ether");
    goods.addByName("potion");
    const int32_t held = goods.heldCount();
    const bool checked = vqFuzzFixtures::checkRecord(goods, record, recordSize);
    check(goods.heldCount() == held);
    const bool read = vqFuzzFixtures::readRecord(goods, record, recordSize);
    check(read == checked);
    if (!read) {
        check(goods.heldCount() == 0);
    } else {
        check(goods.capacity <= goods.slotCount);
        const std::string back = writtenSlot(goods);
        check(back.size() == 3 + 10 * size_t(goods.slotCount) && recordSize >= back.size() &&
              std::memcmp(back.data(), record, back.size()) == 0);
    }

    const std::vector<znRectF> cells = goods.listboxCells(4);
    check(cells.size() == size_t(goods.slotCount));
    for (const vqGoodsCellPlan& cell : goods.planListbox(cells, 0, 4, 8))
        check(cell.hasText == (cell.goods && cell.goods->defined()));
    goods.planStatus();
    std::string section;
    for (int32_t i = -1; i <= goods.slotCount; ++i) goods.explanationSection(i, section);
    goods.addByName("ether");
    goods.removeByName("potion");
    goods.removeAt(int32_t(size % 5));
    setEquipCounters(goods, "ether", 2, 3);
    return 0;
}
