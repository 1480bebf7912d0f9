// The button panel run by scripted pointer points, update by update, and the number pad on top of
// it. Sound slots marked go into `sounds`.
#include "ui/draw/texture_slots.h"
#include "ui/input/button_panel.h"
#include "ui/input/num_pad.h"

#include "engine/input/pointer_set.h"
#include "ui/draw/frames.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by the hook that SetUp installs and emptied there for each test; a test that looks at a
// later step alone clears it in between.
std::vector<int32_t> sounds;

// A pointer script: per update, the points to add, move or lift before the panel updates.
struct PointerAction {
    // A move or a lift names no point: it acts on the one nearest to the given position, so
    // scripts with two points have to keep them well apart.
    enum Kind { down, move, up } kind;
    float x, y;
};

// Supplies four placed buttons and an empty pointer set, but no panel: each test builds its own,
// because the constructor resets part of the button state and some tests prepare the buttons
// first.
class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        sounds.clear();
        hooks.onMarkSound = [](int32_t slot) { sounds.push_back(slot); };
        hooks.install();
        pointers.init(8);
        pointers.setArea(320, 240);
        // Two push buttons and two toggles in a row, 20 x 20 around their places, 40 apart.
        for (int i = 0; i < 4; ++i) {
            buttons[i].x = 40 + 40 * static_cast<float>(i);
            buttons[i].y = 100;
            // The reach of 10 to each side makes the first button cover x 30 to 50, and the gaps
            // of 20 between neighbours keep a point from hitting two at once.
            buttons[i].left = buttons[i].top = buttons[i].right = buttons[i].bottom = 10;
            buttons[i].kind = i < 2 ? panelPush : panelToggle;
            buttons[i].label = "ab";
        }
    }
    void TearDown() override { hooks.remove(); }
    // Runs one update after the actions: the bits of every button afterwards.
    std::vector<uint8_t> step(vqButtonPanel& panel, const std::vector<PointerAction>& actions = {}) {
        for (const PointerAction& a : actions) {
            if (a.kind == PointerAction::down) pointers.add(a.x, a.y);
            if (a.kind == PointerAction::move) pointers.moveNearest(a.x, a.y);
            if (a.kind == PointerAction::up) pointers.removeNearest(a.x, a.y);
        }
        panel.update();
        std::vector<uint8_t> bits;
        // The mask leaves out the blinking and kept bits, so the expected values need only the six
        // bits that pointers and toggles change.
        for (int32_t i = 0; i < panel.count; ++i) bits.push_back(buttons[i].bits & 0x3F);
        return bits;
    }
    znUiFixture ui;
    znUiHooksDouble hooks;
    znPointerSet pointers;
    vqPanelButton buttons[4];
};

constexpr uint8_t H = panelHovered, D = panelHeld, P = panelPressed, R = panelReleased, ON = panelToggledOn,
                  OFF = panelToggleOffPending;

