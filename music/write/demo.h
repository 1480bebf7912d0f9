#pragma once
#include "music/write/zmwrite.h"

namespace zmw {
// The demo tune of the data package: eight units, every instrument kind, delay, overdrive, a loop.
Tune demoTune();
} // namespace zmw
