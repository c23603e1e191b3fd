#pragma once
// BlockPool: the memory of scene objects and components, in blocks of a few fixed sizes.
//
// A crowd is thousands of copies of one small template: an object and three components per
// runner, made in one frame and freed in one frame. The general heap spends most of a spawn
// and of a level's end on those blocks: header upkeep on every malloc, and on free the
// merging of neighbours. Here a block of each size (a multiple of 16 bytes, up to 512) comes
// off a list of freed ones or is cut from the end of that size's current 64 KiB chunk; a
// freed block goes back on its list. Blocks of one size are cut side by side, so the objects
// of a crowd fill pages of their own, and so do its colliders: a pass over every runner's
// transform reads a third of the pages it would with each runner's blocks together.
// Chunks stay for the process: a level that held a crowd once will hold one again.
//
// Larger blocks, and every block in a build with AddressSanitizer (which must see each
// allocation to catch a use after free), go to the global operator new.
#include <cstddef>
#include <limits>
#include <new>

namespace crowdrun {

class BlockPool {
public:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargest = 512;

    // `bytes` as the object's size; a block of at least that, aligned to 16.
    static void* Take(size_t bytes);
    // `bytes` as given to Take.
    static void Give(void* block, size_t bytes) noexcept;

    // Bytes in chunks, used or free; for memory figures.
    static size_t ChunkBytes();
    // False in a build with AddressSanitizer, where every block is the global heap's.
    static bool Pooled();
};

// The same blocks for a standard container's storage: an object's short component list.
template <class T>
struct BlockAllocator {
    static_assert(alignof(T) <= BlockPool::kGrain, "blocks are aligned to 16 bytes");
    using value_type = T;

    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(BlockPool::Take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { BlockPool::Give(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const BlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace crowdrun
