// Instantiate: copies an object tree and brings the copy to life. References between the
// copied objects and components are pointed at their copies; references to anything outside
// the tree stay as they are.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/component_index.h"

namespace crowdrun {

GameObject* Engine::CloneTree(const GameObject& original, Transform* parent,
                              std::vector<std::pair<Object*, Object*>>& map) {
    GameObject* copy = CreateObject(original.name_, parent);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    map.emplace_back(const_cast<GameObject*>(&original), copy);
    map.emplace_back(const_cast<Transform*>(&original.transform_), &copy->transform_);
    copy->components_.reserve(original.components_.size());
    for (auto& c : original.components_) {
        auto clone = c->NewOfSameType();
        clone->enabled_ = c->enabled_;
        clone->gameObject_ = copy;
        map.emplace_back(c.get(), clone.get());
        ComponentIndex::Add(*clone);
        copy->components_.push_back(std::move(clone));
    }
    for (Transform* child : original.transform_.children_)
        CloneTree(child->gameObject(), &copy->transform_, map);
    return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    std::vector<std::pair<Object*, Object*>> map;
    map.reserve(8);
    GameObject* copy;
    {
        ConstructionScope scope(*this);
        copy = CloneTree(original, parent, map);
        copy->name_ += "(Clone)";
        std::sort(map.begin(), map.end());
        struct Ctx {
            std::vector<std::pair<Object*, Object*>>* map;
        } ctx{&map};
        RefRemap remap = [](Object* o, void* vctx) -> Object* {
            auto& m = *static_cast<Ctx*>(vctx)->map;
            auto it = std::lower_bound(m.begin(), m.end(),
                                       std::make_pair(o, static_cast<Object*>(nullptr)));
            return (it != m.end() && it->first == o) ? it->second : o;
        };
        for (auto& [from, to] : map) {
            auto* src = dynamic_cast<Component*>(from);
            if (!src || dynamic_cast<Transform*>(src)) continue;
            CopyFields(*src, *static_cast<Component*>(to), remap, &ctx);
        }
    }
    return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    // Place the copy before it comes to life, so OnCreate sees its final position.
    GameObject* copy;
    {
        ConstructionScope scope(*this);
        copy = Instantiate(original, parent);
        copy->transform_.SetPosition(position);
        copy->transform_.SetRotation(rotation);
    }
    return copy;
}

}  // namespace crowdrun
