/*
 * Turns a handler set in the scene into a method call, and words the log lines for handlers and
 * listeners that fail. CheckPersistent and InvokePersistent share one lookup, so a check and a
 * call refuse for the same reasons. A handler that names a component is called through that type's
 * MethodTable under GuardedCall; one that names none goes out as a SendMessage on the target.
 */
#include "platform/ui/ui_event.h"

#include "platform/scene/methods.h"

namespace crowdrun::ui_event_detail {
namespace {

std::string Where(const RefBase& owner) {
    // An owner that is null or no Component gets the plain "UI event" label.
    auto* c = dynamic_cast<Component*>(owner.GetObject());
    if (!c) return "UI event";
    return std::string(c->TypeName()) + " on " + c->transform().Path();
}

std::string Label(const PersistentCall& call) {
    return (call.component.empty() ? std::string("*") : call.component) + "." + call.method;
}

// The component and method a call reaches, or why it reaches nothing.
struct Resolved {
    GameObject* target = nullptr;
    Component* component = nullptr;
    const MethodEntry* method = nullptr;
    std::string error;
};

// Stops at the first failure, so error holds one reason. An empty error with a null component
// means a call by SendMessage.
Resolved Resolve(const PersistentCall& call) {
    Resolved r;
    r.target = call.target.Get();
    if (!r.target) {
        r.error = call.target.WasSet() ? "its target was destroyed" : "it has no target";
        return r;
    }
    if (call.method.empty()) {
        r.error = "it names no method";
        return r;
    }
    if (call.component.empty()) return r;  // SendMessage reports a missing receiver itself
    r.component = r.target->GetComponentByTypeName(call.component);
    if (!r.component) {
        r.error = "\"" + r.target->transform().Path() + "\" has no " + call.component;
        return r;
    }
    r.method = MethodTable::Of(*r.component).Find(call.method);
    if (!r.method) r.error = call.component + " has no method \"" + call.method + "\"";
    return r;
}

}  // namespace

std::string CheckPersistent(const PersistentCall& call) {
    Resolved r = Resolve(call);
    return r.error.empty() ? std::string() : "handler " + Label(call) + ": " + r.error;
}

void InvokePersistent(const PersistentCall& call, const std::string* eventText,
                      const RefBase& owner) {
    Resolved r = Resolve(call);
    if (!r.error.empty()) {
        Log::Error(Where(owner) + ": handler " + Label(call) + " not called: " + r.error);
        return;
    }
    // A non-empty argument wins over the event's text. With neither, text points at the empty
    // argument, so it is never null here.
    const std::string* text = (call.argument.empty() && eventText) ? eventText : &call.argument;
    if (!r.component) {
        r.target->SendMessage(call.method, text);
        return;
    }
    // A method that takes no text gets null even when the scene sets an argument.
    GuardedCall([&] { return Where(owner) + ": exception in handler " + Label(call); },
                [&] { r.method->call(*r.component, r.method->takesText ? text : nullptr); });
}

std::string ListenerLabel(const RefBase& owner) {
    return Where(owner) + ": exception in a listener";
}

}  // namespace crowdrun::ui_event_detail
