#pragma once
// Zeroed allocation with a fixed failure report. Every buffer made here is freed with freeAndNull.

#include <cstddef>

// Allocates `size` zero bytes. Size 0 records "** znMEM-z **" and leaves `out` alone; out of memory
// records "** znMEM **" and nulls `out`.
bool zeroAllocBytes(void*& out, size_t size);

template <class T> bool zeroAlloc(T*& out, size_t size) {
    void* p = out;
    const bool ok = zeroAllocBytes(p, size);
    out = static_cast<T*>(p);
    return ok;
}

void freeBytes(void* p);

// Frees the buffer and nulls the holder; false when it was already null.
template <class T> bool freeAndNull(T*& holder) {
    if (!holder) return false;
    freeBytes(const_cast<void*>(static_cast<const void*>(holder)));
    holder = nullptr;
    return true;
}
