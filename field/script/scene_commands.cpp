/*
 * Carries out the scene-family script commands that change the loaded field: its credits,
 * letterbox and images. A command is refused first for having no row, then for a row outside
 * fieldRows, and last for want of a field, which is looked up afresh each time. The image row has
 * no comparison of its own and is whatever remains at the end, so a code added to fieldRows needs
 * a branch before the final return.
 */
#include "field/script/scene_commands.h"

#include "engine/data/error.h"
#include "field/play/field.h"
#include "field/script/unit_commands.h"
#include "game/script/script_seam.h"

#include <cstring>

namespace {

bool is(const vqScriptCommand& command, const char* code) {
    // Codes are compared as four bytes, so they need no terminator.
    return std::memcmp(command.entry->code, code, 4) == 0;
}

constexpr const char* fieldRows[] = {"crdL", "crdG", "crdt", "lett", "ldIm"};

bool loadCredits(vqField& field, const char* name) {
    // Without a catalog no load is tried, and the error is the same as for a failed one.
    if (field.catalog && field.credits.load(*field.catalog, name)) return true;
    errorSet("inv-crdt:%s", name);
    return false;
}

} // namespace

bool vqSceneCommands::carries(const vqScriptCommandRow& row) const {
    for (const char* code : fieldRows)
        if (std::memcmp(row.code, code, 4) == 0) return true;
    return false;
}

bool vqSceneCommands::runCommand(vqScriptCommand& command, vqEventReader&) {
    if (!command.entry) return false;
    if (!carries(*command.entry)) {
        errorSet("nocmd:%.4s", command.entry->code);
        return false;
    }
    vqField* field = scriptField(field_);
    if (!field) return false;
    if (is(command, "crdL")) return loadCredits(*field, command.text(0));
    if (is(command, "crdG")) return field->credits.start(command.text(0));
    if (is(command, "crdt")) {
        // A roll with no text loaded does not start; that is no error of the event.
        if (command.number(0) == 0)
            field->credits.stop();
        else if (command.number(0) == 1)
            field->restartCredits();
        // Numbers other than 0 and 1 change nothing and still succeed.
        return true;
    }
    if (is(command, "lett")) {
        // The number after the word is read and not used.
        const char* word = command.text(0);
        if (std::strcmp(word, "off") == 0)
            field->letterbox.off = true;
        else if (std::strcmp(word, "on") == 0)
            field->letterbox.off = false;
        else
            return false;
        return true;
    }
    return setFieldImageByKey(*field, command.text(0), command.text(1), command.number(2));
}
