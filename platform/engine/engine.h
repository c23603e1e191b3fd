#pragma once
// The engine: owns the scene objects, runs the frame loop, keeps the clocks. Routines and
// delayed calls are the scheduler's (platform/time/scheduler.h), scene switching the scene
// loader's (platform/scene/scene_loader.h); the engine runs them at their stages.
//
// [SECTION] Frame order. One call of RunFrame(dt) does, in this order:
//   1. messages      main-thread dispatcher actions, then texts queued for named objects
//                    (the Android side's messages arrive here, between frames)
//   2. fixed steps   as many as the scaled time owes: OnFixedUpdate, then the physics step
//   3. starts        OnStart of behaviours that have not started and are enabled
//   4. updates       OnUpdate; then systems' Update (tweens)
//   5. routines      resumable routines, then delayed calls by name that are due
//   6. late updates  OnLateUpdate; then systems' LateUpdate (rendering reads the frame here)
//   7. destruction   objects and components destroyed this frame (OnDisable, OnDestroy)
//   8. scene switch  a requested scene load completes or advances
// Time advances at the start of the frame. Headless runs pass a fixed dt; the desktop passes
// the measured one. Everything here runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/scene/component_index.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/dispatcher.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace crowdrun {

// An engine-wide service stepped by the frame loop (physics, tweens, rendering, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void FixedStep(float /*fixedDt*/) {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Called when the engine shuts down, before objects are destroyed.
    virtual void Shutdown() {}
    // The application went to the background (true) or came back (false), before behaviours
    // hear of it.
    virtual void ApplicationPause(bool /*paused*/) {}
};

struct EngineConfig {
    float fixedDeltaTime = 0.02f;
    int maxFixedStepsPerFrame = 8;
    // Largest scaled delta a frame may have; a hitch never moves the game further.
    float maximumDeltaTime = 1.0f / 3.0f;
    std::shared_ptr<Clock> clock;  // null: a manual clock driven by RunFrame
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; game code reaches time, scenes and objects through it.
    static Engine& Current();
    static Engine* TryCurrent();

    // [SECTION] Running frames.
    void RunFrame(float unscaledDt);
    // Desktop: one frame with the time measured by the clock since the last one.
    void RunFrameFromClock();
    // Runs frames of `frameDt` (the last one shorter) until exactly `seconds` have passed.
    void Advance(float seconds, float frameDt = 1.0f / 60.0f);
    // Runs `n` frames of `frameDt`.
    void RunFrames(int n, float frameDt = 1.0f / 60.0f);

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Clock& clock() { return *clock_; }

    // [SECTION] Application.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // The engine's own instance of a system type, made on first use and stepped by the
    // frame loop; it outlives every object, so OnDestroy hooks may still reach it.
    template <class T>
    T& System() {
        if (T* known = FindSystem<T>()) return *known;
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        ownedSystems_.push_back(std::move(owned));
        AddSystem(&ref);
        KnownSystem(SystemKey<T>()) = &ref;
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        // Systems stay until the engine goes, so the first one found for a type is kept: every
        // renderer and collider asks on enable.
        void*& known = KnownSystem(SystemKey<T>());
        if (known) return static_cast<T*>(known);
        for (auto& s : ownedSystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                known = t;
                return t;
            }
        return nullptr;
    }

