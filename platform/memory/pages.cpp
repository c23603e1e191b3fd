/*
 * Asks the system for its page size and uses it to populate the whole pages inside a byte range
 * with one call.
 */
#include "platform/memory/pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace crowdrun::memory_detail {

size_t PageSize() {
#if defined(__linux__)
    static const size_t page = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return page;
#else
    return 4096;
#endif
}

void BringInPages([[maybe_unused]] void* begin, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const uintptr_t page = PageSize();
    // Only the whole pages: the ends may share a page with other memory.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    // Rounds down where `first` rounds up: begin 5000, 10000 bytes and 4096-byte pages give 8192
    // and 12288, so one page. A range without a whole page fails the test below.
    const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

}  // namespace crowdrun::memory_detail
