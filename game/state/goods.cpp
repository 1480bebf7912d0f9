/*
 * Loads one kind of goods from its configuration section, keeps the bag of held goods and works
 * out where they are drawn. load sizes the definition table and the slots; define then fills table
 * entries in place. Filled slots point into the table, so it must keep its size while goods are
 * held. Adding and removing work on the first capacity slots, while the stored form covers every
 * slot. The plan functions change nothing and return positions computed from the loaded
 * rectangles.
 */
#include "game/state/goods.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "game/save/record_io.h"
#include "game/state/state_screen.h"

#include <cstdlib>
#include <cstring>

namespace {

bool readRect(const znTextTable& table, const char* key, float (&out)[4]) {
    const char* text = nullptr;
    return table.getCell(text, 1, key) && parseRectValue(out, text);
}

znRectF toRect(const float (&r)[4], float stretch) {
    return {r[0] * stretch, r[1] * stretch, r[2] * stretch, r[3] * stretch};
}

} // namespace

bool vqGoodsSlot::write(vqRecordIo& io) const {
    const uint8_t tagBytes[4] = {0x49, 0xC1, 0x40, 0x01};
    // An empty slot is written in full with id 0, so each slot takes the same 10 bytes. The id
    // fits its byte because load refuses tables above 256 entries.
    return io.write(tagBytes, 1, 4) && recordWriteU8(io, static_cast<uint8_t>(goods ? goods->id : 0)) &&
           recordWriteI16(io, first) && recordWriteI16(io, second) && recordWriteU8(io, reserved);
}

// Points the slot into the given table, which must therefore outlive it. A failure can leave the
// slot half filled, so readSlot reads into slots that are not yet the bag's.
bool vqGoodsSlot::read(vqRecordIo& io, std::vector<vqGoodsDef>& table) {
    uint8_t tagBytes[4] = {};
    if (!io.read(tagBytes, 1, 4)) return false;
    // Assembled from the lowest byte up: 49 C1 40 01 gives 0x0140C149. The top byte is widened to
    // unsigned first, so 0x80 or more does not reach the sign bit of an int.
    const uint32_t readTag =
        tagBytes[0] | tagBytes[1] << 8 | tagBytes[2] << 16 | static_cast<uint32_t>(tagBytes[3]) << 24;
    if (readTag != tag) return false;
    uint8_t id = 0;
    if (!recordReadU8(io, id)) return false;
    if (id >= table.size()) {
        errorSet("gdsid:0x%X", id);
        return false;
    }
    // Id 0 means empty. An id still undefined is accepted, and a later define fills the entry this
    // pointer already refers to.
    goods = id ? &table[id] : nullptr;
    first = second = goods ? 1 : 0;
    return recordReadI16(io, first) && recordReadI16(io, second) && recordReadU8(io, reserved);
}

// Icons lie in a grid, left to right and then down. With 16 x 16 icons, four a row, id 6 falls in
// column 2, row 1: left 32, top 16. load refuses an iconsPerRow below 1, which would break the
// division.
znRectF vqGoodsList::iconOf(int32_t id) const {
    const float w = iconRect.width(), h = iconRect.height();
    const float dx = static_cast<float>(id % iconsPerRow) * w;
    const float dy = static_cast<float>(id / iconsPerRow) * h;
    return {iconRect.left + dx, iconRect.top + dy, iconRect.right + dx, iconRect.bottom + dy};
}

