#pragma once
#include "tools/zmwrite/zmwrite.h"

namespace zmw {
// The demo tune of the data package: eight units, every instrument kind, delay, overdrive, a loop.
Tune demoTune();
} // namespace zmw
