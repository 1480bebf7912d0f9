/*
 * Runs the script rows that act on units, the player, the field and the rooms. runCommand finds
 * the row's handler in a table, asks for the loaded field and hands both reader and command over
 * in a Call that lives for that one run. Handlers return false for failure, though several treat a
 * missing unit as nothing to do and return true. Rows that make the event wait or leave finish
 * through Call::end; transfers first put their destination in the reader's exit block. Room rows
 * work through vqScriptWorld and fail without one.
 */
#include "field/script/unit_commands.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "field/play/camera/camera_focus.h"
#include "field/play/field.h"
#include "field/play/field_step.h"
#include "field/play/room/room.h"
#include "field/script/script_world.h"
#include "field/units/damage.h"
#include "game/script/event_reader.h"
#include "ui/draw/faders.h"
#include "ui/draw/letterbox.h"
#include "ui/screen/ui_services.h"

#include <array>
#include <cstring>

struct vqUnitCommands::Call {
    vqScriptCommand& command;
    vqEventReader& reader;
    vqField& field;
    const char* text(int32_t i) const { return command.text(i); }
    int32_t number(int32_t i) const { return command.number(i); }
    // Compares exactly four bytes, so no ending zero is needed in the table's code.
    bool is(const char* code) const { return std::memcmp(command.entry->code, code, 4) == 0; }
    vqFieldContext* context() { return &field.context; }
    // The event ends here and hands the update back to the scene.
    void end(int32_t state) {
        reader.setState(state);
        command.stop = true;
    }
};

