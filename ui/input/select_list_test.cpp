// Selection lists over the headless interface fixture: the decide, cancel and refuse states with
// their sounds, the direction moves on a small grid, the layout in columns, the underline and the
// frame cursor's trail as queued, the scroll and the frame rectangle.
#include "ui/input/select_list.h"

#include "engine/data/error.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/test_sound_marks.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Passing the buffer's size bounds the copy, and the zero fill makes the result an empty string
// when nothing is written.
std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// One update's input with the buttons newly pressed and held alike. A mask of 0 gives an idle
// update, which the tests use to let counters and animations run on.
vqInput pressing(uint32_t mask, uint8_t device = 0) {
    vqInput input;
    input.held = input.pressed = mask;
    input.lastDevice = device;
    return input;
}

// Lists are locals of the test bodies, so they go before the font and the frame cursor they point
// to. The cursor is one object for the whole test, as in the game: its fields tell of the list
// that moved last.
class SelectList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        saved = gListSettings;
        // The expected numbers below rest on these: 8 updates before a decision is taken, frame A
        // at counter 0 alone since 3 / 2 is 1, and a slide of 4 steps.
        gListSettings = {8, 3, 4}; // sel_pre_delay, blur_num, blur_ani_wt of the demo
        cursor.frameA = ui.frames.frame(frameBlur0);
        cursor.frameB = ui.frames.frame(frameBlur1);
    }
    // The settings are global and TheFrameCursorTrail changes them, so without this the tests run
    // after it would count with its zeros.
    void TearDown() override { gListSettings = saved; }
    // A text menu of the words in one column, laid out.
    void textMenu(vqSelectList& list, std::initializer_list<const char*> texts, int32_t align = alignLeft) {
        // The return type must stay void, since ASSERT_TRUE returns without a value. create()
        // numbers the types from 0, so counting the type up walks the items in order.
        ASSERT_TRUE(list.create(&ui.font0, align, static_cast<int32_t>(texts.size()), 1, &cursor));
        int32_t type = 0;
        for (const char* t : texts) ASSERT_TRUE(list.setItemText(type++, t));
        // Comes after the texts, because the places of the columns depend on the label widths and
        // on which items are shown; create() leaves them hidden and setItemText() shows them.
        list.layout();
    }
    // Three columns, two rows of 16 x 16 boxes centred at x 20, 60, 100 and y 20, 60.
    void grid(vqSelectList& list) {
        // The one column given here has no effect on the places: layout() is not called, and the
        // moves go by the rectangles set below. The indices read 0 1 2 over 3 4 5.
        ASSERT_TRUE(list.create(&ui.font0, alignLeft, 6, 1, &cursor));
        for (int32_t i = 0; i < 6; ++i)
            ASSERT_TRUE(list.setItemRect(20.0f + 40 * static_cast<float>(i % 3),
                                         20.0f + 40 * static_cast<float>(i / 3), i, 16, 16));
    }
    // The bounding box of the frame pieces drawn at each opacity.
    std::map<float, znRectF> framesByOpacity() {
        // Keyed by the exact float, which works for opacities such as 0.75 that a float holds
        // exactly. The map is sorted, so begin() is the faintest frame. Two frames of equal
        // opacity would merge into one box.
        std::map<float, znRectF> out;
        for (const znQueueItem& s : ui.areaSprites(areaDialog)) {
            auto it = out.find(s.a);
            if (it == out.end()) {
                // The first piece becomes the box as it is. A union with a default rectangle could
                // stretch the box to a corner that no piece has.
                out[s.a] = s.destination;
                continue;
            }
            znRectF& r = it->second;
            r = {std::min(r.left, s.destination.left), std::min(r.top, s.destination.top),
                 std::max(r.right, s.destination.right), std::max(r.bottom, s.destination.bottom)};
        }
        return out;
    }

    // Declared before the cursor and so destroyed after it, as the cursor keeps pointers to frames
    // obtained from here.
    znUiFixture ui;
    vqListSettings saved;
    vqListCursor cursor;
    // take() hands out the marks gathered so far and starts afresh, so tests call it once before
    // the step they measure.
    znSoundMarks sounds;
};

