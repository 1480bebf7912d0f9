#pragma once
#include "music/write/zmwrite.h"

#include <string>
#include <vector>

namespace zmw {

struct DemoFile {
    std::string group, name, extension;
    Bytes bytes;
};

// The interface sounds and typing voices as noise designs, told apart by ear; "stream" (a loop)
// and "dlg_save" as Ogg Vorbis; "chime", a sound outside the bank's table for scripts to load.
std::vector<DemoFile> demoSoundEffects();
// The music pieces: "demo" (the looping demo tune), "fanfare" (short, it ends) and the game's
// tunes (gameTunes); a tune whose score did not read has no bytes, which zmgendata refuses.
std::vector<DemoFile> demoMusic();

} // namespace zmw
