#pragma once
// PointerSlots: pointer -> index, open addressing with linear probing, 12 bytes a place.
// The event bus keeps one per event type beside its listener list (a crowd registers every
// runner, so the node-per-entry of a std::unordered_map would cost about twice as much), and
// the component index one from type_info address to bucket.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace crowdrun {

class PointerSlots {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t Find(const void* key) const {
        if (!key || size_ == 0) return kNone;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return slots_[i];
            if (!keys_[i]) return kNone;
        }
    }
    // Sets the index of `key` (non-null), adding it if absent.
    void Set(const void* key, uint32_t slot) {
        if ((size_ + 1) * 8 > capacity() * 7) Grow();
        size_t i = Home(key);
        while (keys_[i] && keys_[i] != key) i = (i + 1) & mask_;
        if (!keys_[i]) ++size_;
        keys_[i] = key;
        slots_[i] = slot;
    }
    void Erase(const void* key) {
        if (!key || size_ == 0) return;
        size_t i = Home(key);
        while (keys_[i] != key) {
            if (!keys_[i]) return;
            i = (i + 1) & mask_;
        }
        // Backward shift: pull later members of the run into the hole, so no marker is left.
        for (size_t j = (i + 1) & mask_; keys_[j]; j = (j + 1) & mask_) {
            const size_t home = Home(keys_[j]);
            // Move j into i unless its home lies cyclically in (i, j].
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                keys_[i] = keys_[j];
                slots_[i] = slots_[j];
                i = j;
            }
        }
        keys_[i] = nullptr;
        --size_;
    }
    size_t size() const { return size_; }

private:
    size_t capacity() const { return keys_ ? mask_ + 1 : 0; }
    size_t Home(const void* key) const {
        const auto h =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & mask_;
    }
    void Grow() {
        const size_t oldCap = capacity();
        const size_t cap = oldCap ? oldCap * 2 : 16;
        std::unique_ptr<const void*[]> oldKeys = std::move(keys_);
        std::unique_ptr<uint32_t[]> oldSlots = std::move(slots_);
        keys_ = std::make_unique<const void*[]>(cap);  // value-initialised: all empty
        slots_ = std::make_unique_for_overwrite<uint32_t[]>(cap);
        mask_ = cap - 1;
        size_ = 0;
        for (size_t i = 0; i < oldCap; ++i)
            if (oldKeys[i]) Set(oldKeys[i], oldSlots[i]);
    }

    std::unique_ptr<const void*[]> keys_;
    std::unique_ptr<uint32_t[]> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace crowdrun
