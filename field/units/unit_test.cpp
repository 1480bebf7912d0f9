/*
 * Checks how unit messages reach a unit and what the defaults do with those its behaviour leaves
 * unhandled, along with act changes by name, unit names and the player's init. Many cases spawn an
 * npc whose behaviour returns false, so any effect must come from the default; it is then read
 * from the unit's fields, the recorded error, or the sandbox's queue and sounds. The list of heard
 * messages is shared by the whole file, so a test that reads it empties it first. State also
 * carries over between calls within a test, so the order of the steps matters.
 */
#include "field/units/unit.h"

#include "field/units/damage.h"
#include "field/units/test_units.h"
#include "field/units/unit_messages.h"
#include "ui/screen/sound_slots.h"

#include <cstring>
#include <vector>

namespace {

using UnitMessages = UnitTest;

// A behaviour that records what it is sent and handles nothing.
std::vector<int> heard;
// Returning false passes the message on to the default handling, so a send that still answers true
// was handled there.
bool listening(vqFieldUnit*, int message, void*, vqFieldContext*) {
    heard.push_back(message);
    return false;
}

TEST_F(UnitMessages, DeadAndBehaviourlessUnitsReceiveNothing) {
    heard.clear();
    vqFieldUnit* u = npcAt(40, 40, listening);
    ASSERT_NE(u, nullptr);
    // With the alive bit off the send stops before the behaviour, which the empty list proves; a
    // false answer alone could also come from an unhandled message.
    u->lifeState &= ~unitLifeAlive;
    EXPECT_FALSE(sendUnitEquip(u, false, ctx()));
    EXPECT_TRUE(heard.empty());
    u->lifeState |= unitLifeAlive;
    u->behaviour = nullptr;
    u->playerState[0] = 7;
    // The default would clear the player state for any kind: it is not reached either.
    EXPECT_FALSE(sendUnitEquip(u, false, ctx()));
    EXPECT_EQ(u->playerState[0], 7);
    EXPECT_FALSE(sendUnitEquip(nullptr, false, ctx()));
    u->behaviour = listening;
    // Alive and with a behaviour again, the same message passes through both stages: the behaviour
    // hears it once, then the default clears the 7 from the player state.
    EXPECT_TRUE(sendUnitEquip(u, false, ctx()));
    EXPECT_EQ(u->playerState[0], 0);
    EXPECT_EQ(heard, std::vector<int>{unitMsgEquip});
    // The init alone reaches a slot that is not alive yet: it is what makes it a unit.
    u->lifeState &= ~unitLifeAlive;
    EXPECT_FALSE(sendUnitInit(u, ctx())) << "an npc's default init does nothing";
    EXPECT_EQ(heard, (std::vector<int>{unitMsgEquip, unitMsgInit}));
    EXPECT_FALSE(sendUnitInit(nullptr, ctx()));
}

TEST_F(UnitMessages, DefaultsByKind) {
    vqFieldUnit* u = npcAt(40, 40, listening);
    // Two of these four bits belong to a running interaction and go when it ends, together with
    // the target; the talk and attention bits must survive it.
    u->interaction = unitInteractTalk | unitInteractTouchEvent | unitInteractAttention | unitInteractStarted;
    u->target = player();
    EXPECT_TRUE(sendUnitEndInteraction(u, ctx()));
    EXPECT_EQ(u->interaction, unitInteractTalk | unitInteractAttention);
    EXPECT_EQ(u->target, nullptr);
    // Heal, revive and the held step are the player's only.
    EXPECT_FALSE(sendUnitHeal(u, 1, ctx()));
    EXPECT_FALSE(sendUnitRevive(u, ctx()));
    EXPECT_FALSE(sendUnitHeldStep(u, nullptr, ctx()));
    // The unit stands in for its own partner here: only the answer matters, that an npc has a
    // default for this message.
    EXPECT_TRUE(sendUnitPushApart(u, u, ctx()));
    EXPECT_TRUE(sendUnitHit(u, ctx()));
    EXPECT_FALSE(sendUnitDropQuery(u, ctx()));
    vqPushOut out{12, 34, nullptr, contactGround};
    EXPECT_TRUE(sendUnitPushOut(u, out, ctx()));
    EXPECT_EQ(u->x, 12);
    EXPECT_EQ(u->y, 34);

    vqFieldUnit* p = player();
    p->hurtTimer = 9;
    EXPECT_TRUE(sendUnitHeldStep(p, nullptr, ctx()));
    EXPECT_EQ(p->hurtTimer, 0);
    p->childCount = 3;
    p->hurtTimer = 5;
    EXPECT_TRUE(sendUnitPlaced(p, ctx()));
    EXPECT_EQ(p->childCount, 0);
    EXPECT_EQ(p->hurtTimer, 0);
    // Revive has to reset whole words, not just add the alive bit: the contact-off and died bits
    // go, and so do both state flags set below.
    p->lifeState = unitLifeAlive | unitLifeContactOff | unitLifeDied;
    p->stateFlags = unitStatePlaced | unitStateActClear;
    EXPECT_TRUE(sendUnitRevive(p, ctx()));
    EXPECT_EQ(p->lifeState, unitLifeAlive);
    EXPECT_EQ(p->counter, 100);
    EXPECT_EQ(p->unitFlags, unitFlagOneWayFloor | unitFlagActive);
    EXPECT_EQ(p->stateFlags, 0);
}

TEST_F(UnitMessages, StepLeftUnhandledIsAnErrorOutsideTheStopActs) {
    vqFieldUnit* u = npcAt(40, 40, listening, 17);
    // The unit is made with type id 17, the number in brackets in the error. Acts 190 to 192 may
    // go unhandled silently; 193 shows where that range ends.
    const struct {
        uint8_t act;
        const char* error;
    } cases[] = {{5, "fu[17]act:5"}, {190, ""}, {191, ""}, {192, ""}, {193, "fu[17]act:193"}};
    for (const auto& c : cases) {
        errorClear();
        u->act = c.act;
        // The step counts as handled even when it records an error, so a caller learns of the
        // missing act from the error alone.
        EXPECT_TRUE(sendUnitStep(u, nullptr, ctx()));
        EXPECT_EQ(recorded(), c.error) << int(c.act);
    }
    errorClear();
    vqFieldUnit* spark = box.spawn(unitKindPtc, 0, 10, 10);
    spark->behaviour = listening;
    // A particle gets no exemption for the stop act, and its message carries neither type id nor
    // act.
    spark->act = unitActStop;
    sendUnitStep(spark, nullptr, ctx());
    EXPECT_EQ(recorded(), "actdef");
}

TEST_F(UnitMessages, ActNamesOnAnNpc) {
    vqFieldUnit* u = npcAt(40, 40, listening);
    copyUnitName(u->name, "guard");
    const struct {
        const char* name;
        bool handled;
        uint8_t act;
        const char* error;
    } cases[] = {
        {"12", true, 120, ""},
        {"26", true, 4, ""},                        // 260 kept in a byte
        {"7x", true, 70, ""},                       // digits up to the first other character
        {"12345678901234567890123", true, 238, ""}, // n modulo 256 is 203: 2030 modulo 256
        {"frez", true, unitActFrozen, ""},
        {"gen-hide", true, unitActHidden, ""},
        {"hide", false, 0, "unsw[guard]"},
        {"walk", false, 0, "unsw[guard]"},
        {"", false, 0, "npcsw"},
    };
    for (const auto& c : cases) {
        errorClear();
        // Step and timer start at 3 and 9, so a sum of 0 after a handled name shows that the act
        // change restarted both. A number becomes ten times its value, kept in a byte: "12" gives
        // act 120.
        u->act = 0;
        u->actStep = 3;
        u->actTimer = 9;
        u->drawFlags = 0;
        u->unitFlags = unitFlagActive;
        EXPECT_EQ(sendUnitAct(u, c.name, ctx()), c.handled) << c.name;
        EXPECT_EQ(u->act, c.act) << c.name;
        EXPECT_EQ(recorded(), c.error) << c.name;
        if (c.handled) {
            EXPECT_EQ(u->actStep + u->actTimer, 0) << c.name;
        }
    }
    errorClear();
    // Hiding an npc by act name both sets the draw bit and takes away its active flag, so the
    // flags are checked after a fresh call.
    sendUnitAct(u, "gen-hide", ctx());
    EXPECT_TRUE(u->drawFlags & unitDrawHidden);
    EXPECT_FALSE(u->unitFlags & unitFlagActive);
    // An npc without a name is reported with a question mark in the brackets.
    u->name[0] = '\0';
    sendUnitAct(u, "walk", ctx());
    EXPECT_EQ(recorded(), "unsw[?]");
}

TEST_F(UnitMessages, ActNamesOnThePlayer) {
    vqFieldUnit* p = player();
    // The act and the draw flags are not reset between rows, so the order counts: "nrml" must undo
    // the hiding of "hide", and the two refused names must leave act 6 from "gate". Player names
    // are case-sensitive, and numbers are not accepted as they are for npcs.
    const struct {
        const char* name;
        uint8_t act;
        bool hidden;
        const char* error;
    } cases[] = {{"hide", unitActHidden, true, ""},   {"nrml", 1, false, ""},
                 {"stop", unitActStop, false, ""},    {"gate", 6, false, ""},
                 {"Nrml", 6, false, "act name:Nrml"}, {"12", 6, false, "act name:12"}};
    for (const auto& c : cases) {
        errorClear();
        p->stateFlags = unitStateActClear | unitStateNoContact | unitStatePlaced;
        p->interaction = unitInteractTouchEvent | unitInteractStarted;
        EXPECT_TRUE(sendUnitAct(p, c.name, ctx())) << c.name;
        EXPECT_EQ(p->act, c.act) << c.name;
        EXPECT_EQ((p->drawFlags & unitDrawHidden) != 0, c.hidden) << c.name;
        EXPECT_EQ(recorded(), c.error) << c.name;
        // An accepted name drops the act-clear and no-contact bits and the touch event, but the
        // placed and started bits stay. A refused name is still answered with true, so the error
        // tells the two apart.
        if (!c.error[0]) {
            EXPECT_EQ(p->stateFlags, unitStatePlaced) << c.name;
            EXPECT_EQ(p->interaction, unitInteractStarted) << c.name;
            EXPECT_EQ(p->cellMask, 1) << c.name;
        }
    }
}

TEST_F(UnitMessages, StandingInAWallKeepsTheActAndRecordsNothing) {
    ASSERT_TRUE(box.setMap("1 1 1\n1 1 1\n1 1 1\n"));
    vqFieldUnit* p = player();
    p->x = 24;
    p->y = 24;
    p->stateFlags |= unitStatePlaced;
    // Makes sure the player really is in the wall; otherwise the step below would pass without
    // reaching the case.
    ASSERT_TRUE(isUnitInWall(p, ctx()));
    p->act = 1;
    playerRunCommonStep(p, ctx());
    EXPECT_EQ(p->act, 1);
    EXPECT_EQ(recorded(), "");
}

TEST_F(UnitMessages, NamesKeepThirtyOneBytes) {
    char name[unitNameSize];
    // Forty characters overrun the name field, so the copy has to cut at 31 and still end the
    // string. A null source gives an empty name.
    const std::string longName(40, 'n');
    copyUnitName(name, longName.c_str());
    EXPECT_EQ(std::string(name), std::string(31, 'n'));
    copyUnitName(name, nullptr);
    EXPECT_EQ(name[0], '\0');
    vqSpawnRequest request{};
    request.kind = unitKindNpc;
    request.typeId = 1;
    std::memcpy(request.name, longName.data(), sizeof request.name); // no terminator
    vqFieldUnit* u = unitServeRequest(ctx(), box.pools, request);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::strlen(u->name), 31u);
}

