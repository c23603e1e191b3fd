/*
 * Connects components to their object and to the running engine. Questions about transform and tag
 * go to the owning game object, while delayed calls and routines go to the current engine's
 * scheduler with the behaviour as their owner. A delayed call first has its name looked up in a
 * method table shared by all components of the type, so an unknown name is reported at the call
 * and never reaches the scheduler.
 */
#include "platform/scene/component.h"

#include <mutex>
#include <unordered_map>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/component_index.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

// The index holds raw pointers, so the component must leave it before its memory goes. Removal
// uses the stored bucket and slot, as the derived part is already destroyed here and typeid would
// no longer give the concrete type.
Component::~Component() {
    ComponentIndex::Remove(*this);
}

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->CompareTag(t);
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an object, or on a dormant or unregistered one, only the flag changes.
    if (gameObject_ && !gameObject_->dormant_ && gameObject_->registrySlot_ >= 0)
        Engine::Current().Refresh(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabledActive_;
}

const MethodTable& MethodTable::Of(Component& c) {
    // Keyed by the type's name literal: one table per type, built on first use.
    static std::unordered_map<const char*, MethodTable> tables;
    auto it = tables.find(c.TypeName());
    if (it != tables.end()) return it->second;
    MethodTable t;
    c.DeclareMethods(t);
    // Rehashing an unordered_map doesn't move its elements, so returned references stay valid as
    // more types are added.
    return tables.emplace(c.TypeName(), std::move(t)).first->second;
}

void Behaviour::Invoke(std::string_view method, float delaySeconds) {
    InvokeRepeating(method, delaySeconds, 0);
}

void Behaviour::InvokeRepeating(std::string_view method, float delaySeconds, float rateSeconds) {
    const MethodEntry* e = MethodTable::Of(*this).Find(method);
    if (!e) {
        Log::Error(std::string("Invoke: ") + TypeName() + " has no method \"" +
                   std::string(method) + "\"");
        return;
    }
    Engine::Current().scheduler().ScheduleInvoke(this, e, delaySeconds, rateSeconds);
}

void Behaviour::CancelInvoke() {
    Engine::Current().scheduler().CancelInvokes(this, {});
}
void Behaviour::CancelInvoke(std::string_view method) {
    Engine::Current().scheduler().CancelInvokes(this, method);
}
bool Behaviour::IsInvoking(std::string_view method) const {
    return Engine::Current().scheduler().HasInvoke(this, method);
}

RoutineHandle Behaviour::StartCoroutine(std::unique_ptr<IRoutine> routine) {
    if (!gameObject().activeInHierarchy() || IsBeingDestroyed()) {
        Log::Error(std::string("routine not started: ") + TypeName() + " on \"" +
                   gameObject().name() + "\" is inactive");
        return {};
    }
    // Taken before the call: argument order is unspecified, and the move may empty `routine`
    // first.
    IRoutine* raw = routine.get();
    return Engine::Current().scheduler().StartRoutine(this, raw, std::move(routine));
}

RoutineHandle Behaviour::StartCoroutine(IRoutine* routine) {
    if (!gameObject().activeInHierarchy() || IsBeingDestroyed()) {
        Log::Error(std::string("routine not started: ") + TypeName() + " on \"" +
                   gameObject().name() + "\" is inactive");
        return {};
    }
    // The null owner leaves the routine's lifetime to the caller.
    return Engine::Current().scheduler().StartRoutine(this, routine, nullptr);
}

void Behaviour::StopCoroutine(const RoutineHandle& handle) {
    Engine::Current().scheduler().StopRoutine(handle);
}

void Behaviour::StopAllCoroutines() {
    if (routineCount_ > 0) Engine::Current().scheduler().StopRoutinesOf(this);
}

}  // namespace crowdrun
