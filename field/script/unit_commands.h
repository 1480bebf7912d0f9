#pragma once
// The event commands that act on room play: the npcs and the reader's current unit (curN, chgN,
// posN, prm2, rmvN, sftN, swtA, swtD, npcM, npcR, gaug, kila, pkup), the player (plEq, plMv,
// plSt, plSf, plPo, life, full, chkP), the field (cage, fltr, fllr), and the rooms, the world and
// the transfers (room, phas, gate, goal, stgB, trns, trL2, trU2, trR2, trD2, trIn, wrld).
//
// Unit arguments resolve through the reader ("-", "npc", "mpc" or an npc's name, which becomes
// the current unit). Quiet commands do nothing for a unit that is not there; reporting ones fail
// with "nfnd:%s". Transfers and the world map leave an exit request in the reader's exit block for
// the field scene and end the event; names that do not fit the block fail the command before
// anything changes. shwS is the reader's own.

#include "field/units/unit.h"
#include "game/script/script_families.h"

class vqField;
class vqScriptWorld;

// The loaded field behind the pointer; null, with "nofld" recorded, when there is none.
vqField* scriptField(vqField* const* field);
// A unit's name up to a '[' or its end: the name npcs are matched by (empty for none).
void unitBaseName(const vqFieldUnit* unit, char (&out)[unitNameSize]);

class vqUnitCommands : public vqScriptFamilyRunner {
public:
    // The field is read at every command (the game's is the address of gField); without a field or
    // a world the commands that need them fail.
    vqUnitCommands(vqField* const* field, vqScriptWorld* world) : field_(field), world_(world) {}
    bool runCommand(vqScriptCommand& command, vqEventReader& reader) override;

private:
    struct Call;
    using Handler = bool (vqUnitCommands::*)(Call&);
    static const Handler* handlers();

    bool curN(Call& c);
    bool chgN(Call& c);
    bool posN(Call& c);
    bool prm2(Call& c);
    bool rmvN(Call& c);
    bool sftN(Call& c);
    bool swtA(Call& c);
    bool swtD(Call& c);
    bool npcM(Call& c);
    bool npcR(Call& c);
    bool gaug(Call& c);
    bool kila(Call& c);
    bool pkup(Call& c);
    bool plEq(Call& c);
    bool plMv(Call& c);
    bool plSt(Call& c);
    bool plSf(Call& c);
    bool plPo(Call& c);
    bool life(Call& c);
    bool full(Call& c);
    bool chkP(Call& c);
    bool cage(Call& c);
    bool fltr(Call& c);
    bool fllr(Call& c);
    bool room(Call& c);
    bool phas(Call& c);
    bool gate(Call& c);
    bool goal(Call& c);
    bool stgB(Call& c);
    bool trns(Call& c);
    bool transferBeside(Call& c);
    bool trIn(Call& c);
    bool wrld(Call& c);

    vqField* const* field_;
    vqScriptWorld* world_;
};
