#pragma once
// Base of a behaviour that a scene holds once. Instance() finds the one in the loaded scenes
// or, failing that, logs "<T>is nothing" and makes a scene object named after T holding one.
// A second T destroys itself when created. The made object is not kept across scene loads.
//
//     class ToastMgr : public SingletonBehaviour<ToastMgr> {
//         CROWDRUN_COMPONENT(ToastMgr)
//     };
//
// The search counts behaviours on inactive objects too: a single-instance behaviour whose
// object is hidden is still the instance, and making a second one would break the rule.
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

template <class T>
class SingletonBehaviour : public Behaviour {
public:
    static T* Instance() {
        if (instance) return instance.Get();
        instance = Engine::Current().FindObjectOfType<T>(true);
        if (!instance) {
            Log::Error(std::string(T::kTypeName) + "is nothing");
            GameObject* go = GameObject::Create(T::kTypeName);
            T* made = go->AddComponent<T>();
            instance = made;
        }
        return instance.Get();
    }

    // True if this is the instance; otherwise destroys this behaviour and returns false.
    bool CheckInstance() {
        if (Instance() == this) return true;
        Destroy(this);
        return false;
    }

    // Subclasses that override this call it first.
    void OnCreate() override { CheckInstance(); }

private:
    static inline Ref<T> instance;
};

}  // namespace crowdrun
