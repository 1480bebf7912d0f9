#pragma once
#include "music/write/zmwrite.h"

namespace zmw {
// The demo tune of the data package: eight units, every instrument kind, delay, overdrive, a loop.
Tune demoTune();
// The second piece: a short brisk fanfare in C major that ends (no loop back when played once).
Tune fanfareTune();
// A stress project: 50 units of two-voice oscillators with envelopes, pan times and glides, in
// groups under four delays and two overdrives.
Tune stressTune();
} // namespace zmw
