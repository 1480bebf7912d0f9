// The event commands as the game wires them, headless over the demo package with the boot room
// loaded: every row of the command table through the game's reader and seam (none may find
// nothing to carry it out, none may reach a stand-in, and each changes what its rule says it
// changes: a flag, a unit, a window, the reader's state, a request); the area banner set, started,
// updated and drawn by the field scene; flgG on a bit of another room of the world.
#include "app/shell/test_game_profiles.h"
#include "app/shell/test_game_run.h"
#include "engine/data/words.h"
#include "field/play/events/drama_stage.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/fllr.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "field/profiles/profiles.h"
#include "field/units/behaviours.h"
#include "field/units/damage.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "field/world/world.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/talk_parts.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"
#include "game/state/achievements.h"
#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/letterbox.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input_latch.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"
#include "ui/text/credits.h"
#include "ui/text/message_parts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// The line each row runs as; a row that is not here runs as its bare code. Parameters name what
// the demo package and the boot room have (the markers pos1 and fromR, the line toR2r01, the integer
// coins, the goods potion and sword, the global flag found_secret, the room cave with its phase
// dark, the npc type title); X and X0 are sections of the file that end at once, J and J0 sections
// that mark flag 63 (a jump that reached them), CALLED one that returns.
const std::map<std::string, std::string> rowLines = {
    {"achi", "<achi[first_steps]"},
    {"algn", "<algn[C]"},
    {"area", "<area[harbour]"},
    {"blln", "<blln[center]"},
    {"cage", "<cage[0]"},
    {"chgN", "<chgN[fromR;title]"},
    {"chkP", "<chkP[mpc]"},
    {"crdG", "<crdG[0]"},
    {"crdL", "<crdL[credits]"},
    {"crdt", "<crdt[0]"},
    {"cRsv", "<cRsv[X]"},
    {"curN", "<curN[pos1]"},
    {"dely", "<dely[7]"},
    {"drma", "<drma[a;b]"},
    {"efct", "<efct[flash;1]"},
    {"equM", "<equR[1;sword;A short sword]<equM[sword]"},
    {"equP", "<equR[1;sword;A short sword]<equP[sword]"},
    {"equR", "<equR[3;shield;A shield]"},
    {"equS", "<equR[1;sword;A short sword]<equS[sword;1;2]"},
    {"exit", "<[CALLED]<flgP[62]"},
    {"face", "<facL[kix]<face[mpc;nrml]"},
    {"facL", "<facL[kix]"},
    {"fade", "<fade[white]"},
    {"fadS", "<fadS[1]"},
    {"fcsA", "<fcsA[1;2;once]"},
    {"fcsH", "<fcsH[0]"},
    {"fcsM", "<fcsM[0]"},
    {"fcsN", "<fcsN[pos1;0]"},
    {"fcsO", "<fcsO[0;0;0]"},
    {"fcsV", "<fcsV[0]"},
    {"fcsY", "<fcsY[12;0]"},
    {"fldQ", "<fldQ[30;1]"},
    {"fldS", "<fldS[1;2;0]"},
    {"flgC", "<flgC[60;2]"},
    {"flgF", "<flgF[60;2]"},
    {"flgG", "<flgG[r01;5;on]"},
    {"flgM", "<flgM[60]"},
    {"flgO", "<flgO[60;J]"},
    {"flgP", "<flgP[60]"},
    {"flgR", "<flgR[60]"},
    {"fltr", "<fltr[0.5;0.25;0;0.75]"},
    {"focs", "<focs[0]"},
    {"gate", "<curN[pos1]<gate"},
    {"gaug", "<gaug[pos1;on]"},
    {"gpfC", "<gpfC[found_secret;1;J]"},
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
    {"jWUL", "<jWUL[J]"},
    {"jmpC", "<jmpC[60;1;J]"},
    {"jmpF", "<jmpF[60;J]"},
    {"jmpG", "<jmpG[found_secret;J]"},
    {"jmPh", "<jmPh[-;J]"},
    {"jmpI", "<jmpI[coins;>=;0;J]"},
    {"jmpP", "<jmpP[J]"},
    {"jmpS", "<jmpS[X]\n;yes\n;no\n"},
    {"jump", "<jump[J]"},
    {"kyOf", "<kyOf[L]"},
    {"kyOn", "<kyOn[L]"},
    {"ldIm", "<ldIm[V;back;0]"},
    {"ldSE", "<ldSE[chime]"},
    {"lett", "<lett[on;0]"},
    {"life", "<life[life=;2]"},
    {"lump", "<lump[1]"},
    {"manu", "<manu[0;x]"},
    {"muCo", "<muCo[1]"},
    {"muFI", "<muFI[1]"},
    {"muFO", "<muFO[1]"},
    {"muLd", "<muLd[demo]"},
    {"muVo", "<muVo[50]"},
    {"muWS", "<muWS[9]"},
    {"namI", "<invR[1;potion;A small potion]<namI[potion]<frez"},
    {"phas", "<phas[cave;dark]"},
    {"pkup", "<pkup[gem]"},
    {"plEq", "<plEq[0]"},
    {"plMv", "<plMv[2;-1]"},
    {"plPo", "<plPo[pos1;0]"},
    {"plSf", "<plSf[1;-1]"},
    {"posN", "<posN[fromR;mpc;0]"},
    {"prm2", "<prm2[pos1;7]"},
    {"rand", "<rand[J;1]"},
    {"rmvN", "<rmvN[toR2r01]"},
    {"room", "<room[r02;show]"},
    {"savN", "<curN[pos1]<savN"},
    {"sftN", "<sftN[fromR;1;0]"},
    {"shwI", "<shwI[coins]"},
    {"shwS", "<shwS[1]"},
    {"skip", "<skip[X]"},
    {"skpE", "<skip[J]<skpE[-]"},
    {"skpS", "<skpS[found_secret]"},
    {"skLT", "<skLT[1]"},
    {"slNo", "<slNo[0]"},
    {"slot", "<slot[save;a;b]"},
    {"soul", "<soul[chime]"},
    {"soum", "<soum[0]"},
    {"sous", "<sous[chime]"},
    {"souv", "<souv[chime]"},
    {"sovo", "<sovo[chime;0.5]"},
    {"stgB", "<stgB[r02]"},
    {"stiF", "<stiF[0.5;0.25;0;1]"},
    {"stil", "<stil[0;dsky]"},
    {"stiL", "<stiL[1;dhill]"},
    {"stiM", "<stiM[1;2;-1]"},
    {"stiP", "<stiP[1;5;7]"},
    {"stiU", "<stiU[nobody;0;0]"},
    {"swtA", "<swtA[mpc;nrml]"},
    {"swtD", "<swtD[mpc;R]"},
    {"trD2", "<trD2[r01;fromL]"},
    {"trL2", "<trL2[r01;fromL]"},
    {"trns", "<trns[r01;fromL;IN]"},
    {"trR2", "<trR2[r01;fromL]"},
    {"trU2", "<trU2[r01;fromL]"},
    {"txtP", "<txtP[10;20]"},
    {"txtV", "<txtV[1]"},
    {"txtW", "<txtW[2]"},
    {"upro", "<upro[default]"},
    {"wrld", "<wrld[goal-invade]"},
    {"wtNB", "<wtNB[pos1;3]"},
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

// ---- What each row changes.

std::string onOff(bool on) {
    return on ? "on" : "off";
}
// %g drops trailing zeros and rounds to six significant digits, so the expected strings of the
// table can be written by hand: 100.0f prints as "100", 0.5f as "0.5", and the float 0.05f, which
// is not exactly 0.05, still prints as "0.05". The longest text %g gives here fits well within the
// 32 bytes.
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
// The unit is looked up afresh at each call, so a row that removes or replaces a unit is seen at
// once. It is null when no npc has the name; several effects below dereference the result
// directly, so fromR and pos1 have to be in the boot room while their rows run.
vqFieldUnit* unitNamed(const char* name) {
    vqFieldUnit* unit = nullptr;
    return gField->npc.findByName(unit, name) ? unit : nullptr;
}
std::string userFlag(int32_t n) {
    return onOff(gUserFlags->isSet(n));
}
void setUserFlag(int32_t n, bool on) {
    if (on)
        gUserFlags->set(n);
    else
        gUserFlags->clear(n);
}
std::string globalFlag(const char* name) {
    return onOff(isGlobalFlagSet(*gGlobalFlags, name));
}
void setGlobalFlagTo(const char* name, bool on) {
    if (on)
        setGlobalFlag(*gGlobalFlags, name);
    else
        clearGlobalFlag(*gGlobalFlags, name);
}
// A name the integer table does not have gives "none" rather than "0", so a missing integer cannot
// pass for one that holds zero.
std::string integer(const char* name) {
    int32_t v = 0;
    return gIntegers->get(&v, name) ? std::to_string(v) : "none";
}
// The name is first resolved to its definition, then the bag is asked for that definition's id.
// "off" therefore covers both a name that is not defined and one that is defined but not carried.
std::string held(vqGoodsList& list, const char* name) {
    vqGoodsDef* goods = nullptr;
    return onOff(list.find(goods, name, false) && goods && list.has(goods->id));
}
// This reads the definitions, not the bag. An entry with the right id but an empty name counts as
// "none", so a blank entry of the table does not pass for defined goods.
std::string nameOfId(const vqGoodsList& list, int32_t id) {
    for (const vqGoodsDef& goods : list.table)
        if (goods.id == id && !goods.name.empty()) return goods.name;
    return "none";
}
// A unit that was not found gives "gone", which makes a row fail by a readable mismatch instead of
// a null dereference.
std::string position(const vqFieldUnit* unit) {
    return unit ? num(unit->x) + " " + num(unit->y) : "gone";
}
// The text's lines are joined with nothing between them, so a text that wraps comes back without a
// mark at the break.
std::string typedText() {
    std::string text;
    const vqMsgText& t = gEventTalk->text;
    for (int32_t i = 0; i < t.allocatedLines; ++i)
        for (int32_t c = 0; c < t.lines[i].count; ++c) {
            // The cells hold character codes, not bytes. A code from 0x80 up becomes '?', so the
            // result stays plain ASCII and can be compared with a literal.
            const uint32_t code = t.lines[i].chars[c];
            text += code < 0x80 ? char(code) : '?';
        }
    return text;
}
// A negative index from find means the bank has no such sound, which gives "none"; otherwise the
// slot's state is given as its number, to be compared with the vqSe constants.
std::string seSlot(const char* name) {
    const int32_t slot = gameSe()->find(name);
    return slot < 0 ? "none" : std::to_string(gameSe()->slot(slot).state);
}
// The fields are written directly, which gives the rows that read or move the player a known
// start. From (100, 90), for example, chkP has to record "1 100 90".
void placePlayerAtPoint(float x, float y, int32_t direction) {
    gField->player.x = x;
    gField->player.y = y;
    gField->player.direction = direction;
}

// A row's observable effect: `seen` before the row is not `expected`, after it it is. The state
// the row is to change is made by `before` (or, where it is the reader's own, by the setup line of
// the row run before it); what must not reach the rows after it `after` undoes.
struct RowEffect {
    // Used in the failure messages, to say which state was not as expected.
    std::string what;
    // Called once before the row and once after it, so it has to read the live state at the time
    // of the call and return it as text. Text lets one comparison serve flags, numbers, names and
    // several values at once.
    std::function<std::string()> seen;
    // Evaluated once, after `before` and ahead of the row, so an expectation may be worked out
    // from the prepared state: ldSE wants the current slot number plus one, npcM the count of
    // named npcs.
    std::function<std::string()> expected;
    // Runs after the row's setup section, if it has one, and before `expected` and the first
    // `seen`. It has to leave a state that differs from the expected one, or the row's check that
    // something changes fails. It may be empty.
    std::function<void()> before;
    // Runs after the row's checks, also when they failed, since these are EXPECTs that do not
    // leave the test. It may be empty.
    std::function<void()> after;
    // The row's rule changes nothing that can be seen here: it only must not fail.
    bool nothing = false;
    // Seen once the row's section has held, not after its first update (typing takes updates).
    bool late = false;
};

// For expectations known when the table is built: the value is copied into the closure and does
// not follow later changes of the state.
std::function<std::string()> is(const std::string& value) {
    return [value] { return value; };
}

// The reader's own state that a row changes, made by a section of its own run just before and held
// there (an event that ends takes its talk window with it).
const std::map<std::string, std::string> setupLines = {
    {"bllR", "<blln[center]<shwT"}, {"cler", "<lump[1]Hi"},
    {"facC", "<facL[kix]"},         {"hide", "<lump[1]Hi<shwT"},
    {"hidI", "<shwI[coins]"},       {"invS", "<invR[1;potion;A small potion]<invS[potion]"},
    {"lump", "<lump[0]"},           {"namI", "<cler"},
    {"shwI", "<hidI[coins]"},       {"shwT", "<hide"},
};

// The section's name is made from the row's number, so row 7 gives "S007". The file builder and
// the test both call this and so agree on the name. The S keeps it apart from the R of the row's
// own section.
std::string setupSectionOf(int32_t row) {
    char name[8];
    std::snprintf(name, sizeof name, "S%03d", row);
    return name;
}

// Builds the table of effects, keyed by the four-letter code. The closures keep references to the
// reader, the request and the catalog, so these have to outlive the map, and the request has to be
// the very object that the test hands to the reader. The room must be loaded before the call,
// because places and sizes of the boot room are read while the table is built.
std::map<std::string, RowEffect> rowEffects(vqEventReader& reader, vqSysRequest& request,
                                            znCatalog& catalog) {
    const auto state = [&reader] { return std::to_string(reader.state()); };
    // The helpers that capture by reference are called only while the table is built. What they
    // return holds its own copy of `state`, which refers to the reader itself, so nothing in the
    // map points at a local of this function.
    const auto stateIs = [&](int32_t value) {
        return RowEffect{"the reader's state", state, is(std::to_string(value))};
    };
    // State 5 with the updates still to wait. `<dely[7]` has to give "5 7": the test reads this
    // right after the section's first update, before a further update could count the delay down.
    const auto delay = [&](int32_t updates) {
        return RowEffect{"the reader's state and delay",
                         [&reader] {
                             return std::to_string(reader.state()) + " " +
                                    std::to_string(reader.delayCounter());
                         },
                         is("5 " + std::to_string(updates))};
    };
    // Gives just the reading half of an effect, since the rows that use it differ in the value
    // they want and in how the state is made.
    const auto talkFlag = [&reader](int32_t flag) {
        return [&reader, flag] { return onOff(reader.talkFlags() & flag); };
    };
    // The block as one text: the code, then room, gate, label and second label parted by bars,
    // then the argument. `<drma[a;b]` gives "3 ||a|b 0": code 3, no room, no gate, the two labels
    // and argument 0. The bars keep an empty part visible, so a value stored in the wrong part
    // does not match.
    const auto exitBlock = [&reader] {
        const vqEventExit& e = reader.exitBlock();
        return std::to_string(e.code) + " " + e.room() + "|" + e.gate() + "|" + e.label() + "|" +
               e.secondLabel() + " " + std::to_string(e.argument);
    };
    // The block is cleared first, so that parts filled by an earlier row do not show in this one's
    // text.
    const auto exitIs = [&](const std::string& expected) {
        return RowEffect{"the exit block", exitBlock, is(expected),
                         [&reader] { reader.exitBlock().clear(); }};
    };
    // The code is read from the request object that the test passes to update. It is cleared
    // beforehand, so a code left by an earlier row cannot be taken for this one's.
    const auto requestIs = [&](int32_t code) {
        return RowEffect{"the system request", [&request] { return std::to_string(request.code); },
                         is(std::to_string(code)), [&request] { request.clear(); }};
    };
    // A jump is proved by its target: section J sets user flag 63, so the flag is cleared first
    // and is on afterwards only if the reader got there. Jump and target run within the section's
    // first update, after which the flag is read.
    const auto jumped = [&](std::function<void()> before) {
        return RowEffect{"flag 63 of section J (the jump's target)", [] { return userFlag(63); }, is("on"),
                         [before] {
                             // The flag is cleared before the row's own condition is made. The
                             // test on `before` is needed because several rows pass an empty
                             // function, and calling an empty std::function throws.
                             setUserFlag(63, false);
                             if (before) before();
                         }};
    };
    // `from` is the opposite of `to`, so the row itself has to change the flag: flgP starts from a
    // clear flag, flgI from a set one.
    const auto flagTo = [&](int32_t n, bool from, const char* to) {
        return RowEffect{"user flag " + std::to_string(n), [n] { return userFlag(n); }, is(to),
                         [n, from] { setUserFlag(n, from); }};
    };
    // The level starts at another value than the wanted one, which is why lck0 begins from 3 and
    // the others from 0. Afterwards it goes back to 0, so a lock does not hold into the following
    // rows.
    const auto lockIs = [&](int32_t level, int32_t from) {
        return RowEffect{"the lock level", [] { return std::to_string(gField->context.lockLevel); },
                         is(std::to_string(level)), [from] { gField->context.lockLevel = from; },
                         [] { gField->context.lockLevel = 0; }};
    };
    // The music rows are judged by the resume mark of the player. The opposite mark is made
    // through the music's own play and stop requests rather than by writing it.
    const auto resume = [](bool from, const char* to) {
        return RowEffect{"the music's resume", [] { return onOff(gameBgm()->resume()); }, is(to),
                         [from] {
                             if (from)
                                 gameBgm()->requestPlay(0, true);
                             else
                                 gameBgm()->requestStop(0);
                         }};
    };
    const auto cameraMode = [](int32_t mode, int32_t from) {
        return RowEffect{"the camera's mode", [] { return std::to_string(gField->camera.mode); },
                         is(std::to_string(mode)), [from] { gField->camera.mode = from; }};
    };
    // The nearest camera anchor (an npc of type 4): fromR made one for the row.
    const auto anchored = [](const char* what, std::function<std::string()> seen, const char* expected) {
        // `before` and `after` are separate closures that the map copies, so the type to restore
        // lives in a shared value that both own. A reference to a local would be dead by the time
        // they run.
        auto saved = std::make_shared<int32_t>(0);
        return RowEffect{what, seen, is(expected),
                         [saved] {
                             vqFieldUnit* u = unitNamed("fromR");
                             *saved = u->typeId;
                             // fromR's real type is kept just above and put back by `after`. Other
                             // rows find this unit by name and have to meet it as the room made
                             // it.
                             u->typeId = 4;
                             gField->camera.mode = 0;
                             // What an earlier row let the camera follow is dropped, so that "2
                             // on" of focs can come only from the row itself.
                             gField->camera.x.followed = gField->camera.y.followed = nullptr;
                         },
                         [saved] { unitNamed("fromR")->typeId = *saved; }};
    };
    // The four transfers differ in their placement number alone: left 3, up 4, right 5, down 6.
    // For trL2 the text begins "0 r01|fromL|IN| 0 3", followed by the transfer fade's state. The
    // label IN appears although the line names just a room and a gate, and the code is still 0 at
    // this point, where trns already shows 1.
    const auto transfer = [&](int32_t placement) {
        return RowEffect{
            "the exit block and the reader's state",
            [exitBlock, &reader] {
                return exitBlock() + " " + std::to_string(reader.exitBlock().placement) + " " +
                       std::to_string(reader.state());
            },
            is("0 r01|fromL|IN| 0 " + std::to_string(placement) + " " + std::to_string(eventTransferFade)),
            [&reader] {
                reader.exitBlock().clear();
                reader.setCurrentUnit(unitNamed("pos1"));
            },
            [] {
                // The lock and the fader are put back to rest, so the transfer does not reach the
                // rows after it.
                gField->context.lockLevel = 0;
                if (gFaderA) gFaderA->state = vqFadeImage::off;
            }};
    };
    // One text holds whether the restart point is valid, its place and the pop-up's message. With
    // `withoutUnit` the reader's current unit is dropped first, and the place wanted is then the
    // player's. savN names its unit in its own line and wants that unit's home place instead.
    const auto restartAndPop = [&reader](const std::string& place, int32_t word, bool withoutUnit) {
        return RowEffect{"the restart point and the pop-up",
                         [] {
                             const vqRestartPoint& r = gField->restart;
                             return std::to_string(r.valid) + " " + num(r.x) + " " + num(r.y) + " " +
                                    gPopMsg->text;
                         },
                         [place, word] { return "1 " + place + " " + wordGet(word); },
                         [&reader, withoutUnit] {
                             gField->restart = vqRestartPoint{};
                             placePlayerAtPoint(100, 90, 1);
                             // A text that is no message of these rows, so the word found
                             // afterwards was put there by the row, even when the row before
                             // showed the same word.
                             gPopMsg->show("-");
                             if (withoutUnit) reader.setCurrentUnit(nullptr);
                         }};
    };
    const auto drama = [](const char* what, std::function<std::string()> seen, const char* expected) {
        return RowEffect{what, seen, is(expected)};
    };
    const auto layer = [](int32_t i) { return gDramaStage->layers[i]; };
    // With `withReader` the reader's state is added to the fader's. fadO wants "2 12", so it has
    // to hold the event as well as start the fader; fadI and fadM are judged by the fader alone,
    // which begins from the far state: shown for fadI, off for fadM.
    const auto faderA = [](int32_t from, const char* to, bool withReader, vqEventReader* r) {
        return RowEffect{"fader A's state",
                         [withReader, r] {
                             return std::to_string(gFaderA->state) +
                                    (withReader ? " " + std::to_string(r->state()) : std::string());
                         },
                         is(to), [from] { gFaderA->state = from; },
                         [] { gFaderA->state = vqFadeImage::off; }};
    };
    // The size of a field cell in the loaded room. The shift rows count in cells, so plSf with (1,
    // -1) moves the player from (100, 90) to (100 + cw, 90 - ch).
    const float cw = gField->context.cellW, ch = gField->context.cellH;
    // This pointer is used just while the table is built, where its place and home are turned into
    // text. The closures that run later look pos1 up by name again.
    const vqFieldUnit* pos1 = unitNamed("pos1");
    int32_t titleType = -1;
    // The id is taken from the registry by name, so the expectation of chgN follows the registry
    // instead of a fixed number.
    gUnitTypeRegistry->findTypeIdByName(titleType, 2, "title");
    int32_t coinsAtStart = 0;
    // The starting value that upro has to bring back. It is taken from the table's definition, not
    // from the current value, which other rows change.
    for (const auto& item : gIntegers->items)
        if (item->name == "coins") coinsAtStart = item->initial;

    // A code with an entry neither here nor in failingRows stops the test, so a new command needs
    // one of the two.
    std::map<std::string, RowEffect> e;
    e["achi"] = {"the achievement first_steps",
                 [] {
                     for (int32_t i = 0; i < gAchievements->count(); ++i)
                         if (gAchievements->items[i]->name == "first_steps")
                             return onOff(gAchievements->isUnlocked(i));
                     return std::string("none");
                 },
                 is("on")};
    e["algn"] = {"the talk text's alignment", [] { return std::to_string(gEventTalk->text.alignment); },
                 is("2"), [] { gEventTalk->text.alignment = 0; }};
    e["area"] = {"the banner's key", [] { return std::string(gAreaName->key); }, is("harbour"),
                 [] { gAreaName->reset(); }};
    // The key has to be set first: areS with an empty key leaves the banner hidden, as the case
    // `<area[]<areS` shows.
    e["areS"] = {"the banner's state", [] { return std::to_string(gAreaName->state); },
                 is(std::to_string(vqAreaName::fadingIn)),
                 [] {
                     gAreaName->reset();
                     gAreaName->setArea("harbour");
                 }};
    e["atte"] = stateIs(eventAttention);
    e["blln"] = {"the balloon", [] { return onOff(gEventTalk->balloon.visible); }, is("on"),
                 [] { gEventTalk->balloon.visible = false; }};
    // The setup section has shown both the balloon and the talk window, so "off off" means that
    // this one command takes both away.
    e["bllR"] = {"the balloon and the talk window",
                 [&reader] {
                     return onOff(gEventTalk->balloon.visible) + " " + onOff(reader.talkFlags() & talkShown);
                 },
                 is("off off")};
    e["blNE"] = stateIs(eventKeyClose);
    e["boot"] = requestIs(vqSysRequest::restart);
    e["cage"] = {"the view mode", [] { return std::to_string(gField->context.viewMode); }, is("0"),
                 [] { gField->context.viewMode = 2; }};
    // The unit is found by its name again after the change, so this also requires that fromR keeps
    // its name when its type becomes title.
    e["chgN"] = {"fromR's type", [] { return std::to_string(unitNamed("fromR")->typeId); },
                 is(std::to_string(titleType))};
    // The old point is wiped and the player put at (100, 90). The line names mpc, and the recorded
    // place has to be the player's: "1 100 90", the 1 being the valid mark.
    e["chkP"] = {"the restart point",
                 [] {
                     return std::to_string(gField->restart.valid) + " " + num(gField->restart.x) + " " +
                            num(gField->restart.y);
                 },
                 is("1 100 90"),
                 [] {
                     gField->restart = vqRestartPoint{};
                     placePlayerAtPoint(100, 90, 1);
                 }};
    e["cler"] = {"the typed text", talkFlag(talkTyped), is("off")};
    // The group can be shown only from a loaded text, so the credits are stopped and loaded again
    // here instead of relying on what crdL or another row left.
    e["crdG"] = {"the credits' state and group",
                 [] {
                     return std::to_string(gField->credits.state) + " " +
                            std::to_string(gField->credits.shownGroup);
                 },
                 is("4 0"),
                 [&catalog] {
                     gField->credits.stop();
                     gField->credits.load(catalog, "credits");
                 }};
    e["crdL"] = {"the credits text", [] { return onOff(gField->credits.loaded); }, is("on"),
                 [] { gField->credits.reset(); }};
    e["crdt"] = {"the credits' state", [] { return std::to_string(gField->credits.state); }, is("0"),
                 [] { restartFieldCredits(gField->credits); }};
    e["cRsv"] = {"the reserved call", [&reader] { return std::string(reader.reservedCallLabel()); }, is("X")};
    // With the unit cleared, the first reading is "none"; the row has to find pos1 by its name and
    // make it current.
    e["curN"] = {
        "the current unit",
        [&reader] { return std::string(reader.currentUnit() ? reader.currentUnit()->name : "none"); },
        is("pos1"), [&reader] { reader.setCurrentUnit(nullptr); }};
    // With `nothing` set, the test does not ask for a difference before and after. What is left to
    // check is that the event ran on to its end without an error.
    e["dbgr"] = {"nothing: the event runs on to its end", state, is(std::to_string(eventEnd)), {}, {}, true};
    e["dely"] = delay(7);
    e["dl10"] = delay(10);
    e["dl15"] = delay(15);
    e["dl20"] = delay(20);
    e["dl30"] = delay(30);
    // The commands in seconds count 60 updates to the second: 2 s is 120 updates, 3 s 180 and 4 s
    // 240. dl10 to dl60 name the updates themselves.
    e["dl2s"] = delay(120);
    e["dl3s"] = delay(180);
    e["dl4s"] = delay(240);
    e["dl60"] = delay(60);
    e["drma"] = exitIs("3 ||a|b 0");
    e["efct"] = {"the screen flash",
                 [] {
                     return std::to_string(gScreenFade->mode) + " " + std::to_string(gScreenFade->count) +
                            " " + std::to_string(gScreenFade->period);
                 },
                 is("1 1 6"), [] { gScreenFade->mode = vqScreenFade::none; }};
    // The sword is put in the bag here, so the first reading is "on" and the row has something to
    // take out.
    e["equM"] = {"the sword in the equip bag", [] { return held(*gEquip, "sword"); }, is("off"),
                 [] {
                     gEquip->define(1, "sword", "A short sword");
                     gEquip->addByName("sword");
                 }};
    e["equP"] = {"the sword in the equip bag", [] { return held(*gEquip, "sword"); }, is("on"),
                 [] { gEquip->clearBag(); }};
    e["equR"] = {"equipment 3", [] { return nameOfId(*gEquip, 3); }, is("shield")};
    // The bag is emptied first, so the first reading is "none". For "1 2" the command has to put
    // the sword in the bag and give it both counters.
    e["equS"] = {"the sword's counters",
                 [] {
                     for (const vqGoodsSlot& s : gEquip->slots)
                         if (s.goods && s.goods->name == "sword")
                             return std::to_string(s.first) + " " + std::to_string(s.second);
                     return std::string("none");
                 },
                 is("1 2"), [] { gEquip->clearBag(); }};
    // The line calls section CALLED, whose single command is exit, and then sets flag 62. The flag
    // can come on only if that exit returned to the caller instead of ending the event.
    e["exit"] = flagTo(62, false, "on");
    e["facC"] = {"the faces loaded", [] { return std::to_string(gEventTalk->faces.count); }, is("0")};
    e["face"] = {"the face", [] { return std::to_string(gEventTalk->faces.state); },
                 is(std::to_string(vqFaces::appearing)), [] { gEventTalk->faces.state = vqFaces::none; }};
    e["facL"] = {"the faces loaded", [] { return std::to_string(gEventTalk->faces.count); }, is("1"),
                 [] { gEventTalk->faces.clear(); }};
    e["fadI"] = faderA(vqFadeImage::shown, "1", false, &reader);
    e["fadM"] = faderA(vqFadeImage::off, "3", false, &reader);
    e["fadO"] = faderA(vqFadeImage::off, "2 12", true, &reader);
    // Three values that the row sets together: `<fadS[1]` has to give fader state 1, a length of
    // 10 default lengths and the reader waiting in state 12. The cast to double keeps the division
    // from cutting off a fraction, so a length that is not a whole multiple would show.
    e["fadS"] = {"fader A's state, its length in default lengths and the reader's state",
                 [&reader] {
                     return std::to_string(gFaderA->state) + " " +
                            num(double(gFaderA->length) / gFaderA->defaultLength) + " " +
                            std::to_string(reader.state());
                 },
                 is("1 10 12"), [] { gFaderA->state = vqFadeImage::off; },
                 [] { gFaderA->state = vqFadeImage::off; }};
    e["fadX"] = {"fader A's tint and alpha", [] { return num(gFaderA->red) + " " + num(gFaderA->alpha); },
                 is("0.05 1"),
                 [] {
                     gFaderA->red = 0.5f;
                     gFaderA->alpha = 0.25f;
                 }};
    e["fade"] = {"fader A's tint",
                 [] { return num(gFaderA->red) + " " + num(gFaderA->green) + " " + num(gFaderA->blue); },
                 is("1 1 1"), [] { gFaderA->red = gFaderA->green = gFaderA->blue = 0.05f; }};
    e["fcsA"] = {"the camera axes' speeds",
                 [] { return num(gField->camera.x.speed) + " " + num(gField->camera.y.speed); }, is("1 2"),
                 [] { gField->camera.x.speed = gField->camera.y.speed = 0; }};
    e["fcsH"] = anchored(
        "the camera's mode", [] { return std::to_string(gField->camera.mode); }, "4");
    e["fcsM"] = {
        "the camera's mode and the view mode",
        [] { return std::to_string(gField->camera.mode) + " " + std::to_string(gField->context.viewMode); },
        is("0 0"),
        [] {
            gField->camera.mode = 1;
            gField->context.viewMode = 2;
        }};
    // The camera follows a coordinate through a pointer to it, so the addresses are compared and
    // not the values: two units at the same x would otherwise look alike.
    e["fcsN"] = {"what the camera follows",
                 [] { return onOff(gField->camera.x.followed == &unitNamed("pos1")->x); }, is("on"),
                 [] { gField->camera.x.followed = gField->camera.y.followed = nullptr; }};
    e["fcsO"] = cameraMode(1, 0);
    e["fcsS"] = {"the camera axes' speeds",
                 [] { return num(gField->camera.x.speed) + " " + num(gField->camera.y.speed); }, is("0 0"),
                 [] { gField->camera.x.speed = gField->camera.y.speed = 3; }};
    e["fcsV"] = anchored(
        "the camera's mode", [] { return std::to_string(gField->camera.mode); }, "3");
    e["fcsY"] = {
        "the camera's mode and vertical offset",
        [] { return std::to_string(gField->camera.mode) + " " + num(gField->camera.verticalOffset); },
        is("0 12"),
        [] {
            gField->camera.mode = 1;
            gField->camera.verticalOffset = 0;
        }};
    // The test updates just the reader, not the field, so the counter still holds the full 30 when
    // it is read. Afterwards it is set to 0, so that no shake is left running.
    e["fldQ"] = {"the camera's shake",
                 [] {
                     return std::to_string(gField->camera.shakeCounter) + " " +
                            std::to_string(gField->camera.shakeMode);
                 },
                 is("30 1"), [] { gField->camera.shakeCounter = gField->camera.shakeMode = 0; },
                 [] { gField->camera.shakeCounter = 0; }};
    e["fldS"] = {"layer 1's scroll", [] { return num(gField->scrolls[1].vx); }, is("2"),
                 [] { gField->scrolls[1].vx = 0; }, [] { gField->scrolls[1] = vqLayerScroll{}; }};
    // The second argument is a count: from 60, two flags, so both 60 and 61 have to go from on to
    // off.
    e["flgC"] = {"user flags 60 and 61", [] { return userFlag(60) + " " + userFlag(61); }, is("off off"),
                 [] {
                     setUserFlag(60, true);
                     setUserFlag(61, true);
                 }};
    // From two clear flags the row sets 60 and leaves 61 clear. Reading both tells this from a
    // command that would set the whole range.
    e["flgF"] = {"user flags 60 and 61", [] { return userFlag(60) + " " + userFlag(61); }, is("on off"),
                 [] {
                     setUserFlag(60, false);
                     setUserFlag(61, false);
                 }};
    // The bit belongs to r01 while the boot room is the current one, so the command has to find
    // the room by the name in its line.
    e["flgG"] = {"bit 5 of r01", [] { return onOff(gWorld->findRoom("r01")->bit(5)); }, is("on"),
                 [] { gWorld->findRoom("r01")->setBit(5, false, nullptr); }};
    e["flgI"] = flagTo(60, true, "off");
    e["flgM"] = flagTo(60, true, "off");
    // With flag 60 clear, the command sets it and runs on without the jump, so flag 63 of section
    // J has to stay off. Both values are read, because the flag alone would not show a wrong jump.
    e["flgO"] = {"user flag 60 and the jump's target", [] { return userFlag(60) + " " + userFlag(63); },
                 is("on off"),
                 [] {
                     setUserFlag(60, false);
                     setUserFlag(63, false);
                 }};
    e["flgP"] = flagTo(60, false, "on");
    e["flgR"] = flagTo(60, false, "on");
    e["fllr"] = {"the player's silhouette", [] { return std::to_string(gField->fllr->state); },
                 is(std::to_string(vqFllr::follow)), [] { gField->fllr->state = vqFllr::off; },
                 [] { gField->fllr->state = vqFllr::off; }};
    e["fltr"] = {"the colour overlay",
                 [] {
                     const vqOverlayRect& o = gField->overlay;
                     return num(o.red) + " " + num(o.green) + " " + num(o.blue) + " " + num(o.alpha);
                 },
                 is("0.5 0.25 0 0.75"),
                 {},
                 [] { gField->overlay.alpha = 0; }};
    e["focs"] = anchored(
        "the camera's mode and what it follows",
        [] {
            return std::to_string(gField->camera.mode) + " " +
                   onOff(gField->camera.x.followed == &unitNamed("fromR")->x);
        },
        "2 on");
    e["frez"] = stateIs(eventFrozen);
    e["full"] = {"the player's life",
                 [] {
                     int32_t life = 0, maximum = 0;
                     getPlayerLife(*gField, life, maximum);
                     return std::to_string(life) + "/" + std::to_string(maximum);
                 },
                 is("5/5"), [] { setPlayerLife(*gField, 1); }};
    // Binding to null pointers leaves the meter unbound. It is done before the row, to start from
    // "off", and after it, so the meter does not stay bound for the rest of the run.
    e["gaug"] = {"the gauge meter", [] { return onOff(gField->gaugeMeter.bound()); }, is("on"),
                 [] { gField->gaugeMeter.bindShort(nullptr, nullptr); },
                 [] { gField->gaugeMeter.bindShort(nullptr, nullptr); }};
    // Like flgO, but on a global flag: starting clear, it is set and the jump to J is not taken,
    // hence "on off".
    e["gpfC"] = {"the global flag found_secret and the jump's target",
                 [] { return globalFlag("found_secret") + " " + userFlag(63); }, is("on off"),
                 [] {
                     setGlobalFlagTo("found_secret", false);
                     setUserFlag(63, false);
                 }};
    e["gpfM"] = {"the global flag found_secret", [] { return globalFlag("found_secret"); }, is("off"),
                 [] { setGlobalFlagTo("found_secret", true); }};
    e["gpfP"] = {"the global flag found_secret", [] { return globalFlag("found_secret"); }, is("on"),
                 [] { setGlobalFlagTo("found_secret", false); }};
    e["hide"] = {"the typed text and the talk window",
                 [&reader] {
                     return onOff(reader.talkFlags() & talkTyped) + " " +
                            onOff(reader.talkFlags() & talkShown);
                 },
                 is("off off")};
    e["hidI"] = {"the number view", talkFlag(talkNumberView), is("off")};
    // Starting from 5, the line adds 1, so 6 shows an addition; a command that simply stored its
    // argument would give 1.
    e["intA"] = {"coins", [] { return integer("coins"); }, is("6"), [] { gIntegers->set("coins", 5); }};
    e["intP"] = {"the reader's number text", [&reader] { return std::string(reader.numberText()); }, is("42"),
                 [] { gIntegers->set("coins", 42); }};
    e["intS"] = {"coins", [] { return integer("coins"); }, is("3"), [] { gIntegers->set("coins", 5); }};
    e["invM"] = {"the potion in the item bag", [] { return held(*gItems, "potion"); }, is("off"),
                 [] {
                     gItems->define(1, "potion", "A small potion");
                     gItems->addByName("potion");
                 }};
    e["invP"] = {"the potion in the item bag", [] { return held(*gItems, "potion"); }, is("on"),
                 [] { gItems->clearBag(); }};
    e["invR"] = {"item 7", [] { return nameOfId(*gItems, 7); }, is("key")};
    e["invS"] = {"the icon caption", [] { return onOff(gEventTalk->caption.visible); }, is("off")};
    e["jWUL"] = jumped({});
    // The line asks for flag 60 with the value 1, so the flag is set here for the jump to be
    // taken.
    e["jmpC"] = jumped([] { setUserFlag(60, true); });
    e["jmpF"] = jumped([] { setUserFlag(60, true); });
    e["jmpG"] = jumped([] { setGlobalFlagTo("found_secret", true); });
    e["jmPh"] = jumped({});
    e["jmpI"] = jumped({});
    e["jmpP"] = jumped([] { gameProfiles()->setCurrentSlot(0); });
    e["jmpS"] = stateIs(eventChoice);
    e["jump"] = jumped({});
    // The field's kill-all state has to become 1 and the reader has to wait in state 17. The state
    // is zeroed afterwards, so that it is not still pending for a later field update.
    e["kila"] = {
        "the kill-all state and the reader's state",
        [&reader] { return std::to_string(gField->killAllState) + " " + std::to_string(reader.state()); },
        is("1 17"), [] { gField->killAllState = 0; }, [] { gField->killAllState = 0; }};
    // The left button's bit is added and then has to go. The bit operations here and in kyOn's
    // `before` leave the other held buttons alone; kyOn clears the whole set at its end.
    e["kyOf"] = {"left held by the script",
                 [&reader] { return onOff(reader.scriptedInput().held & buttonLeft); }, is("off"),
                 [&reader] { reader.scriptedInput().held |= buttonLeft; }};
    e["kyOn"] = {"left held by the script",
                 [&reader] { return onOff(reader.scriptedInput().held & buttonLeft); }, is("on"),
                 [&reader] { reader.scriptedInput().held &= ~buttonLeft; },
                 [&reader] { reader.scriptedInput().held = 0; }};
    e["lck0"] = lockIs(0, 3);
    e["lck1"] = lockIs(1, 0);
    e["lck2"] = lockIs(2, 0);
    e["lck3"] = lockIs(3, 0);
    e["lck4"] = lockIs(4, 0);
    e["lck5"] = lockIs(5, 0);
    e["ldIm"] = {"the field's back image",
                 [] { return std::string(gField->backImage) + " " + onOff(gField->reloadBack); },
                 is("back on"),
                 [] {
                     gField->backImage[0] = '\0';
                     gField->reloadBack = false;
                 }};
    // The wanted value is worked out before the row runs: the next free slot plus one, since
    // loading one sound takes one extra slot.
    e["ldSE"] = {"the next extra sound slot", [] { return std::to_string(gameSe()->nextExtraSlot()); },
                 [] { return std::to_string(gameSe()->nextExtraSlot() + 1); }};
    e["lett"] = {"the letterbox's close at once", [] { return onOff(gField->letterbox.off); }, is("off"),
                 [] { gField->letterbox.off = true; }};
    e["life"] = {"the player's life", [] { return std::to_string(unitLifeValue(&gField->player)); }, is("2"),
                 [] { setPlayerLife(*gField, 5); }, [] { setPlayerLife(*gField, 5); }};
    e["load"] = exitIs("11 ||| 0");
    // The setup section turns quick text off with `<lump[0]`, and the row's section is called into
    // that event, so "off" is really there before the row.
    e["lump"] = {"quick text", [&reader] { return onOff(reader.quickText()); }, is("on")};
    e["manu"] = exitIs("10 ||x| 0");
    e["muCo"] = resume(false, "on");
    e["muFI"] = resume(false, "on");
    e["muFO"] = resume(true, "off");
    // Another name is asked for first, so "demo" can come only from the row.
    e["muLd"] = {"the music asked for", [] { return std::string(gameBgm()->requestedName()); }, is("demo"),
                 [] { gameBgm()->requestName("fanfare"); }};
    e["muLp"] = resume(false, "on");
    e["muOc"] = resume(true, "off");
    e["muRe"] = {"the reader's state", state, is(std::to_string(eventMusicStopReload)),
                 [] { gameBgm()->requestName("title"); }};
    e["muSt"] = resume(true, "off");
    // The argument is a percentage: 50 becomes a volume of 0.5. It is put back to 1 on both sides
    // of the row.
    e["muVo"] = {"the music's volume", [] { return num(gameBgm()->volumeRequest()); }, is("0.5"),
                 [] { gameBgm()->setVolume(1); }, [] { gameBgm()->setVolume(1); }};
    e["muWS"] = stateIs(eventMusicWait);
    // The setup section clears the talk text, and the row's line ends in frez, so the window and
    // its text are still there when they are read after the further updates.
    e["namI"] = {"the typed text", typedText, is("A small potion"), {}, {}, false, true};
    e["ncon"] = {"the current slot", [] { return std::to_string(gameProfiles()->currentSlot()); }, is("-1"),
                 [] { gameProfiles()->setCurrentSlot(0); }};
    e["nodc"] = stateIs(eventKeyContinue);
    e["nodE"] = stateIs(eventKeyEnd);
    // Every live npc with a name is parked.
    e["npcM"] = {"the parked npcs", [] { return std::to_string(gField->storedNpc.liveCount()); },
                 [] {
                     int32_t named = 0;
                     for (int32_t i = 0; i < gField->npc.capacity; ++i)
                         if (unitAlive(&gField->npc.units[i]) && gField->npc.units[i].name[0]) ++named;
                     return std::to_string(named);
                 },
                 [] { gField->storedNpc.freeAll(); }};
    // Parked, then moved: brought back where it was parked.
    const auto parked = std::make_shared<std::string>();
    // `before` writes the place into the shared text and `expected` reads it. That works because
    // the test calls them in this order.
    e["npcR"] = {"fromR's place", [] { return position(unitNamed("fromR")); }, [parked] { return *parked; },
                 [parked] {
                     *parked = position(unitNamed("fromR"));
                     // The units are stored before fromR is moved 50 to the right. The first
                     // reading then differs from the parked place, and npcR has to undo the move.
                     gField->storedNpc.storeNamedUnits(gField->npc);
                     unitNamed("fromR")->x += 50;
                 }};
    e["numP"] = {"the reader's number text", [&reader] { return std::string(reader.numberText()); }, is("7"),
                 [&reader] { reader.setLastAddedAmount(7); }};
    e["phas"] = {"cave's phase", [] { return std::to_string(gWorld->findRoom("cave")->phase); }, is("1"),
                 [] { gWorld->findRoom("cave")->phase = 0; }};
    e["plEq"] = {"the player's state bytes",
                 [] {
                     return std::to_string(gField->player.playerState[0]) + " " +
                            std::to_string(gField->player.playerState[1]);
                 },
                 is("0 0"), [] { gField->player.playerState[0] = gField->player.playerState[1] = 1; }};
    e["plMv"] = {"the player's velocity",
                 [] { return num(gField->player.vx) + " " + num(gField->player.vy); }, is("2 -1"),
                 [] { gField->player.vx = gField->player.vy = 0; }};
    // The expectation is pos1's place as it was when the table was built, so the marker must not
    // be moved by a row that runs before this one.
    e["plPo"] = {"the player's place", [] { return position(&gField->player); }, is(position(pos1)),
                 [] { placePlayerAtPoint(100, 90, 1); }};
    e["plSf"] = {"the player's place", [] { return position(&gField->player); },
                 is(num(100 + cw) + " " + num(90 - ch)), [] { placePlayerAtPoint(100, 90, 1); }};
    e["plSt"] = {"the player's velocity",
                 [] { return num(gField->player.vx) + " " + num(gField->player.vy); }, is("0 0"),
                 [] { gField->player.vx = 3, gField->player.vy = 1; }};
    e["posN"] = {"fromR's place", [] { return position(unitNamed("fromR")); }, is("100 96"),
                 [] { placePlayerAtPoint(100, 96, 1); }};
    e["prm2"] = {"pos1's param", [] { return std::to_string(unitNamed("pos1")->param); }, is("7")};
    e["rand"] = jumped({});
    e["rely"] = restartAndPop("100 90", 38, true);
    e["repo"] = requestIs(vqSysRequest::report);
    // The unit is not made again, so a row that needs toR2r01 would have to run before this one.
    e["rmvN"] = {"the unit toR2r01", [] { return onOff(unitNamed("toR2r01") != nullptr); }, is("off")};
    e["room"] = {"r02 on the world map", [] { return onOff(gWorld->findRoom("r02")->isOpen()); }, is("on"),
                 [] { gWorld->findRoom("r02")->flags &= ~vqRoom::flagOpen; }};
    e["sav0"] = {"the save allowed", [] { return onOff(gField->flags & fieldSaveAllowed); }, is("off"),
                 [] { gField->flags |= fieldSaveAllowed; }};
    e["sav1"] = {"the save allowed", [] { return onOff(gField->flags & fieldSaveAllowed); }, is("on"),
                 [] { gField->flags &= ~fieldSaveAllowed; }};
    e["save"] = restartAndPop("100 90", 39, false);
    e["savN"] = restartAndPop(num(pos1->homeX) + " " + num(pos1->homeY), 39, false);
    // One cell to the right and none down: from (100, 50), fromR has to stand at (100 + cw, 50).
    e["sftN"] = {"fromR's place", [] { return position(unitNamed("fromR")); }, is(num(100 + cw) + " 50"),
                 [] {
                     unitNamed("fromR")->x = 100;
                     unitNamed("fromR")->y = 50;
                 }};
    e["shut"] = requestIs(vqSysRequest::quit);
    e["shwI"] = {"the number view", talkFlag(talkNumberView), is("on")};
    e["shwS"] = {"the HUD", [] { return onOff(gField->hudShown); }, is("on"),
                 [] { gField->hudShown = false; }};
    e["shwT"] = {"the talk window", talkFlag(talkShown), is("on")};
    e["skip"] = {"the skip",
                 [&reader] { return std::to_string(reader.skipState()) + " " + reader.skipLabel(); },
                 is("1 X"),
                 [&reader] {
                     // An earlier skip and user flag 43, which skpS sets, are cleared, so that the
                     // row starts with no skip in force.
                     reader.clearSkip();
                     setUserFlag(43, false);
                 }};
    // The line first sets a skip to J and then ends it. "0 on" means that the skip is no longer
    // set and that the event has gone on at the skip's label.
    e["skpE"] = {"the skip and the jump's target",
                 [&reader] { return std::to_string(reader.skipState()) + " " + userFlag(63); }, is("0 on"),
                 [] { setUserFlag(63, false); }};
    e["skpS"] = flagTo(43, false, "on");
    // This replaces the `before` that flagTo made. The command needs the global flag found_secret
    // set, and flag 43 has to be cleared here again because the replaced function did that.
    e["skpS"].before = [] {
        setGlobalFlagTo("found_secret", true);
        setUserFlag(43, false);
    };
    e["skpS"].after = [] { setUserFlag(43, false); };
    e["skLT"] = {"the last-played time frozen", [] { return onOff(gLastTime->frozen()); }, is("on"),
                 [] { gLastTime->setFrozen(false); }, [] { gLastTime->setFrozen(false); }};
    e["slNo"] = {"the current slot", [] { return std::to_string(gameProfiles()->currentSlot()); }, is("0"),
                 [] { gameProfiles()->setCurrentSlot(-1); }};
    e["slot"] = exitIs("8 ||a|b 0");
    // Just the reader is updated in this test, so the slot is still at the request to start its
    // loop when it is read.
    e["soul"] = {"chime's slot", [] { return seSlot("chime"); }, is(std::to_string(vqSe::slotStartLoop))};
    e["soum"] = {"the effects muted", [] { return onOff(gameSe()->mute); }, is("off"),
                 [] { gameSe()->mute = true; }};
    // A looping sound is marked to stop at the bank's next update (a loop start still pending would
    // be cancelled).
    e["sous"] = {"chime's slot", [] { return seSlot("chime"); }, is(std::to_string(vqSe::slotStop)),
                 [] { gameSe()->slotAt(gameSe()->find("chime")).state = vqSe::slotLooping; },
                 [] { gameSe()->slotAt(gameSe()->find("chime")).state = vqSe::slotIdle; }};
    e["souv"] = {"chime's slot", [] { return seSlot("chime"); }, is(std::to_string(vqSe::slotPlayOnce))};
    e["sovo"] = {"chime's volume",
                 [] { return num(gameSe()->slot(gameSe()->find("chime")).volume); },
                 is("0.5"),
                 {},
                 [] { gameSe()->slotAt(gameSe()->find("chime")).volume = 1; }};
    // The row changes which room the world counts as current. The boot room is selected again
    // afterwards, because later rows work on the assumption that it is the current one.
    e["stgB"] = {"the world's current room",
                 [] { return gWorld->currentRoom()->name; },
                 is("r02"),
                 {},
                 [] { gWorld->selectRoomByName("00boot"); }};
    e["stiF"] = drama(
        "the drama's filter",
        [] {
            return num(gDramaStage->filterRed) + " " + num(gDramaStage->filterGreen) + " " +
                   num(gDramaStage->filterBlue) + " " + num(gDramaStage->filterAlpha);
        },
        "0.5 0.25 0 1");
    // The picture's name and the wrap mark are read together, since the mark is what tells stil
    // from stiL: `<stil[0;dsky]` wants 0 and `<stiL[1;dhill]` wants 1.
    e["stil"] = drama(
        "the drama's layer 0",
        [layer] { return std::string(layer(0)->pictureName) + " " + std::to_string(layer(0)->wrap); },
        "dsky 0");
    e["stiL"] = drama(
        "the drama's layer 1",
        [layer] { return std::string(layer(1)->pictureName) + " " + std::to_string(layer(1)->wrap); },
        "dhill 1");
    e["stiM"] = drama(
        "the drama's layer 1's speed",
        [layer] { return num(layer(1)->speedX) + " " + num(layer(1)->speedY); }, "2 -1");
    e["stiP"] = drama(
        "the drama's layer 1's place", [layer] { return num(layer(1)->x) + " " + num(layer(1)->y); }, "5 7");
    e["stiU"] = {"nothing: no drama unit type of the package has a name (the event runs on to its end)",
                 state,
                 is(std::to_string(eventEnd)),
                 {},
                 {},
                 true};
    e["stop"] = stateIs(eventStopped);
    // The act is first set to stop, so that the number 1 has to come from the act nrml named in
    // the line.
    e["swtA"] = {"the player's act", [] { return std::to_string(gField->player.act); }, is("1"),
                 [] { setPlayerAct(*gField, "stop"); }};
    e["swtD"] = {"the player's facing", [] { return std::to_string(gField->player.direction); }, is("1"),
                 [] { gField->player.direction = 0; }};
    e["term"] = stateIs(eventTerminated);
    e["trD2"] = transfer(6);
    e["trIn"] = exitIs("4 ||| 0");
    e["trL2"] = transfer(3);
    // Unlike the four transfers above, this one fills in exit code 1 at once, here with placement
    // 2, and is not expected to start a fade.
    e["trns"] = {
        "the exit block and its placement",
        [exitBlock, &reader] { return exitBlock() + " " + std::to_string(reader.exitBlock().placement); },
        is("1 r01|fromL|IN| 0 2"), [&reader] { reader.exitBlock().clear(); }};
    e["trR2"] = transfer(5);
    e["trU2"] = transfer(4);
    // The place is four times the line's arguments: 10 and 20 become 40 and 80.
    e["txtP"] = {"the talk text's place",
                 [] { return num(gEventTalk->text.x) + " " + num(gEventTalk->text.y); }, is("40 80"),
                 [] { gEventTalk->text.x = gEventTalk->text.y = 0; }};
    e["txtV"] = {"the typing voice", [&reader] { return std::to_string(reader.typingVoice()); }, is("37")};
    e["txtW"] = {"the typing interval", [&reader] { return std::to_string(reader.typingInterval()); },
                 is("2")};
    e["upro"] = {"coins (the state of a new game)", [] { return integer("coins"); },
                 is(std::to_string(coinsAtStart)), [] { gIntegers->set("coins", 9); }};
    e["wrld"] = exitIs("2 ||| 3");
    e["wtCr"] = stateIs(eventWaitCredits);
    e["wtFa"] = stateIs(eventWaitFaderA);
    e["wtFc"] = stateIs(eventWaitCamera);
    e["wtFi"] = stateIs(eventWaitSilhouette);
    // The line's 3 has to be kept as the wait value beside state 19, so the reader holds both the
    // kind of wait and what it waits for.
    e["wtNB"] = {
        "the reader's state and wait value",
        [&reader] { return std::to_string(reader.state()) + " " + std::to_string(reader.waitValue()); },
        is("19 3")};
    e["wtNp"] = stateIs(eventWaitUnitFlag);
    e["wtPl"] = stateIs(eventWaitPlayer);
    return e;
}

// Row 7 gives "R007". The buffer holds this with room to spare, as the command table has fewer
// than a thousand rows.
std::string sectionOf(int32_t row) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", row);
    return name;
}

