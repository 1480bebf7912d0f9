// The event commands as the game wires them, headless over the demo package with the boot room
// loaded: every row of the command table through the game's reader and seam (none may find
// nothing to carry it out, none may reach a stand-in); the area banner set, started, updated and
// drawn by the field scene; flgG on a bit of another room of the world.
#include "app/shell/test_game_profiles.h"
#include "app/shell/test_game_run.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/units/behaviours.h"
#include "field/world/game_world.h"
#include "field/world/world.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input_latch.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The line each row runs as; a row that is not here runs as its bare code. Parameters name what
// the demo package and the boot room have (the marker pos1, the integer coins, the goods potion
// and sword, the global flag found_secret); X and X0 are sections of the file.
const std::map<std::string, std::string> rowLines = {
    {"achi", "<achi[first_steps]"},
    {"algn", "<algn[C]"},
    {"area", "<area[harbour]"},
    {"blln", "<blln[center]"},
    {"cage", "<cage[0]"},
    {"chgN", "<chgN[nobody;nobody]"},
    {"chkP", "<chkP[mpc]"},
    {"crdG", "<crdG[-]"},
    {"crdL", "<crdL[credits]"},
    {"crdt", "<crdt[0]"},
    {"cRsv", "<cRsv[X]"},
    {"curN", "<curN[pos1]"},
    {"dely", "<dely[1]"},
    {"drma", "<drma[a;b]"},
    {"efct", "<efct[flash;1]"},
    {"equM", "<equR[1;sword;A short sword]<equM[sword]"},
    {"equP", "<equR[1;sword;A short sword]<equP[sword]"},
    {"equR", "<equR[3;shield;A shield]"},
    {"equS", "<equR[1;sword;A short sword]<equS[sword;1;2]"},
    {"face", "<facL[kix]<face[mpc;nrml]"},
    {"facL", "<facL[kix]"},
    {"fade", "<fade[black]"},
    {"fadS", "<fadS[1]"},
    {"fcsA", "<fcsA[0;0;once]"},
    {"fcsH", "<fcsH[0]"},
    {"fcsM", "<fcsM[0]"},
    {"fcsN", "<fcsN[pos1;0]"},
    {"fcsO", "<fcsO[0;0;0]"},
    {"fcsV", "<fcsV[0]"},
    {"fcsY", "<fcsY[0;0]"},
    {"fldQ", "<fldQ[1;1]"},
    {"fldS", "<fldS[1;0;0]"},
    {"flgC", "<flgC[60;2]"},
    {"flgF", "<flgF[60;2]"},
    {"flgG", "<flgG[r01;5;on]"},
    {"flgM", "<flgM[60]"},
    {"flgO", "<flgO[60;X]"},
    {"flgP", "<flgP[60]"},
    {"flgR", "<flgR[60]"},
    {"fltr", "<fltr[0;0;0;0]"},
    {"focs", "<focs[0]"},
    {"gate", "<curN[pos1]<gate"},
    {"gaug", "<gaug[pos1;off]"},
    {"gpfC", "<gpfC[found_secret;1;X]"},
    {"gpfM", "<gpfM[found_secret]"},
    {"gpfP", "<gpfP[found_secret]"},
    {"goal", "<curN[pos1]<goal"},
    {"hidI", "<hidI[coins]"},
    {"intA", "<intA[coins;1]"},
    {"intP", "<intP[coins]"},
    {"intS", "<intS[coins;3]"},
    {"invM", "<invR[1;potion;A small potion]<invM[potion]"},
    {"invP", "<invR[1;potion;A small potion]<invP[potion]"},
    {"invR", "<invR[7;key;An old key]"},
    {"invS", "<invS[none]"},
    {"jWUL", "<jWUL[X]"},
    {"jmpC", "<jmpC[60;1;X]"},
    {"jmpF", "<jmpF[60;X]"},
    {"jmpG", "<jmpG[found_secret;X]"},
    {"jmPh", "<jmPh[day;X]"},
    {"jmpI", "<jmpI[coins;>=;0;X]"},
    {"jmpP", "<jmpP[X]"},
    {"jmpS", "<jmpS[X]\n;yes\n;no\n"},
    {"jump", "<jump[X]"},
    {"kyOf", "<kyOf[L]"},
    {"kyOn", "<kyOn[L]"},
    {"ldIm", "<ldIm[V;back;0]"},
    {"ldSE", "<ldSE[chime]"},
    {"lett", "<lett[on;0]"},
    {"life", "<life[life+;0]"},
    {"lump", "<lump[1]"},
    {"manu", "<manu[0;x]"},
    {"muCo", "<muCo[1]"},
    {"muFI", "<muFI[1]"},
    {"muFO", "<muFO[1]"},
    {"muLd", "<muLd[demo]"},
    {"muVo", "<muVo[50]"},
    {"muWS", "<muWS[1]"},
    {"namI", "<invR[1;potion;A small potion]<namI[potion]"},
    {"phas", "<phas[00boot;-]"},
    {"pkup", "<pkup[gem]"},
    {"plEq", "<plEq[0]"},
    {"plMv", "<plMv[0;0]"},
    {"plPo", "<plPo[pos1;0]"},
    {"plSf", "<plSf[0;0]"},
    {"posN", "<posN[nobody;mpc;0]"},
    {"prm2", "<prm2[pos1;0]"},
    {"rand", "<rand[X;1]"},
    {"rmvN", "<rmvN[nobody]"},
    {"room", "<room[-;x]"},
    {"savN", "<curN[pos1]<savN"},
    {"sftN", "<sftN[nobody;0;0]"},
    {"shwI", "<shwI[coins]"},
    {"shwS", "<shwS[1]"},
    {"skip", "<skip[X]"},
    {"skpE", "<skip[X]<skpE[-]"},
    {"skpS", "<skpS[found_secret]"},
    {"skLT", "<skLT[0]"},
    {"slNo", "<slNo[0]"},
    {"slot", "<slot[save;a;b]"},
    {"soul", "<soul[chime]"},
    {"soum", "<soum[0]"},
    {"sous", "<sous[chime]"},
    {"souv", "<souv[chime]"},
    {"sovo", "<sovo[chime;0.5]"},
    {"stgB", "<stgB[00boot]"},
    {"stiF", "<stiF[0;0;0;0]"},
    {"stil", "<stil[0;dsky]"},
    {"stiL", "<stiL[1;dhill]"},
    {"stiM", "<stiM[1;0;0]"},
    {"stiP", "<stiP[1;0;0]"},
    {"stiU", "<stiU[nobody;0;0]"},
    {"swtA", "<swtA[mpc;nrml]"},
    {"swtD", "<swtD[mpc;R]"},
    {"trD2", "<trD2[r01;fromL]"},
    {"trL2", "<trL2[r01;fromL]"},
    {"trns", "<trns[r01;fromL;IN]"},
    {"trR2", "<trR2[r01;fromL]"},
    {"trU2", "<trU2[r01;fromL]"},
    {"txtP", "<txtP[10;10]"},
    {"txtV", "<txtV[1]"},
    {"txtW", "<txtW[2]"},
    {"upro", "<upro[other]"},
    {"wrld", "<wrld[goal-invade]"},
    {"wtNB", "<wtNB[pos1;0]"},
    {"wtNp", "<wtNp[pos1]"},
};

