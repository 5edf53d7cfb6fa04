#include "driver/memory.hpp"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace oilgem {

bool keep_freed_work_memory() {
#if defined(__GLIBC__)
    constexpr int kTrimThreshold = 64 << 20;  // freed heap kept before any is returned
    constexpr int kMmapThreshold = 16 << 20;  // blocks below this come from the heap
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    return trim && mmap;
#else
    return false;
#endif
}

}  // namespace oilgem
