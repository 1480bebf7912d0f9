// The unit, player, field, room and camera commands run by the event runner on a loaded room: the
// runner's real seam hands each command to the runner the field registered for its family.
#include "field/play/test_field.h"

#include "field/script/camera_commands.h"
#include "field/script/field_commands.h"
#include "field/script/script_world.h"
#include "field/script/test_field_script.h"
#include "field/script/unit_commands.h"
#include "field/units/damage.h"
#include "field/units/unit_messages.h"
#include "game/script/event_reader.h"

#include <map>
#include <utility>

namespace {

// The world as a table: rooms by name, each with its phases; the neighbours of the current room.
class WorldDouble : public vqScriptWorld {
public:
    // Every lookup is logged with its open flag as 1 or 0, so a test can see which words of a
    // command ask for the room to be opened.
    bool findRoom(const char* name, bool open) override {
        calls.push_back(std::string("find ") + name + (open ? " 1" : " 0"));
        // The name "-" counts as found without being in the table, so a command that passes it on
        // succeeds even with no such room.
        return std::string(name) == "-" || rooms.count(name);
    }
    bool setRoomPhase(const char* room, const char* phase) override {
        calls.push_back(std::string("phase ") + room + " " + phase);
        // The count comes first because rooms[room] would insert an empty entry for an unknown
        // name, and later lookups would then find that room.
        return rooms.count(room) && rooms[room] == phase;
    }
    const char* neighbourRoomName(char side) override {
        const auto found = neighbours.find(side);
        // The pointer leads into the table's own string and holds until that entry is changed or
        // removed. Null means there is no room on that side; nothing is logged here.
        return found == neighbours.end() ? nullptr : found->second.c_str();
    }
    bool selectRoomByName(const char* name, const char*& outName) override {
        if (!rooms.count(name)) {
            errorSet("rm:%s", name);
            return false;
        }
        // The caller gets the table's key, not its own argument back, so the name stays valid
        // after the argument text is gone, for as long as the room stays in the table.
        outName = rooms.find(name)->first.c_str();
        return true;
    }
    bool setLinkRoom(const char* name, uint8_t side) override {
        // A side of 0 is written as the digit '0', since a zero byte would end up inside the
        // logged string. Side 'R' gives "link r02 R", no side gives "link r01 0".
        calls.push_back(std::string("link ") + name + " " + char(side ? side : '0'));
        return true;
    }
    void setLinkGoalParam(uint8_t value) override { calls.push_back("goal param " + std::to_string(value)); }

    // Hands over the log and leaves it empty, so each expectation sees just the calls made since
    // the last take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::map<std::string, std::string> rooms; // name -> its one phase
    std::map<char, std::string> neighbours;
};

// Sections of the event file the tests run.
const char* const sections = "*[curN]\n<curN[nobody]<exit\n"
                             "*[quiet]\n<rmvN[nobody]<prm2[guard;5]<exit\n"
                             "*[retype]\n<curN[goal]<chgN[-;-]<exit\n"
                             "*[shift]\n<sftN[guard;2;-1]<exit\n"
                             "*[pos]\n<curN[goal]<posN[-;mpc;1]<exit\n"
                             "*[acts]\n<swtA[guard;3]<swtA[mpc;stop]<exit\n"
                             "*[remove]\n<rmvN[goal]<curN[goal]<exit\n"
                             "*[park]\n<npcM<exit\n"
                             "*[unpark]\n<npcR<exit\n"
                             "*[faceMpc]\n<swtD[mpc;guard]<exit\n"
                             "*[faceL]\n<swtD[guard;L]<exit\n"
                             "*[faceDash]\n<swtD[guard;-]<exit\n"
                             "*[faceNobody]\n<swtD[guard;nobody]<exit\n"
                             "*[player]\n<plMv[2;-3]<plSf[1;-2]<exit\n"
                             "*[stop]\n<plSt<exit\n"
                             "*[plPo]\n<plPo[goal;1]<exit\n"
                             "*[chkP]\n<chkP[goal]<exit\n"
                             "*[gaugeOn]\n<gaug[guard;on]<exit\n"
                             "*[gaugeOff]\n<gaug[guard;off]<exit\n"
                             "*[kila]\n<kila<curN[nobody]<exit\n"
                             "*[pkup]\n<pkup[gem]<exit\n"
                             "*[fllr]\n<fllr<exit\n"
                             "*[trnsDash]\n<trns[-;g;L]<exit\n"
                             "*[trns]\n<trns[r02;-;IN2]<exit\n"
                             "*[trL2]\n<trL2[r02;fromR]<exit\n"
                             "*[trR2]\n<curN[guard]<trR2[r02;fromL]<exit\n"
                             "*[trIn]\n<trIn<exit\n"
                             "*[gate]\n<curN[guard]<gate<exit\n"
                             "*[goal]\n<curN[goal]<goal<exit\n"
                             "*[notGoal]\n<curN[guard]<goal<exit\n"
                             "*[rooms]\n<room[-;show]<room[r01;x]<phas[r01;day]<stgB[r01]<exit\n"
                             "*[noRoom]\n<room[r09;show]<exit\n"
                             "*[noPhase]\n<phas[r01;night]<exit\n"
                             "*[fcsN]\n<fcsN[guard;1]<exit\n"
                             "*[fcsNobody]\n<fcsN[nobody;1]<exit\n"
                             "*[fcsS]\n<fcsS<exit\n"
                             "*[fcsM]\n<fcsM[1]<exit\n"
                             "*[shake]\n<fldQ[12;2]<exit\n"
                             "*[anchor]\n<focs[1]<exit\n"
                             "*[anchorX]\n<fcsH[1]<exit\n"
                             "*[anchorY]\n<fcsV[1]<exit\n"
                             "*[wait]\n<fcsN[goal;0]<wtFc<curN[nobody]<exit\n";

// A loaded field whose unit and camera commands the reader reaches through the real seam, with
// the world the room commands are given.
class ScriptedField : public FieldTest {
protected:
    // The unit commands get the address of live, which is still null here. SetUp fills it in
    // later, and a test can null it again without building new runners.
    explicit ScriptedField(vqScriptWorld* roomWorld) : units{&live, roomWorld} {}
    void SetUp() override {
        FieldTest::SetUp();
        ASSERT_TRUE(loaded) << recordedError();
        // The pointer is set before any command can run, since both runners reach the field
        // through it.
        live = field.get();
        registerScriptFamily(familyUnit, &units);
        registerScriptFamily(familyCamera, &camera);
        reader.attach(&seam, nullptr, vqEventServices());
    }
    void TearDown() override {
        // The registrations point at members of this fixture. They are taken back before those
        // members are destroyed, or a later test could reach a runner that no longer exists.
        registerScriptFamily(familyUnit, nullptr);
        registerScriptFamily(familyCamera, nullptr);
        FieldTest::TearDown();
    }