namespace {

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Resolution that reports nothing: null when the unit is not there.
vqFieldUnit* quietUnit(vqEventReader& reader, const char* name) {
    vqFieldUnit* unit = nullptr;
    return reader.resolveUnit(&unit, name, false) ? unit : nullptr;
}

// The same lookup with reporting switched on, for rows that fail when the unit is missing.
vqFieldUnit* reportedUnit(vqEventReader& reader, const char* name) {
    vqFieldUnit* unit = nullptr;
    return reader.resolveUnit(&unit, name, true) ? unit : nullptr;
}

// Ownership is asked first, so unitAlive sees only units the field's npcs own.
bool isLiveNpc(vqField& field, const vqFieldUnit* unit) {
    return field.npc.owns(unit) && unitAlive(unit);
}

// A decimal parameter as a whole number, saturated at the int32 limits.
int32_t wholeNumber(float value) {
    // As a float the upper limit rounds to 2147483648, the first value int32 cannot hold, so >=
    // catches what would overflow the cast. 3e9 gives INT32_MAX; -7.9 is cut toward zero to -7.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// Room names of the exit block and the world stay below 16 bytes.
bool roomNameFits(const char* name) {
    // At most 15 characters pass, leaving room for the ending zero.
    if (std::strlen(name) < 16) return true;
    errorSet("rm:%s", name);
    return false;
}

} // namespace

// Three cases give null and "nofld": no pointer to the field, no field behind it, or a field that
// is not loaded. The pointer is read anew on each call, so a field that comes or goes between rows
// is noticed.
vqField* scriptField(vqField* const* field) {
    vqField* f = field ? *field : nullptr;
    if (f && f->loaded) return f;
    errorSet("nofld");
    return nullptr;
}

// Copies the name up to its first '[': "bat[2]" gives "bat". The copy stops one short of the
// buffer so the ending zero fits; a null unit gives an empty name.
void unitBaseName(const vqFieldUnit* unit, char (&out)[unitNameSize]) {
    size_t n = 0;
    if (unit)
        while (n < unitNameSize - 1 && unit->name[n] && unit->name[n] != '[') ++n;
    if (n) std::memcpy(out, unit->name, n);
    out[n] = '\0';
}

// Built once, on the first call. Handlers are placed by the row number of their code, so the order
// of the list is free, and rows not listed stay null. A code added here must exist in the command
// table, because its row is used as an index unchecked.
const vqUnitCommands::Handler* vqUnitCommands::handlers() {
    static const std::array<Handler, scriptCommandCount> table = [] {
        std::array<Handler, scriptCommandCount> rows{};
        struct Named {
            const char* code;
            Handler handler;
        };
        const Named named[] = {
            {"curN", &vqUnitCommands::curN},           {"chgN", &vqUnitCommands::chgN},
            {"posN", &vqUnitCommands::posN},           {"prm2", &vqUnitCommands::prm2},
            {"rmvN", &vqUnitCommands::rmvN},           {"sftN", &vqUnitCommands::sftN},
            {"swtA", &vqUnitCommands::swtA},           {"swtD", &vqUnitCommands::swtD},
            {"npcM", &vqUnitCommands::npcM},           {"npcR", &vqUnitCommands::npcR},
            {"gaug", &vqUnitCommands::gaug},           {"kila", &vqUnitCommands::kila},
            {"pkup", &vqUnitCommands::pkup},           {"plEq", &vqUnitCommands::plEq},
            {"plMv", &vqUnitCommands::plMv},           {"plSt", &vqUnitCommands::plSt},
            {"plSf", &vqUnitCommands::plSf},           {"plPo", &vqUnitCommands::plPo},
            {"life", &vqUnitCommands::life},           {"full", &vqUnitCommands::full},
            {"chkP", &vqUnitCommands::chkP},           {"cage", &vqUnitCommands::cage},
            {"fltr", &vqUnitCommands::fltr},           {"fllr", &vqUnitCommands::fllr},
            {"room", &vqUnitCommands::room},           {"phas", &vqUnitCommands::phas},
            {"gate", &vqUnitCommands::gate},           {"goal", &vqUnitCommands::goal},
            {"stgB", &vqUnitCommands::stgB},           {"trns", &vqUnitCommands::trns},
            {"trL2", &vqUnitCommands::transferBeside}, {"trU2", &vqUnitCommands::transferBeside},
            {"trR2", &vqUnitCommands::transferBeside}, {"trD2", &vqUnitCommands::transferBeside},
            {"trIn", &vqUnitCommands::trIn},           {"wrld", &vqUnitCommands::wrld},
        };
        for (const Named& n : named) rows[scriptCommandRow(n.code)] = n.handler;
        return rows;
    }();
    return table.data();
}

bool vqUnitCommands::runCommand(vqScriptCommand& command, vqEventReader& reader) {
    // The range is checked before the table is indexed. A row without a handler is refused before
    // the field is asked for, so it does not set "nofld".
    if (command.row < 0 || command.row >= scriptCommandCount || !command.entry) return false;
    const Handler handler = handlers()[command.row];
    if (!handler) return false;
    vqField* field = scriptField(field_);
    if (!field) return false;
    Call call{command, reader, *field};
    return (this->*handler)(call);
}

// ---- Npcs and the current unit.

bool vqUnitCommands::curN(Call& c) {
    // No unit is asked back; the row's result is simply whether the reader resolved the name.
    return c.reader.resolveUnit(nullptr, c.text(0), true);
}

// Retyping goes by base name, not by the one unit found: for "bat[2]" the name passed on is "bat".
// A type of "-" passes that base name as the type too. A missing unit is no failure.
bool vqUnitCommands::chgN(Call& c) {
    vqFieldUnit* unit = quietUnit(c.reader, c.text(0));
    if (!unit) return true;
    char name[unitNameSize];
    unitBaseName(unit, name);
    const char* type = same(c.text(1), "-") ? name : c.text(1);
    c.field.npc.retypeByName(c.context(), name, type);
    return true;
}

bool vqUnitCommands::posN(Call& c) {
    vqFieldUnit* unit = quietUnit(c.reader, c.text(0));
    if (!unit) return true;
    // The source is the player for "mpc", otherwise an npc by name. When it is not found the unit
    // stays where it is and the row still succeeds.
    vqFieldUnit* source = nullptr;
    if (same(c.text(1), "mpc"))
        source = &c.field.player;
    else if (!c.field.npc.findByName(source, c.text(1)))
        return true;
    unit->x = source->x;
    unit->y = source->y;
    if (c.number(2) != 0) unit->direction = source->direction;
    return true;
}

bool vqUnitCommands::prm2(Call& c) {
    vqFieldUnit* unit = reportedUnit(c.reader, c.text(0));
    if (!unit) return false;
    // Only a live npc is written to; another unit is left as it is without failing the row. The
    // number is cut to a byte, so 258 becomes 2.
    if (isLiveNpc(c.field, unit)) unit->param = uint8_t(c.number(1));
    return true;
}

// The reader drops its current unit and forgets this one before the npc is removed, so it keeps no
// pointer to a unit that is gone. The current unit is cleared even when the name finds nothing.
bool vqUnitCommands::rmvN(Call& c) {
    vqFieldUnit* unit = quietUnit(c.reader, c.text(0));
    c.reader.setCurrentUnit(nullptr);
    if (unit && isLiveNpc(c.field, unit)) {
        c.reader.forgetUnit(unit);
        c.field.npc.remove(c.context(), unit);
    }
    return true;
}

bool vqUnitCommands::sftN(Call& c) {
    vqFieldUnit* unit = quietUnit(c.reader, c.text(0));
    if (!unit) return true;
    char name[unitNameSize];
    unitBaseName(unit, name);
    // The shift is given in cells: 2 with a cell width of 16 moves by 32. It goes by base name, as
    // in chgN.
    c.field.npc.shiftByName(float(c.number(1)) * c.field.cellW, float(c.number(2)) * c.field.cellH, name);
    return true;
}

bool vqUnitCommands::swtA(Call& c) {
    const char* who = c.text(0);
    const char* act = c.text(1);
    if (same(who, "mpc")) {
        setPlayerAct(c.field, act);
        return true;
    }
    vqFieldUnit* unit = quietUnit(c.reader, who);
    if (!unit) return true;
    // "-" and "npc" change only the resolved unit; any other name goes to the npcs as written,
    // without cutting it at '['.
    if (same(who, "-") || same(who, "npc"))
        c.field.npc.setActOfUnit(c.context(), act, unit);
    else
        c.field.npc.setActByName(c.context(), act, who);
    return true;
}

bool vqUnitCommands::swtD(Call& c) {
    vqFieldUnit* unit = &c.field.player;
    if (!same(c.text(0), "mpc")) {
        // The returned pointer is dropped on purpose of what follows: the unit turned is the
        // reader's current one, and it must be a live npc or the row fails with "inv-u".
        quietUnit(c.reader, c.text(0));
        unit = c.reader.currentUnit();
        if (!isLiveNpc(c.field, unit)) {
            errorSet("inv-u");
            return false;
        }
    }
    const char* toward = c.text(1);
    if (same(toward, "L") || same(toward, "l")) {
        unit->direction = 0;
        return true;
    }
    if (same(toward, "R") || same(toward, "r")) {
        unit->direction = 1;
        return true;
    }
    if (same(toward, "-")) return false;
    vqFieldUnit* other = nullptr;
    if (same(toward, "mpc"))
        other = &c.field.player;
    else if (!c.field.npc.findByName(other, toward)) {
        errorSet("inv-u:%s", toward);
        return false;
    }
    // Faces the other unit: 1 is right, 0 is left. From x 100 toward x 60 gives 0; equal positions
    // give 1.
    unit->direction = unit->x <= other->x ? 1 : 0;
    return true;
}

bool vqUnitCommands::npcM(Call& c) {
    logPrintf("npcm:%d", c.field.storedNpc.storeNamedUnits(c.field.npc));
    return true;
}

// Named units that could not be restored are only counted in the log; the row succeeds regardless.
bool vqUnitCommands::npcR(Call& c) {
    int32_t restored = 0, missing = 0;
    c.field.storedNpc.restoreNamedUnits(c.field.npc, restored, missing);
    logPrintf("npcr:%d,%d", restored, missing);
    return true;
}

// The meter is bound to the addresses of the unit's own life fields, and the life address
// identifies it again for "off". A word other than "on" or "off" changes nothing.
bool vqUnitCommands::gaug(Call& c) {
    vqFieldUnit* unit = reportedUnit(c.reader, c.text(0));
    if (!unit) return false;
    if (same(c.text(1), "off"))
        c.field.unbindGaugeMeter(&unit->life);
    else if (same(c.text(1), "on"))
        c.field.bindGaugeMeter(&unit->life, &unit->maxLife);
    return true;
}

bool vqUnitCommands::kila(Call& c) {
    // The field's state is set before the event starts waiting on it.
    c.field.killAllState = 1;
    c.end(eventWaitKillAll);
    return true;
}

bool vqUnitCommands::pkup(Call&) {
    errorSet("pkup-miji");
    return false;
}

// ---- The player.

bool vqUnitCommands::plEq(Call& c) {
    vqFieldUnit& player = c.field.player;
    // A dead player, or one without a behaviour, is skipped without failing the row. If the equip
    // message is not accepted, both playerState entries are reset.
    if (!unitAlive(&player) || !player.behaviour) return true;
    if (!sendUnitEquip(&player, c.number(0) != 0, c.context()))
        player.playerState[0] = player.playerState[1] = 0;
    return true;
}

bool vqUnitCommands::plMv(Call& c) {
    c.field.player.vx = float(c.number(0));
    c.field.player.vy = float(c.number(1));
    return true;
}

bool vqUnitCommands::plSt(Call& c) {
    c.field.player.vx = c.field.player.vy = 0;
    return true;
}

bool vqUnitCommands::plSf(Call& c) {
    // Moves by whole cells relative to where the player stands, while plMv takes its numbers
    // unscaled.
    c.field.player.x += float(c.number(0)) * c.field.cellW;
    c.field.player.y += float(c.number(1)) * c.field.cellH;
    return true;
}

bool vqUnitCommands::plPo(Call& c) {
    vqFieldUnit* unit = reportedUnit(c.reader, c.text(0));
    if (!unit) return false;
    // With a zero second number the direction passed is 4, which is neither of the facings 0 and 1
    // that swtD writes.
    placePlayerAt(c.field, unit->x, unit->y, c.number(1) != 0 ? unit->direction : 4);
    return true;
}

bool vqUnitCommands::life(Call& c) {
    const char* operation = c.text(0);
    if (same(operation, "full")) {
        fillPlayerLife(c.field);
        return true;
    }
    const bool add = same(operation, "life+"), set = same(operation, "life=");
    const bool maximum = same(operation, "max+") || same(operation, "max=");
    // An unknown operation fails before its amount is looked at.
    if (!add && !set && !maximum) return false;
    float value = 0;
    if (!parseDecimal(c.text(1), value)) {
        errorSet("invlife:%s", c.text(1));
        return false;
    }
    // Amounts may be decimals and are cut toward zero, so "life+" with 2.9 adds 2.
    const int32_t n = wholeNumber(value);
    if (add)
        unitAddLife(&c.field.player, n);
    else if (set)
        setPlayerLife(c.field, n);
    else
        setPlayerMaxLife(c.field, n);
    return true;
}

bool vqUnitCommands::full(Call& c) {
    fillPlayerLife(c.field);
    return true;
}

bool vqUnitCommands::chkP(Call& c) {
    if (same(c.text(0), "mpc")) {
        setRestartPointAtPlayer(c.field);
        return true;
    }
    vqFieldUnit* unit = reportedUnit(c.reader, c.text(0));
    // Fails both when the unit is missing and when the field refuses it as a restart point.
    return unit && setRestartPointAtNpc(c.field, unit);
}

// ---- The field.

bool vqUnitCommands::cage(Call& c) {
    static constexpr struct {
        const char* word;
        const char* digit;
        int32_t mode;
    } modes[] = {{"off", "0", 0}, {"field", "1", 1}, {"view", "2", 2}};
    for (const auto& m : modes) {
        if (!same(c.text(0), m.word) && !same(c.text(0), m.digit)) continue;
        c.field.context.viewMode = m.mode;
        return true;
    }
    return false;
}

bool vqUnitCommands::fltr(Call& c) {
    // The values are parsed in full before the overlay is touched, so a bad third value does not
    // leave red and green changed.
    float values[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        if (parseDecimal(c.text(i), values[i])) continue;
        errorSet("invfltr:%s", c.text(i));
        return false;
    }
    vqOverlayRect& overlay = c.field.overlay;
    overlay.red = values[0];
    overlay.green = values[1];
    overlay.blue = values[2];
    overlay.alpha = values[3];
    return true;
}

bool vqUnitCommands::fllr(Call& c) {
    startFllr(c.field);
    return true;
}

// ---- Rooms, the world and transfers.

bool vqUnitCommands::room(Call& c) {
    // Only the word "show" opens the room; with another word the row just tests that the room
    // exists.
    return world_ && world_->findRoom(c.text(0), same(c.text(1), "show"));
}

bool vqUnitCommands::phas(Call& c) {
    return world_ && world_->setRoomPhase(c.text(0), c.text(1));
}

// The reader's current unit must be alive and flagged as a gate. Its param picks the side, so 2
// gives 'R', and the neighbour there becomes the link's room with 'R' as its side.
bool vqUnitCommands::gate(Call& c) {
    const vqFieldUnit* unit = c.reader.currentUnit();
    if (!unitAlive(unit)) {
        errorSet("nogt");
        return false;
    }
    if (!(unit->kindFlags & unitKindFlagGate)) {
        errorSet("invgt");
        return false;
    }
    static constexpr char sides[4] = {'L', 'U', 'R', 'D'};
    // Keeps the index inside the four sides.
    if (unit->param > 3) {
        errorSet("inv-gate");
        return false;
    }
    const char side = sides[unit->param];
    const char* neighbour = world_ ? world_->neighbourRoomName(side) : nullptr;
    // A name can only have come from a world, so testing it also covers world_. Without a
    // neighbour the link is not touched.
    return neighbour && world_->setLinkRoom(neighbour, uint8_t(side));
}

bool vqUnitCommands::goal(Call& c) {
    const vqFieldUnit* unit = c.reader.currentUnit();
    // Unlike gate, this asks for the type alone and not whether the unit is alive.
    if (!unit || unit->typeId != 42) {
        errorSet("inv-goal");
        return false;
    }
    if (!world_) return false;
    world_->setLinkGoalParam(unit->param);
    return true;
}

bool vqUnitCommands::stgB(Call& c) {
    const char* name = nullptr;
    // The order matters: the selection fills in the name that the link then takes. The room is
    // already current if the link refuses the name. Side 0 means no entry direction.
    return world_ && world_->selectRoomByName(c.text(0), name) && world_->setLinkRoom(name, 0);
}

bool vqUnitCommands::trns(Call& c) {
    const char* room = c.text(0);
    if (same(room, "-")) {
        errorSet("stgna");
        return false;
    }
    // Checked before the exit block is written, so a name that is too long leaves the block as it
    // was.
    if (!roomNameFits(room)) return false;
    vqEventExit& exit = c.reader.exitBlock();
    // A gate "-" leaves the name empty: a transfer that places the player nowhere.
    if (!exit.setRoom(room) || !exit.setGate(same(c.text(1), "-") ? "" : c.text(1)) ||
        !exit.setLabel(c.text(2)))
        return false;
    exit.direction = 4;
    exit.placement = placeAtUnit;
    // Set only after room, gate and label were accepted, so a refused name does not request the
    // transfer.
    exit.code = vqEventExit::enterRoom;
    c.end(eventIdle);
    return true;
}

// Four rows share this handler and differ only in the placement their code selects. The current
// unit is the point of reference.
bool vqUnitCommands::transferBeside(Call& c) {
    const vqFieldUnit* from = c.reader.currentUnit();
    if (!from) {
        errorSet("crntfu");
        return false;
    }
    if (!roomNameFits(c.text(0))) return false;
    vqEventExit& exit = c.reader.exitBlock();
    if (!exit.setRoom(c.text(0)) || !exit.setGate(c.text(1)) || !exit.setLabel("IN")) return false;
    // The player's offset is measured from the unit's home, not from where it stands now: a player
    // at 130 with a home at 100 gives 30.
    c.field.transferX = c.field.player.x - from->homeX;
    c.field.transferY = c.field.player.y - from->homeY;
    exit.direction = 4;
    exit.placement = c.is("trL2")   ? placeLeftOfUnit
                     : c.is("trU2") ? placeAboveUnit
                     : c.is("trR2") ? placeRightOfUnit
                                    : placeBelowUnit;
    // A missing fader is skipped; the event still goes to the fade state. Unlike trns, this row
    // leaves the exit code alone.
    if (vqFadeImage* fader = c.field.services.faderA) fader->fadeOut();
    c.field.context.lockLevel = 5;
    c.end(eventTransferFade);
    return true;
}

bool vqUnitCommands::trIn(Call& c) {
    // No room is named here: the code points to the world link, whose room gate and stgB fill in.
    c.reader.exitBlock().code = vqEventExit::worldLinkRoom;
    c.end(eventIdle);
    return true;
}

bool vqUnitCommands::wrld(Call& c) {
    int32_t argument = 0;
    if (same(c.text(0), "goal-invade"))
        argument = 3;
    else if (same(c.text(0), "get-artifact"))
        argument = 5;
    else
        return false;
    // An unknown word has already returned, so the exit block is cleared only for a valid request.
    // Clearing comes first, ahead of the argument and code, so nothing from an earlier row stays
    // beside them.
    vqEventExit& exit = c.reader.exitBlock();
    exit.clear();
    exit.argument = argument;
    exit.code = vqEventExit::worldMap;
    c.end(eventIdle);
    return true;
}
