#pragma once
#include "tools/zmwrite/zmwrite.h"

namespace zmw {
// The demo tune of the data package: eight units, every instrument kind, delay, overdrive, a loop.
Tune demoTune();
// A stress project: 50 units of two-voice oscillators with envelopes, pan times and glides, in
// groups under four delays and two overdrives.
Tune stressTune();
} // namespace zmw
