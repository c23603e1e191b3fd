#pragma once
// GameObject: a named, tagged scene object with one transform and an ordered component list.
// Objects are owned by the engine; hold them through Ref<GameObject> across frames.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/block_pool.h"
#include "platform/scene/component.h"
#include "platform/scene/shared_name.h"
#include "platform/scene/transform.h"

namespace crowdrun {

class Scene;

class GameObject : public Object {
public:
    static constexpr const char* kTypeName = "GameObject";

    // Makes an active object at the root of the active scene (or under `parent`).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_.str(); }
    void SetName(std::string_view n) { name_ = SharedName(n); }
    const std::string& tag() const { return *tag_; }
    void SetTag(std::string t) { tag_ = &InternTag(std::move(t)); }
    bool CompareTag(std::string_view t) const { return *tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Scene* scene() const;
    bool IsBeingDestroyed() const { return destroying_; }

    // Components.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AddComponentInstance(std::move(c));
        return raw;
    }
    Component* AddComponentInstance(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_base_of_v<T, Transform>) {
            return const_cast<Transform*>(&transform_);
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first over this object and its descendants; inactive ones only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    Component* GetComponentByTypeName(std::string_view typeName) const;
    using ComponentList =
        std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }

    // Calls the named method on every behaviour of this object that has it; logs an error if
    // none has. `text` is passed to methods that take a text.
    bool SendMessage(std::string_view method, const std::string* text = nullptr);
    bool SendMessage(std::string_view method, const std::string& text) {
        return SendMessage(method, &text);
    }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class ConstructionScope;
    friend class SceneLoader;
    friend class PrefabBuilder;  // prefab templates: dormant roots that belong to no scene

    GameObject();

    // Fields ordered to pack: a crowd holds one object per runner.
    SharedName name_;
    // Tags are few and shared by many objects (every runner is "man"): one copy of each.
    static const std::string& InternTag(std::string tag);
    static const std::string& Untagged();
    const std::string* tag_ = &Untagged();
    Scene* scene_ = nullptr;  // for roots; children follow their root
    int layer_ = 0;
    int32_t registrySlot_ = -1;
    bool activeSelf_ = true;
    bool destroying_ = false;
    // Built but not yet brought to life: scene loads and Instantiate build whole trees first,
    // then run OnCreate/OnEnable in hierarchy order. Prefab templates stay dormant forever.
    bool dormant_ = false;
    // Destroyed, its hooks run, waiting to leave its parent with the rest of its batch.
    bool detachQueued_ = false;
    Transform transform_;
    ComponentList components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    auto mine = GetComponents<T>();
    out.insert(out.end(), mine.begin(), mine.end());
    for (Transform* c : transform_.children()) {
        auto sub = c->gameObject().GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace crowdrun
