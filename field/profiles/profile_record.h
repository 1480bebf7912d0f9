#pragma once
// One profile record: a save slot, the resume record or a dated backup. Little-endian sections
// back to back, in this order:
//    1  8 bytes  tag "210530a" and its NUL ("210622a" is read too: its music name is 16 bytes)
//    2  156      slot header (game/state/slot_header.h)
//    3  4        i32 play frames
//    4  8 + n    user flags flgU (game/state/flags.h)
//    5-7         goods lists item, equip, artifact (game/state/goods.h)
//    8  23       world link (field/world/world_link.h)
//    9           world state (field/world/world.h)
//   10  70 (21)  music: name 65 bytes (16 with the older tag), u8 resume, f32 volume
//   11           named integers (game/state/integers.h)
//   12           field state (vqProfileField)
//   13  16       area key
// Records are always written with the tag "210530a". A record is taken only after every section
// and the saved room (a room of the world with a room file) have passed the check, which reads
// into scratch copies and changes nothing.

#include "field/profiles/profile_field.h"
#include "game/state/slot_header.h"

#include <cstdint>
#include <string>

class vqBgm;
class vqFlags;
class vqGoodsList;
class vqIntegers;
class vqLastTime;
class vqRecordIo;
class vqWorld;
struct vqPlayTime;
struct vqWorldLink;

// The parts of the game a record holds (not owned). The restart makes the user flags anew: set
// the parts again after it.
struct vqProfileParts {
    bool complete() const {
        return playTime && userFlags && items && equip && artifacts && link && world && bgm && integers &&
               field;
    }

    vqPlayTime* playTime = nullptr;
    vqFlags* userFlags = nullptr;
    vqGoodsList* items = nullptr;
    vqGoodsList* equip = nullptr;
    vqGoodsList* artifacts = nullptr;
    vqWorldLink* link = nullptr;
    vqWorld* world = nullptr;
    vqBgm* bgm = nullptr;
    vqIntegers* integers = nullptr;
    vqProfileField* field = nullptr;
    vqLastTime* lastTime = nullptr; // none: no last-played time is written
};

struct vqProfileRecord {
    static constexpr char tag[8] = "210530a";
    static constexpr char oldTag[8] = "210622a";
    static constexpr int32_t tagBytes = 8;
    static constexpr int32_t areaKeyBytes = 16; // the last section

    // Sections 1 to 13 at the open record's position.
    static bool write(vqRecordIo& io, const vqProfileParts& parts, const vqSlotHeader& header);
    // Section 1; `shortMusicName` for the older tag. False for any other tag or a short read.
    static bool readTag(vqRecordIo& io, bool& shortMusicName);
    // The whole record from its start, read against scratch copies: nothing of the game changes.
    // Gives the header and the saved place. A room the world lacks, or one without a room file,
    // records "rm:%s".
    static bool check(vqRecordIo& io, const vqProfileParts& parts, vqSlotHeader& header, vqSavedPlace& place);
    // After the tag and the header: sections 3 to 12 taken into the game, up to the area key.
    static bool readSections(vqRecordIo& io, const vqProfileParts& parts, bool shortMusicName,
                             vqSavedPlace& place);
};