// Each case runs one press and then ten idle updates on a new list. With a cancel item set, a
// cancel moves the cursor to it and ends as a decision of its type, the cancelled flag clear; that
// flag is set only for cancel mode without an item. A refusal leaves the cursor alone and returns
// to choosing.
TEST_F(SelectList, DecideCancelAndRefuse) {
    // clang-format off
    const struct {
        const char* name;
        std::function<void(vqSelectList&)> setup;
        uint32_t press;
        int32_t stateAfterPress;
        // The sounds of the pressing update alone, in order; cancel and ok together must give just
        // the one of the cancel.
        std::vector<int32_t> marks;
        int32_t cursorAfterPress;
        int32_t stateAfterTen;
        // What result() returns after the tenth idle update. The type is compared only where this
        // is set and the outcome is no cancel.
        bool finished;
        int32_t type;
        bool cancelled;
    } cases[] = {
        {"ok on an enabled item", [](vqSelectList&) {}, buttonOk,
         vqSelectList::deciding, {seDlgOk}, 0, vqSelectList::decided, true, 0, false},
        {"Enter decides as ok", [](vqSelectList&) {}, buttonEnter,
         vqSelectList::deciding, {seDlgOk}, 0, vqSelectList::decided, true, 0, false},
        {"ok on a greyed item refuses", [](vqSelectList& l) { l.enableItem(0, false); }, buttonOk,
         vqSelectList::refusing, {seDlgError}, 0, vqSelectList::choosing, false, 0, false},
        {"cancel without cancel mode refuses", [](vqSelectList&) {}, buttonCancel,
         vqSelectList::refusing, {seDlgError}, 0, vqSelectList::choosing, false, 0, false},
        {"cancel with a cancel item decides it", [](vqSelectList& l) { l.markItem(2); }, buttonCancel,
         vqSelectList::deciding, {seDlgCancel}, 2, vqSelectList::decided, true, 2, false},
        {"cancel before ok in one update", [](vqSelectList& l) { l.markItem(2); }, buttonCancel | buttonOk,
         vqSelectList::deciding, {seDlgCancel}, 2, vqSelectList::decided, true, 2, false},
        {"a greyed cancel item refuses", [](vqSelectList& l) { l.markItem(2), l.enableItem(2, false); },
         buttonCancel, vqSelectList::refusing, {seDlgError}, 0, vqSelectList::choosing, false, 0, false},
        {"cancel mode without an item cancels", [](vqSelectList& l) { l.markItem(99), l.cancelMode = true; },
         buttonCancel, vqSelectList::cancelling, {seDlgCancel}, 0, vqSelectList::cancelled, true, 0, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        vqSelectList list;
        textMenu(list, {"OK", "Back", "Start"});
        // In the last case the order matters: markItem(99) finds no item and switches cancel mode
        // off, so the flag has to be set after it.
        c.setup(list);
        sounds.take();
        // A press counts at once because resetCursor() has not run and no delay is pending. Device
        // 1 differs from the list's initial 0, so the later check of decisionDevice shows that it
        // was taken from the input.
        list.update(pressing(c.press, 1));
        EXPECT_EQ(list.state, c.stateAfterPress) << c.name;
        EXPECT_EQ(sounds.take(), c.marks) << c.name;
        EXPECT_EQ(list.cursor, c.cursorAfterPress) << c.name;
        int32_t type = -1;
        bool cancelled = false;
        // The pressing update does not count towards the ten: after it and nine idle ones the
        // outcome is still open, and the next one closes it.
        for (int32_t i = 0; i < 9; ++i) list.update(pressing(0));
        EXPECT_FALSE(list.result(type, cancelled)) << c.name << ": not before the tenth update";
        list.update(pressing(0));
        EXPECT_EQ(list.state, c.stateAfterTen) << c.name;
        EXPECT_EQ(list.result(type, cancelled), c.finished) << c.name;
        if (c.finished && !c.cancelled) {
            EXPECT_EQ(type, c.type) << c.name;
        }
        // Also checked for refusals, where result() returns false and the flag must remain clear.
        EXPECT_EQ(cancelled, c.cancelled) << c.name;
        if (c.finished) {
            EXPECT_EQ(list.decisionDevice, 1) << c.name;
        }
        // A refused list is choosing again and would take the next press, so only finished lists
        // go on to the check below.
        if (!c.finished) continue;
        // A finished list stays so until it is reset; presses change nothing.
        sounds.take();
        list.update(pressing(buttonOk | buttonDown));
        EXPECT_EQ(list.state, c.stateAfterTen) << c.name;
        EXPECT_TRUE(sounds.take().empty()) << c.name;
    }
}

// Traced with a delay of 8: the first update lowers it to 7 and ignores its button, the seventh
// leaves 1, and the eighth reaches 0 and decides.
TEST_F(SelectList, ThePreDelayHoldsDecisionsNotMoves) {
    vqSelectList list;
    textMenu(list, {"OK", "Back", "Start"});
    list.resetCursor();
    EXPECT_EQ(list.inputDelay, 8);
    // The delay counts down first in each update: decide and cancel are taken from the eighth on.
    for (int32_t i = 1; i <= 7; ++i) {
        // Odd updates press ok and even ones cancel. Without cancel mode a cancel taken here would
        // refuse and leave the choosing state, so both buttons are shown to be held back.
        list.update(pressing(i % 2 ? buttonOk : buttonCancel));
        EXPECT_EQ(list.state, vqSelectList::choosing) << i;
    }
    // Buttons during the delay are dropped in silence, not refused with the error sound.
    EXPECT_TRUE(sounds.take().empty());
    list.update(pressing(buttonOk));
    EXPECT_EQ(list.state, vqSelectList::deciding);
    // A direction during the delay moves; a reset keeps the cursor where it is.
    list.resetCursor();
    list.update(pressing(buttonDown));
    EXPECT_EQ(list.cursor, 1);
    // The update that moves the cursor counts the delay down as well.
    EXPECT_EQ(list.inputDelay, 7);
    sounds.take();
    list.resetCursor();
    EXPECT_EQ(list.cursor, 1);
    EXPECT_EQ(list.state, vqSelectList::choosing);
    EXPECT_EQ(list.growth, 0);
}

// Growth stops at 6 while the blink counter runs on. A move restarts the growth only: the blink
// stands at 9 after it and at 10 after the ok.
TEST_F(SelectList, GrowthAndBlinkCounters) {
    vqSelectList list;
    textMenu(list, {"OK", "Back"});
    for (int32_t i = 1; i <= 8; ++i) list.update(pressing(0));
    EXPECT_EQ(list.growth, 6);
    EXPECT_EQ(list.blink, 8);
    list.update(pressing(buttonDown));
    EXPECT_EQ(list.growth, 0) << "restarted by the move";
    list.update(pressing(buttonOk));
    EXPECT_EQ(list.blink, 10);
    list.update(pressing(0));
    EXPECT_EQ(list.blink, 12) << "one more in the deciding state";
    // With the idle update above these make ten, which ends the animation; on reaching the decided
    // state the blink counter starts again from 0.
    for (int32_t i = 0; i < 9; ++i) list.update(pressing(0));
    EXPECT_EQ(list.state, vqSelectList::decided);
    EXPECT_EQ(list.blink, 0);
    // Set by hand to reach the edge of the 8-bit counter without 255 updates; the state goes back
    // to choosing because a finished list does not respond.
    list.blink = 255;
    list.state = vqSelectList::choosing;
    list.update(pressing(0));
    EXPECT_EQ(list.blink, 0) << "wraps at 256";
}

// Moves go by distance between centres, not by rows. From 3 at (20, 60) with 4 hidden, right picks
// 1 at (60, 20), about 57 away, over 5 at (100, 60), 80 away. From 1 with 4 hidden, 3 and 5 are
// equally far below and the lower index wins. A wrap keeps to the line: down from 5 gives 2, the
// top item of its own column, not 0.
TEST_F(SelectList, MovesOnAGrid) {
    const struct {
        const char* name;
        int32_t from;
        uint32_t press;
        int32_t hidden; // an item hidden first, -1 none
        int32_t to;
        bool jump;
    } cases[] = {
        {"right", 0, buttonRight, -1, 1, false},
        {"down", 0, buttonDown, -1, 3, false},
        {"left", 4, buttonLeft, -1, 3, false},
        {"up", 4, buttonUp, -1, 1, false},
        {"left and down together: left", 4, buttonLeft | buttonDown, -1, 3, false},
        {"up and right together: up", 4, buttonUp | buttonRight, -1, 1, false},
        {"nearest in front wins", 3, buttonUp, -1, 0, false},
        {"the earliest of equals", 1, buttonDown, 4, 3, false},
        {"a hidden item is passed for the nearest shown", 3, buttonRight, 4, 1, false},
        {"right at the edge wraps to the far left", 2, buttonRight, -1, 0, true},
        {"left at the edge wraps to the far right", 0, buttonLeft, -1, 2, true},
        {"up at the top wraps to the bottom", 0, buttonUp, -1, 3, true},
        {"down at the bottom wraps to the top", 5, buttonDown, -1, 2, true},
    };
    for (const auto& c : cases) {
        vqSelectList list;
        grid(list);
        if (c.hidden >= 0) list.setItemEnabled(c.hidden, false);
        list.setCursor(c.from);
        // Any value but 0 would do: it lets the check after the press tell a restart from a growth
        // that had never begun.
        list.growth = 5;
        sounds.take();
        list.update(pressing(c.press));
        EXPECT_EQ(list.cursor, c.to) << c.name;
        EXPECT_EQ(list.growth, 0) << c.name;
        EXPECT_EQ(sounds.take(), std::vector<int32_t>{seDlgSelect}) << c.name;
        // Box items: the frame cursor slides from the old item over blur_ani_wt steps, or appears
        // at once after a wrap.
        ASSERT_TRUE(cursor.visible) << c.name;
        // After a wrap the start and the target are the same rectangle and one step is left, so no
        // trail is drawn across the screen.
        EXPECT_EQ(cursor.steps, c.jump ? 1 : 4) << c.name;
        EXPECT_EQ(cursor.counter, 0) << c.name;
        EXPECT_EQ(cursor.to.left, list.items[c.to].left) << c.name;
        EXPECT_EQ(cursor.from.left, list.items[c.jump ? c.to : c.from].left) << c.name;
    }
    // Directions locked: nothing moves, nothing sounds.
    vqSelectList locked;
    grid(locked);
    locked.directionsLocked = true;
    sounds.take();
    locked.update(pressing(buttonRight));
    EXPECT_EQ(locked.cursor, 0);
    // Locking silences the press too, unlike an unlocked press that finds nowhere to go, which
    // still sounds.
    EXPECT_TRUE(sounds.take().empty());
}

// The items of a column share the same centre x, because layout() gives texts a point to hang from
// and not a box. Left therefore finds no item in front and none on a far side, while up and down
// step and wrap.
TEST_F(SelectList, OneColumnWrapsAndKeeps) {
    vqSelectList list;
    textMenu(list, {"OK", "Back", "Start"});
    list.setCursor(2);
    list.update(pressing(buttonDown));
    EXPECT_EQ(list.cursor, 0) << "down on the last wraps to the first";
    EXPECT_FALSE(cursor.visible) << "text items: the underline, no frame cursor";
    sounds.take();
    list.update(pressing(buttonLeft));
    EXPECT_EQ(list.cursor, 0) << "left in one column keeps the cursor";
    EXPECT_EQ(sounds.take(), std::vector<int32_t>{seDlgSelect}) << "and still sounds";
    list.update(pressing(buttonUp));
    EXPECT_EQ(list.cursor, 2);
}

// The rows per column come from all items, hidden ones included: ceil(5 / 2) is 3 in both cases.
// With "bbb" hidden, "a", "cc" and "d" fill the first column and "e" starts the second. That
// column begins 16 past the widest label before it: 8 + 24 + 16 = 48 with "bbb" shown, 8 + 16 + 16
// = 40 without.
TEST_F(SelectList, LayoutInColumns) {
    // Widths in font0: 8 a byte; the frame padding x is 8, rows 16 + 2.
    const struct {
        const char* name;
        int32_t hidden;
        std::vector<std::pair<float, float>> centres; // of items 0..4, hidden ones (-1, -1)
    } cases[] = {
        {"5 items in 2 columns: 3 and 2", -1, {{8, 0}, {8, 18}, {8, 36}, {48, 0}, {48, 18}}},
        {"a hidden item takes no place", 1, {{8, 0}, {-1, -1}, {8, 18}, {8, 36}, {40, 0}}},
    };
    for (const auto& c : cases) {
        vqSelectList list;
        ASSERT_TRUE(list.create(&ui.font0, alignLeft, 5, 2, &cursor));
        const char* texts[] = {"a", "bbb", "cc", "d", "e"};
        for (int32_t i = 0; i < 5; ++i) list.setItemText(i, texts[i]);
        if (c.hidden >= 0) list.setItemEnabled(c.hidden, false);
        // Called after the hiding, as the places are worked out from the items shown at that
        // moment.
        list.layout();
        for (int32_t i = 0; i < 5; ++i) {
            // A hidden item gets no place, so the (-1, -1) in the table only fills the slot and is
            // not compared.
            if (i == c.hidden) continue;
            EXPECT_EQ(list.items[i].centreX(), c.centres[static_cast<size_t>(i)].first) << c.name << " " << i;
            EXPECT_EQ(list.items[i].centreY(), c.centres[static_cast<size_t>(i)].second)
                << c.name << " " << i;
        }
    }
}

TEST_F(SelectList, ItemsByType) {
    vqSelectList list;
    ASSERT_TRUE(list.create(&ui.font0, alignLeft, 3, 1, &cursor));
    EXPECT_EQ(list.items[2].type, 2);
    EXPECT_EQ(list.items[2].state, vqSelectItem::hidden) << "fresh items";
    // Types 7 and 9 differ from the indices 0 and 1, so a lookup by index instead of by type would
    // show up in the checks below.
    const vqSelectItemDef defs[] = {{7, 0, 50, 10}, {9, 1, 50, 30}};
    ASSERT_TRUE(list.setItems(defs, 2));
    // Four definitions do not fit a list of three. The call fails, and the checks after it still
    // find the first two items as they were set.
    EXPECT_FALSE(list.setItems(defs, 4));
    EXPECT_EQ(list.items[0].type, 7);
    EXPECT_EQ(list.items[1].word, 1);
    EXPECT_TRUE(list.items[1].textFlag);
    EXPECT_EQ(list.items[1].centreY(), 30);
    ASSERT_TRUE(list.setItemText(9, "own"));
    // Word and own text exclude each other: setting one clears the other, here and in the opposite
    // direction below.
    EXPECT_EQ(list.items[1].word, -1) << "an own text drops the word";
    const char* label = nullptr;
    ASSERT_TRUE(list.itemLabel(list.items[1], label));
    EXPECT_STREQ(label, "own");
    ASSERT_TRUE(list.setItemWord(9, 2));
    EXPECT_EQ(list.items[1].text, nullptr);
    EXPECT_FALSE(list.setItemWord(5, 2)) << "no item of type 5";
    // A box: its rectangle about the point, its type its index.
    ASSERT_TRUE(list.setItemRect(100, 100, 7, 20, 10));
    // Half the size to either side of the point: 100 - 20 / 2 = 90 on the left, 100 + 10 / 2 = 105
    // at the bottom.
    EXPECT_EQ(list.items[0].left, 90);
    EXPECT_EQ(list.items[0].bottom, 105);
    // The item was found as type 7 but now answers to its index, which is why the calls that
    // follow ask for type 0.
    EXPECT_EQ(list.items[0].type, 0);
    ASSERT_TRUE(list.setItemSize(40, 20, 0));
    EXPECT_EQ(list.items[0].left, 80) << "resized about its centre";
    ASSERT_TRUE(list.setItemY(50, 0));
    // setItemY() moves the centre and keeps the height: 50 - 20 / 2 = 40.
    EXPECT_EQ(list.items[0].top, 40);
    ASSERT_TRUE(list.setFirstItemBox(10, 10));
    EXPECT_EQ(list.items[0].word, 29);
    // A word beyond the table: recorded, and shown as "-?-".
    errorClear();
    // Written straight into the field, so the bad index is met only when the label is looked up;
    // that lookup still succeeds with the substitute.
    list.items[2].word = 999;
    ASSERT_TRUE(list.itemLabel(list.items[2], label));
    EXPECT_STREQ(label, "-?-");
    EXPECT_EQ(recorded(), "inv-word:999");
    list.items[2].word = -1;
    EXPECT_FALSE(list.itemLabel(list.items[2], label));

    // The cursor leaves an item that is hidden, round past the end.
    vqSelectList three;
    // The cursor looks onward from the item that was hidden: 1 goes to 2, then 2 goes past the end
    // to 0, as 1 is hidden already. With nothing shown it keeps a valid index whose item is
    // hidden, so code using current() can meet a hidden item.
    textMenu(three, {"a", "b", "c"});
    three.setCursor(1);
    three.setItemEnabled(1, false);
    EXPECT_EQ(three.cursor, 2);
    three.setItemEnabled(2, false);
    EXPECT_EQ(three.cursor, 0);
    three.setItemEnabled(0, false);
    EXPECT_EQ(three.cursor, 0) << "no shown item: it stays";
    three.setItemEnabled(1, true);
    EXPECT_TRUE(three.setCursorByType(1));
    EXPECT_EQ(three.cursor, 1);
    EXPECT_FALSE(three.setCursorByType(2)) << "hidden";
    // Objects.
    int a = 0, b = 0;
    // Lookups by type and by object pass over hidden items, so item 2 has to be shown again first.
    three.setItemEnabled(2, true);
    // Objects are compared by address: a and b hold the same value, yet are told apart.
    three.items[2].object = &b;
    three.items[1].object = &a;
    sounds.take();
    EXPECT_TRUE(three.moveCursorToObject(&b));
    EXPECT_EQ(three.cursor, 2);
    EXPECT_EQ(sounds.take(), std::vector<int32_t>{seDlgSelect});
    // Returns false when there is nothing to move, so the result tells a real move from a match
    // that is already current.
    EXPECT_FALSE(three.moveCursorToObject(&b)) << "already current";
    EXPECT_TRUE(three.setCursorByObject(&a));
    EXPECT_EQ(three.cursor, 1);
}

// After the failed create() the list has no items, and the cursor index 0 points at none. Placing
// the cursor fails with a record, while an update with ok pressed and a draw do nothing.
TEST_F(SelectList, EmptyAndFailedLists) {
    vqSelectList list;
    EXPECT_FALSE(list.create(&ui.font0, alignLeft, 0, 1, &cursor));
    EXPECT_EQ(recorded(), "** znMEM-z **");
    EXPECT_EQ(list.count, 0);
    errorClear();
    EXPECT_FALSE(list.setCursor(0));
    EXPECT_EQ(recorded(), "slst");
    list.update(pressing(buttonOk));
    ui.resetQueues();
    list.draw(ui.draw, 0, 0);
    EXPECT_EQ(ui.queued(textureDialog), 0);
    EXPECT_EQ(list.state, vqSelectList::choosing);
}

// Growth is in sixths of the text's width, with a least width of 10: 56 * 1 / 6 is 9.33 and
// becomes 10. The bar grows from the aligned edge, so for left alignment its centre is 108 + 10 /
// 2. The caps shift while bit 2 of the blink counter is set: 3 does not shift them, 4 and 12 do.
TEST_F(SelectList, TheUnderlineAsQueued) {
    // "English" is 56 wide, laid out at (8, 0) and drawn from (100, 50).
    const struct {
        const char* name;
        int32_t align, growth, blink, state;
        bool drawn;
        float bar;    // the middle's width
        float centre; // its centre x
        float top;    // of the sources
        float capShift;
    } cases[] = {
        {"grown, left", alignLeft, 6, 0, vqSelectList::choosing, true, 56, 108 + 28, 24, 0},
        {"growing: 9.33 raised to 10", alignLeft, 1, 0, vqSelectList::choosing, true, 10, 108 + 5, 24, 0},
        {"caps blink on bit 2", alignLeft, 6, 4, vqSelectList::choosing, true, 56, 108 + 28, 24, 4},
        {"decided: 8 lower", alignLeft, 6, 3, vqSelectList::decided, true, 56, 108 + 28, 32, 0},
        {"deciding too", alignLeft, 6, 12, vqSelectList::deciding, true, 56, 108 + 28, 32, 4},
        {"refusing draws it", alignLeft, 6, 0, vqSelectList::refusing, true, 56, 108 + 28, 24, 0},
        {"cancelling hides it", alignLeft, 6, 0, vqSelectList::cancelling, false, 0, 0, 0, 0},
        {"cancelled hides it", alignLeft, 6, 0, vqSelectList::cancelled, false, 0, 0, 0, 0},
        {"right", alignRight, 6, 0, vqSelectList::choosing, true, 56, 108 - 28, 24, 0},
        {"centre", alignCentre, 6, 0, vqSelectList::choosing, true, 56, 108, 24, 0},
    };
    for (const auto& c : cases) {
        vqSelectList list;
        textMenu(list, {"English"}, c.align);
        // The fields are set directly and no update runs before the draw, since one would advance
        // the growth and the blink.
        list.growth = c.growth;
        list.blink = static_cast<uint8_t>(c.blink);
        list.state = c.state;
        ui.resetQueues();
        list.draw(ui.draw, 100, 50);
        const auto pieces = ui.areaSprites(areaCursor);
        if (!c.drawn) {
            EXPECT_TRUE(pieces.empty()) << c.name;
            continue;
        }
        // The pieces are queued in the order bar, left cap, right cap, and the indices below
        // depend on it.
        ASSERT_EQ(pieces.size(), 3u) << c.name;
        // Centred on y 50 + 16 / 2: 8 high, from 54.
        for (const znQueueItem& p : pieces) {
            EXPECT_EQ(p.destination.top, 54) << c.name;
            EXPECT_EQ(p.source.top, c.top) << c.name;
            EXPECT_EQ(p.source.bottom, c.top + 8) << c.name;
        }
        EXPECT_EQ(pieces[0].source.left, 0) << c.name;
        // The bar is cut from the image at its current width, not squeezed to it, so the source is
        // as wide as the bar.
        EXPECT_EQ(pieces[0].source.right, c.bar) << c.name;
        EXPECT_EQ(pieces[0].destination.left, c.centre - c.bar / 2) << c.name;
        EXPECT_EQ(pieces[1].source.left, 168 + c.capShift) << c.name;
        // A cap is centred 2 beyond its end of the bar, and the second 2 goes from that centre to
        // the cap's left edge. Fully grown and left aligned, the bar covers 108 to 164, so the
        // caps start at 104 and 164.
        EXPECT_EQ(pieces[1].destination.left, c.centre - c.bar / 2 - 2 - 2) << c.name;
        EXPECT_EQ(pieces[2].source.left, 176 + c.capShift) << c.name;
        EXPECT_EQ(pieces[2].destination.left, c.centre + c.bar / 2 + 2 - 2) << c.name;
        // The text over it, at the item's place by the alignment.
        const auto glyphs = ui.queueFromArea(areaFont0);
        ASSERT_EQ(glyphs.size(), 7u) << c.name;
        // The item's x of 8 plus the origin's 100 gives 108, which is the text's left edge, right
        // edge or middle: it starts at 108, 52 or 80.
        const float textLeft = c.align == alignLeft ? 108 : c.align == alignRight ? 108 - 56 : 108 - 28;
        EXPECT_EQ(glyphs[0].destination.left, textLeft) << c.name;
        EXPECT_EQ(glyphs[0].destination.top, 50) << c.name;
    }
    // A greyed item is drawn at 0.4.
    vqSelectList list;
    textMenu(list, {"OK", "Back"});
    list.enableItem(1, false);
    ui.resetQueues();
    list.draw(ui.draw, 0, 0);
    const auto glyphs = ui.queueFromArea(areaFont0);
    // Two glyphs of "OK" and four of "Back", so index 0 belongs to the enabled item and index 5 to
    // the greyed one.
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_FLOAT_EQ(glyphs[0].a, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[5].a, 0.4f);
}

TEST_F(SelectList, TheFrameCursorTrail) {
    vqSelectList list;
    ASSERT_TRUE(list.create(&ui.font0, alignLeft, 2, 1, &cursor));
    list.setItemRect(40, 40, 0, 32, 16);
    list.setItemRect(140, 40, 1, 32, 16);
    // Placing the cursor directly makes the frame appear at once: one step and no trail, unlike
    // the move below.
    ASSERT_TRUE(list.setCursor(0));
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.steps, 1);
    list.update(pressing(buttonRight));
    ASSERT_EQ(list.cursor, 1);
    // Four steps from the target at full opacity toward the old item: centres 140, 115, 90, 65,
    // each 32 x 16 widened by blur0's padding of 2.
    ui.resetQueues();
    list.draw(ui.draw, 0, 0);
    auto frames = framesByOpacity();
    ASSERT_EQ(frames.size(), 4u);
    // The old and new centres are 100 apart, so the four steps lie 25 apart and lose a quarter of
    // the opacity each.
    const float centres[] = {140, 115, 90, 65};
    const float opacities[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(frames.count(opacities[i])) << i;
        const znRectF r = frames[opacities[i]];
        EXPECT_EQ(r.left, centres[i] - 18) << i;
        EXPECT_EQ(r.right, centres[i] + 18) << i;
        EXPECT_EQ(r.top, 30) << i;
        EXPECT_EQ(r.bottom, 50) << i;
    }
    // Counter 0 is below blur_num / 2 = 1: frame A ("blur0", at 120 in the dialog image).
    for (const znQueueItem& s : ui.areaSprites(areaDialog)) EXPECT_GE(s.source.left, 120);
    for (const znQueueItem& s : ui.areaSprites(areaDialog)) EXPECT_LT(s.source.left, 144);
    // An update later: three steps, and frame B.
    list.update(pressing(0));
    ui.resetQueues();
    list.draw(ui.draw, 0, 0);
    frames = framesByOpacity();
    ASSERT_EQ(frames.size(), 3u);
    // The spacing stays a quarter of the way although three steps are left: 140, 115, 90. The
    // trail gets shorter from its far end; spreading three steps over the whole way would put the
    // last at 73.33.
    EXPECT_EQ(frames.begin()->second.left, 90 - 18) << "the faintest, half way back";
    for (const znQueueItem& s : ui.areaSprites(areaDialog)) EXPECT_GE(s.source.left, 144);
    // Settings below 1 count as 1: no division by zero, and the counter stays in range.
    gListSettings.blurAnimationWait = 0;
    gListSettings.blurCount = 0;
    // Left from item 1 reaches item 0 in front of it, without a wrap. The single step thus comes
    // from the floor on the setting and not from a jump.
    list.update(pressing(buttonLeft));
    EXPECT_EQ(cursor.steps, 1);
    for (int32_t i = 0; i < 5; ++i) {
        list.update(pressing(0));
        // With a count of 1 the counter has 0 as its only value.
        EXPECT_EQ(cursor.counter, 0);
    }
    ui.resetQueues();
    list.draw(ui.draw, 0, 0);
    EXPECT_EQ(framesByOpacity().size(), 1u);
}

