// Instantiate: copies an object tree and brings the copy to life. References between the
// copied objects and components are pointed at their copies; references to anything outside
// the tree stay as they are.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/component_index.h"

namespace crowdrun {

// What one copy made: every original object, transform and component with its copy (to point
// references at the copies), and the component pairs whose fields are still to be copied.
// A crowd copies the same small template thousands of times a frame, so the lists are kept
// and reused rather than allocated per copy.
struct Engine::CloneRecord {
    using Pair = std::pair<Object*, Object*>;
    std::vector<Pair> map;
    std::vector<std::pair<Component*, Component*>> components;
    bool sorted = false;
    bool busy = false;

    // Small trees are searched in order; larger ones once sorted, by halving.
    static constexpr size_t kLinearLookup = 16;

    void Clear() {
        map.clear();
        components.clear();
        sorted = false;
    }
    void Index() {
        sorted = map.size() > kLinearLookup;
        if (sorted) std::sort(map.begin(), map.end());
    }
    Object* CopyOf(Object* o) const {
        if (!sorted) {
            for (const Pair& p : map)
                if (p.first == o) return p.second;
            return o;
        }
        auto it = std::lower_bound(map.begin(), map.end(), Pair(o, nullptr));
        return (it != map.end() && it->first == o) ? it->second : o;
    }
};

GameObject* Engine::CloneTree(const GameObject& original, Transform* parent, CloneRecord& record) {
    GameObject* copy = CreateObject(original.name_, parent);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    record.map.emplace_back(const_cast<GameObject*>(&original), copy);
    record.map.emplace_back(const_cast<Transform*>(&original.transform_), &copy->transform_);
    copy->components_.reserve(original.components_.size());
    for (auto& c : original.components_) {
        auto clone = c->NewOfSameType();
        clone->enabled_ = c->enabled_;
        clone->gameObject_ = copy;
        record.map.emplace_back(c.get(), clone.get());
        record.components.emplace_back(c.get(), clone.get());
        ComponentIndex::AddCopyOf(*clone, *c);
        copy->components_.push_back(std::move(clone));
    }
    if (!original.transform_.children_.empty())
        copy->transform_.children_.reserve(original.transform_.children_.size());
    for (Transform* child : original.transform_.children_)
        CloneTree(child->gameObject(), &copy->transform_, record);
    return copy;
}

GameObject* Engine::CopyTree(const GameObject& original, Transform* parent) {
    // Nothing below runs a hook, so the shared record is free again before anything could
    // copy another tree; the local one covers a copy made while it is taken all the same.
    thread_local CloneRecord shared;
    CloneRecord local;
    CloneRecord& record = shared.busy ? local : shared;
    record.busy = true;
    record.Clear();
    GameObject* copy = CloneTree(original, parent, record);
    if (!copy->name_.SameAs(lastCloned_)) {
        lastCloned_ = copy->name_;
        lastCloneName_ = copy->name_;
        lastCloneName_ += "(Clone)";
    }
    copy->name_ = lastCloneName_;
    record.Index();
    RefRemap remap = [](Object* o, void* ctx) -> Object* {
        return static_cast<const CloneRecord*>(ctx)->CopyOf(o);
    };
    for (auto& [from, to] : record.components) CopyFields(*from, *to, remap, &record);
    record.busy = false;
    return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    ConstructionScope scope(*this);
    return CopyTree(original, parent);
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    // Place the copy before it comes to life, so OnCreate sees its final position.
    ConstructionScope scope(*this);
    GameObject* copy = CopyTree(original, parent);
    copy->transform_.SetPosition(position);
    copy->transform_.SetRotation(rotation);
    return copy;
}

}  // namespace crowdrun
