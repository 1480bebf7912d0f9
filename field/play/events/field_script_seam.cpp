/*
 * Answers scripts from the field while one is set and loaded, and otherwise from the program seam
 * or with a neutral fixed value. Units that scripts hand back must be alive and held by the field
 * before their data is copied out. The room and profile calls do not depend on the field: they
 * look into the owner's slots on each call, so a world made later is picked up without telling the
 * seam.
 */
#include "field/play/events/field_script_seam.h"

#include "field/play/events/field_script_api.h"
#include "field/play/field.h"
#include "field/profiles/profile_commands.h"
#include "field/profiles/profiles.h"
#include "field/world/world.h"
#include "ui/text/speakers.h"

#include <cstdio>
#include <cstring>

namespace {

// The field's units a script may hold: the player and its companions, and the slots of the lists.
bool fieldHolds(vqField& field, const vqFieldUnit* unit) {
    // The player and its companions are members of the field itself, not list slots, so they are
    // matched by address before the lists are asked.
    return unit == &field.player || unit == &field.arm || unit == &field.aer || field.npc.owns(unit) ||
           field.blt.owns(unit) || field.ptc.owns(unit) || field.ntf.owns(unit);
}

} // namespace

vqFieldScriptSeam::vqFieldScriptSeam() = default;
vqFieldScriptSeam::~vqFieldScriptSeam() = default;

void vqFieldScriptSeam::setField(vqField* field) {
    field_ = field;
    // The binding refers to the field, so both are replaced together. With null both become empty,
    // and fieldExists turning false is what keeps the other methods from using the empty binding.
    binding_.reset(field ? new vqFieldScriptBinding(*field) : nullptr);
}

bool vqFieldScriptSeam::fieldExists() {
    // A field that is set but not loaded counts as none. Lock levels set in that time stay with
    // the program seam and are not carried over when the field becomes loaded.
    return field_ && field_->loaded;
}

int32_t vqFieldScriptSeam::lockLevel() {
    return fieldExists() ? binding_->lockLevel() : vqProgramScriptSeam::lockLevel();
}

void vqFieldScriptSeam::setLockLevel(int32_t level) {
    if (fieldExists())
        binding_->setLockLevel(level);
    else
        vqProgramScriptSeam::setLockLevel(level);
}

void vqFieldScriptSeam::setHudShown(bool shown) {
    if (fieldExists()) binding_->setHudShown(shown);
}

vqFieldUnit* vqFieldScriptSeam::player() {
    return fieldExists() ? binding_->player() : nullptr;
}

vqFieldUnit* vqFieldScriptSeam::findNpc(const char* name) {
    if (!fieldExists() || !name) return nullptr;
    vqFieldUnit* unit = nullptr;
    // The player has no special name here, unlike in the binding's findUnit; scripts reach it
    // through player().
    return field_->npc.findByName(unit, name) ? unit : nullptr;
}

// The facts carry the state flags as they are: the scripts' name of the bit is the units'.
static_assert(unitFactActClear == unitStateActClear);

bool vqFieldScriptSeam::unitFacts(const vqFieldUnit* unit, vqScriptUnitFacts& out) {
    if (!fieldExists() || !unitAlive(unit) || !fieldHolds(*field_, unit)) return false;
    // Clearing first keeps facts of an earlier unit from surviving when the caller reuses the same
    // struct.
    out = vqScriptUnitFacts{};
    out.kind = unit->kind;
    out.typeId = unit->typeId;
    out.flagId = unit->flagId;
    out.childCount = unit->childCount;
    out.stateFlags = unit->stateFlags;
    out.damageClass = unit->damageClass;
    out.x = unit->x;
    out.y = unit->y;
    // The precision bounds the read to unitNameSize characters, so the name needs no closing zero
    // of its own; snprintf then cuts it to out.name and ends it with one.
    std::snprintf(out.name, sizeof out.name, "%.*s", unitNameSize, unit->name);
    return true;
}

