/*
 * Runs one camera command of an event script by matching its four-character code and passing its
 * parameters to the field or its camera. runCommand fetches the current field and works out the
 * snap flag, then a single branch acts. Nothing is kept here between commands, as the effects land
 * in the field. False means no field, no matching code, or a refused parameter or target.
 */
#include "field/script/camera_commands.h"

#include "engine/data/error.h"
#include "field/play/camera/camera_focus.h"
#include "field/play/camera/camera_targets.h"
#include "field/play/field.h"
#include "field/script/unit_commands.h"
#include "game/script/event_reader.h"

#include <cstring>

namespace {

bool is(const vqScriptCommand& command, const char* code) {
    return std::memcmp(command.entry->code, code, 4) == 0;
}

// Following the player again gives up the view's side bounds.
void leaveViewMode(vqField& field) {
    if (field.context.viewMode == 2) field.context.viewMode = 0;
}

// Both speeds and the mode are checked before setScroll, so a bad parameter leaves the camera as
// it was and puts the offending text in the error.
bool scroll(vqField& field, const vqScriptCommand& command) {
    float speed[2] = {};
    for (int32_t i = 0; i < 2; ++i)
        if (!parseDecimal(command.text(i), speed[i])) {
            errorSet("invfcsA:%s", command.text(i));
            return false;
        }
    const char* mode = command.text(2);
    if (std::strcmp(mode, "loop") != 0 && std::strcmp(mode, "once") != 0) {
        errorSet("invfcsA:%s", mode);
        return false;
    }
    field.camera.setScroll(speed[0], speed[1], mode[0] == 'l');
    return true;
}

} // namespace

bool vqCameraCommands::runCommand(vqScriptCommand& command, vqEventReader& reader) {
    vqField* field = scriptField(field_);
    if (!field || !command.entry) return false;
    // The flag is the last parameter, wherever that falls: with two parameters it is number(1).
    // Without parameters the camera glides.
    const bool snap = command.params.count > 0 && command.number(command.params.count - 1) != 0;
    if (is(command, "fcsM")) {
        field->resetCameraFocus(snap);
    } else if (is(command, "fcsY")) {
        leaveViewMode(*field);
        field->camera.followPlayer(float(command.number(0)), snap);
    } else if (is(command, "fcsO")) {
        leaveViewMode(*field);
        field->camera.followPlayerByFacing(float(command.number(0)), float(command.number(1)), snap);
    } else if (is(command, "fcsN")) {
        vqFieldUnit* unit = nullptr;
        if (!reader.resolveUnit(&unit, command.text(0), true)) return false;
        char name[unitNameSize];
        unitBaseName(unit, name);
        return focusCameraOnNpc(*field, name, snap);
    } else if (is(command, "focs")) {
        // No anchor near: the camera keeps what it follows.
        focusCameraOnNearestAnchor(*field, snap);
    } else if (is(command, "fcsH")) {
        focusCameraXOnNearestAnchor(*field, snap);
    } else if (is(command, "fcsV")) {
        focusCameraYOnNearestAnchor(*field, nullptr, snap);
    } else if (is(command, "fcsA")) {
        return scroll(*field, command);
    } else if (is(command, "fcsS")) {
        field->camera.resetAxes();
    } else if (is(command, "fldQ")) {
        field->camera.startShake(command.number(0), command.number(1));
    } else if (is(command, "fldS")) {
        const int32_t layer = command.number(0);
        // A layer outside 0 to 2 is ignored yet counts as success; the check guards the index into
        // scrolls. Parameters 1, 3, 0 set scrolls[1].vx to 3, and a nonzero third one picks vy.
        if (layer < 0 || layer > 2) return true;
        float& velocity = command.number(2) == 0 ? field->scrolls[layer].vx : field->scrolls[layer].vy;
        velocity = float(command.number(1));
    } else {
        return false;
    }
    return true;
}
