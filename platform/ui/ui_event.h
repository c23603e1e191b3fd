#pragma once
// UI events: the click of a button, the new value of a slider, toggle or input field.
//
// An event has two kinds of handlers:
//   persistent  set in the scene: {target object, component type, method name, argument},
//               called through the component type's MethodTable, so a scene file can wire
//               a button to "Player_increas_dec.loadRandScene" on an object of that scene;
//   runtime     added by code with AddListener, removed by the id it returned.
// Invoke calls the persistent handlers first, in their list order, then the runtime ones in
// the order they were added. It works on a snapshot: handlers added or removed by a handler
// take effect at the next invoke (a removed one still runs this time if it came later).
// A handler that throws is logged and the next one runs.
//
// Scene data, as a field of the owning component (e.g. Button's "onClick"):
//   "onClick": [ { "target": "/Crowd", "component": "Player_increas_dec",
//                  "method": "loadRandScene" } ]
// "target" is an object path like every reference ("." is the button's own object). An empty
// "component" sends the method to every behaviour of the target that has it (SendMessage).
// A method that takes a text gets "argument"; on events that carry a text (input fields)
// an empty "argument" passes the event's text instead. Persistent handlers are called even
// when their target is inactive, as scene wiring expects.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/guarded_call.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

struct PersistentCall {
    static constexpr const char* kTypeName = "PersistentCall";
    Ref<GameObject> target;
    std::string component;
    std::string method;
    std::string argument;

    void Fields(FieldVisitor& v) {
        v("target", target);
        v("component", component);
        v("method", method);
        v("argument", argument);
    }
};

namespace ui_event_detail {
// Calls one persistent handler; `eventText` is the event's own text, if it carries one.
// `owner` (may be null) names the event's component in error lines.
void InvokePersistent(const PersistentCall& call, const std::string* eventText,
                      const RefBase& owner);
// Empty when the handler can be called now; otherwise why not, in one line.
std::string CheckPersistent(const PersistentCall& call);
// What a listener of `owner`'s event that threw is called in the log.
std::string ListenerLabel(const RefBase& owner);
}  // namespace ui_event_detail

template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    // `owner` is the component that holds the event; it only names the event in log lines.
    explicit UiEvent(Component* owner = nullptr) : owner_(owner) {}
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    // 0 (with a warning) for an empty function.
    ListenerId AddListener(Handler handler) {
        if (!handler) {
            Log::Warning("UI event: an empty listener was not added");
            return 0;
        }
        ListenerId id = nextId_++;
        listeners_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    // False when no runtime listener has that id (already removed, or never added here).
    bool RemoveListener(ListenerId id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->id == id) {
                listeners_.erase(it);
                return true;
            }
        return false;
    }
    // Runtime listeners only: the handlers set in the scene stay.
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    std::vector<PersistentCall>& persistentCalls() { return persistent_; }
    const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
    size_t persistentCount() const { return persistent_.size(); }

    void Invoke(Args... args) {
        // Copies first: a handler may add, remove, or destroy this event's owner.
        std::vector<PersistentCall> calls = persistent_;
        std::vector<Listener> snapshot = listeners_;
        RefBase owner(owner_);
        for (const PersistentCall& c : calls) {
            if constexpr (sizeof...(Args) == 1 &&
                          (std::is_same_v<std::decay_t<Args>, std::string> && ...)) {
                const std::string* text = nullptr;
                ((text = &args), ...);
                ui_event_detail::InvokePersistent(c, text, owner);
            } else {
                ui_event_detail::InvokePersistent(c, nullptr, owner);
            }
        }
        for (const Listener& l : snapshot)
            GuardedCall([&] { return ui_event_detail::ListenerLabel(owner); },
                        [&] { (*l.handler)(args...); });
    }

private:
    struct Listener {
        ListenerId id;
        std::shared_ptr<Handler> handler;
    };
    std::vector<PersistentCall> persistent_;
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    Component* owner_;
};

}  // namespace crowdrun