// For a dead or foreign unit the touch test does not run at all, so its touch state stays as it
// was.
bool vqFieldScriptSeam::playerTouches(const vqFieldUnit* unit) {
    // The touch test re-arms the unit's own touch state, which is why it takes the unit to change.
    return fieldExists() && unitAlive(unit) && fieldHolds(*field_, unit) &&
           binding_->touchesPlayer(const_cast<vqFieldUnit*>(unit));
}

void vqFieldScriptSeam::endPlayerInteraction() {
    if (fieldExists()) binding_->endPlayerInteraction();
}

void vqFieldScriptSeam::cameraOrigin(float& x, float& y) {
    if (fieldExists())
        binding_->cameraOrigin(x, y);
    else
        vqProgramScriptSeam::cameraOrigin(x, y);
}

bool vqFieldScriptSeam::cameraSettled() {
    return !fieldExists() || binding_->cameraSettled();
}

int32_t vqFieldScriptSeam::silhouetteState() {
    // 0 stands for no field, while a loaded field without a silhouette gives -1 through the
    // binding.
    return fieldExists() ? binding_->silhouetteState() : 0;
}

int32_t vqFieldScriptSeam::killAllState() {
    return fieldExists() ? binding_->killAllState() : 0;
}

int32_t vqFieldScriptSeam::creditsState() {
    return fieldExists() ? binding_->creditsState() : vqProgramScriptSeam::creditsState();
}

void vqFieldScriptSeam::stopCredits() {
    if (fieldExists()) field_->credits.stop();
}

float vqFieldScriptSeam::letterboxHeight() {
    return fieldExists() ? static_cast<float>(field_->letterbox.height) : 0;
}

// The place has no camera taken off, unlike the binding's speaker. A unit without parts keeps the
// defaults of vqSpeakerPlace for its sprite; on false, out is left untouched.
bool speakerPlaceInField(vqField& field, const vqFieldUnit* unit, vqSpeakerPlace& out) {
    if (!field.loaded || !unitAlive(unit) || !fieldHolds(field, unit)) return false;
    out = vqSpeakerPlace{};
    out.x = unit->x;
    out.y = unit->y;
    if (unit->parts && unit->partCapacity > 0) {
        out.spriteHeight = unit->parts[0].frameH;
        out.originY = unit->parts[0].offsetY;
    }
    return true;
}

// ---- The world and the profiles: the game's while the shell has given them.

namespace {

// Either step can be empty: the slot's address before it is given, or its content before the
// object is made. Both come out as null, so callers need one test.
template <class T> T* held(const znOwned<T>* slot) {
    return slot ? slot->get() : nullptr;
}

} // namespace

bool vqFieldScriptSeam::roomBit(int32_t bit) {
    vqWorld* w = held(world);
    return w && w->testCurrentRoomBit(bit);
}

void vqFieldScriptSeam::setRoomBit(int32_t bit, bool on) {
    if (vqWorld* w = held(world)) w->setCurrentRoomBit(bit, on);
}

bool vqFieldScriptSeam::isCurrentRoomPhase(const char* phase) {
    vqWorld* w = held(world);
    return w && w->isCurrentRoomPhase(phase);
}

// The world records a room it does not have ("rmn:%s"); flgG goes on either way.
void vqFieldScriptSeam::setNamedRoomBit(const char* room, int32_t bit, bool on) {
    if (vqWorld* w = held(world)) w->setRoomBit(room, bit, on);
}

int32_t vqFieldScriptSeam::currentSlot() {
    // It is the world's slot being given that counts here, not a world being in it; -1 is the
    // answer when no profiles are reached.
    vqProfiles* p = world ? held(profiles) : nullptr;
    return p ? p->currentSlot() : -1;
}

bool vqFieldScriptSeam::profileRow(vqScriptCommand& command, vqEventReader& reader, bool& handled) {
    // As in reachesWorld, a given slot is enough to leave the program seam's answer behind, even
    // while the slot is still empty.
    if (!world) return vqProgramScriptSeam::profileRow(command, reader, handled);
    return runProfileCommand(command, reader, handled);
}
