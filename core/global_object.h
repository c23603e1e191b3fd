#pragma once
// Plain (non-scene) singletons made on first use, and the registry that keeps them.
//
//     class EventManager : public GlobalObject<EventManager> { ... };
//     EventManager::Instance().DispatchClientEvent(...);
//
// Instance() never returns nothing: an empty slot builds a fresh T, runs its Init() and
// retains it with GlobalObjectManager. A global object lives while it is retained or held in
// its class's slot; GlobalObjectManager::Release() drops both.
#include <memory>
#include <vector>

#include "platform/scene/object.h"

namespace crowdrun {

class GameObject;

class IGlobalObject {
public:
    virtual ~IGlobalObject() = default;
    virtual void Active() = 0;
    virtual void Release() = 0;
};

class GlobalObjectManager {
public:
    GlobalObjectManager() = delete;

    // No duplicate check: retaining twice keeps two entries.
    static void Retain(std::shared_ptr<IGlobalObject> go);
    // Marks the object to survive scene loads, then keeps it until Release().
    static void Retain(GameObject* go);
    // Releases every retained global object, destroys every retained scene object, empties
    // the registry and unloads unused assets.
    static void Release();
    static void ResourcesCleanUp();

    static const std::vector<std::shared_ptr<IGlobalObject>>& RetainedGlobalObjects() {
        return _globalObjects;
    }
    // Retained scene objects that still exist, in order of retention.
    static std::vector<GameObject*> RetainedSceneObjects();

private:
    static inline std::vector<std::shared_ptr<IGlobalObject>> _globalObjects;
    static inline std::vector<Ref<GameObject>> _sceneObjects;
};

template <class T>
class GlobalObject : public IGlobalObject {
public:
    static T& Instance() {
        if (_instance) return *_instance;
        auto made = std::make_shared<T>();
        _instance = made;
        made->Init();
        GlobalObjectManager::Retain(made);
        return *made;
    }

    virtual void Init() {}
    void Active() override {}
    void Release() override {
        // A stale object (one already replaced in the slot) must not drop its successor.
        if (_instance.get() == static_cast<T*>(this)) _instance.reset();
    }

protected:
    GlobalObject() = default;

private:
    static inline std::shared_ptr<T> _instance;
};

}  // namespace crowdrun
