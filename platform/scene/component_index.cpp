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

// In front of that map, the bucket of each type_info object seen, by its address, in an
// open-addressed table: a copied runner adds several components, and hashing each type's
// name every time showed in the frame that spawns a crowd. Once the table is three quarters
// full, further types go to the map alone.
struct TypeSlot {
    const std::type_info* type = nullptr;
    uint32_t bucket = 0;
};
constexpr size_t kTypeSlots = 1024;  // a power of two, well above the number of types

struct TypeSlots {
    std::array<TypeSlot, kTypeSlots> slots;
    size_t used = 0;
};

TypeSlots& KnownTypes() {
    static TypeSlots table;
    return table;
}

size_t HomeOf(const std::type_info* type) {
    const uint64_t bits = reinterpret_cast<uintptr_t>(type);
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 54);  // top 10 bits
}

}  // namespace

std::vector<ComponentIndex::Bucket>& ComponentIndex::Buckets() {
    static std::vector<Bucket> buckets;
    return buckets;
}

uint32_t ComponentIndex::BucketFor(const std::type_info& type) {
    TypeSlots& known = KnownTypes();
    size_t i = HomeOf(&type);
    for (; known.slots[i].type; i = (i + 1) % kTypeSlots)
        if (known.slots[i].type == &type) return known.slots[i].bucket;
    auto& buckets = Buckets();
    auto [it, made] =
        BucketOfType().try_emplace(std::type_index(type), static_cast<uint32_t>(buckets.size()));
    if (made) buckets.emplace_back();
    if (known.used < kTypeSlots / 4 * 3) {
        known.slots[i] = TypeSlot{&type, it->second};
        ++known.used;
    }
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
