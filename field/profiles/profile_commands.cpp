/*
 * Runs the script commands that save, load, choose a slot or reset the game's state. A save first
 * moves the field's restart point, then stores the record, and the player is told once the write
 * has its result. Changes of scene are not made here: the request is left in the reader's exit
 * block and the command is marked to stop.
 */
#include "field/profiles/profile_commands.h"

#include "engine/data/words.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "game/script/event_reader.h"
#include "game/state/game_state.h"
#include "game/state/play_time.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/ui_services.h"

#include <cstring>

namespace {

constexpr int32_t savedWord = 39, relayWord = 38;

bool is(const vqScriptCommand& command, const char* code) {
    // Exactly four bytes are compared, without a terminator; a command without an entry matches no
    // code.
    return command.entry && std::memcmp(command.entry->code, code, 4) == 0;
}

// The scene request of slot: the title or slot scene with the two labels.
bool slotRequest(vqScriptCommand& command, vqEventReader& reader) {
    static const struct {
        const char* word;
        int32_t code;
    } kinds[] = {
        {"auto", vqEventExit::slotAuto}, {"start", vqEventExit::slotStart}, {"save", vqEventExit::slotSave}};
    for (const auto& kind : kinds) {
        if (std::strcmp(command.text(0), kind.word) != 0) continue;
        vqEventExit& exit = reader.exitBlock();
        exit.clear();
        // The code is set only after both labels are accepted, so a refused label fails the
        // command before its request is entered.
        if (!exit.setLabel(command.text(1)) || !exit.setSecondLabel(command.text(2))) return false;
        exit.code = kind.code;
        reader.setState(eventIdle);
        command.stop = true;
        return true;
    }
    return false;
}

// The pop-up word once the save is on disk (it may go in later, after a fault is mended); the
// error sound instead when the record could not be stored, or when its save first failed.
void tellSaved(bool saved, int32_t word) {
    vqProfiles* profiles = gameProfiles();
    if (!saved || !profiles) {
        uiMarkSound(seDlgError);
        return;
    }
    // The word is captured by value because the callback can run after this function has returned.
    // The pop-up is looked up inside it for the same reason.
    profiles->tellWhenWritten([word](bool written) {
        if (!written)
            uiMarkSound(seDlgError);
        else if (gPopMsg)
            gPopMsg->show(wordGet(word));
    });
}

bool save(vqScriptCommand& command, vqEventReader& reader) {
    if (!gField) return false;
    if (is(command, "savN")) {
        // Uses the current unit's home position and fails without a unit, before the restart point
        // is touched.
        const vqFieldUnit* unit = reader.currentUnit();
        if (!unit) return false;
        setRestartPoint(*gField, unit->homeX, unit->homeY, unit->direction);
    } else {
        setRestartPointAtPlayer(*gField);
    }
    vqProfiles* profiles = gameProfiles();
    // A failed save is told by the error sound alone; the command itself still succeeds.
    tellSaved(profiles && profiles->saveCurrent(), savedWord);
    return true;
}

// Unlike "savN", this falls back to the player's position, with direction 4, when there is no
// current unit.
bool relay(vqEventReader& reader) {
    if (!gField) return false;
    if (const vqFieldUnit* unit = reader.currentUnit())
        recordRelayPoint(*gField, unit->homeX, unit->homeY, unit->direction);
    else
        recordRelayPoint(*gField, gField->player.x, gField->player.y, 4);
    return true;
}

bool chooseSlot(int32_t slot) {
    vqProfiles* profiles = gameProfiles();
    // -1 is accepted as well as 0 to slotCount - 1; "ncon" passes it.
    if (!profiles || slot < -1 || slot >= vqProfiles::slotCount) return false;
    // The slot is changed before the index is written, so it stays changed in memory if the write
    // fails.
    profiles->setCurrentSlot(slot);
    return profiles->writeIndex();
}

} // namespace

void tellSavedAgain() {
    if (gPopMsg) gPopMsg->show(wordGet(savedWord));
}

void recordRelayPoint(vqField& field, float x, float y, int32_t direction) {
    setRestartPoint(field, x, y, direction);
    vqProfiles* profiles = gameProfiles();
    // Goes to the resume slot whatever slot is current. The restart point has to be set first so
    // that the record holds it.
    tellSaved(profiles && profiles->save(vqProfiles::resumeSlot, false), relayWord);
}

bool runProfileCommand(vqScriptCommand& command, vqEventReader& reader, bool& handled) {
    handled = true;
    if (is(command, "slot")) return slotRequest(command, reader);
    if (is(command, "load")) {
        reader.exitBlock().clear();
        reader.exitBlock().code = vqEventExit::reload;
        command.stop = true;
        return true;
    }
    if (is(command, "upro")) {
        // Any other word is accepted and does nothing.
        if (std::strcmp(command.text(0), "default") == 0) clearGameState();
        return true;
    }
    if (is(command, "save") || is(command, "savN")) return save(command, reader);
    if (is(command, "rely")) return relay(reader);
    if (is(command, "sav1") || is(command, "sav0")) {
        if (!gField) return false;
        if (is(command, "sav1"))
            gField->flags |= fieldSaveAllowed;
        else
            gField->flags &= ~fieldSaveAllowed;
        return true;
    }
    if (is(command, "slNo")) return chooseSlot(command.number(0));
    if (is(command, "ncon")) return chooseSlot(-1);
    if (is(command, "skLT")) {
        // Any number but 0 freezes; without a last time the command still succeeds.
        if (gLastTime) gLastTime->setFrozen(command.number(0) != 0);
        return true;
    }
    // An unknown code is not a failure: the result stays true and handled alone tells the caller
    // that nothing was run.
    handled = false;
    return true;
}