// Writes the whole event file as text: the small target sections first, then the banner's cases,
// then one section for each row of the command table and a setup section where one is listed. As
// it walks the table, a command added there gets a section without a change here.
std::string rowsFile() {
    std::string text = "*[X]\n<exit\n*[X0]\n<exit\n*[J]\n<flgP[63]<exit\n*[J0]\n<flgP[63]<exit\n"
                       "*[CALLED]\n<exit\n*[BANNER]\n<area[harbour]<areS<frez\n"
                       "*[FLAGS]\n<flgG[r01;5;on]<flgG[r01;6;on]<flgG[r01;6;off]<flgG[nowhere;7;on]<frez\n";
    // The sections are named A0, A1 and so on after the place in areaLines. The frez at the end
    // holds the event, so the test can tell a line that ran through, frozen, from one that stopped
    // with an error.
    for (size_t i = 0; i < std::size(areaLines); ++i)
        text += "*[A" + std::to_string(i) + "]\n" + areaLines[i] + "<frez\n";
    for (int32_t row = 0; row < scriptCommandCount; ++row) {
        // The length is given because the code is a field of four characters; the string is built
        // without relying on a terminator.
        const std::string code(scriptCommandTable[row].code, 4);
        const auto line = rowLines.find(code);
        // For dely in row 7, say, this writes "*[R007]", then "<lump[1]<dely[7]", then "<exit".
        // The leading lump gives the sections quick text. A code without an entry in rowLines runs
        // bare, as in "<frez".
        text += "*[" + sectionOf(row) + "]\n<lump[1]" + (line == rowLines.end() ? "<" + code : line->second) +
                "\n<exit\n";
        // The setup section ends in frez and not in exit, because the event has to stay alive for
        // the row's section to be called into it.
        if (const auto setup = setupLines.find(code); setup != setupLines.end())
            text += "*[" + setupSectionOf(row) + "]\n" + setup->second + "<frez\n";
    }
    return text;
}

