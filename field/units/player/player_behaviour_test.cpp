// The player on small attribute maps (1 wall, 769 ladder, 770 its top), with button masks.
#include "field/units/player/player_behaviour.h"

#include "field/units/behaviours.h"
#include "field/units/test_units.h"
#include "ui/input/input.h"

#include <algorithm>

namespace {

class Player : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(box.resetPlayer(playerBehaviour));
        box.outside.take();
    }
    // Rows of characters: '#' wall, 'H' ladder, 'T' ladder top, anything else empty.
    void map(const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& r : rows) {
            for (char c : r) text += c == '#' ? "1 " : c == 'H' ? "769 " : c == 'T' ? "770 " : "0 ";
            text += "\n";
        }
        ASSERT_TRUE(box.setMap(text));
    }
    // Stands the player on the floor whose top is at `floorY`, at x.
    void standAt(float x, float floorY) {
        vqFieldUnit* p = player();
        p->x = p->prevX = x;
        p->y = p->prevY = floorY - p->mapHalfH;
        p->stateFlags |= unitStatePlaced;
        for (int i = 0; i < 3; ++i) update(0);
    }
    void update(uint32_t held) {
        input.pressed = held & ~input.held;
        input.previous = input.held;
        input.held = held;
        box.update(&input);
    }
    std::vector<std::string> sounds() {
        std::vector<std::string> s;
        for (const std::string& c : box.outside.take())
            if (c.rfind("sound", 0) == 0) s.push_back(c);
        return s;
    }

    vqInput input;
};

std::vector<std::string> room(int32_t columns = 20) {
    std::vector<std::string> rows(10, std::string(size_t(columns), '.'));
    rows.push_back(std::string(size_t(columns), '#'));
    return rows;
}

TEST_F(Player, JumpRisesFiftyPixelsHoversThenFalls) {
    map(room());
    standAt(100, 160);
    const float ground = player()->y;
    ASSERT_EQ(player()->act, 1);
    std::vector<float> ys;
    for (int i = 0; i < 60; ++i) {
        update(buttonJump);
        ys.push_back(ground - player()->y);
    }
    EXPECT_FLOAT_EQ(ys[0], 2) << "2 pixels when it starts";
    EXPECT_FLOAT_EQ(ys[24], 50) << "2 a step for the next 24";
    EXPECT_FLOAT_EQ(ys[48], 50) << "hovering for 24 more";
    EXPECT_EQ(player()->act, 2) << "then falling";
    EXPECT_LT(ys[59], 50);
    EXPECT_GE(ys[50] - ys[51], 0.0f);
    const auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "sound 72"), 1);
    EXPECT_GE(std::count(s.begin(), s.end(), "sound 106"), 1) << "the hover's flap";
}

TEST_F(Player, ReleasingJumpAfterTenUpdatesStartsTheFall) {
    map(room());
    standAt(100, 160);
    update(buttonJump);
    for (int i = 0; i < 10; ++i) update(buttonJump);
    EXPECT_EQ(player()->act, 3);
    update(0);
    EXPECT_EQ(player()->act, 2);
}

TEST_F(Player, StepsUpOneCellButNotTwo) {
    std::vector<std::string> rows = room();
    rows[9][8] = '#'; // a one-cell step at column 8
    map(rows);
    standAt(100, 160);
    sounds();
    int32_t acts4 = 0;
    for (int i = 0; i < 40; ++i) {
        update(buttonRight);
        acts4 += player()->act == 4;
    }
    EXPECT_GT(acts4, 0);
    EXPECT_GT(player()->x, 8 * 16 + 8) << "over the step";
    const auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "sound 78"), 1);
    // Two cells high stops the walk.
    rows = room();
    rows[9][8] = rows[8][8] = '#';
    map(rows);
    standAt(100, 160);
    for (int i = 0; i < 40; ++i) update(buttonRight);
    EXPECT_LT(player()->x, 8 * 16);
    EXPECT_EQ(player()->act, 1);
}

TEST_F(Player, LedgeAndLandingSoundOnce) {
    std::vector<std::string> rows(14, std::string(20, '.'));
    rows[6] = std::string(8, '#') + std::string(12, '.');
    rows[13] = std::string(20, '#');
    map(rows);
    standAt(100, 96);
    sounds();
    // The menu query (sent after the update's field step) is not answered in the update in which
    // the player lands, the first with ground contact after the fall, and is in the next.
    int landedIn = -1;
    bool fell = false;
    for (int i = 0; i < 80; ++i) {
        update(buttonRight);
        const vqFieldUnit* p = player();
        fell = fell || !(p->contact & contactGround);
        if (landedIn < 0 && fell && (p->contact & contactGround)) {
            landedIn = i;
            EXPECT_FALSE(p->prevContact & contactGround);
            EXPECT_FALSE(sendUnitMessage(player(), unitMsgMenuQuery, nullptr, ctx())) << "the landing update";
        } else if (landedIn >= 0 && i == landedIn + 1) {
            EXPECT_EQ(p->act, 1);
            EXPECT_TRUE(sendUnitMessage(player(), unitMsgMenuQuery, nullptr, ctx())) << "the update after";
        }
    }
    ASSERT_GE(landedIn, 0) << "it landed";
    const auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "sound 70"), 1) << "walking off the ledge";
    EXPECT_EQ(std::count(s.begin(), s.end(), "sound 74"), 1) << "landing";
    EXPECT_EQ(player()->act, 1);
}

TEST_F(Player, UpAtALadderGrabsAndCentresItTwoPixelsAStep) {
    std::vector<std::string> rows = room();
    for (int r = 5; r < 10; ++r) rows[size_t(r)][10] = 'H';
    rows[4][10] = 'T';
    map(rows);
    standAt(10 * 16 + 2, 160); // 6 left of the column's centre (168)
    update(buttonUp);
    EXPECT_EQ(player()->act, 5);
    EXPECT_EQ(player()->homeX, 168);
    EXPECT_TRUE(player()->playerState[1] & playerStateLadderBit);
    const float x0 = player()->x;
    update(buttonUp);
    EXPECT_FLOAT_EQ(player()->x, x0 + 2);
    for (int i = 0; i < 80; ++i) update(buttonUp);
    EXPECT_EQ(player()->act, 1) << "off at the top";
    EXPECT_NEAR(player()->y, 4 * 16 - player()->mapHalfH, 1) << "standing on the ladder's top";
    EXPECT_FALSE(player()->playerState[1] & playerStateLadderBit);
}

TEST_F(Player, WalksAtMostFourCellsBeyondTheMap) {
    map(room());
    standAt(20, 160);
    for (int i = 0; i < 200; ++i) update(buttonLeft);
    EXPECT_GE(player()->x, -4 * 16);
    EXPECT_LT(player()->x, -4 * 16 + 3);
    EXPECT_EQ(player()->direction, 0);
}

TEST_F(Player, CompanionsStayHidden) {
    EXPECT_TRUE(box.armUnit.drawFlags & unitDrawHidden);
    EXPECT_TRUE(unitBehaviourCompanionIdle(&box.armUnit, unitMsgStep, nullptr, ctx()));
    EXPECT_FALSE(unitBehaviourCompanionIdle(&box.armUnit, unitMsgTouch, nullptr, ctx()));
}

} // namespace