// Each inner list of actions is one update, and the entry of the same index holds the bits
// expected of all four buttons after it. At x 62 the point is outside the rectangle, which ends at
// 50, but inside the margin up to 66; at y 127 it is past the limit of 126.
TEST_F(Panel, PointerScriptsToBits) {
    using B = std::vector<uint8_t>;
    const PointerAction down0{PointerAction::down, 40, 100}, up0{PointerAction::up, 40, 100};
    const struct {
        const char* name;
        std::vector<std::vector<PointerAction>> script;
        std::vector<B> bits;
    } cases[] = {
        {"a click: pressed, held, released, then nothing",
         {{down0}, {}, {up0}, {}},
         {B{H | D | P, 0, 0, 0}, B{H | D, 0, 0, 0}, B{R, 0, 0, 0}, B{0, 0, 0, 0}}},
        {"held off the button but near it: still held, and released",
         {{down0}, {{PointerAction::move, 62, 100}}, {{PointerAction::up, 62, 100}}},
         {B{H | D | P, 0, 0, 0}, B{H | D, 0, 0, 0}, B{R, 0, 0, 0}}},
        {"slid off beyond 16 pixels: abandoned, no release",
         {{down0}, {{PointerAction::move, 40, 127}}, {{PointerAction::up, 40, 127}}},
         {B{H | D | P, 0, 0, 0}, B{0, 0, 0, 0}, B{0, 0, 0, 0}}},
        {"a toggle turns on at its press",
         {{{PointerAction::down, 120, 100}}, {{PointerAction::up, 120, 100}}},
         {B{0, 0, H | D | P | ON, 0}, B{0, 0, R | ON, 0}}},
        {"a point pressed elsewhere and slid on presses it",
         {{{PointerAction::down, 60, 60}}, {{PointerAction::move, 80, 100}}},
         {B{0, 0, 0, 0}, B{0, H | D | P, 0, 0}}},
        {"two points on two buttons",
         {{down0, {PointerAction::down, 80, 100}}, {up0}},
         {B{H | D | P, H | D | P, 0, 0}, B{R, H | D, 0, 0}}},
    };
    for (const auto& c : cases) {
        // The constructor keeps the toggled-on bit, so without this the toggle case would leave
        // its button on for the cases that follow.
        for (auto& b : buttons) b.bits = 0;
        while (pointers.count() > 0) pointers.removeNearest(0, 0);
        // A new panel per case also clears the pointer ids, which frees buttons that were still
        // held when the last script ended.
        vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
        for (size_t u = 0; u < c.script.size(); ++u)
            EXPECT_EQ(step(panel, c.script[u]), c.bits[u]) << c.name << ", update " << u + 1;
    }
}

TEST_F(Panel, AToggleThatIsOnGoesOffAtItsRelease) {
    // The bit is set before construction to show that the constructor keeps it; the press then
    // takes the branch that turns the toggle off.
    buttons[3].bits = ON;
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    EXPECT_EQ(step(panel, {{PointerAction::down, 160, 100}})[3], H | D | P | ON | OFF);
    EXPECT_EQ(sounds, (std::vector<int32_t>{8})) << "the toggle-off sound at the press";
    EXPECT_TRUE(panel.isToggled(3)) << "on while held";
    // The release update removes the on bit and the pending bit together, leaving only the
    // released bit.
    EXPECT_EQ(step(panel, {{PointerAction::up, 160, 100}})[3], R);
    EXPECT_FALSE(panel.isToggled(3));
    sounds.clear();
    // The toggle went off at the release above, so this press turns it on and marks slot 7 instead
    // of 8.
    step(panel, {{PointerAction::down, 160, 100}});
    EXPECT_EQ(sounds, (std::vector<int32_t>{7})) << "on again: the press sound";
}

// Runs through press, hold and release. Only the first update finds the held bit clear, so the
// sound is marked once.
TEST_F(Panel, PushButtonsSoundAtThePressOnly) {
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    step(panel, {{PointerAction::down, 40, 100}});
    step(panel);
    step(panel, {{PointerAction::up, 40, 100}});
    EXPECT_EQ(sounds, (std::vector<int32_t>{7}));
}

TEST_F(Panel, APointHoldsOneButtonAndAButtonOnePoint) {
    // Two buttons over each other: the first takes the point.
    buttons[1].x = 45;
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    // x 42 lies in both rectangles, 30 to 50 and 35 to 55. The first button consumes the point, so
    // the second sees neither hover nor press.
    EXPECT_EQ(step(panel, {{PointerAction::down, 42, 100}}), (std::vector<uint8_t>{H | D | P, 0, 0, 0}));
    EXPECT_EQ(buttons[0].pointerId, pointers.point(0)->id);
    // The id must differ from 0 because a button uses 0 for not being held.
    EXPECT_NE(buttons[0].pointerId, 0) << "the first point has an id";
    // A second point on the held button is ignored; moved, the first one keeps it.
    EXPECT_EQ(step(panel, {{PointerAction::down, 31, 95}}), (std::vector<uint8_t>{H | D, 0, 0, 0}));
    // The second point at x 31 is inside the first button only, which already belongs to another
    // point. The button keeps its id and the new point presses nothing.
    EXPECT_EQ(buttons[0].pointerId, pointers.point(0)->id);
    EXPECT_EQ(panel.firstPointerX, 42);
}