// The game loaded and running in the boot room with no event running (the profiles' fixture),
// with the file "rows" in its package.
class RoomCommands : public GameProfiles {
protected:
    // The file has to be handed to the base's constructor, as it goes into the package that the
    // game loads during SetUp.
    RoomCommands() : GameProfiles({{"text", "rows", "zneve", rowsFile()}}) {}
    void SetUp() override {
        GameProfiles::SetUp();
        // gField is checked first because the next line reads through it. A failed ASSERT here
        // keeps the test's body from running.
        ASSERT_NE(gField, nullptr);
        ASSERT_NE(gField->room, nullptr) << "a demo room loaded";
    }
};

// Every row, one after another: it must be carried out by the game's own command (none reaches a
// stand-in or finds nothing to run it), fail only where its own rule says so, and change what its
// row of the table says it changes, as its rule has it.
TEST_F(RoomCommands, EveryRowIsCarriedOutAndNoneReachesAStandIn) {
    ASSERT_NE(gEventReader, nullptr);
    vqEventReader& reader = *gEventReader;
    ASSERT_TRUE(reader.switchFile("rows")) << recorded();
    vqInput input;
    vqSysRequest request;
    // Built once, after the game is loaded and before the first row, so the places and the initial
    // coins it reads are those of the fresh boot room.
    const std::map<std::string, RowEffect> effects = rowEffects(reader, request, run.catalog);
    // Gives the section up to two more updates. It stops early at idle or error, so that the state
    // in which the event ended is still there for the checks.
    const auto runOn = [&] {
        for (int32_t i = 0; i < 2 && reader.state() != eventIdle && reader.state() != eventError; ++i)
            reader.update(input, &request);
    };
    int32_t ran = 0;
    for (int32_t row = 0; row < scriptCommandCount; ++row) {
        const std::string code(scriptCommandTable[row].code, 4);
        SCOPED_TRACE(code);
        // The event and the error of the row before are dropped, so what is recorded below belongs
        // to this row.
        reader.stopEvent();
        errorClear();
        const auto failing = failingRows.find(code);
        const auto effect = effects.find(code);
        ASSERT_TRUE(failing != failingRows.end() || effect != effects.end())
            << code << " has no effect in the table";
        // The reader's own state the row changes, made by its setup section; the row's section is
        // then called into it (a started one would reset that state).
        const bool setUp = setupLines.count(code) != 0;
        if (setUp) {
            ASSERT_TRUE(reader.startSection(setupSectionOf(row).c_str(), 2, nullptr)) << code;
            reader.update(input, &request);
            runOn();
            // Frozen means that the setup line ran through to its frez. If it had failed, the row
            // would be judged on a state that was not made.
            ASSERT_EQ(reader.state(), eventFrozen)
                << code << "'s setup " << (errorRecorded() ? recorded() : "");
        }
        std::string want, was;
        if (effect != effects.end()) {
            // The order matters: `before` makes the state, `expected` may be worked out from it,
            // and `seen` then has to differ. Without that last check, a command that does nothing
            // would pass whenever the wanted value was there already.
            if (effect->second.before) effect->second.before();
            want = effect->second.expected();
            was = effect->second.seen();
            if (!effect->second.nothing) {
                EXPECT_NE(was, want) << code << ": " << effect->second.what << " is " << want << " already";
            }
        }
        // Errors recorded while the state was being prepared are dropped, so they are not charged
        // to the row.
        errorClear();
        ASSERT_TRUE(reader.startSection(sectionOf(row).c_str(), setUp ? -1 : 2, nullptr)) << code;
        reader.update(input, &request);
        // Read after one update, before runOn can let a state pass: a delay of 7 would already be
        // counting down, and an event that ends would take its talk window with it.
        std::string now = effect != effects.end() && !effect->second.late ? effect->second.seen() : "";
        runOn();
        if (effect != effects.end() && effect->second.late) now = effect->second.seen();
        const std::string error = errorRecorded() ? recorded() : "";
        // rfind with position 0 tests the beginning only: it gives 0 when the text starts with
        // "nocmd:" and npos otherwise.
        EXPECT_NE(error.rfind("nocmd:", 0), 0u) << code << ": nothing carries it out";
        if (failing == failingRows.end()) {
            EXPECT_NE(reader.state(), eventError) << code << " " << error;
            EXPECT_EQ(error, "") << code;
            EXPECT_EQ(now, want) << code << " changes " << effect->second.what << " from " << was;
        } else {
            EXPECT_EQ(reader.state(), eventError) << code;
            // Only the beginning is compared, since the recorded error may carry more details
            // after the part listed in failingRows.
            EXPECT_EQ(error.rfind(failing->second, 0), 0u) << code << " " << error;
        }
        if (effect != effects.end() && effect->second.after) effect->second.after();
        ++ran;
    }
    // Guards against a table that shrank unnoticed. Adding or removing a command changes this
    // number too.
    EXPECT_EQ(ran, 188);
    const std::string day = run.log();
    EXPECT_EQ(day.find("script stand-in:"), std::string::npos);
    EXPECT_EQ(day.find("Err:nocmd"), std::string::npos);
}

