// The player on small attribute maps (1 wall, 769 ladder, 770 its top), with button masks.
#include "field/units/player/player_behaviour.h"

#include "field/units/behaviours.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/test_units.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

class Player : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(box.resetPlayer(playerBehaviour));
        box.outside.take();
    }
    // Rows of characters: '#' wall, 'H' ladder, 'T' ladder top, 'X' the hazard cell 777, anything
    // else empty.
    void map(const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& r : rows) {
            for (char c : r)
                text += c == '#' ? "1 " : c == 'H' ? "769 " : c == 'T' ? "770 " : c == 'X' ? "777 " : "0 ";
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
    EXPECT_EQ(std::count(s.begin(), s.end(), soundLine(seMpcJump)), 1);
    EXPECT_GE(std::count(s.begin(), s.end(), soundLine(seWingM)), 1) << "the hover's flap";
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
    EXPECT_EQ(std::count(s.begin(), s.end(), soundLine(seMpcSpring)), 1);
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
            EXPECT_FALSE(sendUnitMenuQuery(player(), ctx())) << "the landing update";
        } else if (landedIn >= 0 && i == landedIn + 1) {
            EXPECT_EQ(p->act, 1);
            EXPECT_TRUE(sendUnitMenuQuery(player(), ctx())) << "the update after";
        }
    }
    ASSERT_GE(landedIn, 0) << "it landed";
    const auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), soundLine(seMpcDrop)), 1) << "walking off the ledge";
    EXPECT_EQ(std::count(s.begin(), s.end(), soundLine(seMpcLand)), 1) << "landing";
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

// ---- hurt and death

// The player with a life of its own or in the named integers, both 5 of 5 to begin with.
class PlayerLife : public Player {
protected:
    void lifeIn(bool integers) {
        box.context.flags = integers ? fieldLifeInIntegers : 0;
        box.outside.integers["mpc_life"] = {5, 0, 99, nullptr};
        box.outside.integers["mpc_lifm"] = {5, 1, 99, nullptr};
        ASSERT_TRUE(box.resetPlayer());
        ASSERT_EQ(player()->lifeInteger != nullptr, integers);
        unitSetMaxLife(player(), 5);
        unitSetLife(player(), 5);
        box.outside.take();
    }
    // An enemy that stands still where it was made and hurts by touch.
    vqFieldUnit* enemy(float x, float y, int8_t damage) {
        vqFieldUnit* u = npcAt(
            x, y, [](vqFieldUnit*, int message, void*, vqFieldContext*) { return message == unitMsgStep; });
        u->contactDamage = damage;
        return u;
    }
    bool touch(vqFieldUnit* u) { return sendUnitTouch(player(), u, ctx()); }
    bool dead() const {
        const vqFieldUnit& p = box.playerUnit;
        return p.act == unitActDying2 &&
               (p.lifeState & (unitLifeContactOff | unitLifeDied)) == (unitLifeContactOff | unitLifeDied);
    }
};