TEST_F(Panel, ADisabledButtonNeverReportsAndNeverLights) {
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    // The states are set after construction, since the constructor enables every button.
    buttons[0].enable = panelDisabled;
    buttons[1].enable = panelHidden;
    step(panel, {{PointerAction::down, 40, 100}});
    EXPECT_FALSE(panel.isClicked(0));
    // Both the hit test and the last pass skip a button that is not enabled, so no bit is ever set
    // on it here.
    EXPECT_EQ(buttons[0].bits, 0);
    step(panel, {{PointerAction::up, 40, 100}});
    EXPECT_FALSE(panel.isReleased(0));
    EXPECT_FALSE(panel.isClicked(-1));
    EXPECT_FALSE(panel.isClicked(4)) << "no such button";
    EXPECT_TRUE(sounds.empty());
    // Drawn with the disabled picture, the hidden one not at all.
    step(panel, {{PointerAction::down, 40, 100}});
    ui.resetQueues();
    panel.draw(ui.draw, ui.font1, 0);
    const auto pictures = ui.queueFromArea(areaCursor);
    // Four buttons less the hidden one. The second picture therefore belongs to the third button,
    // a toggle whose normal picture starts at 48 + 16 = 64.
    ASSERT_EQ(pictures.size(), 3u);
    // Source rectangles are compared relative to the place of the area in its texture.
    const float origin = ui.draw.area(areaCursor)->x;
    EXPECT_EQ(pictures[0].source.left, origin + 0) << "disabled push button";
    EXPECT_EQ(pictures[1].source.left, origin + 64) << "a toggle that is off";
}

TEST_F(Panel, RadioModeSelectsTheHoveredButton) {
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    panel.mode = vqButtonPanel::modeRadio;
    step(panel, {{PointerAction::down, 80, 100}});
    EXPECT_EQ(panel.selected, 1);
    step(panel, {{PointerAction::up, 80, 100}});
    // The last pass changes the selection only for a hovered button, so lifting the point leaves
    // it alone.
    EXPECT_EQ(panel.selected, 1) << "kept after the release";
    // The previous selection is copied at the start of each update: it was -1 in the first and
    // becomes 1 in the second.
    EXPECT_EQ(panel.previousSelected, 1);
    ui.resetQueues();
    panel.draw(ui.draw, ui.font1, 0);
    const auto pictures = ui.queueFromArea(areaCursor);
    const float origin = ui.draw.area(areaCursor)->x;
    EXPECT_EQ(pictures[0].source.left, origin + 16) << "not selected";
    EXPECT_EQ(pictures[1].source.left, origin + 32) << "selected: lit";
}

TEST_F(Panel, ForcedHoverAndAnchors) {
    float dx = 0;
    buttons[0].forcedHover = 1;
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    // Set a second time because the constructor has just cleared it. The offset pointer below is
    // also assigned after construction for that reason.
    buttons[0].forcedHover = 1;
    buttons[1].offsetX = &dx;
    EXPECT_EQ(step(panel)[0], H | D | P);
    EXPECT_EQ(buttons[0].currentX, 40);
    EXPECT_EQ(step(panel)[0], H | D) << "held while forced";
    // The panel reads the offset through the pointer in each update, so changing the variable is
    // enough to move the button from 80 to 180.
    dx = 100;
    step(panel);
    EXPECT_EQ(buttons[1].anchoredX, 180);
    EXPECT_EQ(buttons[1].rect.left, 170);
    // The moved button covers 170 to 190, and the last toggle ends at 170, so this point can hit
    // only the moved one.
    EXPECT_EQ(step(panel, {{PointerAction::down, 180, 100}})[1], H | D | P) << "hit where it moved to";
    // Rectangles are clamped to the screen.
    buttons[2].x = 315;
    // The right edge would be 315 + 10 = 325 and is cut to the last column, 319.
    panel.updateRects();
    EXPECT_EQ(buttons[2].rect.right, 319);
    // A reset keeps only the toggled and kept bits.
    buttons[3].bits = 0xFF;
    panel.resetButtons();
    // Of 0xFF only 0x10 and 0x80 survive, that is 0x90.
    EXPECT_EQ(buttons[3].bits, panelToggledOn | panelKept);
    EXPECT_EQ(buttons[0].forcedHover, 0);
}