// The view is 100 by 40. Item 0 reaches right to 160 and down to 66, so bringing it in takes 160 -
// 100 = 60 and 66 - 40 = 26. With the jump flag the scroll is there at once; without it, it goes
// at most 6 an update on each axis.
TEST_F(SelectList, FollowScroll) {
    vqSelectList list;
    ASSERT_TRUE(list.create(&ui.font0, alignLeft, 2, 1, &cursor));
    list.setItemRect(150, 58, 0, 20, 16); // 140..160 by 50..66
    list.setItemRect(20, 18, 1, 20, 16);  // 10..30 by 10..26
    list.setCursor(0);
    const znRectF view{0, 0, 100, 40};
    list.followScroll(view, true);
    EXPECT_EQ(list.scrollX, 60) << "its right edge to the view's right";
    EXPECT_EQ(list.scrollY, 26);
    list.setCursor(1);
    list.followScroll(view, true);
    EXPECT_EQ(list.scrollX, 10) << "its left edge to the view's left";
    EXPECT_EQ(list.scrollY, 10);
    list.setCursor(0);
    // From (10, 10) towards (60, 26): x gains 6 every time, while y goes 16, 22 and then stops at
    // 26 instead of overshooting to 28.
    const float steps[][2] = {{16, 16}, {22, 22}, {28, 26}, {34, 26}};
    for (const auto& s : steps) {
        list.followScroll(view, false);
        EXPECT_EQ(list.scrollX, s[0]);
        EXPECT_EQ(list.scrollY, s[1]);
    }
}