bool vqGoodsList::readLayout(const znTextTable& section, const vqStateScreen& screen) {
    const char* type = nullptr;
    if (!section.getCell(type, 1, "type")) return false;
    // Stays hidden until all values of the chosen layout are read, so a failure part way selects
    // nothing. A type other than listbox and status also ends hidden, but succeeds.
    layout = hidden;
    if (std::strcmp(type, "listbox") == 0) {
        const char* cells = nullptr;
        if (!section.getCell(cells, 1, "listbox")) return false;
        if (std::strcmp(cells, "icon-text") != 0) {
            errorSet("gdslb:%s", cells);
            return false;
        }
        int32_t w = 0, h = 0;
        float list[4] = {}, explain[4] = {};
        if (!iniGetIntCell(section, "listbox", 2, w) || !iniGetIntCell(section, "listbox", 3, h) ||
            !readRect(section, "list_rect", list) || !readRect(section, "explain", explain))
            return false;
        cellWidth = static_cast<float>(w);
        cellHeight = static_cast<float>(h);
        // These two rectangles stay unscaled, unlike the icon rectangle, which load multiplies by
        // the stretch.
        listRect = toRect(list, 1);
        explainRect = toRect(explain, 1);
        layout = listbox;
    } else if (std::strcmp(type, "status") == 0) {
        const char* position = nullptr;
        const char* gap = nullptr;
        anchor = vqAnchor{};
        anchor.containerWidth = screen.width;
        anchor.containerHeight = screen.height;
        if (!section.getCell(position, 1, "pos") ||
            !parseAnchorValue(anchor.kind, anchor.x, anchor.y, position) ||
            !section.getCell(gap, 1, "margin"))
            return false;
        margin = std::strtof(gap, nullptr);
        layout = status;
    }
    return true;
}

// Can be called again on a used list; slots and table are cleared together because one points into
// the other. After a failure both are empty, so define and addById refuse every id.
bool vqGoodsList::load(const znCatalog& catalog, const char* listKind, const vqStateScreen& screen) {
    kind = listKind ? listKind : "";
    table.clear();
    slots.clear();
    slotCount = capacity = 0;
    layout = hidden;
    explanationShown = false;
    reservedState = 0;
    znTextTable section;
    int32_t tableSize = 0, bag = 0, perRow = 0;
    float icon[4] = {};
    bool ok = listKind && catalog.loadIni(section, listKind, true) &&
              iniGetInt(section, "table", tableSize) && iniGetInt(section, "bag", bag);
    // Ids are stored in one byte, slot counts in a signed one.
    ok = ok && tableSize >= 1 && tableSize <= maxTableSize && bag >= 1 && bag <= maxSlotCount;
    ok = ok && readRect(section, "icon_rect", icon) && iniGetInt(section, "icon_numx", perRow) && perRow >= 1;
    if (ok) {
        iconRect = toRect(icon, screen.stretch);
        iconsPerRow = perRow;
        ok = readLayout(section, screen);
    }
    section.release();
    if (!ok) {
        errorSet("%s.ini", kind.c_str());
        layout = hidden;
        return false;
    }
    // Every id knows its icon from the start, so goods read back before their definition still
    // show it.
    table.resize(static_cast<size_t>(tableSize));
    for (int32_t id = 0; id < tableSize; ++id) {
        table[id].id = id;
        table[id].icon = iconOf(id);
    }
    slotCount = capacity = bag;
    slots.assign(static_cast<size_t>(bag), vqGoodsSlot{});
    return true;
}

// Overwrites the entry in place, so a slot already holding this id sees the new name and text at
// once. Id 0 is refused because it stands for an empty slot.
bool vqGoodsList::define(int32_t id, const char* name, const char* text) {
    if (!name || !*name || !text || !*text || id <= 0 || id >= static_cast<int32_t>(table.size())) {
        errorSet("gdsid:%d", id);
        return false;
    }
    vqGoodsDef& entry = table[id];
    entry.name = name;
    entry.text = text;
    entry.id = id;
    entry.icon = iconOf(id);
    return true;
}

// Searches in id order, so of two entries with the same name the lower id wins. On failure out
// keeps its old value.
bool vqGoodsList::find(vqGoodsDef*& out, const char* name, bool report) {
    if (!name) {
        if (report) errorSet("invgds:no-na");
        return false;
    }
    for (vqGoodsDef& entry : table) {
        if (entry.defined() && entry.name == name) {
            out = &entry;
            return true;
        }
    }
    if (report) errorSet("invgds:%s", name);
    return false;
}

bool vqGoodsList::has(int32_t id) const {
    for (int32_t i = 0; i < capacity; ++i)
        if (slots[i].goods && slots[i].goods->id == id) return true;
    return false;
}

// Fills the first empty usable slot with both counters at 1. Goods already held count as success
// and keep their counters, even in a full bag.
bool vqGoodsList::addById(int32_t id) {
    if (id < 1 || id >= static_cast<int32_t>(table.size()) || !table[id].defined()) {
        errorSet("invgds:i%d", id);
        return false;
    }
    if (has(id)) return true;
    for (int32_t i = 0; i < capacity; ++i) {
        if (!slots[i].goods) {
            slots[i] = {&table[id], 1, 1, 0};
            return true;
        }
    }
    errorSet("gdsov");
    return false;
}