TEST_F(Panel, LabelsAreCentredAndMoveWhenHovered) {
    vqButtonPanel panel(buttons, 4, &pointers, 7, 8);
    ui.resetQueues();
    panel.draw(ui.draw, ui.font1, 0);
    auto glyphs = ui.queueFromArea(areaFont1);
    // Four labels of two characters each give eight glyphs, in the order of the buttons, so the
    // first glyph belongs to the first button.
    ASSERT_EQ(glyphs.size(), 8u);
    EXPECT_EQ(glyphs[0].destination.left, 40 - 8) << "\"ab\" is 16 wide";
    EXPECT_EQ(glyphs[0].destination.top, 100 - 4);
    step(panel, {{PointerAction::down, 40, 100}});
    ui.resetQueues();
    panel.draw(ui.draw, ui.font1, 5);
    glyphs = ui.queueFromArea(areaFont1);
    // A hovered push button shifts its label by 2 on both axes, while its picture stays in place.
    EXPECT_EQ(glyphs[0].destination.left, 40 - 8 + 2);
    EXPECT_EQ(glyphs[0].destination.top, 100 - 4 + 2);
    const auto boxes = ui.queue(textureCity);
    ASSERT_EQ(boxes.size(), 4u) << "debug boxes on the texture given";
    // The box of the hovered button is drawn stronger than those of the idle ones, 0.7 against
    // 0.2.
    EXPECT_FLOAT_EQ(boxes[0].a, 0.7f);
    EXPECT_FLOAT_EQ(boxes[1].a, 0.2f);
}

// ---- the number pad

class NumPad : public Panel {
protected:
    void SetUp() override {
        Panel::SetUp();
        pad.layout(88, 4);
    }
    // A click on button `index` (held one update).
    int32_t click(int32_t index) {
        const vqPanelButton& b = pad.buttons[index];
        pointers.add(b.x, b.y);
        // Only this first update carries the result of the click; the two that follow are for
        // holding and releasing.
        const int32_t result = pad.update();
        pad.update();
        pointers.removeNearest(b.x, b.y);
        // The update after the lift frees the button. Without it the next click on the same key,
        // as in the run of nines, would not count as a new press.
        pad.update();
        return result;
    }
    vqNumPad pad{&pointers, nullptr};
};

// The keys 1 to 9 sit at an index one below their digit, and 0 comes after Clear, at index 10.
constexpr int32_t one = 0, zero = 10, five = 4, nine = 8, clearKey = 9, okKey = 11, exitKey = 12;

TEST_F(NumPad, Layout) {
    EXPECT_EQ(pad.right, 88 + 64);
    EXPECT_EQ(pad.bottom, 4 + 112);
    EXPECT_EQ(pad.buttons[0].x, 100);
    EXPECT_EQ(pad.buttons[0].y, 32);
    EXPECT_EQ(pad.buttons[exitKey].x, 100) << "three a row: exit starts the fifth";
    // Index 12 is in row 12 / 3 = 4, and rows are 18 apart from y 32 on: 32 + 72 = 104.
    EXPECT_EQ(pad.buttons[exitKey].y, 4 + 28 + 4 * 18);
    EXPECT_STREQ(pad.buttons[okKey].label, " OK!");
    EXPECT_EQ(pad.buttons[okKey].rect.left, 140 - 8);
}