    vqField* live = nullptr;
    vqFieldScriptSeamDouble seam{live};
    // Both command runners are built after live, whose address they keep.
    vqUnitCommands units;
    vqCameraCommands camera{&live};
    vqEventReader reader;
    vqInput input;
};

class FieldCommands : public ScriptedField {
protected:
    // The world member is constructed after the base class, so its address may be passed on here
    // but not used until the base constructor has finished.
    FieldCommands() : ScriptedField(&world) {}
    std::vector<znUiFixtureOptions::Entry> entries() const override {
        std::vector<std::string> rows(14, std::string(40, '.'));
        rows.push_back(std::string(40, '#'));
        // Two units share the name "guard", which lets the tests tell a command that acts on the
        // first match from one that acts on every match. The four units other than the marker
        // start as type 1.
        return {roomEntry(testRoom("cmds", rows,
                                   {placement(59, 40, 212, "pos1"), placement(1, 100, 212, "guard"),
                                    placement(1, 200, 212, "guard"), placement(1, 300, 100, "goal"),
                                    placement(1, 360, 100, "other")}))};
    }
    void SetUp() override {
        ScriptedField::SetUp();
        // The room has to be entered before the lookups at the end of this method, because guard
        // and goalUnit point at the units it places.
        ASSERT_TRUE(enter("cmds")) << recordedError();
        ASSERT_TRUE(fieldEventCatalog(events, sections));
        vqScriptSettings settings;
        settings.allocate = 1 << 16;
        ASSERT_TRUE(reader.create(settings, &events, false));
        ASSERT_TRUE(reader.loadFile("fix", true));
        // Each room has exactly one phase that setRoomPhase accepts: "day" for r01, "-" for r02.
        world.rooms = {{"r01", "day"}, {"r02", "-"}};
        ASSERT_TRUE(field->npc.findByName(guard, "guard"));
        ASSERT_TRUE(field->npc.findByName(goalUnit, "goal"));
    }
    // Runs the section until the event is over, has failed or waits in a state of its own; the
    // state it ends in.
    int32_t run(vqEventReader& r, const char* section, int32_t updates = 8) {
        // The error, the event and the current unit left by an earlier run are cleared first, so
        // the result and the recorded error belong to this section alone. A section that needs a
        // current unit must therefore set one itself, as curN does.
        errorClear();
        r.stopEvent();
        r.setCurrentUnit(nullptr);
        EXPECT_TRUE(r.startSection(section, 2, nullptr)) << section;
        // Waiting is not a reason to stop: an event that waits uses up the remaining updates and
        // the state it waits in is returned. Tests of such states pass a small limit, such as 1
        // for a fade, while the default of 8 is meant for sections that run to their end.
        for (int32_t i = 0; i < updates && r.state() != eventIdle && r.state() != eventError; ++i)
            r.update(input, nullptr);
        return r.state();
    }
    int32_t run(const char* section, int32_t updates = 8) { return run(reader, section, updates); }
    // A reader of its own over one event file.
    vqEventReader& script(const std::string& text) {
        // Each call replaces both the catalog and the reader, so a reference returned earlier must
        // not be used after the next call.
        ownCatalog = std::make_unique<znCatalog>();
        own = std::make_unique<vqEventReader>();
        EXPECT_TRUE(fieldEventCatalog(*ownCatalog, text));
        vqScriptSettings settings;
        settings.allocate = 4096;
        own->attach(&seam, nullptr, vqEventServices());
        EXPECT_TRUE(own->create(settings, ownCatalog.get(), false) && own->loadFile("fix", true));
        return *own;
    }
    // One line as the section "T" of a reader of its own.
    int32_t runLine(const std::string& line) { return run(script("*[T]\n" + line + "<exit\n"), "T"); }
    vqFieldUnit* secondGuard() {
        // The whole array is walked because live units need not lie side by side. The first guard
        // is left out by its address, as the name cannot tell the two apart; null means there is
        // no other.
        for (int32_t i = 0; i < field->npc.capacity; ++i) {
            vqFieldUnit& u = field->npc.units[i];
            if (unitAlive(&u) && &u != guard && std::string(u.name) == "guard") return &u;
        }
        return nullptr;
    }

