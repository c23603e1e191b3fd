#pragma once
// The one guard around every call into game code: hooks of components, delayed calls and
// routines, tween callbacks, UI event handlers, physics contacts and dispatched actions. An
// error the call raises is logged as "<what was called>: <error>" and goes no further, so
// one faulty piece of game code never stops the frame for the others.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/log/log.h"
#include "platform/scene/component.h"

namespace crowdrun {

// Runs `f`; `describe()` names what was called, and is only asked when something was thrown.
// False if `f` threw.
template <class Describe, class F>
bool GuardedCall(Describe&& describe, F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string(describe()) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string(describe()));
    }
    return false;
}

// One hook of a component, named "exception in <Type>.<hook>".
template <class F>
bool GuardedCall(const Component& c, std::string_view hook, F&& f) {
    return GuardedCall(
        [&] { return std::string("exception in ") + c.TypeName() + "." + std::string(hook); },
        std::forward<F>(f));
}

}  // namespace crowdrun
