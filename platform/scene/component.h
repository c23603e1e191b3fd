#pragma once
// Components and behaviours: the lifecycle, written once.
//
// Lifecycle of a component (engine components such as colliders use the same hooks):
//   OnCreate      once, when the component first exists on an object that is active in the
//                 hierarchy: at AddComponent, at the end of a scene load or Instantiate (after
//                 every reference in the new objects is set), or when its object is first
//                 activated. Runs even if the component is disabled.
//   OnEnable      each time it becomes enabled and active in the hierarchy (after OnCreate).
//   OnStart       behaviours only; once, before the behaviour's first OnUpdate, at the "starts"
//                 stage of the next frame step; skipped while disabled and run once enabled.
//   OnUpdate      behaviours only; each frame while enabled and active.
//   OnLateUpdate  behaviours only; each frame after every OnUpdate, routine and delayed call.
//   OnFixedUpdate behaviours only; at each fixed step, before the physics step.
//   OnDisable     when it stops being enabled and active, and before OnDestroy.
//   OnDestroy     once, at destruction (deferred to the end of the frame), only if OnCreate ran.
//   OnApplicationPause(paused) on every enabled active behaviour when the app pauses/resumes.
// Deactivating an object also stops the routines of its behaviours. The frame order is in
// platform/engine/engine.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/scene/fields.h"
#include "platform/scene/methods.h"
#include "platform/scene/object.h"

namespace crowdrun {

class GameObject;
class Transform;
class Collider;
struct Collision;
class IRoutine;
class RoutineHandle;

// Which of a behaviour's per-frame hooks its type declares (kHook... bits). The engine calls
// only those: the ones Behaviour itself has are empty, and a crowd of runners whose
// behaviours have no OnUpdate would otherwise make thousands of empty calls a frame.
enum FrameHook : uint8_t {
    kHookUpdate = 1,
    kHookLateUpdate = 2,
    kHookFixedUpdate = 4,
    kAllFrameHooks = kHookUpdate | kHookLateUpdate | kHookFixedUpdate,
};

namespace component_detail {
template <class T>
constexpr uint8_t FrameHooksOf();
}

// Declares the type's name and a factory for it; put it in the public part of every
// concrete component class.
#define CROWDRUN_COMPONENT(T)                                               \
public:                                                                     \
    static constexpr const char* kTypeName = #T;                            \
    const char* TypeName() const override {                                 \
        return kTypeName;                                                   \
    }                                                                       \
    std::unique_ptr<::crowdrun::Component> NewOfSameType() const override { \
        return std::make_unique<T>();                                       \
    }                                                                       \
    size_t SizeOfType() const override {                                    \
        return sizeof(T);                                                   \
    }                                                                       \
    uint8_t FrameHooks() const override {                                   \
        return ::crowdrun::component_detail::FrameHooksOf<T>();             \
    }

class Component : public Object {
public:
    static constexpr const char* kTypeName = "Component";
    ~Component() override;

    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> NewOfSameType() const = 0;
    // sizeof the concrete type: the bytes its fields live in.
    virtual size_t SizeOfType() const = 0;
    // The per-frame hooks the type declares; every one unless the type says otherwise.
    virtual uint8_t FrameHooks() const { return kAllFrameHooks; }
    // Scene-data fields; see fields.h.
    virtual void Fields(FieldVisitor&) {}
    // Methods reachable by name (delayed calls, messages); see methods.h.
    virtual void DeclareMethods(MethodTable&) {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool IsBeingDestroyed() const { return destroying_; }

    template <class T>
    T* GetComponent() const;

    // Lifecycle hooks; see the table above.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks, delivered to every component of both objects.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    bool IsBehaviour() const { return isBehaviour_; }

protected:
    Component() = default;
    // The fields below interleave their access sections so that they pack without holes:
    // every runner carries several components.
    bool isBehaviour_ = false;

private:
    friend class GameObject;
    friend class Engine;
    friend class Scheduler;  // routine counts
    friend class ComponentIndex;

    bool enabled_ = true;
    bool created_ = false;        // OnCreate ran
    bool enabledActive_ = false;  // OnEnable ran without a matching OnDisable
    bool destroying_ = false;

protected:
    // Behaviour bookkeeping kept here so the engine can reach it without casts.
    bool started_ = false;
    bool startQueued_ = false;

private:
    GameObject* gameObject_ = nullptr;
    int32_t indexSlot_ = -1;  // place in ComponentIndex, -1 while not on an object

protected:
    int32_t updateSlot_ = -1;
    int32_t routineCount_ = 0;

private:
    uint32_t indexBucket_ = 0;
};

class Behaviour : public Component {
public:
    static constexpr const char* kTypeName = "Behaviour";
    Behaviour() { isBehaviour_ = true; }

    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Delayed call by name on the scaled clock. Each call schedules its own; pending calls die
    // with this behaviour. Unknown names log an error and schedule nothing.
    void Invoke(std::string_view method, float delaySeconds);
    // Repeating delayed call: first after `delay`, then every `rate` seconds.
    void InvokeRepeating(std::string_view method, float delaySeconds, float rateSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Routines: the first step runs now; later steps once per frame. See routine.h.
    RoutineHandle StartCoroutine(std::unique_ptr<IRoutine> routine);
    RoutineHandle StartCoroutine(IRoutine* routine);  // not owned; must outlive the routine
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    bool started() const { return started_; }

private:
    friend class Engine;
};

namespace component_detail {
// A hook the type declares, itself or in a base below Behaviour, has that class in its
// member pointer's type; one it only inherits from Behaviour has Behaviour there. The hooks
// are public in Behaviour, and overriders keep them public.
template <class T>
constexpr uint8_t FrameHooksOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        using Inherited = void (Behaviour::*)();
        uint8_t hooks = 0;
        if (!std::is_same_v<decltype(&T::OnUpdate), Inherited>) hooks |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::OnLateUpdate), Inherited>) hooks |= kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::OnFixedUpdate), Inherited>) hooks |= kHookFixedUpdate;
        return hooks;
    }
}
}  // namespace component_detail

}  // namespace crowdrun