// The banner of section "areaname" (fade 0.5 s, show 2 s, 24 below the top's centre): after areS
// it fades in over 30 updates, shows for 120 and fades out over 30, drawn by the field scene.
TEST_F(RoomCommands, TheBannerFadesInShowsAndFadesOutInTheFieldScene) {
    ASSERT_NE(gAreaName, nullptr);
    // The banner is updated and drawn through the running scene here, so the test means something
    // only while that scene is the field.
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
        // Drawing adds to the queues, so they are emptied first; otherwise glyphs of earlier
        // pictures would be counted again.
        run.game->resetQueues();
        run.game->drawRunning({0, 0, 320, 240}, run.pointers);
        std::vector<znQueueItem> out;
        for (const znQueueItem& item : run.queueFromArea(areaFont0))
            if (item.destination.top == 24) out.push_back(item);
        return out;
    };
    // Starts at 1 because the update that ran areS has already left the banner fading in.
    int32_t shown = 1, full = 0;
    std::vector<float> opacity;
    // The picture is taken before the update, so entry 0 belongs to the update of areS. The limit
    // of 400 is well above the 181 that are wanted and ends the loop if the banner should not
    // hide.
    for (int32_t i = 0; i < 400 && gAreaName->state != vqAreaName::hidden; ++i) {
        const std::vector<znQueueItem> drawn = glyphs();
        // "The Harbour" has 11 characters, one of them the blank, so 10 glyphs.
        EXPECT_EQ(drawn.size(), 10u) << i;
        if (!drawn.empty()) {
            EXPECT_EQ(drawn.front().destination.left, 160 - 44) << i;
            if (drawn.front().a == 1.0f) ++full;
            opacity.push_back(drawn.front().a);
        }
        update();
        if (gAreaName->state != vqAreaName::hidden) ++shown;
    }
    // 30 updates in, 120 shown and 30 out make 180, and the update of areS itself makes 181.
    EXPECT_EQ(shown, 2 * 30 + 120 + 1);
    // The opacity grows by 1/30 an update and is 1 from entry 30 to entry 150, which is 121
    // pictures. From there it falls again, so entry 15 and entry 165 both stand at a half and
    // entry 180 at 0.
    EXPECT_EQ(full, 121) << "from the 30th update of the fade to the end of the show";
    ASSERT_EQ(opacity.size(), 181u);
    EXPECT_FLOAT_EQ(opacity[0], 0) << "the update of areS";
    EXPECT_FLOAT_EQ(opacity[15], 0.5f);
    EXPECT_FLOAT_EQ(opacity[165], 0.5f);
    EXPECT_FLOAT_EQ(opacity[180], 0) << "faded out";
    EXPECT_TRUE(glyphs().empty()) << "hidden again";
    EXPECT_STREQ(gAreaName->key, "harbour") << "the key stays for the save";
}

