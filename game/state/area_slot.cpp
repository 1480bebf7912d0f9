/*
 * Reads the stored area key into a local buffer and hands it to the banner, or null when the read
 * fails.
 */
#include "game/state/area_slot.h"

#include "game/save/record_io.h"
#include "ui/screen/area_name.h"

#include <cstdint>

bool readAreaNameSlot(vqRecordIo& record, vqAreaName& banner) {
    uint8_t stored[vqAreaName::keySize] = {};
    return banner.readSlot(record.read(stored, 1, sizeof stored) ? stored : nullptr);
}
