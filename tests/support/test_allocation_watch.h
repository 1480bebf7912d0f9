#pragma once
// The largest single allocation since the last reset of `largestAllocation`. Only the sanitizer
// builds see every allocation (through their allocator's hooks); elsewhere `allocationsWatched` is
// false and the figure stays 0.

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZN_ASAN 1
#endif

#ifdef ZN_ASAN
#include <sanitizer/allocator_interface.h>
#endif

inline std::atomic<size_t> largestAllocation{0};

#ifdef ZN_ASAN
inline void znWatchMalloc(const volatile void*, size_t size) {
    size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
inline void znWatchFree(const volatile void*) {}
inline const int znAllocationHooks = __sanitizer_install_malloc_and_free_hooks(znWatchMalloc, znWatchFree);
constexpr bool allocationsWatched = true;
#else
constexpr bool allocationsWatched = false;
#endif
