#include "game/state/area_slot.h"

#include "app/ui/area_name.h"
#include "game/state/record_io.h"

#include <cstdint>

bool readAreaNameSlot(vqRecordIo& record, vqAreaName& banner) {
    uint8_t stored[vqAreaName::keySize] = {};
    return banner.readSlot(record.read(stored, 1, sizeof stored) ? stored : nullptr);
}
