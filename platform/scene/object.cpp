#include "platform/scene/object.h"

#include <new>
#include <vector>

#include "platform/memory/block_pool.h"

namespace crowdrun {
namespace {

// Fixed-size blocks carved from slabs and recycled through a free list. The slabs stay for
// the process: a block can outlive every engine (a Ref in a static), and a level that held a
// crowd once will hold one again. A spin lock suffices: the main thread is nearly the only
// user, and each hold is a few instructions.
class LifePool {
public:
    LifeBlock* Take() {
        Lock();
        if (!free_) Grow();
        Slot* s = free_;
        free_ = s->next;
        Unlock();
        return new (s) LifeBlock();
    }
    void Give(LifeBlock* b) {
        b->~LifeBlock();
        auto* s = reinterpret_cast<Slot*>(b);
        Lock();
        s->next = free_;
        free_ = s;
        Unlock();
    }

private:
    union Slot {
        Slot* next;
        alignas(LifeBlock) std::byte storage[sizeof(LifeBlock)];
    };
    static constexpr size_t kSlabBlocks = 2048;

    void Grow() {
        slabs_.push_back(new Slot[kSlabBlocks]);
        Slot* slab = slabs_.back();
        for (size_t i = kSlabBlocks; i-- > 0;) {
            slab[i].next = free_;
            free_ = &slab[i];
        }
    }
    void Lock() {
        while (busy_.test_and_set(std::memory_order_acquire)) {
        }
    }
    void Unlock() { busy_.clear(std::memory_order_release); }

    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    Slot* free_ = nullptr;
    std::vector<Slot*> slabs_;
};

LifePool& Pool() {
    // Never destroyed: Refs in statics let go of their blocks after every other static.
    static LifePool* pool = new LifePool();
    return *pool;
}

}  // namespace

LifeBlock* LifeBlock::Make(Object* target) {
    LifeBlock* b = Pool().Take();
    b->target = target;
    b->refs.store(1, std::memory_order_relaxed);
    return b;
}

LifeToken LifeToken::Make() {
    // A token's block points at a stand-in while its owner lives; nothing ever reads it
    // through a Ref.
    static Object* const living = new Object();
    LifeToken t;
    t.life_ = LifeBlock::Make(living);
    return t;
}

void LifeBlock::Free(LifeBlock* b) {
    Pool().Give(b);
}

void* Object::operator new(std::size_t bytes) {
    return BlockPool::Take(bytes);
}

void Object::operator delete(void* p, std::size_t bytes) noexcept {
    BlockPool::Give(p, bytes);
}

Object::~Object() {
    if (life_) {
        life_->target = nullptr;
        LifeBlock::Release(life_);
    }
}

}  // namespace crowdrun