TEST_F(NumPad, TypingAndItsSounds) {
    const struct {
        const char* name;
        std::vector<int32_t> keys;
        std::vector<int32_t> results;
        int32_t value;
        // Each click marks slot 0 and then 31 for an accepted digit or OK, or 32 for a refusal,
        // Clear or exit. An empty list means the sounds of that case are not compared.
        std::vector<int32_t> sounds;
    } cases[] = {
        {"no leading zero", {zero}, {vqNumPad::resultRefused}, 0, {0, 32}},
        {"1, 0, 5", {one, zero, five}, {1, 1, 1}, 105, {0, 31, 0, 31, 0, 31}},
        {"a ninth digit is refused",
         {nine, nine, nine, nine, nine, nine, nine, nine, one},
         {1, 1, 1, 1, 1, 1, 1, 1, 5},
         99999999,
         {}},
        {"Clear", {five, clearKey}, {1, vqNumPad::resultClear}, 0, {0, 31, 0, 32}},
        {"OK keeps the value; the next digit starts anew",
         {five, okKey, one},
         {1, vqNumPad::resultOk, 1},
         1,
         {0, 31, 0, 31, 0, 31}},
        {"exit", {exitKey}, {vqNumPad::resultExit}, 0, {0, 32}},
    };
    for (const auto& c : cases) {
        // The same pad serves all cases, so the number left by the previous one has to go first.
        pad.clear();
        sounds.clear();
        for (size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(click(c.keys[i]), c.results[i]) << c.name << " " << i;
        EXPECT_EQ(pad.value(), c.value) << c.name;
        if (!c.sounds.empty()) {
            EXPECT_EQ(sounds, c.sounds) << c.name;
        }
    }
    pad.clear();
    click(five);
    click(okKey);
    EXPECT_EQ(pad.value(), 5) << "shown after OK";
    EXPECT_TRUE(pad.accepted);
}

TEST_F(NumPad, Values) {
    pad.setValue(12345678);
    EXPECT_EQ(pad.value(), 12345678);
    EXPECT_EQ(pad.digitCount, 1);
    EXPECT_EQ(pad.digits[7], 1);
    // Digits are stored from the lowest place up: of 12345678 the 8 is at index 0 and the 1 at
    // index 7.
    EXPECT_EQ(pad.digits[0], 8);
    pad.setValue(2147483647);
    // Ten digits do not fit eight places, so the top place holds 214 and the rest 7483647; 214 x
    // 10000000 + 7483647 gives the value back.
    EXPECT_EQ(pad.value(), 2147483647) << "the highest place takes what does not fit";
    pad.setValue(0);
    EXPECT_TRUE(pad.pushDigit(3));
    EXPECT_EQ(pad.value(), 3);
    // Raised by hand to get the state without a click on OK: the 4 then replaces the 3 instead of
    // making 34, and the push clears the mark again.
    pad.fresh = 1;
    EXPECT_TRUE(pad.pushDigit(4));
    EXPECT_EQ(pad.value(), 4) << "fresh: a new number";
    EXPECT_FALSE(pad.fresh);
}

TEST_F(NumPad, DrawsThePlusSignedValueAndItsButtons) {
    znUiFixture& fixture = ui;
    vqNumPad framed(&pointers, fixture.frames.frame(frameNoExpand));
    framed.layout(88, 4);
    ASSERT_TRUE(framed.pushDigit(1) && framed.pushDigit(0) && framed.pushDigit(5));
    // The pad's draw is given no font, so the global one has to be set before it is called.
    gFont1 = &ui.font1;
    ui.resetQueues();
    framed.draw(ui.draw, 0, 0);
    const auto glyphs = ui.queueFromArea(areaFont1);
    // "+105" at (96, 12), then 13 labels.
    ASSERT_GE(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].destination.left, 96);
    EXPECT_EQ(glyphs[0].destination.top, 12);
    // One picture for each button: ten digits, Clear, OK and exit.
    EXPECT_EQ(ui.queueFromArea(areaCursor).size(), 13u);
    EXPECT_FALSE(ui.queueFromArea(areaDialog).empty()) << "the frame";
}

} // namespace
