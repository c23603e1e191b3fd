#include "platform/memory/block_pool.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/memory/pages.h"

namespace crowdrun {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kClasses = BlockPool::kLargest / BlockPool::kGrain;

size_t ClassOf(size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / BlockPool::kGrain;
}

// A spin lock suffices: the main thread makes nearly every object, and a hold is a few
// instructions.
class Pool {
public:
    void* Take(size_t cls) {
        Lock();
        void* out;
        if (FreeBlock* f = free_[cls]) {
            free_[cls] = f->next;
            out = f;
        } else {
            const size_t size = (cls + 1) * BlockPool::kGrain;
            Cut& cut = cuts_[cls];
            if (static_cast<size_t>(cut.end - cut.next) < size && !NewChunk(cut)) {
                Unlock();
                throw std::bad_alloc();
            }
            out = cut.next;
            cut.next += size;
        }
        Unlock();
        return out;
    }
    void Give(void* block, size_t cls) {
        auto* f = static_cast<FreeBlock*>(block);
        Lock();
        f->next = free_[cls];
        free_[cls] = f;
        Unlock();
    }
    size_t ChunkBytes() const { return chunks_.load(std::memory_order_relaxed) * kChunkBytes; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    // Where the blocks of one size are cut from.
    struct Cut {
        std::byte* next = nullptr;
        std::byte* end = nullptr;
    };

    // The tail of the old chunk (smaller than one block) is left unused.
    bool NewChunk(Cut& cut) {
        auto* chunk = static_cast<std::byte*>(std::malloc(kChunkBytes));  // aligned to 16
        if (!chunk) return false;
        // Every block of it is cut and written soon, and a spawn cuts hundreds of chunks in
        // one frame: bringing the pages in at once made that frame a tenth shorter than a
        // fault per page as the blocks were first written.
        memory_detail::BringInPages(chunk, kChunkBytes);
        cut.next = chunk;
        cut.end = chunk + kChunkBytes;
        chunks_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    void Lock() {
        while (busy_.test_and_set(std::memory_order_acquire)) {
        }
    }
    void Unlock() { busy_.clear(std::memory_order_release); }

    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::array<FreeBlock*, kClasses> free_{};
    std::array<Cut, kClasses> cuts_{};
    std::atomic<size_t> chunks_{0};
};

Pool& ThePool() {
    // Never destroyed: objects in statics are freed after every other static has gone.
    static Pool* pool = new Pool();
    return *pool;
}

}  // namespace

void* BlockPool::Take(size_t bytes) {
    if (!kPooled || bytes > kLargest) return ::operator new(bytes);
    return ThePool().Take(ClassOf(bytes));
}

void BlockPool::Give(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (!kPooled || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    ThePool().Give(block, ClassOf(bytes));
}

bool BlockPool::Pooled() {
    return kPooled;
}

size_t BlockPool::ChunkBytes() {
    return kPooled ? ThePool().ChunkBytes() : 0;
}

}  // namespace crowdrun