// Rows whose own rule makes them fail here, with what they record: oURL is a command error by
// definition, pkup has no effect but its error, and gate and goal refuse a current unit that is
// not of their kind (the boot room has neither).
const std::map<std::string, std::string> failingRows = {
    {"oURL", "EVER f:rows"},
    {"pkup", "pkup-miji"},
    {"gate", "invgt"},
    {"goal", "inv-goal"},
};

// The banner's cases (AreaAndAreSCases), sections A0 to A4 of the file: a key with its text; one
// without, kept, shown as it is, and the event goes on; a new key hides a banner that shows; no key
// starts nothing; a key longer than its field's 15 bytes.
const char* const areaLines[] = {
    "<area[harbour]",
    "<area[nowhere]<areS",
    "<area[harbour]<areS<area[forest]",
    "<area[]<areS",
    "<area[harbour]<area[0123456789abcdef]",
};

std::string sectionOf(int32_t row) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", row);
    return name;
}

std::string rowsFile() {
    std::string text = "*[X]\n<exit\n*[X0]\n<exit\n*[BANNER]\n<area[harbour]<areS<frez\n"
                       "*[FLAGS]\n<flgG[r01;5;on]<flgG[r01;6;on]<flgG[r01;6;off]<flgG[nowhere;7;on]<frez\n";
    for (size_t i = 0; i < std::size(areaLines); ++i)
        text += "*[A" + std::to_string(i) + "]\n" + areaLines[i] + "<frez\n";
    for (int32_t row = 0; row < scriptCommandCount; ++row) {
        const std::string code(scriptCommandTable[row].code, 4);
        const auto line = rowLines.find(code);
        text += "*[" + sectionOf(row) + "]\n<lump[1]" + (line == rowLines.end() ? "<" + code : line->second) +
                "\n<exit\n";
    }
    return text;
}

