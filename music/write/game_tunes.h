#pragma once
#include "music/write/zmwrite.h"

#include <vector>

namespace zmw {

// The demo game's music: one looping tune for each of the title, the world map, the harbour, the
// three areas, the shrine and the ending (a reprise of the title's theme).
struct GameTune {
    Tune tune;   // named as the game asks for it ("title", "map", ...)
    int faults;  // score texts that did not read (bars of the wrong length, unknown notes)
};
std::vector<GameTune> gameTunes();

} // namespace zmw
