#pragma once
// The listbox of a goods list (layout "listbox"): a selection list of one box cell per slot of the
// bag, scrolled so that the cursor's cell stays inside the list rectangle, and the explanation of
// the goods under the cursor: their event section "%s-exp" (of the goods' name) started in the
// event reader as a text of priority 1, its message text placed in the explanation window. Goods
// without a name or text, and empty slots, close the talk window instead. A list that holds
// nothing says so in its first cell, with a word of its own.

#include "ui/input/select_list.h"

#include <cstdint>

class vqEventReader;
class vqFont;
class vqGoodsList;
struct vqInput;
struct vqStatePainter;

class vqGoodsListBox {
public:
    // The word an empty list shows ("Nothing yet").
    static constexpr int32_t emptyWord = 63;

    // The cells of the list's slots, font0, left-aligned, two columns, the shared list cursor;
    // laid out with the cursor index on slot 0 (resetCursor readies it to be shown).
    bool create(vqGoodsList& list, vqFont& font0, vqListCursor* cursor);
    // Back to choosing with the input delay of "sel_pre_delay", the cursor on the cell of slot 0.
    void resetCursor();
    // The cells in rows that fit the list's width, enabled, and the scroll set at once to the cursor.
    void layout();
    // One update while shown: the input, the scroll (at most 6 x stretch a step, before and after
    // the explanation) and, when the cursor moved to another cell, the explanation.
    void update(const vqInput& input, vqEventReader& reader);
    // The list's frames, the cursor and the held goods (drawGoodsList), or the empty list's word.
    void draw(const vqStatePainter& painter, int32_t frameIndex);

    vqSelectList& selection() { return select_; }
    vqGoodsList* goods() const { return list_; }
    const vqSelectList& selection() const { return select_; }

private:
    void explain(vqEventReader& reader);

    vqGoodsList* list_ = nullptr;
    vqFont* font_ = nullptr;
    vqSelectList select_;
};