// The game loaded and running in the boot room with no event running (the profiles' fixture),
// with the file "rows" in its package.
class RoomCommands : public GameProfiles {
protected:
    RoomCommands() : GameProfiles({{"text", "rows", "zneve", rowsFile()}}) {}
    void SetUp() override {
        GameProfiles::SetUp();
        ASSERT_NE(gField, nullptr);
        ASSERT_NE(gField->room, nullptr) << "a demo room loaded";
    }
};

TEST_F(RoomCommands, EveryRowIsCarriedOutAndNoneReachesAStandIn) {
    ASSERT_NE(gEventReader, nullptr);
    vqEventReader& reader = *gEventReader;
    ASSERT_TRUE(reader.switchFile("rows")) << recorded();
    vqInput input;
    vqSysRequest request;
    int32_t ran = 0;
    for (int32_t row = 0; row < scriptCommandCount; ++row) {
        const std::string code(scriptCommandTable[row].code, 4);
        reader.stopEvent();
        errorClear();
        ASSERT_TRUE(reader.startSection(sectionOf(row).c_str(), 2, nullptr)) << code;
        for (int32_t i = 0; i < 3 && reader.state() != eventIdle && reader.state() != eventError; ++i)
            reader.update(input, &request);
        const std::string error = errorRecorded() ? recorded() : "";
        EXPECT_NE(error.rfind("nocmd:", 0), 0u) << code << ": nothing carries it out";
        const auto failing = failingRows.find(code);
        if (failing == failingRows.end()) {
            EXPECT_NE(reader.state(), eventError) << code << " " << error;
            EXPECT_EQ(error, "") << code;
        } else {
            EXPECT_EQ(reader.state(), eventError) << code;
            EXPECT_EQ(error.rfind(failing->second, 0), 0u) << code << " " << error;
        }
        ++ran;
    }
    EXPECT_EQ(ran, 188);
    const std::string day = run.log();
    EXPECT_EQ(day.find("script stand-in:"), std::string::npos);
    EXPECT_EQ(day.find("Err:nocmd"), std::string::npos);
}

