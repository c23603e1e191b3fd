#include "platform/scene/component_index.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/scene/component.h"

namespace crowdrun {
namespace {

std::unordered_map<std::type_index, uint32_t>& BucketOfType() {
    static std::unordered_map<std::type_index, uint32_t> map;
    return map;
}

}  // namespace

std::vector<ComponentIndex::Bucket>& ComponentIndex::Buckets() {
    static std::vector<Bucket> buckets;
    return buckets;
}

void ComponentIndex::Add(Component& c) {
    if (c.indexSlot_ >= 0) return;
    auto& buckets = Buckets();
    auto [it, made] = BucketOfType().try_emplace(std::type_index(typeid(c)),
                                                 static_cast<uint32_t>(buckets.size()));
    if (made) buckets.emplace_back();
    Bucket& b = buckets[it->second];
    c.indexBucket_ = it->second;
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
