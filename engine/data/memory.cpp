/*
 * Wraps calloc and free, so that memory comes zeroed and a failed request leaves an error on
 * record.
 */
#include "engine/data/memory.h"

#include "engine/data/error.h"

#include <cstdlib>

bool zeroAllocBytes(void*& out, size_t size) {
    if (size == 0) {
        errorSet("** znMEM-z **");
        return false;
    }
    out = std::calloc(1, size);
    if (!out) {
        errorSet("** znMEM **");
        return false;
    }
    return true;
}

void freeBytes(void* p) {
    std::free(p);
}