// The banner of section "areaname" (fade 0.5 s, show 2 s, 24 below the top's centre): after areS
// it fades in over 30 updates, shows for 120 and fades out over 30, drawn by the field scene.
TEST_F(RoomCommands, TheBannerFadesInShowsAndFadesOutInTheFieldScene) {
    ASSERT_NE(gAreaName, nullptr);
    ASSERT_EQ(gScenes->entry.index, sceneField);
    ASSERT_TRUE(gEventReader->switchFile("rows"));
    ASSERT_TRUE(gEventReader->startSection("BANNER", 2, nullptr));
    update();
    ASSERT_EQ(gEventReader->state(), eventFrozen) << recorded();
    EXPECT_STREQ(gAreaName->key, "harbour");
    EXPECT_STREQ(gAreaName->text, "The Harbour");
    EXPECT_EQ(gAreaName->state, vqAreaName::fadingIn);
    // "The Harbour" in font0, 8 a character: 88 wide, centred; the blank draws nothing.
    const auto glyphs = [this] {
        run.game->resetQueues();
        run.game->drawRunning({0, 0, 320, 240}, run.pointers);
        std::vector<znQueueItem> out;
        for (const znQueueItem& item : run.queueFromArea(areaFont0))
            if (item.destination.top == 24) out.push_back(item);
        return out;
    };
    int32_t shown = 1, full = 0;
    std::vector<float> opacity;
    for (int32_t i = 0; i < 400 && gAreaName->state != vqAreaName::hidden; ++i) {
        const std::vector<znQueueItem> drawn = glyphs();
        EXPECT_EQ(drawn.size(), 10u) << i;
        if (!drawn.empty()) {
            EXPECT_EQ(drawn.front().destination.left, 160 - 44) << i;
            if (drawn.front().a == 1.0f) ++full;
            opacity.push_back(drawn.front().a);
        }
        update();
        if (gAreaName->state != vqAreaName::hidden) ++shown;
    }
    EXPECT_EQ(shown, 2 * 30 + 120 + 1);
    EXPECT_EQ(full, 121) << "from the 30th update of the fade to the end of the show";
    ASSERT_EQ(opacity.size(), 181u);
    EXPECT_FLOAT_EQ(opacity[0], 0) << "the update of areS";
    EXPECT_FLOAT_EQ(opacity[15], 0.5f);
    EXPECT_FLOAT_EQ(opacity[165], 0.5f);
    EXPECT_FLOAT_EQ(opacity[180], 0) << "faded out";
    EXPECT_TRUE(glyphs().empty()) << "hidden again";
    EXPECT_STREQ(gAreaName->key, "harbour") << "the key stays for the save";
}

TEST_F(RoomCommands, AreaAndAreSCases) {
    struct Case {
        int32_t state;     // the reader's afterwards
        const char* error; // the first recorded, "" none
        const char* key;
        int32_t banner;
    };
    // The lines of areaLines, in order.
    const Case cases[] = {
        {eventFrozen, "", "harbour", vqAreaName::hidden},
        {eventFrozen, "areann:nowhere", "nowhere", vqAreaName::fadingIn},
        {eventFrozen, "", "forest", vqAreaName::hidden},
        {eventFrozen, "", "", vqAreaName::hidden},
        {eventError, "EVER f:rows, s:A4, t:area", "harbour", vqAreaName::hidden},
    };
    static_assert(std::size(cases) == std::size(areaLines));
    vqEventReader& reader = *gEventReader;
    ASSERT_TRUE(reader.switchFile("rows"));
    vqInput input;
    vqSysRequest request;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        gAreaName->reset();
        reader.stopEvent();
        errorClear();
        ASSERT_TRUE(reader.startSection(("A" + std::to_string(i)).c_str(), 2, nullptr));
        reader.update(input, &request);
        EXPECT_EQ(reader.state(), c.state) << areaLines[i];
        EXPECT_EQ(errorRecorded() ? recorded() : "", c.error) << areaLines[i];
        EXPECT_STREQ(gAreaName->key, c.key) << areaLines[i];
        EXPECT_EQ(gAreaName->state, c.banner) << areaLines[i];
    }
    gAreaName->setArea("nowhere");
    EXPECT_STREQ(gAreaName->text, "nowhere") << "shown as the key itself";
}

TEST_F(RoomCommands, FlgGChangesTheBitsOfTheRoomItNames) {
    vqRoom* r01 = gWorld->findRoom("r01");
    ASSERT_NE(r01, nullptr);
    vqRoom* current = gWorld->currentRoom();
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current, r01);
    ASSERT_TRUE(gEventReader->switchFile("rows"));
    ASSERT_TRUE(gEventReader->startSection("FLAGS", 2, nullptr));
    errorClear();
    update();
    EXPECT_EQ(gEventReader->state(), eventFrozen) << "a room the world lacks does not stop the event";
    EXPECT_EQ(recorded(), "rmn:nowhere");
    EXPECT_TRUE(r01->bit(5));
    EXPECT_FALSE(r01->bit(6));
    EXPECT_FALSE(current->bit(5)) << "the current room's bits stay";
    const std::string day = run.log();
    EXPECT_NE(day.find("rmbt:r01[5]+"), std::string::npos);
    EXPECT_NE(day.find("rmbt:r01[6]-"), std::string::npos);
}