// The widest text is 24, hung from x 8, and padded by 8 on both sides. Left: 8 to 32 becomes 0 to
// 40. Right: -16 to 8 becomes -24 to 16. Centre: -4 to 20 becomes -12 to 28. The bottom is the
// second row's 18 plus a cell of 16.
TEST_F(SelectList, TheFrameRectangle) {
    // "a" (8) at (8, 0) and "bbb" (24) at (8, 18); font0's padding x 8, cells 16 high.
    const struct {
        int32_t align;
        znRectF rect;
    } cases[] = {
        {alignLeft, {0, 0, 40, 34}},
        {alignRight, {-24, 0, 16, 34}},
        {alignCentre, {-12, 0, 28, 34}},
    };
    for (const auto& c : cases) {
        vqSelectList list;
        list.frame = ui.frames.frame(frameNormal);
        textMenu(list, {"a", "bbb"}, c.align);
        EXPECT_TRUE(list.frameValid);
        EXPECT_EQ(list.frameRect.left, c.rect.left) << c.align;
        EXPECT_EQ(list.frameRect.top, c.rect.top) << c.align;
        EXPECT_EQ(list.frameRect.right, c.rect.right) << c.align;
        EXPECT_EQ(list.frameRect.bottom, c.rect.bottom) << c.align;
        EXPECT_EQ(list.totalHeight(), 34);
        // The bare width of the widest label, without the padding that the frame rectangle adds.
        EXPECT_EQ(list.maxWidth(), 24);
    }
    // Drawn moved by the origin and widened by the frame's padding (6, 2).
    vqSelectList list;
    list.frame = ui.frames.frame(frameNormal);
    textMenu(list, {"a", "bbb"});
    ui.resetQueues();
    list.draw(ui.draw, 10, 20);
    const auto frames = framesByOpacity();
    // The text items' underline is queued from another image area, so the frame is all that is
    // found here.
    ASSERT_EQ(frames.size(), 1u);
    const znRectF r = frames.begin()->second;
    // The rectangle 0 to 40 by 0 to 34 moves to 10 to 50 by 20 to 54, and the padding takes it to
    // 4 to 56 by 18 to 56.
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 18);
    EXPECT_EQ(r.right, 56);
    EXPECT_EQ(r.bottom, 56);
    // No shown text: no frame at all, where the rectangle would run across the screen.
    list.setItemEnabled(0, false);
    list.setItemEnabled(1, false);
    // Measured again after the hiding, since frameValid is worked out from the items shown at the
    // time of the call.
    list.measureFrame();
    EXPECT_FALSE(list.frameValid);
    ui.resetQueues();
    list.draw(ui.draw, 10, 20);
    EXPECT_TRUE(ui.areaSprites(areaDialog).empty());
    list.measureExtent();
    EXPECT_EQ(list.extentRight, 8);
}

} // namespace
