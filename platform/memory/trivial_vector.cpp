#include "platform/memory/trivial_vector.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/memory/pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace crowdrun::memory_detail {
namespace {

std::atomic<size_t> g_mapped{0};

// Below this a list stays on the heap: pages of its own would waste most of a page.
constexpr size_t kOwnPagesFrom = 64 * 1024;

#if defined(__linux__)
size_t RoundToPages(size_t bytes) {
    const size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

void* MapPages(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
#endif

}  // namespace

Block Regrow(Block old, size_t keep, size_t bytes) {
#if defined(__linux__)
    if (bytes >= kOwnPagesFrom) {
        const size_t want = RoundToPages(bytes);
        if (old.mapped) {
            // The kernel moves the pages; their contents come along untouched.
            void* p = mremap(old.data, old.bytes, want, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) throw std::bad_alloc();
            g_mapped.fetch_add(want - old.bytes, std::memory_order_relaxed);
            return {p, want, true};
        }
        void* p = MapPages(want);
        if (!p) throw std::bad_alloc();
        g_mapped.fetch_add(want, std::memory_order_relaxed);
        if (keep) std::memcpy(p, old.data, keep);
        Release(old);
        return {p, want, true};
    }
#endif
    // realloc keeps the first `keep` bytes, and may extend the block where it stands.
    void* p = std::realloc(old.data, bytes);
    if (!p) throw std::bad_alloc();
    return {p, bytes, false};
}

void Release(Block b) {
    if (!b.data) return;
#if defined(__linux__)
    if (b.mapped) {
        munmap(b.data, b.bytes);
        g_mapped.fetch_sub(b.bytes, std::memory_order_relaxed);
        return;
    }
#endif
    std::free(b.data);
}

size_t MappedBytes() {
    return g_mapped.load(std::memory_order_relaxed);
}

}  // namespace crowdrun::memory_detail