// The player placed in a demo room at a marker, its event file current.
bool enterDemoRoom(const char* name, const char* marker) {
    vqRoom* room = nullptr;
    return selectWorldRoom(name, room) && loadField(*gField, room, false) &&
           placePlayer(*gField, marker, placeAtUnit, 4) && gameFieldEvents()->switchFile(name);
}

vqFieldUnit* npcNamed(const char* name) {
    vqFieldUnit* unit = nullptr;
    return gField->npc.findByName(unit, name) ? unit : nullptr;
}

// r02's event r2Dusk, as the demo has it, run by the field scene with ok pressed now and then: it
// names the area, switches the bars off and on, swaps the backdrop for its dusk, shows the roll's
// first group still, rolls it to its stop and waits for it, and opens the gate of r01.
TEST_F(RoomCommands, TheRidgeEventOfR02UsesEverySceneCommandAndOpensTheGateOfR01) {
    ASSERT_TRUE(enterDemoRoom("r01", "fromR")) << recorded();
    update();
    vqFieldUnit* gate = npcNamed("r1Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->unitFlags & unitFlagActive, 0) << "shut while r01's bit 5 is clear";

    ASSERT_TRUE(enterDemoRoom("r02", "fromL")) << recorded();
    if (gFaderA) gFaderA->state = vqFadeImage::off;
    ASSERT_TRUE(gameFieldEvents()->startSection("r2Dusk", 2, nullptr));
    bool banner = false, barsIn = false, barsOff = false, barsBack = false, group = false, rolling = false,
         stopped = false;
    int32_t n = 0;
    for (; n < 6000 && gEventReader->state() != eventIdle && gEventReader->state() != eventError; ++n) {
        clearKeyTables();
        if (n % 40 == 39) recordInputMessage(true, 'Z');
        update();
        banner = banner ||
                 (gAreaName->state == vqAreaName::showing && std::string(gAreaName->text) == "Dusk Ridge");
        const vqLetterbox& bars = gField->letterbox;
        barsIn = barsIn || bars.progress == bars.delay;
        barsOff = barsOff || (barsIn && bars.off && bars.progress == 0);
        barsBack = barsBack || (barsOff && !bars.off && bars.progress == bars.delay);
        group =
            group || (gField->credits.state == vqCredits::creditsGroup && gField->credits.shownGroup == 0);
        rolling = rolling || (group && gField->credits.state == vqCredits::creditsScrolling);
        stopped = stopped || (rolling && gField->credits.state == vqCredits::creditsStopped);
    }
    clearKeyTables();
    EXPECT_EQ(gEventReader->state(), eventIdle) << recorded() << " after " << n;
    EXPECT_TRUE(banner);
    EXPECT_TRUE(barsIn && barsOff && barsBack) << barsIn << barsOff << barsBack;
    EXPECT_STREQ(gField->layers[1].imageName, "mpb02");
    EXPECT_TRUE(group && rolling && stopped) << group << rolling << stopped;
    EXPECT_EQ(gField->credits.state, vqCredits::creditsOff) << "crdt 0 after the roll";
    EXPECT_TRUE(gWorld->findRoom("r01")->bit(5));
    EXPECT_TRUE(gWorld->findRoom("r02")->bit(3)) << "once";
    const std::string day = run.log();
    EXPECT_NE(day.find(",*[r2Opened]"), std::string::npos) << "the wait for the roll returned";
    EXPECT_EQ(day.find("Err:"), std::string::npos) << day;

    // Once: a second touch goes straight to its end.
    ASSERT_TRUE(gameFieldEvents()->startSection("r2Dusk", 2, nullptr));
    for (int32_t i = 0; i < 5 && gEventReader->state() != eventIdle; ++i) update();
    EXPECT_EQ(gEventReader->state(), eventIdle);
    EXPECT_EQ(gAreaName->state, vqAreaName::hidden);

    ASSERT_TRUE(enterDemoRoom("r01", "fromR")) << recorded();
    update();
    gate = npcNamed("r1Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(gate->unitFlags & unitFlagActive, 0) << "open with the bit set";
}

} // namespace
