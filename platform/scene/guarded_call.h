#pragma once
// Runs one hook of a component: an error it raises is logged with the component and hook
// names and goes no further, so one faulty behaviour never stops the frame for the others.
#include <exception>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/scene/component.h"

namespace crowdrun {

template <class F>
void GuardedCall(const Component& c, std::string_view hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in ") + c.TypeName() + "." + std::string(hook) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("exception in ") + c.TypeName() + "." + std::string(hook));
    }
}

}  // namespace crowdrun
