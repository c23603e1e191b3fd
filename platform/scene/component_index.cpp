#include "platform/scene/component_index.h"

#include <array>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/scene/component.h"

namespace crowdrun {
namespace {

// The bucket of each type, by type name: two type_info objects of one type (possible across
// shared libraries) still share their bucket.
std::unordered_map<std::type_index, uint32_t>& BucketOfType() {
    static std::unordered_map<std::type_index, uint32_t> map;
    return map;
}

// In front of that map, the bucket of each type_info object seen, by its address: a copied
// runner adds several components, and hashing each type's name every time showed in the
// frame that spawns a crowd. A slot holds one type; a type whose slot is taken by another
// goes to the map as before.
struct TypeSlot {
    const std::type_info* type = nullptr;
    uint32_t bucket = 0;
};
constexpr size_t kTypeSlots = 256;

std::array<TypeSlot, kTypeSlots>& TypeSlots() {
    static std::array<TypeSlot, kTypeSlots> slots;
    return slots;
}

size_t SlotOf(const std::type_info* type) {
    const auto bits = reinterpret_cast<uintptr_t>(type);
    return ((bits >> 4) ^ (bits >> 12)) % kTypeSlots;
}

}  // namespace

std::vector<ComponentIndex::Bucket>& ComponentIndex::Buckets() {
    static std::vector<Bucket> buckets;
    return buckets;
}

uint32_t ComponentIndex::BucketFor(const std::type_info& type) {
    TypeSlot& slot = TypeSlots()[SlotOf(&type)];
    if (slot.type == &type) return slot.bucket;
    auto& buckets = Buckets();
    auto [it, made] =
        BucketOfType().try_emplace(std::type_index(type), static_cast<uint32_t>(buckets.size()));
    if (made) buckets.emplace_back();
    if (!slot.type) slot = TypeSlot{&type, it->second};
    return it->second;
}

void ComponentIndex::Add(Component& c) {
    if (c.indexSlot_ >= 0) return;
    const uint32_t bucket = BucketFor(typeid(c));
    Bucket& b = Buckets()[bucket];
    c.indexBucket_ = bucket;
    c.indexSlot_ = static_cast<int32_t>(b.items.size());
    b.items.push_back(&c);
}

void ComponentIndex::Remove(Component& c) {
    if (c.indexSlot_ < 0) return;
    Bucket& b = Buckets()[c.indexBucket_];
    const auto slot = static_cast<size_t>(c.indexSlot_);
    Component* last = b.items.back();
    b.items[slot] = last;
    last->indexSlot_ = static_cast<int32_t>(slot);
    b.items.pop_back();
    c.indexSlot_ = -1;
}

void ComponentIndex::Refresh(Query& q, Cast matches) {
    const auto& buckets = Buckets();
    for (; q.checked < buckets.size(); ++q.checked)
        q.undecided.push_back(static_cast<uint32_t>(q.checked));
    for (size_t i = 0; i < q.undecided.size();) {
        const Bucket& b = buckets[q.undecided[i]];
        if (b.items.empty()) {
            ++i;
            continue;
        }
        if (matches(b.items.front())) q.matches.push_back(q.undecided[i]);
        q.undecided[i] = q.undecided.back();
        q.undecided.pop_back();
    }
}

bool ComponentIndex::Gather(const Query& q, std::vector<Component*>& out, size_t limit) {
    const auto& buckets = Buckets();
    size_t total = out.size();
    for (uint32_t m : q.matches) total += buckets[m].items.size();
    if (total > limit) return false;
    for (uint32_t m : q.matches)
        out.insert(out.end(), buckets[m].items.begin(), buckets[m].items.end());
    return true;
}

}  // namespace crowdrun
