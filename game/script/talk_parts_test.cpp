// The game's talk window over the interface's message parts, driven by the demo INTRO of 00boot:
// the balloon in the middle of the screen, the player's face beside the typed text, the key wait,
// the two-way choice and what drawEventWindows queues.
#include "game/script/talk_parts.h"

#include "engine/data/error.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/test_script.h"
#include "game/script/test_script_stand_in.h"
#include "game/script/test_script_state.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/sys_request.h"
#include "ui/text/test_speakers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The ASCII characters of a message line.
std::string lineText(const vqMsgLine& line) {
    std::string out;
    for (int32_t i = 0; i < line.count; ++i) out += static_cast<char>(line.chars[i] & 0xff);
    return out;
}

// What the game hands its reader, from the fixture: font0, the frames and the screen.
vqEventServices fixtureServices(znUiFixture& ui) {
    vqEventServices services;
    services.font0 = &ui.font0;
    services.frames = &ui.frames;
    services.screenWidth = ui.metrics.baseWidth;
    services.screenHeight = ui.metrics.baseHeight;
    services.stretch = ui.metrics.stretch;
    return services;
}

class TalkParts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        speakers.rows[{1, 0}] = "kix";
        ASSERT_TRUE(gameState.load(ui.catalog)) << recordedError();
        seam.gameState = &gameState.services;
        ASSERT_TRUE(
            createGameEventReader(readerOwner, ui.catalog, ui.draw, false, &seam, fixtureServices(ui)))
            << recordedError();
        ASSERT_TRUE(gEventReader->loadResidentFiles() && gEventReader->switchFile("00boot"))
            << recordedError();
        ASSERT_TRUE(gEventReader->startSection("INTRO", 2, nullptr));
    }
    void TearDown() override { destroyGameEventReader(readerOwner); }
    void run(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            gEventReader->update(input, &request);
            input.pressed = 0;
        }
    }
    void press(uint32_t buttons) {
        input.pressed = buttons;
        run(1);
    }
    // Updates until the reader's state is `state`, at most `limit`; false past it.
    bool runUntil(int32_t state, int32_t limit = 400) {
        for (int32_t i = 0; i < limit && gEventReader->state() != state; ++i) run(1);
        return gEventReader->state() == state;
    }
    std::string firstLine() const { return lineText(gEventTalk->text.lines[0]); }
    // The lines that hold text, one after another.
    std::string typed() const {
        std::string out;
        for (int32_t i = 0; i <= gEventTalk->text.currentLine; ++i)
            out += lineText(gEventTalk->text.lines[i]);
        return out;
    }

    znUiFixture ui;
    vqGameEventReader readerOwner{gEventReader, gEventTalk};
    znTableSpeakers speakers;
    vqTestGameState gameState;
    // The INTRO's music and slot commands reach services this test does not make.
    vqScriptStandIn seam;
    vqInput input;
    vqSysRequest request;
};

TEST_F(TalkParts, TheIntroTypesBesideTheFaceWaitsAndChooses) {
    vqPartsTalkWindow& talk = *gEventTalk;
    // Typed a few characters every three updates into the centred balloon, beside the face.
    run(7);
    const std::string partly = firstLine();
    EXPECT_FALSE(partly.empty());
    EXPECT_LT(partly.size(), 10u);
    EXPECT_EQ(std::string("Hello! I am Kix.").substr(0, partly.size()), partly);
    EXPECT_TRUE(talk.balloon.visible);
    EXPECT_TRUE(talk.balloon.faceFlag);
    EXPECT_FLOAT_EQ(talk.balloon.centreX, 160);
    EXPECT_FLOAT_EQ(talk.balloon.centreY, 120);
    ASSERT_NE(talk.faces.currentFace, nullptr);
    EXPECT_NE(talk.faces.state, vqFaces::none);
    EXPECT_GE(talk.balloon.textRect.left,
              talk.balloon.centreX - talk.balloon.width / 2 + talk.balloon.faceWidth)
        << "the text starts right of the face";

    ASSERT_TRUE(runUntil(eventKeyContinue));
    EXPECT_EQ(firstLine(), "Hello! I am Kix.");
    EXPECT_TRUE(talk.text.iconShown) << "the page icon while the key is awaited";
    ui.resetQueues();
    drawEventWindows(*gEventReader, ui.draw, {0, 0, 320, 240});
    EXPECT_EQ(ui.queueFromArea(areaFaces).size(), 1u) << "the face";
    EXPECT_GE(ui.queueFromArea(areaFont0).size(), 13u) << "the glyphs of the line";
    EXPECT_FALSE(ui.queueFromArea(areaDialog).empty()) << "the balloon's frame and the page icon";

    // Ok only counts after ten updates of waiting.
    press(buttonOk);
    run(10);
    press(buttonOk);
    ASSERT_TRUE(runUntil(eventChoice));
    EXPECT_TRUE(talk.choiceShown());
    EXPECT_EQ(typed(), "Shall we look around?") << "16 characters a line";
    int32_t type = -1;
    EXPECT_FALSE(talk.choiceDecided(type));
    // The second answer leads to its own section, typed right-aligned.
    input.held = 0;
    press(buttonDown);
    run(2);
    press(buttonOk);
    ASSERT_TRUE(runUntil(eventKeyContinue));
    EXPECT_FALSE(talk.choiceShown());
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO_NO");
    EXPECT_EQ(talk.text.alignment, talkAlignRight);
    EXPECT_EQ(typed(), "Oh... later, then.");
}

