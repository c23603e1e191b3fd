#pragma once
// Object: the base of scene objects and components, and Ref<T>, the weak handle to one.
//
// A Ref reads empty once its target has been destroyed (at the end of the frame in which
// Destroy was called, or at once for DestroyImmediate). Refs share one small life block per
// target, made the first time a Ref to it is taken, so objects nobody refers to pay nothing.
#include <memory>
#include <type_traits>

namespace crowdrun {

class Object;

struct LifeBlock {
    Object* target = nullptr;
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The shared life block behind every Ref to this object.
    const std::shared_ptr<LifeBlock>& Life();
    // The life block if a Ref to this object was ever taken, else null (and none is made).
    const LifeBlock* LifeIfAny() const { return life_.get(); }

private:
    std::shared_ptr<LifeBlock> life_;
};

// Untyped part of a Ref; scene files and cloning work on this.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* o) { Reset(o); }

    Object* GetObject() const { return life_ ? life_->target : nullptr; }
    void Reset(Object* o = nullptr) { life_ = o ? o->Life() : nullptr; }
    explicit operator bool() const { return GetObject() != nullptr; }
    // True if a target was set, even if it has since been destroyed.
    bool WasSet() const { return life_ != nullptr; }
    // True if this Ref was taken on the object whose life block is given: a compare without
    // reading the block, for scans of long lists.
    bool SharesLife(const LifeBlock* life) const { return life_.get() == life; }

private:
    std::shared_ptr<LifeBlock> life_;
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
