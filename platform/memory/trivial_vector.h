#pragma once
// TrivialVector: a list of trivially copyable values whose storage grows without copying.
//
// A crowd's lists (physics proxies and their sorted order, one entry per runner) grow by
// thousands in one frame when the crowd does. A std::vector copies itself into fresh memory
// at every growth, and each fresh page costs a fault on first write: on a 10,000-runner
// spawn those copies were a third of the frame's faults. Here a list of 64 KiB and more
// lives in pages of its own, and growing it moves those pages to a larger range of
// addresses: no copy, and only the new tail is ever faulted in. Smaller lists use the heap.
//
// Only what the engine's lists need: no iterators beyond pointers, no insert or erase in the
// middle. New entries from resize() are value-initialised, as std::vector's are.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace crowdrun {

namespace memory_detail {

// Storage and its real size in bytes; `mapped` says whether it has pages of its own.
struct Block {
    void* data = nullptr;
    size_t bytes = 0;
    bool mapped = false;
};
// A larger block (lists only grow) holding the first `keep` bytes of `old`; `old` is gone after.
Block Regrow(Block old, size_t keep, size_t bytes);
void Release(Block b);
// Bytes of all lists in pages of their own, which the heap's own figures leave out.
size_t MappedBytes();

}  // namespace memory_detail

template <class T>
class TrivialVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "TrivialVector moves its contents as bytes");

public:
    TrivialVector() = default;
    TrivialVector(const TrivialVector& o) { *this = o; }
    TrivialVector(TrivialVector&& o) noexcept
        : block_(std::exchange(o.block_, {})), size_(std::exchange(o.size_, 0)) {}
    TrivialVector& operator=(const TrivialVector& o) {
        if (this == &o) return *this;
        size_ = 0;
        reserve(o.size_);
        if (o.size_) std::memcpy(block_.data, o.block_.data, o.size_ * sizeof(T));
        size_ = o.size_;
        return *this;
    }
    TrivialVector& operator=(TrivialVector&& o) noexcept {
        if (this != &o) {
            memory_detail::Release(block_);
            block_ = std::exchange(o.block_, {});
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    ~TrivialVector() { memory_detail::Release(block_); }

    size_t size() const { return size_; }
    size_t capacity() const { return block_.bytes / sizeof(T); }
    bool empty() const { return size_ == 0; }
    T* data() { return static_cast<T*>(block_.data); }
    const T* data() const { return static_cast<const T*>(block_.data); }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void reserve(size_t n) {
        if (n > capacity())
            block_ = memory_detail::Regrow(block_, size_ * sizeof(T), n * sizeof(T));
    }
    void push_back(const T& v) {
        if (size_ == capacity()) reserve(size_ + size_ / 2 + 8);
        new (data() + size_) T(v);
        ++size_;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    void resize(size_t n) {
        if (n > size_) {
            reserve(n);
            for (size_t i = size_; i < n; ++i) new (data() + i) T();
        }
        size_ = n;
    }

private:
    memory_detail::Block block_;
    size_t size_ = 0;
};

}  // namespace crowdrun
