#include "platform/scene/object.h"

#include <new>

#include "platform/memory/block_pool.h"

namespace crowdrun {

// Life blocks come from the block pool, as objects do: a crowd holds tens of thousands, and a
// block can outlive every engine (a Ref in a static), which the pool, kept for the process,
// allows.
LifeBlock* LifeBlock::Make(Object* target) {
    LifeBlock* b = new (BlockPool::Take(sizeof(LifeBlock))) LifeBlock();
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
    b->~LifeBlock();
    BlockPool::Give(b, sizeof(LifeBlock));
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
