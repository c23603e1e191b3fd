/*
 * Puts into effect the changes to a scene object that reach beyond its own fields: creation,
 * activation, component attachment and calls by method name. Effective activity and the owning
 * scene are worked out by walking up the transform chain, so neither needs updating here when a
 * parent changes. The engine is told of a change only while the object is registered and not
 * dormant.
 */
#include "platform/scene/game_object.h"

#include <unordered_set>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/component_index.h"
#include "platform/scene/guarded_call.h"

namespace crowdrun {

GameObject::GameObject() {
    transform_.gameObject_ = this;
}

// Returns a reference into a node-based set that is never erased from, so the address stays valid
// through later inserts and objects can hold it as a plain pointer.
const std::string& GameObject::InternTag(std::string tag) {
    static std::unordered_set<std::string> tags;
    return *tags.insert(std::move(tag)).first;
}

const std::string& GameObject::Untagged() {
    static const std::string& untagged = InternTag("Untagged");
    return untagged;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
        if (!t->gameObject_->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (dormant_ || registrySlot_ < 0) return;
    // Under an inactive parent the effective state is false before and after the flip, so there is
    // nothing to refresh.
    if (transform_.parent_ && !transform_.parent_->gameObject().activeInHierarchy()) return;
    Engine::Current().RefreshTree(*this);
}

Scene* GameObject::scene() const {
    const Transform* t = &transform_;
    while (t->parent_) t = t->parent_;
    return t->gameObject_->scene_;
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
    if (dynamic_cast<Transform*>(c.get())) {
        Log::Error("\"" + name() + "\" already has its Transform");
        return nullptr;
    }
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    ComponentIndex::Add(*raw);
    if (destroying_) raw->destroying_ = true;
    if (!dormant_ && registrySlot_ >= 0) Engine::Current().Refresh(*raw);
    return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    // The transform is a direct member, not an entry in components_, so the loop would miss it.
    if (typeName == Transform::kTypeName) return const_cast<Transform*>(&transform_);
    for (auto& c : components_)
        if (typeName == c->TypeName()) return c.get();
    return nullptr;
}

bool GameObject::SendMessage(std::string_view method, const std::string* text) {
    Ref<GameObject> self(this);
    // Receivers are gathered before any is called, as weak refs, because a called method may add
    // or destroy components and so upset a walk over components_.
    std::vector<Ref<Component>> targets;
    std::vector<const MethodEntry*> entries;
    for (auto& c : components_) {
        if (!c->IsBehaviour()) continue;
        if (const MethodEntry* e = MethodTable::Of(*c).Find(method)) {
            targets.emplace_back(c.get());
            entries.push_back(e);
        }
    }
    if (targets.empty()) {
        Log::Error("SendMessage " + std::string(method) + " has no receiver on \"" + name() + "\"");
        return false;
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        Component* c = targets[i].Get();
        // An earlier receiver may have destroyed this one.
        if (!c) continue;
        GuardedCall(*c, method, [&] { entries[i]->call(*c, text); });
    }
    return true;
}

}  // namespace crowdrun
