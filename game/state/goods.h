#pragma once
// A bag of collectable goods of one kind ("item", "equip", "artifact") with its table of goods
// definitions. Scripts define goods by id at run time; the bag holds up to its capacity of goods,
// each at most once, with two small counters. A list is shown as a scrolling box of cells with
// an explanation window (layout listbox), as a row of icons (layout status), or not at all.
//
// Stored form, at the open record's position (little-endian):
//   u8 slot count (must equal "bag")  u8 capacity (at most the slot count)
//   slot count x { u32 tag 0x0140C149 (49 C1 40 01)  u8 id (0 empty)  i16 first  i16 second
//                  u8 reserved }
//   u8 reserved state
// 3 + 10 x slot count bytes. Ids are one byte and slot counts must fit a signed byte, so a
// section with "table" above 256 or "bag" outside 1..127 is refused at load. A read takes the
// bag only when the whole form arrived; any failure leaves the bag empty.
//
// A slot read back may hold an id that no script has defined yet: such goods have no name and
// no text, and are shown as their icon alone, without an explanation.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"

#include <cstdint>
#include <string>
#include <vector>

class vqRecordIo;
class znCatalog;
class znTextTable;
struct vqStateScreen;

struct vqGoodsDef {
    bool defined() const { return !name.empty() && !text.empty(); }

    std::string name; // the key of scripts and of the explanation section "%s-exp"
    std::string text; // shown beside the icon
    int32_t id = 0;
    znRectF icon; // within the goods icon area
};

struct vqGoodsSlot {
    static constexpr uint32_t tag = 0x0140C149;

    bool write(vqRecordIo& io) const;
    bool read(vqRecordIo& io, std::vector<vqGoodsDef>& table);

    vqGoodsDef* goods = nullptr; // none: empty
    int16_t first = 0;
    int16_t second = 0;
    uint8_t reserved = 0;
};

// A listbox cell: where its icon and (for defined goods) its text go, in screen pixels.
struct vqGoodsCellPlan {
    const vqGoodsDef* goods = nullptr;
    float iconX = 0, iconY = 0;
    bool hasText = false;
    float textX = 0, textY = 0;
};

struct vqGoodsIconPlan {
    const vqGoodsDef* goods = nullptr;
    float x = 0, y = 0;
};

// The status row: its box (placed by the anchor) and one icon per held goods.
struct vqGoodsStatusPlan {
    znRectF row;
    std::vector<vqGoodsIconPlan> icons;
};

class vqGoodsList {
public:
    enum Layout : int32_t { hidden = 0, listbox = 1, status = 2 };
    static constexpr int32_t maxTableSize = 256;
    static constexpr int32_t maxSlotCount = 127;
    static constexpr int32_t iconImageArea = areaItem2;

    // Reads section `kind`; "%s.ini" with the kind on failure ("gdslb:%s" for a listbox whose
    // cells are not "icon-text").
    bool load(const znCatalog& catalog, const char* kind, const vqStateScreen& screen);

    bool define(int32_t id, const char* name, const char* text); // "gdsid:%d"
    bool find(vqGoodsDef*& out, const char* name, bool report);  // "invgds:%s", "invgds:no-na"
    bool has(int32_t id) const;
    bool addById(int32_t id); // "invgds:i%d", "gdsov"
    bool addByName(const char* name);
    void removeAt(int32_t index);
    bool removeByName(const char* name);
    void clearBag();

    bool writeSlot(vqRecordIo& io) const;
    bool readSlot(vqRecordIo& io); // "gdsnum:%d/%d", "gdscap:%d/%d", "gdsid:0x%X"
    // What readSlot would accept (recording the same keys), without taking it.
    bool checkSlot(vqRecordIo& io) const;

    // Listbox: the cell boxes in list coordinates, one per slot, with the gap of two column
    // paddings between cells; a row holds as many cells as fit the list's width (at least one).
    std::vector<znRectF> listboxCells(float columnPadding) const;
    // The event section that explains the goods of a slot; false (close the talk window) for an
    // empty slot or goods without a name or text.
    bool explanationSection(int32_t slotIndex, std::string& out) const;
    std::vector<vqGoodsCellPlan> planListbox(const std::vector<znRectF>& cells, float scrollY,
                                             float columnPadding, float fontCellHeight) const;
    vqGoodsStatusPlan planStatus() const;

    int32_t heldCount() const;

    std::string kind;
    std::vector<vqGoodsDef> table; // one per id; id 0 is no goods
    int32_t layout = hidden;
    int32_t slotCount = 0;
    int32_t capacity = 0; // usable slots from the first
    std::vector<vqGoodsSlot> slots;
    vqAnchor anchor; // status row
    bool explanationShown = false;
    int32_t reservedState = 0;
    znRectF iconRect; // of id 0
    int32_t iconsPerRow = 1;
    float margin = 0;
    znRectF listRect;
    znRectF explainRect;
    float cellWidth = 0, cellHeight = 0;

private:
    bool readLayout(const znTextTable& table, const vqStateScreen& screen);
    znRectF iconOf(int32_t id) const;
};

// Puts the equipment into the bag when missing and sets its two counters.
bool setEquipCounters(vqGoodsList& equip, const char* name, int32_t first, int32_t second);

// Moves a scroll offset toward a cell span so that it comes inside a view of `size`, by at most
// `maxStep` (a negative step moves at once).
void scrollToward(float& scroll, float cellStart, float cellEnd, float size, float maxStep);