bool vqGoodsList::addByName(const char* name) {
    vqGoodsDef* entry = nullptr;
    return find(entry, name, true) && addById(entry->id);
}

// Closes the gap, which keeps the order of the remaining goods: ids 3 5 6 0 without index 0 become
// 5 6 0 0. An index outside the usable slots does nothing.
void vqGoodsList::removeAt(int32_t index) {
    if (index < 0 || index >= capacity) return;
    for (int32_t i = index; i + 1 < capacity; ++i) {
        slots[i].goods = slots[i + 1].goods;
        slots[i].first = slots[i + 1].first;
        slots[i].second = slots[i + 1].second;
    }
    // A valid index implies a capacity of at least 1, so this slot exists. The loop only copied it
    // downwards; uncleared, the last goods would be held twice.
    vqGoodsSlot& last = slots[capacity - 1];
    last.goods = nullptr;
    last.first = last.second = 0;
}

// An unknown name fails, while known goods that are not held count as removed.
bool vqGoodsList::removeByName(const char* name) {
    vqGoodsDef* entry = nullptr;
    if (!find(entry, name, true)) return false;
    for (int32_t i = 0; i < capacity; ++i) {
        if (slots[i].goods == entry) {
            removeAt(i);
            break;
        }
    }
    return true;
}

void vqGoodsList::clearBag() {
    for (vqGoodsSlot& slot : slots) slot = vqGoodsSlot{};
    reservedState = 0;
}

// Writes the slots past capacity too, so the length depends on slotCount alone: 4 slots give 2 +
// 40 + 1 = 43 bytes.
bool vqGoodsList::writeSlot(vqRecordIo& io) const {
    if (!recordWriteU8(io, static_cast<uint8_t>(slotCount)) ||
        !recordWriteU8(io, static_cast<uint8_t>(capacity)))
        return false;
    for (const vqGoodsSlot& slot : slots)
        if (!slot.write(io)) return false;
    return recordWriteU8(io, static_cast<uint8_t>(reservedState));
}

bool vqGoodsList::checkSlot(vqRecordIo& io) const {
    // A scratch copy reads it: the slots it makes point into the copy's table.
    vqGoodsList scratch = *this;
    // readSlot clears the copied bag first, which drops the pointers into this list's own table
    // before any slot is read.
    return scratch.readSlot(io);
}

bool vqGoodsList::readSlot(vqRecordIo& io) {
    // Emptied before the first read, so that each early return below leaves an empty bag; capacity
    // then keeps its earlier value.
    clearBag();
    uint8_t storedCount = 0, storedCapacity = 0, storedState = 0;
    if (!recordReadU8(io, storedCount)) return false;
    if (storedCount != slotCount) {
        errorSet("gdsnum:%d/%d", storedCount, slotCount);
        return false;
    }
    if (!recordReadU8(io, storedCapacity)) return false;
    if (storedCapacity > slotCount) {
        errorSet("gdscap:%d/%d", storedCapacity, slotCount);
        return false;
    }
    // Read aside and moved in at the end: a record that breaks off in a later slot, or just before
    // the state byte, puts nothing into the bag.
    std::vector<vqGoodsSlot> read(slots.size());
    for (vqGoodsSlot& slot : read)
        if (!slot.read(io, table)) return false;
    if (!recordReadU8(io, storedState)) return false;
    slots = std::move(read);
    capacity = storedCapacity;
    reservedState = storedState;
    return true;
}

int32_t vqGoodsList::heldCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i)
        if (slots[i].goods) ++n;
    return n;
}

