// Reads the input as the stored form of a fixed goods list, then shows and changes the bag as the
// game would. A refused read leaves the bag empty; an accepted one writes back what it read.
#include "game/state/test_fuzz_fixtures.h"

#include <cstdint>
#include <cstring>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqGoodsList goods;
    check(vqFuzzFixtures::loadGoods(goods));
    goods.addByName("potion");
    const bool checked = vqFuzzFixtures::checkRecord(goods, data, size);
    check(goods.heldCount() == 1);
    const bool read = vqFuzzFixtures::readRecord(goods, data, size);
    check(read == checked);
    if (!read) {
        check(goods.heldCount() == 0);
        return 0;
    }
    check(goods.capacity <= goods.slotCount);
    const std::string back = writtenSlot(goods);
    check(back.size() == 3 + 10 * 4 && size >= back.size() &&
          std::memcmp(back.data(), data, back.size()) == 0);

    const std::vector<znRectF> cells = goods.listboxCells(4);
    for (const vqGoodsCellPlan& cell : goods.planListbox(cells, 0, 4, 8))
        check(cell.hasText == cell.goods->defined());
    goods.planStatus();
    std::string section;
    for (int32_t i = -1; i <= goods.slotCount; ++i) goods.explanationSection(i, section);
    goods.addByName("ether");
    goods.removeByName("potion");
    goods.removeAt(size % 5);
    setEquipCounters(goods, "ether", 2, 3);
    return 0;
}
