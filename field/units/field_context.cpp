/*
 * Counts up by one without overflow: a counter with no maximum stops at 32767, and one at its
 * maximum records an error instead.
 */
#include "field/units/field_context.h"

#include "engine/data/error.h"

void stepBoundedCount(int16_t& count, int16_t maximum) {
    if (maximum == 0) {
        if (count < 32767) ++count;
        return;
    }
    if (count < maximum)
        ++count;
    else
        errorSet("enec:%d", maximum);
}
