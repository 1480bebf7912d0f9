#pragma once
// Everything the event reader reaches outside the script text and the talk window, behind one
// interface, grouped by the service that owns it: the field and its units, the world, the game
// state, the sound, the profiles, and one entry per command family that a service outside the
// reader carries out (the game state, the sound, the units, the camera, the scenes, the drama
// stage). The real program's implementation (program_seam.h, with the field's part in
// field/play/events/field_script_seam.h) routes each operation to its service; tests use the recording
// double of test_script.h.
//
// Units are the field's records, known here only by pointer: the reader keeps them and hands them
// back, and learns of them only what unitFacts tells.

#include "engine/graphics/rect.h"
#include "game/script/command_table.h"

#include <cstdint>

struct vqFieldUnit;
class vqEventReader;

// What the reader needs to know of a unit.
// The bit of a unit's state flags that a wait for its act looks at: set once the act has run its
// course (unitStateActClear of field/units/unit.h, which room play's seam copies).
constexpr uint32_t unitFactActClear = 0x0001;

struct vqScriptUnitFacts {
    int32_t kind = 0; // 1 the player, 2 npc, ... (the unit kinds of the field)
    int32_t typeId = 0;
    int32_t flagId = -1; // -1: no flag
    int32_t childCount = 0;
    uint32_t stateFlags = 0; // the unit's; unitFactActClear among them
    int32_t damageClass = 0; // npcs of classes 10..13 speak with a voice
    float x = 0, y = 0;      // room pixels
    char name[32] = {};
};

// The parameters of one command, read before it acts: integers and texts in the order of the row's
// fields.
struct vqScriptParams {
    static constexpr int32_t maxCount = 4;
    static constexpr int32_t textBytes = 64; // the widest field
    int32_t count = 0;
    int32_t numbers[maxCount] = {};
    char texts[maxCount][textBytes] = {};
};

// A command handed to a family entry: its row, what was read, and the stop flag the entry sets to
// end the update after it.
struct vqScriptCommand {
    int32_t row = -1;
    const vqScriptCommandRow* entry = nullptr;
    vqScriptParams params;
    bool stop = false;
    const char* text(int32_t i) const { return params.texts[i]; }
    int32_t number(int32_t i) const { return params.numbers[i]; }
};

class vqScriptSeam {
public:
    virtual ~vqScriptSeam() = default;

    // ---- The field and its units.
    // Whether room play exists; without it the field's waits end at once.
    virtual bool fieldExists() = 0;
    virtual int32_t lockLevel() = 0;
    virtual void setLockLevel(int32_t level) = 0;
    virtual void setHudShown(bool shown) = 0;
    // The player unit, or none.
    virtual vqFieldUnit* player() = 0;
    // The first live npc whose name, up to a '[' or its end, equals `name`; none when not found.
    virtual vqFieldUnit* findNpc(const char* name) = 0;
    // False when the unit is none or no longer alive.
    virtual bool unitFacts(const vqFieldUnit* unit, vqScriptUnitFacts& out) = 0;
    // The player's box overlaps the unit's.
    virtual bool playerTouches(const vqFieldUnit* unit) = 0;
    // The player's interaction with the unit that started the event ends.
    virtual void endPlayerInteraction() = 0;
    // The view origin: camera position - camera base + shake, per axis.
    virtual void cameraOrigin(float& x, float& y) = 0;
    virtual bool cameraSettled() = 0;
    // The player silhouette's state (0 none), the kill-all state and the credits roll's state.
    virtual int32_t silhouetteState() = 0;
    virtual int32_t killAllState() = 0;
    virtual int32_t creditsState() = 0;
    // The credits roll stops (state 0, no group).
    virtual void stopCredits() = 0;
    virtual float letterboxHeight() = 0;
    // Npc unit types by name: the type id, and the damage class that gives its voice.
    virtual bool findNpcTypeId(const char* name, int32_t& out) = 0;
    virtual bool npcTypeDamageClass(const char* name, int32_t& out) = 0;

    // ---- The world: bits 0..31 of the current room (bit 0 always off, bit 1 always on).
    virtual bool roomBit(int32_t bit) = 0;
    virtual void setRoomBit(int32_t bit, bool on) = 0;
    virtual bool isCurrentRoomPhase(const char* phase) = 0;
    // Bit 2..31 of the room of that name set or cleared (0 and 1 change nothing); a room the world
    // does not have is its recorded error ("rmn:%s").
    virtual void setNamedRoomBit(const char* room, int32_t bit, bool on) = 0;

    // ---- The game state.
    // User flags by number (numbers below 1 are never set) and by name, and their count.
    virtual bool userFlag(int32_t n) = 0;
    virtual void setUserFlag(int32_t n, bool on) = 0;
    virtual bool userFlagId(const char* name, int32_t& out) = 0;
    virtual int32_t userFlagCount() = 0;
    // Global flags by name or number; pour sets the first clear one of `count` from the named one
    // and is false when none is clear or the name is unknown.
    virtual bool globalFlag(const char* name) = 0;
    virtual bool pourGlobalFlags(const char* name, int32_t count) = 0;
    // Named integers.
    virtual bool integerValue(const char* name, int32_t& out) = 0;
    // Goods of the item list, then of the equip list: the display text (at most size - 1 bytes)
    // and the icon rectangle.
    virtual bool goodsText(const char* name, char* out, int32_t size) = 0;
    virtual bool goodsIcon(const char* name, znRectF& out) = 0;

    // ---- The sound.
    // Marks a sound-effect slot to play once this update.
    virtual void markSound(int32_t slot) = 0;
    // One update of a music wait state (21 to 24): sets the state (9 when the wait is over) and
    // counts the music wait counter.
    virtual void runMusicState(int32_t& state, int32_t& counter) = 0;

    // ---- The profiles: the current save slot, -1 when none is chosen.
    virtual int32_t currentSlot() = 0;

    // ---- The command families carried out elsewhere. Each gets the command with every parameter
    // read and the reader (its state, units and exit block); false takes the command error path.
    virtual bool stateCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
    virtual bool soundCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
    virtual bool unitCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
    virtual bool cameraCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
    virtual bool sceneCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
    virtual bool dramaCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
};

// The family entry of a command's row.
bool runFamilyCommand(vqScriptSeam& seam, vqScriptCommand& command, vqEventReader& reader);