TEST_F(UnitMessages, PlayerInitWithOwnLifeOrIntegers) {
    vqFieldUnit* p = player();
    EXPECT_EQ(p->life, 1);
    EXPECT_EQ(p->kindFlags, unitKindFlagCanStomp);
    EXPECT_EQ(p->boxHalfW, 8);
    EXPECT_EQ(p->boxHalfH, 12);
    EXPECT_EQ(p->parts[0].frameW, 32);
    EXPECT_EQ(p->parts[0].frameH, 24);
    EXPECT_EQ(p->act, 1);
    // The meter points at the player's own 16-bit fields, so it follows later changes of life
    // without being told.
    EXPECT_EQ(box.playerMeter.value16, &p->life);
    EXPECT_EQ(box.playerMeter.maximum16, &p->maxLife);
    EXPECT_EQ(p->lifeInteger, nullptr);

    // From here life is kept in named integers. The init fails until they exist; afterwards the
    // meter points at their 32-bit values and its 16-bit pointer is cleared.
    box.context.flags |= fieldLifeInIntegers;
    EXPECT_FALSE(playerUnitInit(p, ctx())) << "no integers yet";
    box.outside.integers["mpc_life"] = {3, 0, 99, nullptr};
    box.outside.integers["mpc_lifm"] = {5, 1, 10, nullptr};
    ASSERT_TRUE(playerUnitInit(p, ctx()));
    // A reference, not a copy, because the checks compare addresses.
    vqUnitInteger& life = box.outside.integers["mpc_life"];
    EXPECT_EQ(p->lifeInteger, &life);
    EXPECT_EQ(life.linked, &box.outside.integers["mpc_lifm"]);
    EXPECT_EQ(box.playerMeter.value32, &life.value);
    EXPECT_EQ(box.playerMeter.maximum32, &box.outside.integers["mpc_lifm"].value);
    EXPECT_EQ(box.playerMeter.value16, nullptr);
}

