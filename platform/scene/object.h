#pragma once
// Object: the base of scene objects and components, and Ref<T>, the weak handle to one.
//
// A Ref reads empty once its target has been destroyed (at the end of the frame in which
// Destroy was called, or at once for DestroyImmediate). Refs share one small life block per
// target, made the first time a Ref to it is taken, so objects nobody refers to pay nothing.
// The blocks are counted by hand and come from the block pool: a crowd holds tens of thousands
// of them, and a shared_ptr's control block would double their size and cost a malloc each.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace crowdrun {

class Object;

// The record a target's Refs share. `target` reads null once the target is gone; the block
// itself lives until the last Ref (or the target) lets go of it. Counts are atomic because a
// Ref may be copied on another thread (a toast posted from a worker).
struct LifeBlock {
    Object* target = nullptr;
    std::atomic<uint32_t> refs{0};

    // A block with one count, for `target` (null for a token that only tells life from death).
    static LifeBlock* Make(Object* target);
    static void Retain(LifeBlock* b) {
        if (b) b->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void Release(LifeBlock* b) {
        if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Free(b);
    }

private:
    static void Free(LifeBlock* b);
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Objects and components come from the block pool (platform/memory/block_pool.h): a crowd
    // makes and frees thousands in one frame. The sized delete gets the real type's size.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes) noexcept;
    static void* operator new(std::size_t bytes, std::align_val_t align) {
        return ::operator new(bytes, align);
    }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(p, align);
    }

    // The life block behind every Ref to this object, made on first use.
    LifeBlock* Life() {
        if (!life_) life_ = LifeBlock::Make(this);
        return life_;
    }
    // The life block if a Ref to this object was ever taken, else null (and none is made).
    const LifeBlock* LifeIfAny() const { return life_; }

private:
    LifeBlock* life_ = nullptr;  // holds one count while this object lives
};

// One counted hold on a life block: a copy adds a count, a move passes it on, and the last
// hold to go gives the block back. Refs and listener tokens are holds.
class LifeHold {
public:
    LifeHold() = default;
    LifeHold(const LifeHold& o) : life_(o.life_) { LifeBlock::Retain(life_); }
    LifeHold(LifeHold&& o) noexcept : life_(std::exchange(o.life_, nullptr)) {}
    LifeHold& operator=(const LifeHold& o) {
        LifeBlock::Retain(o.life_);
        LifeBlock::Release(std::exchange(life_, o.life_));
        return *this;
    }
    LifeHold& operator=(LifeHold&& o) noexcept {
        if (this != &o) LifeBlock::Release(std::exchange(life_, std::exchange(o.life_, nullptr)));
        return *this;
    }
    ~LifeHold() { LifeBlock::Release(life_); }

protected:
    LifeBlock* life_ = nullptr;
};

// Untyped part of a Ref; scene files and cloning work on this.
class RefBase : public LifeHold {
public:
    RefBase() = default;
    explicit RefBase(Object* o) { Reset(o); }

    Object* GetObject() const { return life_ ? life_->target : nullptr; }
    void Reset(Object* o = nullptr) {
        LifeBlock* next = o ? o->Life() : nullptr;
        LifeBlock::Retain(next);
        LifeBlock::Release(std::exchange(life_, next));
    }
    explicit operator bool() const { return GetObject() != nullptr; }
    // True if a target was set, even if it has since been destroyed.
    bool WasSet() const { return life_ != nullptr; }
    // True if this Ref was taken on the object whose life block is given: a compare without
    // reading the block, for scans of long lists.
    bool SharesLife(const LifeBlock* life) const { return life_ == life; }
};

// A life block for something that is not a scene object (an event listener): the owner makes
// it and calls MarkGone when it goes; copies held elsewhere then read Gone(). Copies share
// one block, as Refs do.
class LifeToken : public LifeHold {
public:
    static LifeToken Make();
    void MarkGone() {
        if (life_) life_->target = nullptr;
    }
    // Never made, marked gone, or reset.
    bool Gone() const { return !life_ || !life_->target; }
    bool Made() const { return life_ != nullptr; }
    void Reset() { LifeBlock::Release(std::exchange(life_, nullptr)); }
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(static_cast<Object*>(target)) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    Ref& operator=(T* target) {
        Reset(static_cast<Object*>(target));
        return *this;
    }
};

}  // namespace crowdrun
