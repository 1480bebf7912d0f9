/*
 * Queues spawn requests for the passage units and switches the column that their first part shows.
 */
#include "field/units/passages/passage_steps.h"

#include "engine/data/log.h"
#include "field/units/field_context.h"
#include "field/units/type_registry.h"
#include "field/units/unit.h"
#include "field/units/unit_list.h"

bool passageRequest(vqFieldUnit* unit, vqFieldContext* context, int32_t kind, int32_t typeId, float x,
                    float y, uint8_t param, int32_t direction) {
    // Tested before the context and queue, so an unknown type is logged even when there is nowhere
    // to queue it.
    if (unitTypeIdNamesNothing(kind, typeId)) {
        logPrintf("request %d-%d not made: no such unit", kind, typeId);
        return false;
    }
    if (!context || !context->spawnQueue) return false;
    vqSpawnRequest request{};
    request.kind = kind;
    // Narrowed to 16 bits only after the full value passed the test above.
    request.typeId = static_cast<uint16_t>(typeId);
    request.x = x;
    request.y = y;
    request.param = param;
    request.direction = direction;
    request.parent = unit;
    return context->spawnQueue->pushCopy(request);
}

void passageShowColumn(vqFieldUnit* unit, int32_t column) {
    // Units without parts are left alone.
    if (unit->parts && unit->partCapacity > 0) unit->parts[0].column = static_cast<uint8_t>(column);
}