// A touch takes the toucher's contact damage from the life, wherever it is kept, and starts the
// blink that keeps further touches off; a crush (99) hurts through it; the debug switch
// "invlnrble" takes no hurt at all. Life at 0 is death, and only then: the act table's "dead".
TEST_F(PlayerLife, TouchesHurtUntilTheLifeIsGone) {
    const struct {
        const char* what;
        bool integers;
        int32_t life;
        uint8_t timer;
        int8_t damage;
        bool invulnerable;
        int32_t lifeAfter;
        bool dead;
    } cases[] = {
        {"a touch", false, 5, 0, 1, false, 4, false},
        {"a touch, the life in the integers", true, 5, 0, 2, false, 3, false},
        {"the blink runs", false, 5, 12, 1, false, 5, false},
        {"the blink runs, integers", true, 5, 1, 3, false, 5, false},
        {"a crush in the blink", false, 5, 12, 99, false, 0, true},
        {"a crush in the blink, integers", true, 5, 12, 99, false, 0, true},
        {"one left after it", false, 2, 0, 1, false, 1, false},
        {"the last one", false, 1, 0, 1, false, 0, true},
        {"the last one, integers", true, 1, 0, 1, false, 0, true},
        {"more than is left", true, 2, 0, 3, false, 0, true},
        {"invulnerable", false, 5, 0, 1, true, 5, false},
        {"invulnerable and crushed", true, 1, 0, 99, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lifeIn(c.integers);
        box.npc.freeAll();
        vqFieldUnit* p = player();
        unitSetLife(p, c.life);
        p->hurtTimer = c.timer;
        box.outside.debug[debugInvulnerable] = c.invulnerable;
        ASSERT_TRUE(touch(enemy(p->x + 4, p->y, c.damage)));
        box.outside.debug[debugInvulnerable] = false;
        EXPECT_EQ(unitLifeValue(p), c.lifeAfter);
        EXPECT_EQ(dead(), c.dead);
        const bool hurt = c.lifeAfter < c.life;
        const std::vector<std::string> s = sounds();
        // Its own hurt sound, "mpc_dmg"; the death is silent.
        EXPECT_EQ(std::count(s.begin(), s.end(), soundLine(seMpcDmg)), hurt && !c.dead ? 1 : 0);
        if (hurt) {
            EXPECT_GE(p->hurtTimer, 30) << "the blink";
        } else {
            EXPECT_EQ(p->hurtTimer, c.timer);
        }
        if (c.dead) {
            EXPECT_FALSE(p->unitFlags & unitFlagActive) << "out of unit collision";
            EXPECT_EQ(p->cellMask, 0) << "and of the map's";
            EXPECT_FALSE(p->lifeState & unitLifeDeathDone) << "not carried out yet";
            EXPECT_EQ(p->parts[0].row, 6) << "the dead picture";
        }
    }
}

// A hurt pushes the player back for ten updates at 2 pixels an update whatever it steers: along
// the hurting unit's motion; from a unit at rest, away from it; without a unit (spikes), back from
// where the player looks.
TEST_F(PlayerLife, AHurtKnocksBack) {
    const struct {
        float enemyAt; // from the player; 0: no unit, a hurt of the map
        float enemySpeed;
        int32_t facing;
        float push;
    } cases[] = {
        {700, 0, 1, -2},   {-700, 0, 1, 2}, {700, -1, 0, -2}, {-700, 0.5f, 0, 2},
        {700, 0.5f, 1, 2}, {0, 0, 1, -2},   {0, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enemyAt << " " << c.enemySpeed << " " << c.facing);
        lifeIn(false);
        map(room(40));
        standAt(300, 160);
        vqFieldUnit* p = player();
        p->direction = c.facing;
        box.npc.freeAll();
        if (c.enemyAt != 0) {
            // Far off: only the touch below reaches the player.
            vqFieldUnit* u = enemy(p->x + c.enemyAt, 100, 1);
            u->vx = c.enemySpeed;
            p->hitPush = u->vx; // as the touch sets it
            ASSERT_TRUE(touch(u));
        } else {
            p->hitPush = 0;
            ASSERT_TRUE(sendUnitHurt(p, 2, ctx()));
        }
        ASSERT_LT(unitLifeValue(p), 5);
        const uint32_t steer = c.push < 0 ? buttonRight : buttonLeft; // into the push
        const float x0 = p->x;
        for (int i = 0; i < 10; ++i) update(steer);
        EXPECT_FLOAT_EQ(p->x, x0 + 10 * c.push);
        update(steer);
        EXPECT_FLOAT_EQ(p->x, x0 + 10 * c.push) << "the key takes the knock's speed off first";
        update(steer);
        EXPECT_FLOAT_EQ(p->x, x0 + 10 * c.push - c.push) << "then walks";
    }
}

// Dead, the body lies still for a moment, then leaps and falls blinking out of the room, and the
// death is carried out (lifeState 0x08) once: the field then opens the game-over menu.
TEST_F(PlayerLife, TheDeathPlaysThenIsCarriedOut) {
    lifeIn(true);
    map(room());
    standAt(100, 160);
    vqFieldUnit* p = player();
    unitSetLife(p, 1);
    ASSERT_TRUE(touch(enemy(p->x, p->y, 1)));
    ASSERT_TRUE(dead());
    const float y0 = p->y;
    bool hidden = false, rose = false;
    int32_t doneAt = -1;
    for (int i = 1; i <= 120; ++i) {
        update(buttonRight | buttonJump);
        if (i < 20) {
            EXPECT_EQ(p->y, y0) << "lying still, whatever is pressed";
        }
        rose = rose || p->y < y0;
        hidden = hidden || (p->drawFlags & unitDrawHidden);
        EXPECT_EQ(p->parts[0].row, 6);
        if (doneAt < 0 && (p->lifeState & unitLifeDeathDone)) doneAt = i;
    }
    EXPECT_TRUE(rose) << "the leap";
    EXPECT_TRUE(hidden) << "the blink";
    EXPECT_GT(p->y, y0 + 240) << "fallen through the floor, a screen's height";
    EXPECT_EQ(doneAt, 90);
    EXPECT_FALSE(p->drawFlags & unitDrawHidden);
    EXPECT_EQ(p->x, 100) << "the body does not walk";
    EXPECT_EQ(unitLifeValue(p), 0);
    EXPECT_TRUE(p->lifeState & unitLifeAlive) << "the player is never removed";
}

// A pit kills at once: standing over the hazard cell 777 (not at its edge, where a wall lies
// beside it), or wholly below the map, whose cells repeat its bottom row for ever. Also while
// the debug switch keeps the life full.
TEST_F(PlayerLife, APitKills) {
    const struct {
        const char* what;
        const char* floor; // the bottom row under the player at columns 6 and 7
        bool invulnerable;
        bool dead;
        int32_t within;
    } cases[] = {
        {"on the hazard", "XX", false, true, 3},
        {"at the hazard's edge", "X#", false, false, 60},
        {"on the floor", "##", false, false, 60},
        {"through a gap out of the map", "..", false, true, 60},
        {"through a gap, invulnerable", "..", true, true, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lifeIn(false);
        std::vector<std::string> rows = room();
        rows.back()[6] = c.floor[0];
        rows.back()[7] = c.floor[1];
        map(rows);
        vqFieldUnit* p = player();
        box.outside.debug[debugInvulnerable] = c.invulnerable;
        p->x = p->prevX = 6 * 16 + 8; // over columns 6 and 7
        p->y = p->prevY = 160 - p->mapHalfH;
        p->stateFlags |= unitStatePlaced;
        int32_t diedIn = -1;
        for (int i = 1; i <= c.within && diedIn < 0; ++i) {
            update(0);
            if (dead()) diedIn = i;
        }
        box.outside.debug[debugInvulnerable] = false;
        EXPECT_EQ(diedIn > 0, c.dead) << diedIn;
        if (c.dead) {
            EXPECT_EQ(unitLifeValue(p), 0);
            if (c.floor[0] == '.') {
                EXPECT_GE(p->y - p->mapHalfH, 11 * 16) << "only once out of the map";
            }
        }
    }
}

// The player reads only the buttons of its list: a walk, a jump onto a step, a climb and a fall
// go the same, update by update, with every other button held besides (the shot, stop, the arm,
// menu, OK, cancel and Enter).
TEST_F(Player, TheButtonsOutsideItsListChangeNothing) {
    constexpr uint32_t others = buttonShot | buttonStop | buttonMenu | buttonArmLeft | buttonArmRight |
                                buttonOk | buttonCancel | buttonEnter;
    static_assert((others & playerButtons) == 0);
    std::vector<std::string> rows = room();
    rows[9][8] = '#';
    for (int r = 5; r < 10; ++r) rows[size_t(r)][14] = 'H';
    rows[4][14] = 'T';
    std::vector<uint32_t> script;
    for (int i = 0; i < 30; ++i) script.push_back(buttonRight);
    for (int i = 0; i < 20; ++i) script.push_back(buttonRight | buttonJump);
    for (int i = 0; i < 50; ++i) script.push_back(i < 10 || i >= 30 ? 0u : uint32_t(buttonRight));
    for (int i = 0; i < 60; ++i) script.push_back(buttonUp);
    for (int i = 0; i < 40; ++i) script.push_back(i % 7 < 3 ? uint32_t(buttonLeft) : uint32_t(buttonDown));
    const auto run = [&](uint32_t besides) {
        EXPECT_TRUE(box.resetPlayer(playerBehaviour));
        map(rows);
        standAt(100, 160);
        input = vqInput();
        std::vector<std::tuple<float, float, int32_t, int32_t>> track;
        for (const uint32_t held : script) {
            update(held | besides);
            track.emplace_back(player()->x, player()->y, player()->act, player()->direction);
        }
        return track;
    };
    const auto plain = run(0);
    EXPECT_EQ(run(others), plain);
    EXPECT_GT(std::get<0>(plain.back()), 100 + 32) << "the run went somewhere";
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](const auto& t) { return std::get<2>(t) == 5; }))
        << "it climbed";
}

TEST_F(Player, CompanionsStayHidden) {
    EXPECT_TRUE(box.armUnit.drawFlags & unitDrawHidden);
    EXPECT_TRUE(unitBehaviourCompanionIdle(&box.armUnit, unitMsgStep, nullptr, ctx()));
    EXPECT_FALSE(unitBehaviourCompanionIdle(&box.armUnit, unitMsgTouch, nullptr, ctx()));
}

} // namespace
