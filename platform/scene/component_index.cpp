#include "platform/scene/component_index.h"

#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/scene/component.h"
#include "platform/scene/pointer_slots.h"

namespace crowdrun {
namespace {

// The bucket of each type, by type name: two type_info objects of one type (possible across
// shared libraries) still share their bucket.
std::unordered_map<std::type_index, uint32_t>& BucketOfType() {
    static std::unordered_map<std::type_index, uint32_t> map;
    return map;
}

// In front of that map, the bucket of each type_info object seen, by its address: a copied
// runner adds several components, and hashing each type's name every time showed in the frame
// that spawns a crowd.
PointerSlots& KnownTypes() {
    static PointerSlots table;
    return table;
}

}  // namespace

std::vector<ComponentIndex::Bucket>& ComponentIndex::Buckets() {
    static std::vector<Bucket> buckets;
    return buckets;
}

uint32_t ComponentIndex::BucketFor(const std::type_info& type) {
    PointerSlots& known = KnownTypes();
    if (const uint32_t bucket = known.Find(&type); bucket != PointerSlots::kNone) return bucket;
    auto& buckets = Buckets();
    auto [it, made] =
        BucketOfType().try_emplace(std::type_index(type), static_cast<uint32_t>(buckets.size()));
    if (made) buckets.emplace_back();
    known.Set(&type, it->second);
    return it->second;
}

void ComponentIndex::Add(Component& c) {
    if (c.indexSlot_ >= 0) return;
    Place(c, BucketFor(typeid(c)));
}

void ComponentIndex::AddCopyOf(Component& c, const Component& original) {
    if (c.indexSlot_ >= 0) return;
    Place(c, original.indexSlot_ >= 0 ? original.indexBucket_ : BucketFor(typeid(c)));
}

void ComponentIndex::Place(Component& c, uint32_t bucket) {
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