// Runs the sections A0 to A4 one after another and compares the reader's state, the recorded
// error, the key kept and the banner's state.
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
    // The two arrays are matched by index, so a line added to one without the other has to stop
    // the build.
    static_assert(std::size(cases) == std::size(areaLines));
    vqEventReader& reader = *gEventReader;
    ASSERT_TRUE(reader.switchFile("rows"));
    vqInput input;
    vqSysRequest request;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The key and the state of the case before would otherwise carry over, for instance into
        // the case with the empty key.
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
    // Set directly here, without the reader, to check the text that goes with a key which has none
    // of its own.
    gAreaName->setArea("nowhere");
    EXPECT_STREQ(gAreaName->text, "nowhere") << "shown as the key itself";
}

TEST_F(RoomCommands, FlgGChangesTheBitsOfTheRoomItNames) {
    vqRoom* r01 = gWorld->findRoom("r01");
    ASSERT_NE(r01, nullptr);
    vqRoom* current = gWorld->currentRoom();
    ASSERT_NE(current, nullptr);
    // The test needs two different rooms: if r01 were the current one, it could not tell a command
    // that ignores the name in its line.
    ASSERT_NE(current, r01);
    ASSERT_TRUE(gEventReader->switchFile("rows"));
    ASSERT_TRUE(gEventReader->startSection("FLAGS", 2, nullptr));
    // Cleared between the start and the update, so the error compared below comes from the
    // section's own commands.
    errorClear();
    update();
    EXPECT_EQ(gEventReader->state(), eventFrozen) << "a room the world lacks does not stop the event";
    EXPECT_EQ(recorded(), "rmn:nowhere");
    EXPECT_TRUE(r01->bit(5));
    // The section sets bit 6 and clears it again, so both the on and the off of the command are
    // run; the log has to show the clearing.
    EXPECT_FALSE(r01->bit(6));
    EXPECT_FALSE(current->bit(5)) << "the current room's bits stay";
    const std::string day = run.log();
    EXPECT_NE(day.find("rmbt:r01[5]+"), std::string::npos);
    EXPECT_NE(day.find("rmbt:r01[6]-"), std::string::npos);
}