TEST_F(UnitMessages, StretchScalesThePlayersRow) {
    // The stretch is applied when the init runs, hence the second init: half width 8 becomes 16
    // and frame width 32 becomes 64.
    box.context.stretch = 2;
    ASSERT_TRUE(playerUnitInit(player(), ctx()));
    EXPECT_EQ(player()->boxHalfW, 16);
    EXPECT_EQ(player()->mapHalfH, 24);
    EXPECT_EQ(player()->parts[0].frameW, 64);
}

TEST_F(UnitMessages, Placement) {
    vqFieldUnit* p = player();
    p->direction = 1;
    p->pose = 2;
    p->interaction = unitInteractStarted;
    // Direction 4 keeps the direction and pose the player has; the placement after it, with
    // direction 0, sets both to 0.
    vqUnitPlacement keep{37, 50, 4, contactGround};
    EXPECT_TRUE(sendUnitPlace(p, keep, ctx()));
    EXPECT_EQ(p->x, 37);
    EXPECT_EQ(p->homeX, 40); // column 2 of 16-pixel cells, plus half a cell
    EXPECT_EQ(p->direction, 1);
    EXPECT_EQ(p->pose, 2);
    EXPECT_TRUE(p->contact & contactGround);
    EXPECT_EQ(p->interaction, 0);
    EXPECT_TRUE(p->stateFlags & unitStatePlaced);
    vqUnitPlacement turn{37, 50, 0, 0};
    sendUnitPlace(p, turn, ctx());
    EXPECT_EQ(p->direction, 0);
    EXPECT_EQ(p->pose, 0);
}

TEST_F(UnitMessages, HealAndPickupEffects) {
    vqFieldUnit* p = player();
    // Life 2 plus 2 stays below the maximum of 5, so the sum is not capped. The pickup that
    // follows leaves life alone and only adds its effect and sound.
    p->maxLife = 5;
    p->life = 2;
    p->x = 50;
    p->y = 60;
    EXPECT_TRUE(sendUnitHeal(p, 2, ctx()));
    EXPECT_EQ(p->life, 4);
    EXPECT_TRUE(sendUnitPickup(p, 9, ctx()));
    EXPECT_EQ(p->life, 4);
    // Requests and sounds come in the order of the calls. The heal effect is placed 4 above the
    // player: 60 - 4 = 56.
    ASSERT_EQ(box.queue.count, 2);
    EXPECT_EQ(box.queue.requests[0].typeId, 22);
    EXPECT_EQ(box.queue.requests[0].y, 56);
    EXPECT_EQ(box.queue.requests[0].param, 192);
    EXPECT_EQ(box.queue.requests[1].typeId, 13);
    EXPECT_EQ(box.outside.take(), (std::vector<std::string>{soundLine(seObtnLife), soundLine(seObtnItem)}));
}

} // namespace