    // [SECTION] Objects.
    GameObject* CreateObject(std::string name, Transform* parent);
    GameObject* CreateObject(const SharedName& name, Transform* parent);
    // Deferred: takes effect in the destruction stage of this frame (or after `delay` seconds
    // of scaled time).
    void Destroy(GameObject* obj, float delay = 0);
    void Destroy(Component* c, float delay = 0);
    // At once; only for engine code and tests that know nothing holds the object.
    void DestroyImmediate(GameObject* obj);

    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);

    // Active object by name, or by path "Canvas/WinPanel" ("/Canvas/WinPanel" from a root).
    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Every object in the loaded scenes, depth-first in hierarchy order.
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    size_t ObjectCount() const { return objects_.size(); }
    // Of `candidates`, the one a walk over the scene (as ForEachObject goes) would meet
    // first: the earliest in hierarchy order, then in its object's component order. Null if
    // none would be met at all.
    Component* FirstInHierarchy(const std::vector<Component*>& candidates,
                                bool includeInactive) const;
    static constexpr size_t kIndexedLookupLimit = 64;
    // Of `candidates`, those a walk over the scene (as ForEachObject goes) meets, in the order
    // it meets them: hierarchy order, then each object's component order. Stops after `limit`.
    // Looks only at the candidates' objects, their ancestors and those ancestors' children.
    std::vector<Component*> InHierarchyOrder(std::vector<Component*> candidates,
                                             bool includeInactive, size_t limit = SIZE_MAX) const;

    // [SECTION] Scenes.
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    // Moves a root object into the persistent scene, which every load keeps.
    void MarkPersistent(GameObject& obj);
    SceneLoader& sceneLoader() { return loader_; }
    // Loads the scene now, outside the frame loop (start-up).
    bool LoadSceneNow(int buildIndex) { return loader_.LoadNow(buildIndex); }
    // See SceneLoader::SetFailureHandler.
    void SetLoadFailureHandler(SceneLoader::FailureHandler handler) {
        loader_.SetFailureHandler(std::move(handler));
    }

    // Routines and delayed calls.
    Scheduler& scheduler() { return scheduler_; }

    MainThreadDispatcher& dispatcher() { return dispatcher_; }
    ExternalMessageQueue& externalMessages() { return external_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class ConstructionScope;
    friend class SceneLoader;
    friend class PrefabBuilder;  // builds prefab templates outside every scene and batch

    struct TimedDestroy {
        RefBase target;
        bool isObject;
        double due;
    };
    void AddSystem(EngineSystem* system);
    // A small number per system type asked for, for the cache of System/FindSystem.
    static size_t NewSystemKey();
    template <class T>
    static size_t SystemKey() {
        static const size_t key = NewSystemKey();
        return key;
    }
    void*& KnownSystem(size_t key) const {
        if (key >= knownSystems_.size()) knownSystems_.resize(key + 1, nullptr);
        return knownSystems_[key];
    }

    // ForEachObject's walk without a std::function per object; `visit` returns true to stop
    // it, and then so does the walk.
    template <class Visit>
    bool WalkObjects(GameObject& o, bool includeInactive, Visit& visit) const;

    // Lifecycle plumbing (engine.cpp / lifecycle.cpp).
    void Refresh(Component& c);
    void RefreshTree(GameObject& root);
    void AddUpdatable(Component& b);
    void RemoveUpdatable(Component& b);
    void QueueStart(Component& b);
    void MarkDestroying(GameObject& obj);
    void DestroyNow(GameObject& obj);
    void DestroyComponentNow(Component& c);
    void FreeTree(GameObject& root);
    void FinishDetached(std::vector<Ref<GameObject>>& batch);
    void UnregisterObject(GameObject* obj);
    // Copies a tree, recording each original object and component with its copy (clone.cpp).
    struct CloneRecord;
    GameObject* CloneTree(const GameObject& original, Transform* parent, CloneRecord& record);
    // Instantiate's work inside a construction scope the caller holds.
    GameObject* CopyTree(const GameObject& original, Transform* parent);

    void StageMessages();
    void StageFixed(float scaledDt);
    void StageStarts();
    void StageUpdates();
    void StageLateUpdates();
    void StageDestruction();

    EngineConfig config_;
    std::shared_ptr<Clock> clock_;
    ManualClock* manualClock_ = nullptr;
    double lastClock_ = 0;
    TimeState time_;
    double fixedAccumulator_ = 0;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool inFrame_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    // While destruction hooks run, objects freed at once keep their memory here, so that the
    // walk over their tree can tell them gone by their registry slot.
    struct FreeHold {
        explicit FreeHold(Engine& e);
        ~FreeHold();
        Engine& engine_;
    };
    int freeHolds_ = 0;
    std::vector<std::unique_ptr<GameObject>> heldFrees_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    Scene* creationScene_ = nullptr;  // where new roots go while a scene is being built
    std::vector<GameObject*>* constructionBatch_ = nullptr;
    std::vector<GameObject*> spareBatch_;  // an emptied scope's list, for the next scope
    // The last template name given "(Clone)" and the result: a crowd copies one template.
    SharedName lastCloned_, lastCloneName_;

    std::vector<Component*> updatables_;
    // By the same index: the hooks each one's type declares, read without touching it.
    std::vector<uint8_t> updateHooks_;
    size_t updatableHoles_ = 0;
    std::vector<Component*> pendingStarts_;
    std::vector<GameObject*> pendingDestroyObjects_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<Ref<GameObject>>* detachBatch_ = nullptr;  // while a batch of them goes
    std::vector<TimedDestroy> timedDestroys_;

    Scheduler scheduler_{time_};
    SceneLoader loader_{*this};

    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    mutable std::vector<void*> knownSystems_;  // by SystemKey: the system of that type
    MainThreadDispatcher dispatcher_;
    ExternalMessageQueue external_;
};