std::vector<znRectF> vqGoodsList::listboxCells(float columnPadding) const {
    const float pitch = cellWidth + 2 * columnPadding;
    // Cells per row; a pitch of 0 or less, or a list narrower than one cell, gives one per row.
    int32_t perRow = 0;
    // Cells 60 wide with a padding of 4 have a pitch of 68; a list 140 wide fits 2.06 of them, so
    // two a row. Comparing with slotCount before the cast keeps a huge quotient out of the integer
    // conversion.
    if (pitch > 0) {
        const float fit = listRect.width() / pitch;
        perRow = fit >= static_cast<float>(slotCount) ? slotCount : fit >= 1 ? static_cast<int32_t>(fit) : 0;
    }
    std::vector<znRectF> cells;
    float x = columnPadding, y = 0;
    for (int32_t i = 0; i < slotCount; ++i) {
        if (i > 0) {
            x += pitch;
            // The test for 0 must come first, since the remainder divides by perRow.
            if (perRow == 0 || i % perRow == 0) {
                x = columnPadding;
                y += cellHeight;
            }
        }
        cells.push_back({x, y, x + cellWidth, y + cellHeight});
    }
    return cells;
}

bool vqGoodsList::explanationSection(int32_t slotIndex, std::string& out) const {
    if (slotIndex < 0 || slotIndex >= slotCount) return false;
    const vqGoodsDef* goods = slots[slotIndex].goods;
    if (!goods || !goods->defined()) return false;
    out = goods->name + "-exp";
    return true;
}

// Cells and slots are matched by index. Empty slots add no entry, so an index into the plan is not
// a slot index.
std::vector<vqGoodsCellPlan> vqGoodsList::planListbox(const std::vector<znRectF>& cells, float scrollY,
                                                      float columnPadding, float fontCellHeight) const {
    std::vector<vqGoodsCellPlan> plan;
    for (size_t i = 0; i < cells.size() && i < slots.size(); ++i) {
        const vqGoodsDef* goods = slots[i].goods;
        if (!goods) continue;
        vqGoodsCellPlan cell;
        cell.goods = goods;
        cell.iconX = cells[i].left + listRect.left;
        cell.iconY = cells[i].top + listRect.top - scrollY;
        cell.hasText = goods->defined();
        cell.textX = cell.iconX + goods->icon.width() + columnPadding;
        cell.textY = cell.iconY + goods->icon.height() / 2 - fontCellHeight / 2;
        plan.push_back(cell);
    }
    return plan;
}

vqGoodsStatusPlan vqGoodsList::planStatus() const {
    vqGoodsStatusPlan plan;
    const float w = iconRect.width(), h = iconRect.height();
    const int32_t n = heldCount();
    // The margin lies only between icons: two icons 16 wide with a margin of 2 take 2 x 18 - 2 =
    // 34.
    const float width = (w + margin) * static_cast<float>(n) - margin;
    float x = 0, y = 0;
    resolveAnchor(anchor, width, x, y, h);
    plan.row = {x, y, x + width, y + h};
    for (int32_t i = 0; i < capacity; ++i) {
        if (!slots[i].goods) continue;
        // Only the drawn position is cut to whole pixels; x keeps its fraction, so the loss does
        // not add up along the row.
        plan.icons.push_back({slots[i].goods, static_cast<float>(static_cast<int32_t>(x)),
                              static_cast<float>(static_cast<int32_t>(y))});
        x += w + margin;
    }
    return plan;
}

// An unknown name, or a full bag without this equipment, fails before any counter changes.
bool setEquipCounters(vqGoodsList& equip, const char* name, int32_t first, int32_t second) {
    vqGoodsDef* entry = nullptr;
    if (!equip.find(entry, name, true)) return false;
    if (!equip.has(entry->id) && !equip.addById(entry->id)) return false;
    for (int32_t i = 0; i < equip.capacity; ++i) {
        if (equip.slots[i].goods == entry) {
            equip.slots[i].first = static_cast<int16_t>(first);
            equip.slots[i].second = static_cast<int16_t>(second);
            break;
        }
    }
    return true;
}

// A cell above the view aligns to its start, one below it to its end. At scroll 0 with a view of
// 80, the cell 100 to 120 gives the target 120 - 80 = 40; a step of 6 moves the scroll to 6, and
// further calls continue from there.
void scrollToward(float& scroll, float cellStart, float cellEnd, float size, float maxStep) {
    float target = scroll;
    if (cellStart < scroll)
        target = cellStart;
    else if (cellEnd - scroll > size)
        target = cellEnd - size;
    float delta = target - scroll;
    if (maxStep >= 0) {
        if (delta > maxStep) delta = maxStep;
        if (delta < -maxStep) delta = -maxStep;
    }
    scroll += delta;
}
