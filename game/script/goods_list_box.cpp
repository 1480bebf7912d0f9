/*
 * Joins a goods list to a selection list, so that the bag's slots can be chosen, scrolled and
 * explained. create binds the two and lays out the cells; after that, update moves the cursor and
 * has the event reader explain a newly chosen slot, and draw paints the list at the selection's
 * scroll position. The list and font are kept as plain pointers and must outlive the box.
 */
#include "game/script/goods_list_box.h"

#include "engine/data/words.h"
#include "game/script/event_reader.h"
#include "game/state/goods.h"
#include "game/state/state_draw.h"
#include "ui/draw/font.h"

#include <string>
#include <vector>

bool vqGoodsListBox::create(vqGoodsList& list, vqFont& font0, vqListCursor* cursor) {
    list_ = &list;
    font_ = &font0;
    if (!select_.create(&font0, 0, list.slotCount, 2, cursor)) return false;
    // Laid out only: the shared cursor shows once the list is reset to be shown.
    layout();
    return true;
}

void vqGoodsListBox::resetCursor() {
    select_.cursor = 0;
    select_.resetCursor();
}

void vqGoodsListBox::layout() {
    if (!list_ || !font_) return;
    const std::vector<znRectF> cells = list_->listboxCells(static_cast<float>(font_->columnPad));
    for (int32_t i = 0; i < select_.count && i < static_cast<int32_t>(cells.size()); ++i) {
        vqSelectItem& item = select_.items[i];
        item.left = cells[i].left;
        item.top = cells[i].top;
        item.right = cells[i].right;
        item.bottom = cells[i].bottom;
        item.state = vqSelectItem::enabled;
    }
    select_.followScroll(list_->listRect, true);
}

void vqGoodsListBox::update(const vqInput& input, vqEventReader& reader) {
    if (!list_) return;
    const int32_t before = select_.cursor;
    select_.update(input);
    select_.followScroll(list_->listRect, false);
    if (select_.cursor != before) explain(reader);
    // The second scroll call in this update, so the list can move by two steps, up to 12 x stretch
    // in all.
    select_.followScroll(list_->listRect, false);
}

void vqGoodsListBox::explain(vqEventReader& reader) {
    std::string section;
    if (!list_->explanationSection(select_.cursor, section)) {
        reader.clearTalk();
        return;
    }
    // When the section does not start, the talk origin and explanationShown stay as they were.
    if (!reader.startSection(section.c_str(), 1, nullptr)) return;
    reader.setTalkOrigin(list_->explainRect.left + static_cast<float>(font_->framePadX),
                         list_->explainRect.top);
    list_->explanationShown = true;
}

void vqGoodsListBox::draw(const vqStatePainter& painter, int32_t frameIndex) {
    if (!list_) return;
    drawGoodsList(painter, *list_, frameIndex, select_.scrollY, &select_);
    if (list_->heldCount() > 0) return;
    // Where the first goods' text would stand, so that the list never opens blank.
    vqFont& font = painter.font0;
    const float padding = static_cast<float>(font.columnPad);
    const std::vector<znRectF> cells = list_->listboxCells(padding);
    if (cells.empty()) return;
    const znRectF& rect = list_->listRect;
    // Centres the word in the first cell: with the list's top at 20, a cell from 0 to 24 and
    // glyphs 16 high, y is 20 + 12 - 8 = 24.
    const float y = rect.top + (cells[0].top + cells[0].bottom) / 2 - static_cast<float>(font.cellHeight) / 2;
    font.drawText(rect.left + cells[0].left + padding, y, alignLeft, 1, &rect, wordGet(emptyWord));
}