// The player placed in a demo room at a marker, its event file current.
bool enterDemoRoom(const char* name, const char* marker) {
    // The steps depend on each other and stop at the first that fails: the room is selected, its
    // field is loaded, the player is put at a marker that exists only once the field is loaded,
    // and the event file is switched. A false result may leave the earlier steps done.
    vqRoom* room = nullptr;
    return selectWorldRoom(name, room) && loadField(*gField, room, false) &&
           placePlayer(*gField, marker, placeAtUnit, 4) && gameFieldEvents()->switchFile(name);
}

// To be called again after a room is loaded: a unit pointer from before the load belongs to the
// old field, which is why the test below asks for the gate twice.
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
    // The gate's state before the event is checked as well, or the last check of this test could
    // pass without flgG.
    EXPECT_EQ(gate->unitFlags & unitFlagActive, 0) << "shut while r01's bit 5 is clear";

    ASSERT_TRUE(enterDemoRoom("r02", "fromL")) << recorded();
    // The fader is put to rest, so that a fade left from entering the room is not in force when
    // the event starts.
    if (gFaderA) gFaderA->state = vqFadeImage::off;
    ASSERT_TRUE(gameFieldEvents()->startSection("r2Dusk", 2, nullptr));
    bool banner = false, barsIn = false, barsOff = false, barsBack = false, group = false, rolling = false,
         stopped = false;
    int32_t n = 0;
    // Ends when the event is over or has failed; 6000 updates, 100 seconds at 60 a second, stop it
    // if the event hangs.
    for (; n < 6000 && gEventReader->state() != eventIdle && gEventReader->state() != eventError; ++n) {
        // The keys are cleared on each pass, so ok is down for a single update and the next press
        // counts as a new one. The first press comes at the 40th update, then one follows every
        // 40.
        clearKeyTables();
        if (n % 40 == 39) recordInputMessage(true, 'Z');
        update();
        // These marks stay set once seen, because the states come and go while the event runs. The
        // later ones ask for the earlier ones, so they also prove the order: bars in, then off,
        // then back.
        banner = banner ||
                 (gAreaName->state == vqAreaName::showing && std::string(gAreaName->text) == "Dusk Ridge");
        const vqLetterbox& bars = gField->letterbox;
        // The bars are fully in when their progress has reached their delay, and fully out when it
        // is 0 with `off` set. States on the way count as neither.
        barsIn = barsIn || bars.progress == bars.delay;
        barsOff = barsOff || (barsIn && bars.off && bars.progress == 0);
        barsBack = barsBack || (barsOff && !bars.off && bars.progress == bars.delay);
        // The roll is followed in the same manner: scrolling counts only after the first group
        // stood still, and the stop only after the scrolling.
        group =
            group || (gField->credits.state == vqCredits::creditsGroup && gField->credits.shownGroup == 0);
        rolling = rolling || (group && gField->credits.state == vqCredits::creditsScrolling);
        stopped = stopped || (rolling && gField->credits.state == vqCredits::creditsStopped);
    }
    // The last press may still be in the key tables and would otherwise reach the updates below.
    clearKeyTables();
    EXPECT_EQ(gEventReader->state(), eventIdle) << recorded() << " after " << n;
    EXPECT_TRUE(banner);
    EXPECT_TRUE(barsIn && barsOff && barsBack) << barsIn << barsOff << barsBack;
    EXPECT_STREQ(gField->layers[1].imageName, "mpb02");
    EXPECT_TRUE(group && rolling && stopped) << group << rolling << stopped;
    EXPECT_EQ(gField->credits.state, vqCredits::creditsOff) << "crdt 0 after the roll";
    EXPECT_TRUE(gWorld->findRoom("r01")->bit(5));
    // The event leaves this bit behind as the sign that it has run; the second start below relies
    // on it.
    EXPECT_TRUE(gWorld->findRoom("r02")->bit(3)) << "once";
    const std::string day = run.log();
    EXPECT_NE(day.find(",*[r2Opened]"), std::string::npos) << "the wait for the roll returned";
    EXPECT_EQ(day.find("Err:"), std::string::npos) << day;

    // Once: a second touch goes straight to its end.
    ASSERT_TRUE(gameFieldEvents()->startSection("r2Dusk", 2, nullptr));
    // Five updates are far fewer than the whole event needs, so reaching idle within them means
    // that it skipped its scenes. The hidden banner confirms that.
    for (int32_t i = 0; i < 5 && gEventReader->state() != eventIdle; ++i) update();
    EXPECT_EQ(gEventReader->state(), eventIdle);
    EXPECT_EQ(gAreaName->state, vqAreaName::hidden);

    ASSERT_TRUE(enterDemoRoom("r01", "fromR")) << recorded();
    update();
    // Looked up again, as the room has been loaded anew. That the gate is open now also shows that
    // r01 kept its bit while the player was in r02.
    gate = npcNamed("r1Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(gate->unitFlags & unitFlagActive, 0) << "open with the bit set";
}

} // namespace