    WorldDouble world;
    znCatalog events;
    // Set in SetUp to the unit a lookup by name finds first; secondGuard() gives the other one.
    vqFieldUnit* guard = nullptr;
    vqFieldUnit* goalUnit = nullptr;
    // Declared before the reader that was created over it, so that the reader is destroyed first.
    std::unique_ptr<znCatalog> ownCatalog;
    std::unique_ptr<vqEventReader> own;
};

TEST_F(FieldCommands, ReportingAndQuietResolution) {
    // An unknown name ends the event in curN, with the name in the error. The section "quiet"
    // gives the same name to rmvN, which has to let the event go on.
    EXPECT_EQ(run("curN"), eventError);
    EXPECT_EQ(recordedError(), "nfnd:nobody");
    // A name that is not in the room clears the current unit and goes on.
    reader.setCurrentUnit(guard);
    EXPECT_EQ(run("quiet"), eventIdle);
    EXPECT_EQ(reader.currentUnit(), guard) << "prm2 made the first guard current";
    // The prm2 that sets 5 stands after the rmvN with the unknown name, so this value also shows
    // that the event got past it.
    EXPECT_EQ(guard->param, 5);
    EXPECT_EQ(secondGuard()->param, 0) << "prm2 sets the one unit";
}

TEST_F(FieldCommands, NpcsByName) {
    // chgN with "-" twice: every npc named like the current unit takes the type of that name.
    EXPECT_EQ(run("retype"), eventIdle) << recordedError();
    // The unit was placed as type 1 and its section names no type, so 42 can only have come from
    // its name "goal". The guards have another name and keep type 1.
    EXPECT_EQ(goalUnit->typeId, 42);
    EXPECT_EQ(guard->typeId, 1);

    vqFieldUnit* second = secondGuard();
    ASSERT_NE(second, nullptr);
    // The positions are copied before the run, since sftN changes the units in place.
    const float x0 = guard->x, y0 = guard->y, x1 = second->x;
    EXPECT_EQ(run("shift"), eventIdle);
    // The arguments of sftN count steps of 16: 2 gives +32 in x and -1 gives -16 in y.
    EXPECT_FLOAT_EQ(guard->x, x0 + 32);
    EXPECT_FLOAT_EQ(guard->y, y0 - 16);
    EXPECT_FLOAT_EQ(second->x, x1 + 32) << "every guard moves";

    // The facing is fixed first, so that the direction expected of the goal unit below is a known
    // value. In the section, "-" stands for the unit that curN has just made current and "mpc" for
    // the player.
    field->player.direction = 0;
    EXPECT_EQ(run("pos"), eventIdle);
    EXPECT_FLOAT_EQ(goalUnit->x, field->player.x);
    EXPECT_FLOAT_EQ(goalUnit->y, field->player.y);
    EXPECT_EQ(goalUnit->direction, 0);

    EXPECT_EQ(run("acts"), eventIdle);
    // The section gives act 3, so 3 x 10 = 30, and both guards take it. The word "stop" in the
    // second command selects unitActStop for the player instead.
    EXPECT_EQ(guard->act, 30) << "a digit act names act n x 10";
    EXPECT_EQ(second->act, 30);
    EXPECT_EQ(field->player.act, unitActStop);

    // The section removes the unit and then asks for it by name in the same event, so the error
    // shows that the removal takes effect at once. The goalUnit pointer must not be used after
    // this.
    EXPECT_EQ(run("remove"), eventError) << "the removed unit is gone";
    EXPECT_EQ(recordedError(), "nfnd:goal");
    EXPECT_EQ(reader.currentUnit(), nullptr);
}

TEST_F(FieldCommands, ParkingAndRestoringNamedNpcs) {
    EXPECT_EQ(run("park"), eventIdle);
    EXPECT_EQ(field->storedNpc.liveCount(), 5) << "every named npc, the marker too";
    // The live unit is moved after its copy was stored, so the 300 of its placement can only come
    // back from the store.
    goalUnit->x = 5;
    EXPECT_EQ(run("unpark"), eventIdle);
    EXPECT_FLOAT_EQ(goalUnit->x, 300) << "the stored copy comes back over the live one";
}

TEST_F(FieldCommands, Facing) {
    // Toward a unit at the same x the player turns right.
    field->player.x = guard->x;
    // Starting from 0 makes the expected 1 a real change. Direction 1 is right and 0 is left, and
    // an equal x counts as right.
    field->player.direction = 0;
    EXPECT_EQ(run("faceMpc"), eventIdle);
    EXPECT_EQ(field->player.direction, 1);
    // One pixel is enough: the guard now lies to the left, so the same section turns the player to
    // 0.
    field->player.x = guard->x + 1;
    EXPECT_EQ(run("faceMpc"), eventIdle);
    EXPECT_EQ(field->player.direction, 0);

    // Set to the opposite side first, so that the 0 expected after "L" is not merely the value it
    // had before.
    guard->direction = 1;
    EXPECT_EQ(run("faceL"), eventIdle);
    EXPECT_EQ(guard->direction, 0);
    // The second argument may be a side or a unit's name. A dash fails here, and so does a name
    // that is not in the room, which is reported in the error.
    EXPECT_EQ(run("faceDash"), eventError);
    EXPECT_EQ(run("faceNobody"), eventError);
    EXPECT_EQ(recordedError(), "inv-u:nobody");
}

TEST_F(FieldCommands, ThePlayer) {
    const float x = field->player.x, y = field->player.y;
    EXPECT_EQ(run("player"), eventIdle);
    EXPECT_FLOAT_EQ(field->player.vx, 2);
    EXPECT_FLOAT_EQ(field->player.vy, -3);
    // Only the reader is updated here and the field makes no step, so the speeds set by plMv have
    // not moved the player. The whole change comes from plSf: 1 x 16 = 16 and -2 x 16 = -32.
    EXPECT_FLOAT_EQ(field->player.x, x + 16);
    EXPECT_FLOAT_EQ(field->player.y, y - 32);
    EXPECT_EQ(run("stop"), eventIdle);
    EXPECT_FLOAT_EQ(field->player.vx, 0);
    EXPECT_FLOAT_EQ(field->player.vy, 0);

    // The two facings differ before the run, so the 0 expected of the player must have been taken
    // from the unit.
    goalUnit->direction = 0;
    field->player.direction = 1;
    EXPECT_EQ(run("plPo"), eventIdle);
    EXPECT_FLOAT_EQ(field->player.x, goalUnit->x);
    EXPECT_EQ(field->player.direction, 0) << "n 1 takes the unit's facing";

    // The unit is moved away from its placed x of 300, so 123 shows that the restart point takes
    // its present position.
    goalUnit->x = 123;
    EXPECT_EQ(run("chkP"), eventIdle);
    EXPECT_EQ(field->restart.valid, 1);
    EXPECT_FLOAT_EQ(field->restart.x, 123);
}

TEST_F(FieldCommands, LifeOperations) {
    struct Case {
        const char* line;
        int16_t life, maximum; // before
        bool ok;
        int16_t lifeAfter, maximumAfter;
    };
    // Two rows traced: 5 + 9 is 14 and stops at the maximum 8; 5 - 9 is -4 and stops at 0. The
    // last two rows have an unknown operation and a value that is no number: they must fail and
    // leave both numbers as they were.
    const Case cases[] = {
        {"<life[max+;3]", 5, 8, true, 3, 3}, // the maximum becomes the value; life held below it
        {"<life[max=;12]", 5, 8, true, 5, 12}, {"<life[life=;2]", 5, 8, true, 2, 8},
        {"<life[life+;2]", 5, 8, true, 7, 8},  {"<life[life+;9]", 5, 8, true, 8, 8}, // clamped to the maximum
        {"<life[life+;-9]", 5, 8, true, 0, 8},                                       // and to 0
        {"<life[full;0]", 5, 8, true, 8, 8},   {"<full", 1, 8, true, 8, 8},
        {"<life[life*;2]", 5, 8, false, 5, 8}, {"<life[life+;two]", 5, 8, false, 5, 8},
    };
    // The demo keeps the life in the named integers; a field may keep it in the unit instead.
    vqFieldUnit& p = field->player;
    // The pass with integers has to come first, because the other one clears the flag and nothing
    // sets it again.
    for (const bool integers : {true, false}) {
        if (!integers) {
            field->context.flags &= ~fieldLifeInIntegers;
            // The player is set up again after the flag is cleared, and the check below confirms
            // that lifeInteger is then null.
            ASSERT_TRUE(playerUnitInit(&p, &field->context));
        }
        ASSERT_EQ(p.lifeInteger != nullptr, integers);
        for (const Case& c : cases) {
            // Both numbers are written afresh for every row, into whichever store is in use, so no
            // row depends on the one before it.
            if (integers) {
                p.lifeInteger->value = c.life;
                p.maxLifeInteger->value = c.maximum;
            } else {
                p.life = c.life;
                p.maxLife = c.maximum;
            }
            EXPECT_EQ(runLine(c.line), c.ok ? eventIdle : eventError) << c.line;
            // Read through the accessors, which serve both stores, so one table of expected values
            // fits both passes.
            EXPECT_EQ(unitLifeValue(&p), c.lifeAfter) << c.line << (integers ? " (integers)" : "");
            EXPECT_EQ(unitMaxLifeValue(&p), c.maximumAfter) << c.line << (integers ? " (integers)" : "");
        }
    }
}

TEST_F(FieldCommands, TheField) {
    struct Case {
        const char* line;
        bool ok;
        int32_t viewMode;
    };
    // The rows build on each other, as viewMode is not reset between them. The last row is refused
    // and so still shows the 2 left by "<cage[2]".
    for (const Case& c :
         {Case{"<cage[view]", true, 2}, Case{"<cage[0]", true, 0}, Case{"<cage[field]", true, 1},
          Case{"<cage[2]", true, 2}, Case{"<cage[side]", false, 2}}) {
        EXPECT_EQ(runLine(c.line), c.ok ? eventIdle : eventError) << c.line;
        EXPECT_EQ(field->context.viewMode, c.viewMode) << c.line;
    }

    // The kill-all state starts and the event waits until the sequence has ended.
    EXPECT_EQ(run("kila", 3), eventWaitKillAll);
    EXPECT_EQ(field->killAllState, 1);
    // The end of the sequence is made by hand, as no field step runs here. The reader sees the 0
    // on a later update and goes on to curN[nobody], whose error marks that the wait is over.
    field->killAllState = 0;
    for (int i = 0; i < 3 && reader.state() != eventError; ++i) reader.update(input, nullptr);
    EXPECT_EQ(recordedError(), "nfnd:nobody") << "the event went on after the wait";

    EXPECT_EQ(run("pkup"), eventError);
    EXPECT_EQ(recordedError(), "pkup-miji");

    EXPECT_EQ(run("gaugeOn"), eventIdle);
    // The meter holds the address of the guard's life and not a copy, so it keeps up with changes
    // by itself. Switching it off has to null that address.
    EXPECT_EQ(field->gaugeMeter.value16, &guard->life);
    EXPECT_EQ(run("gaugeOff"), eventIdle);
    EXPECT_EQ(field->gaugeMeter.value16, nullptr);
}

TEST_F(FieldCommands, ColourOverlay) {
    // The four values go to red, green, blue and alpha in that order, and a negative alpha is
    // stored as given.
    EXPECT_EQ(runLine("<fltr[1;0.5;0;-0.25]"), eventIdle);
    EXPECT_FLOAT_EQ(field->overlay.red, 1);
    EXPECT_FLOAT_EQ(field->overlay.green, 0.5f);
    EXPECT_FLOAT_EQ(field->overlay.blue, 0);
    EXPECT_FLOAT_EQ(field->overlay.alpha, -0.25f);
    // The bad value is the second of four. The alpha after it would have become 1, so the old
    // -0.25 shows that it was not stored.
    EXPECT_EQ(runLine("<fltr[1;x;0;1]"), eventError);
    EXPECT_EQ(recordedError(), "invfltr:x");
    EXPECT_FLOAT_EQ(field->overlay.alpha, -0.25f) << "a bad value changes nothing";
}

TEST_F(FieldCommands, Transfers) {
    EXPECT_EQ(run("trnsDash"), eventError);
    EXPECT_EQ(recordedError(), "stgna");
    EXPECT_EQ(reader.exitBlock().code, 0);

    EXPECT_EQ(run("trns"), eventIdle);
    // This refers to the reader's own block, so the expectations further down read what the latest
    // run has left in it.
    const vqEventExit& exit = reader.exitBlock();
    EXPECT_EQ(exit.code, vqEventExit::enterRoom);
    EXPECT_STREQ(exit.room(), "r02");
    EXPECT_STREQ(exit.gate(), "") << "a gate \"-\" becomes empty";
    EXPECT_STREQ(exit.label(), "IN2");
    EXPECT_EQ(exit.placement, placeAtUnit);
    EXPECT_EQ(exit.direction, 4);

    // Without a current unit nothing of the exit block changes.
    reader.exitBlock().clear();
    // The section trL2 sets no current unit and run() has cleared the earlier one, so the transfer
    // must fail before it writes anything. The section trR2 starts with curN for this reason.
    EXPECT_EQ(run("trL2"), eventError);
    EXPECT_STREQ(exit.room(), "");
    EXPECT_EQ(exit.code, 0);

    // The player is put 20 and -4 away from the guard's home position, and these are the offsets
    // expected in transferX and transferY below.
    field->player.x = guard->homeX + 20;
    field->player.y = guard->homeY - 4;
    // A single update reaches the fade, where the event stays; the next run() stops it before
    // starting its own section.
    EXPECT_EQ(run("trR2", 1), eventTransferFade);
    EXPECT_STREQ(exit.room(), "r02");
    EXPECT_STREQ(exit.gate(), "fromL");
    EXPECT_STREQ(exit.label(), "IN");
    EXPECT_EQ(exit.placement, placeRightOfUnit);
    EXPECT_FLOAT_EQ(field->transferX, 20);
    EXPECT_FLOAT_EQ(field->transferY, -4);
    EXPECT_EQ(field->context.lockLevel, 5);
    EXPECT_EQ(fader.state, 2) << "fader A fades out";

    reader.exitBlock().clear();
    EXPECT_EQ(run("trIn"), eventIdle);
    EXPECT_EQ(exit.code, vqEventExit::worldLinkRoom);

    struct World {
        const char* line;
        bool ok;
        int32_t argument;
    };
    for (const World& w : {World{"<wrld[goal-invade]", true, 3}, World{"<wrld[get-artifact]", true, 5},
                           World{"<wrld[home]", false, 0}}) {
        vqEventReader& r = script(std::string("*[W]\n") + w.line + "<exit\n");
        // A room name is left in the block beforehand. An accepted word must clear it, while a
        // refused one must leave "old" in place.
        r.exitBlock().setRoom("old");
        EXPECT_EQ(run(r, "W"), w.ok ? eventIdle : eventError) << w.line;
        EXPECT_EQ(r.exitBlock().code, w.ok ? vqEventExit::worldMap : 0) << w.line;
        EXPECT_EQ(r.exitBlock().argument, w.argument) << w.line;
        EXPECT_STREQ(r.exitBlock().room(), w.ok ? "" : "old") << "cleared first";
    }
}

TEST_F(FieldCommands, GatesGoalsAndRooms) {
    // Only the right side has a neighbour, so a gate on the left finds none.
    world.neighbours = {{'R', "r02"}};
    EXPECT_EQ(run("gate"), eventError);
    EXPECT_EQ(recordedError(), "invgt") << "not a gate";
    // The guard is turned into a gate step by step, so each refusal has its own cause: first the
    // missing flag, then a param that is out of range, then a side without a room.
    guard->kindFlags |= unitKindFlagGate;
    guard->param = 4;
    EXPECT_EQ(run("gate"), eventError);
    EXPECT_EQ(recordedError(), "inv-gate");
    guard->param = 0;
    EXPECT_EQ(run("gate"), eventError) << "no neighbour on the left";
    // Param 2 is the right side: the world gives "r02" for 'R', and the link is made with that
    // room and side. The lookup of the neighbour is not logged, so the link stands alone in the
    // list.
    guard->param = 2;
    EXPECT_EQ(run("gate"), eventIdle);
    EXPECT_EQ(world.take(), std::vector<std::string>{"link r02 R"});

    EXPECT_EQ(run("notGoal"), eventError);
    EXPECT_EQ(recordedError(), "inv-goal");
    // The type decides what counts as a goal, not the name: the guard was refused above, and the
    // unit's param 7 is handed to the world.
    goalUnit->typeId = 42;
    goalUnit->param = 7;
    EXPECT_EQ(run("goal"), eventIdle);
    EXPECT_EQ(world.take(), std::vector<std::string>{"goal param 7"});

    EXPECT_EQ(run("rooms"), eventIdle) << recordedError();
    // The calls come in the order of the section's commands. The word "show" asks for the room to
    // be opened and "x" does not, and stgB links without a side.
    EXPECT_EQ(world.take(),
              (std::vector<std::string>{"find - 1", "find r01 0", "phase r01 day", "link r01 0"}));
    EXPECT_EQ(run("noRoom"), eventError);
    // The room r01 exists but its one phase is "day", so "night" is refused.
    EXPECT_EQ(run("noPhase"), eventError);
}

// ---- The camera.

TEST_F(FieldCommands, ScrollingWrapsAtTheRightBound) {
    EXPECT_EQ(runLine("<fcsA[1;0;loop]"), eventIdle);
    vqFocusAxis& x = field->camera.x;
    const float y0 = field->camera.y.position;
    std::vector<float> positions;
    // The first position serves as the starting point for the differences, so the place where the
    // camera stood before does not matter.
    for (int i = 0; i < 3; ++i) {
        steps(1);
        positions.push_back(x.position);
    }
    EXPECT_FLOAT_EQ(positions[1] - positions[0], 1);
    EXPECT_FLOAT_EQ(positions[2] - positions[1], 1);
    EXPECT_FLOAT_EQ(field->camera.y.position, y0);
    // One pixel short of the bound: the next update passes it and moves back by upper - base.
    x.position = x.upper - 0.5f;
    steps(1);
    // This equals base + 0.5, so the part beyond the bound is kept and the scroll does not jerk.
    // With base 0 and upper 100 it would be 99.5 + 1 = 100.5, then 100.5 - 100 = 0.5.
    EXPECT_FLOAT_EQ(x.position, x.upper + 0.5f - (x.upper - x.base));
    EXPECT_FLOAT_EQ(x.speed, 1) << "it goes on scrolling";

    EXPECT_EQ(runLine("<fcsA[1;0;twice]"), eventError);
    EXPECT_EQ(recordedError(), "invfcsA:twice");
    EXPECT_EQ(runLine("<fcsA[1;.;once]"), eventError);
    EXPECT_EQ(recordedError(), "invfcsA:.");
}

TEST_F(FieldCommands, FollowingNpcsAndThePlayer) {
    EXPECT_EQ(run("fcsNobody"), eventError);
    EXPECT_EQ(recordedError(), "nfnd:nobody");

    EXPECT_EQ(run("fcsN"), eventIdle);
    EXPECT_EQ(field->camera.mode, 2);
    // The camera keeps the addresses of the guard's coordinates, so it follows every move without
    // a further command. The fcsS below has to null both.
    EXPECT_EQ(field->camera.x.followed, &guard->x);
    EXPECT_EQ(field->camera.y.followed, &guard->y);
    EXPECT_EQ(reader.currentUnit(), guard);

    EXPECT_EQ(run("fcsS"), eventIdle);
    EXPECT_EQ(field->camera.x.followed, nullptr);
    EXPECT_EQ(field->camera.y.followed, nullptr);

    // Following the player again ends view mode 2, and only that mode.
    struct Case {
        const char* line;
        int32_t viewBefore, viewAfter, mode;
        float offset;
    };
    for (const Case& c : {Case{"<fcsY[-20;1]", 2, 0, 0, -20}, Case{"<fcsY[10;0]", 1, 1, 0, 10},
                          Case{"<fcsO[-8;12;1]", 2, 0, 1, 0}, Case{"<fcsM[1]", 2, 0, 0, 0}}) {
        // The mode is set anew for each row. The second row starts from 1 and must keep it, while
        // the others start from 2 and must end at 0.
        field->context.viewMode = c.viewBefore;
        EXPECT_EQ(runLine(c.line), eventIdle) << c.line;
        EXPECT_EQ(field->context.viewMode, c.viewAfter) << c.line;
        EXPECT_EQ(field->camera.mode, c.mode) << c.line;
        // The camera follows its own target value here and not the player's coordinate directly.
        EXPECT_EQ(field->camera.x.followed, &field->camera.targetX) << c.line;
        // The row with fcsM is left out because it gives no offset of its own. It is the last row,
        // so the check after the loop sees the default offset it restored.
        if (c.mode == 0 && std::string(c.line) != "<fcsM[1]") {
            EXPECT_FLOAT_EQ(field->camera.verticalOffset, c.offset) << c.line;
        }
        if (c.mode == 1) {
            EXPECT_FLOAT_EQ(field->camera.leftOffset, -8);
            EXPECT_FLOAT_EQ(field->camera.rightOffset, 12);
        }
    }
    EXPECT_FLOAT_EQ(field->camera.verticalOffset, field->camera.defaultOffset) << "fcsM: the default offset";

    EXPECT_EQ(run("shake"), eventIdle);
    EXPECT_EQ(field->camera.shakeCounter, 12);
    EXPECT_EQ(field->camera.shakeMode, 2);
}

TEST_F(FieldCommands, Anchors) {
    // No anchor in the room: nothing changes and nothing fails.
    for (const char* section : {"anchor", "anchorX", "anchorY"}) {
        EXPECT_EQ(run(section), eventIdle) << section;
        EXPECT_EQ(field->camera.mode, 0) << section;
    }
    // The second guard becomes an anchor.
    vqFieldUnit* anchor = secondGuard();
    // The anchor is found by its type. The unit keeps its name and place, and the first guard
    // stays an ordinary unit.
    anchor->typeId = 4;
    struct Case {
        const char* section;
        int32_t mode;
        bool x, y;
    };
    for (const Case& c :
         {Case{"anchorX", 4, true, false}, Case{"anchorY", 3, false, true}, Case{"anchor", 2, true, true}}) {
        // Each row starts from a reset camera, since an axis still following from the row before
        // would spoil the check that only the named axis follows.
        field->resetCameraFocus(true);
        EXPECT_EQ(run(c.section), eventIdle) << c.section;
        EXPECT_EQ(field->camera.mode, c.mode) << c.section;
        EXPECT_EQ(field->camera.x.followed == &anchor->x, c.x) << c.section;
        EXPECT_EQ(field->camera.y.followed == &anchor->y, c.y) << c.section;
    }
}

TEST_F(FieldCommands, LayerDrift) {
    EXPECT_EQ(runLine("<fldS[1;3;0]<fldS[2;-2;1]<fldS[3;9;0]"), eventIdle)
        << "layer 3 changes nothing and does not fail";
    // The arguments are layer, speed and axis: axis 0 sets vx and 1 sets vy. The layer is used
    // directly as the index, so layer 0 must stay at rest.
    EXPECT_FLOAT_EQ(field->scrolls[1].vx, 3);
    EXPECT_FLOAT_EQ(field->scrolls[1].vy, 0);
    EXPECT_FLOAT_EQ(field->scrolls[2].vy, -2);
    EXPECT_FLOAT_EQ(field->scrolls[0].vx, 0);
}

TEST_F(FieldCommands, TheCameraWaitEndsWhenTheGlideHasSettled) {
    EXPECT_EQ(run("wait", 1), eventWaitCamera);
    int32_t updates = 1;
    // The limit of 200 turns a camera that never settles into a failed check instead of an endless
    // loop.
    while (reader.state() == eventWaitCamera && updates < 200) {
        // The field steps before the reader is updated, because the glide moves only with the
        // field and the reader merely looks at whether it has ended.
        steps(1);
        reader.update(input, nullptr);
        ++updates;
    }
    for (int i = 0; i < 3 && reader.state() != eventError; ++i) reader.update(input, nullptr);
    EXPECT_EQ(recordedError(), "nfnd:nobody") << "the event went on";
    // More than a few updates must pass, or the camera would have jumped to the unit instead of
    // gliding there.
    EXPECT_GT(updates, 5) << "a glide of the change delay";
    EXPECT_LT(updates, 200);
}

TEST_F(FieldCommands, WithoutAFieldEveryCommandFails) {
    // The runners hold the address of this pointer, so nulling it takes the field away from both.
    // One camera command and one unit command are tried.
    live = nullptr;
    EXPECT_EQ(run("fcsS"), eventError);
    EXPECT_EQ(recordedError(), "nofld");
    EXPECT_EQ(run("stop"), eventError);
    EXPECT_EQ(recordedError(), "nofld");
}

// The demo rooms' own transfer sections, as their room-edge lines start them, each request then
// carried out as the field scene does: 00boot to r01, on to r02 and back to r01.
class DemoTransfers : public ScriptedField {
protected:
    // The rooms come from the game's own world here, so the transfers go through real lookups and
    // not the table of WorldDouble.
    DemoTransfers() : ScriptedField(&gameScriptWorld()) {}
    void SetUp() override {
        ScriptedField::SetUp();
        ASSERT_TRUE(reader.init(ui->catalog, false)) << recordedError();
        ASSERT_TRUE(reader.loadResidentFiles()) << recordedError();
    }
    // The line's section of the current room's event file, run until it waits for its fade.
    void leaveBy(const char* line) {
        // The line's name serves twice: it finds the unit in the room and names the section to
        // start. The unit is handed over as the current one, which the transfer needs.
        vqFieldUnit* unit = nullptr;
        ASSERT_TRUE(field->npc.findByName(unit, line)) << line;
        ASSERT_TRUE(reader.switchFile(field->room->name.c_str())) << recordedError();
        // Cleared so that the values checked afterwards come from this transfer and not from the
        // one before.
        reader.exitBlock().clear();
        ASSERT_TRUE(reader.startSection(line, 2, unit)) << line;
        for (int32_t i = 0; i < 4 && reader.state() != eventTransferFade; ++i) reader.update(input, nullptr);
        ASSERT_EQ(reader.state(), eventTransferFade) << line << ": " << recordedError();
    }
    // The room of the exit block entered, the player placed by its gate and placement.
    void arrive() {
        const vqEventExit& exit = reader.exitBlock();
        vqRoom* room = nullptr;
        ASSERT_TRUE(selectWorldRoom(exit.room(), room)) << exit.room();
        // The room is loaded before the player is placed, because the gate names a unit of the
        // room being entered.
        ASSERT_TRUE(loadField(*field, room, true)) << recordedError();
        ASSERT_TRUE(placePlayer(*field, exit.gate(), exit.placement, exit.direction)) << recordedError();
        // The event is still waiting for its fade, so it is ended here before the next line can
        // start its own section.
        reader.stopEvent();
    }
    float xOf(const char* name) {
        vqFieldUnit* unit = nullptr;
        EXPECT_TRUE(field->npc.findByName(unit, name)) << name;
        // A missing unit has already been recorded as a failure, so the 0 only keeps the test from
        // reading through null.
        return unit ? unit->x : 0;
    }
};

TEST_F(DemoTransfers, BootToR01ToR02AndBack) {
    ASSERT_TRUE(enter("00boot")) << recordedError();
    leaveBy("toR2r01");
    const vqEventExit& exit = reader.exitBlock();
    EXPECT_STREQ(exit.room(), "r01");
    EXPECT_STREQ(exit.gate(), "fromL");
    EXPECT_STREQ(exit.label(), "IN");
    EXPECT_EQ(exit.placement, placeRightOfUnit);
    EXPECT_EQ(field->context.lockLevel, 5);
    arrive();
    EXPECT_EQ(field->room->name, "r01");
    EXPECT_GT(field->player.x, xOf("fromL")) << "right of the marker";

    leaveBy("toR2r02");
    EXPECT_STREQ(exit.room(), "r02");
    arrive();
    EXPECT_EQ(field->room->name, "r02");
    EXPECT_GT(field->player.x, xOf("fromL"));

    // Leaving on the left mirrors the way out: the gate is the marker "fromR", and the player is
    // placed to its left instead of its right.
    leaveBy("toL2r01");
    EXPECT_STREQ(exit.room(), "r01");
    EXPECT_STREQ(exit.gate(), "fromR");
    EXPECT_EQ(exit.placement, placeLeftOfUnit);
    arrive();
    EXPECT_EQ(field->room->name, "r01");
    EXPECT_LT(field->player.x, xOf("fromR")) << "left of the marker";
}

} // namespace