// Builds objects dormant and brings them to life together when the scope ends, so that
// every reference between them is set before any OnCreate runs. Scene loads and Instantiate
// use it; a scene file reader may too.
class ConstructionScope {
public:
    explicit ConstructionScope(Engine& engine);
    ~ConstructionScope();  // brings the built objects to life
    // Destroys everything built so far without running any lifecycle hook.
    void Abandon();
    const std::vector<GameObject*>& Built() const { return built_; }

private:
    void GiveBackList();  // empties the list and leaves it to the engine for the next scope

    Engine& engine_;
    std::vector<GameObject*> built_;
    std::vector<GameObject*>* previous_;
    bool abandoned_ = false;
};

namespace engine_detail {
template <class T>
T* AsType(Component* c) {
    // The index lists only components that are a T, so a plain downcast is enough.
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}
}  // namespace engine_detail

// Both lookups go through the component index. Transform (and Component, its base) sits on
// every object: those walk the scene.
template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    if constexpr (!std::is_base_of_v<T, Transform>) {
        std::vector<Component*> candidates;
        // Few candidates: compare their places. A type on every runner: the walk over just
        // their branches, up to the first one met.
        if (ComponentIndex::Collect<T>(candidates, kIndexedLookupLimit))
            return engine_detail::AsType<T>(FirstInHierarchy(candidates, includeInactive));
        candidates.clear();
        ComponentIndex::Collect<T>(candidates, SIZE_MAX);
        std::vector<Component*> first = InHierarchyOrder(std::move(candidates), includeInactive, 1);
        return first.empty() ? nullptr : engine_detail::AsType<T>(first.front());
    } else {
        T* found = nullptr;
        ForEachObject(
            [&](GameObject& o) {
                if (!found)
                    if (T* t = o.GetComponent<T>()) found = t;
            },
            includeInactive);
        return found;
    }
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    if constexpr (!std::is_base_of_v<T, Transform>) {
        std::vector<Component*> candidates;
        ComponentIndex::Collect<T>(candidates, SIZE_MAX);
        std::vector<Component*> met = InHierarchyOrder(std::move(candidates), includeInactive);
        out.reserve(met.size());
        for (Component* c : met) out.push_back(engine_detail::AsType<T>(c));
    } else {
        ForEachObject(
            [&](GameObject& o) {
                for (T* t : o.GetComponents<T>()) out.push_back(t);
            },
            includeInactive);
    }
    return out;
}

// Short forms for game code.
inline void Destroy(GameObject* obj, float delay = 0) {
    Engine::Current().Destroy(obj, delay);
}
inline void Destroy(Component* c, float delay = 0) {
    Engine::Current().Destroy(c, delay);
}
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject& original, Vec3 pos, Quat rot,
                               Transform* parent = nullptr) {
    return Engine::Current().Instantiate(original, pos, rot, parent);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}

}  // namespace crowdrun