TEST_F(TalkParts, TheFirstAnswerGoesOnAndTheCallIntoFixReturns) {
    ASSERT_TRUE(runUntil(eventKeyContinue));
    run(10);
    press(buttonOk);
    ASSERT_TRUE(runUntil(eventChoice));
    run(2);
    press(buttonOk);
    ASSERT_TRUE(runUntil(eventKeyContinue));
    EXPECT_EQ(firstLine(), "Then let us go!");
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO");
    run(10);
    press(buttonOk);
    ASSERT_TRUE(runUntil(eventKeyContinue));
    EXPECT_STREQ(gEventReader->currentSection(), "FIX_NOTE");
    EXPECT_EQ(gEventReader->callDepth(), 1);
    // The boot's state and sound sections are called after it, each a few key waits long.
    for (int32_t waits = 0; waits < 12 && firstLine() != "Off you go."; ++waits) {
        run(10);
        press(buttonOk);
        for (int32_t i = 0; i < 400 && gEventReader->state() != eventKeyContinue; ++i) run(1);
    }
    ASSERT_EQ(gEventReader->state(), eventKeyContinue)
        << recordedError() << " in " << gEventReader->currentSection();
    EXPECT_EQ(gEventReader->callDepth(), 0) << "the call returned";
    EXPECT_EQ(firstLine(), "Off you go.");
    // Then the event ends (its request for the save slots goes to the profiles).
    run(10);
    press(buttonOk);
    ASSERT_TRUE(runUntil(eventIdle));
    EXPECT_FALSE(gEventTalk->balloon.visible) << "the event ended and took its window";
}

// The program's seam with a field whose player is one unit, as the talk window's speaker seam sees
// it.
class OnePlayerSeam : public vqScriptStandIn {
public:
    bool fieldExists() override { return true; }
    vqFieldUnit* player() override { return unit; }
    vqFieldUnit* unit = scripttest::fakeUnit(3);
};

// A unit that goes away while it speaks leaves the balloon where it is: the slot it leaves may be
// reused by another unit, which the balloon must not follow.
TEST(TalkBalloon, AForgottenSpeakerIsNotFollowed) {
    ASSERT_TRUE(errorInit());
    znUiFixture ui({.entries = {{"text", "spk", "zneve", "*[SPK]\n<blln[mpc]Hello<nodE\n"}}});
    ASSERT_TRUE(ui.ready) << ui.failure;
    znTableSpeakers speakers;
    OnePlayerSeam seam;
    vqGameEventReader readerOwner{gEventReader, gEventTalk};
    speakers.places[seam.unit] = {100, 200, 24, 0};
    ASSERT_TRUE(createGameEventReader(readerOwner, ui.catalog, ui.draw, false, &seam, fixtureServices(ui)))
        << recordedError();
    ASSERT_TRUE(gEventReader->loadResidentFiles() && gEventReader->switchFile("spk")) << recordedError();
    ASSERT_TRUE(gEventReader->startSection("SPK", 2, nullptr));
    vqInput input;
    vqSysRequest request;
    for (int i = 0; i < 100 && gEventReader->state() != eventKeyEnd; ++i)
        gEventReader->update(input, &request);
    ASSERT_EQ(gEventReader->state(), eventKeyEnd);
    const vqBalloon& balloon = gEventTalk->balloon;
    ASSERT_EQ(balloon.speaker, seam.unit);
    const float x = balloon.centreX, y = balloon.centreY;
    // The unit goes; a new one takes its slot, far to the right and high up.
    gEventReader->forgetUnit(seam.unit);
    speakers.places[seam.unit] = {280, 40, 24, 0};
    gEventReader->update(input, &request);
    EXPECT_EQ(balloon.speaker, nullptr);
    EXPECT_FLOAT_EQ(balloon.centreX, x);
    EXPECT_FLOAT_EQ(balloon.centreY, y);
    destroyGameEventReader(readerOwner);
}

} // namespace
