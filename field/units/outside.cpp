/*
 * Clamps a named integer's value to its bounds, taking a linked integer's value as the ceiling
 * when one is set.
 */
#include "field/units/outside.h"

int32_t unitIntegerMaximum(const vqUnitInteger& integer) {
    return integer.linked ? integer.linked->value : integer.maximum;
}

void unitIntegerSet(vqUnitInteger& integer, int32_t v) {
    if (v < integer.minimum) v = integer.minimum;
    const int32_t maximum = unitIntegerMaximum(integer);
    if (v > maximum) v = maximum;
    integer.value = v;
}
