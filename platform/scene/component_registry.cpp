/*
 * Keeps one process-wide table from type name to factory, guarded by a mutex. Registering a name
 * again replaces its factory, and names are listed in sorted order.
 */
#include "platform/scene/component_registry.h"

#include <map>
#include <mutex>

namespace crowdrun {
namespace {
struct Table {
    std::mutex mutex;
    std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
};
Table& T() {
    static Table t;
    return t;
}
}  // namespace

void ComponentRegistry::Add(std::string_view typeName, Factory factory) {
    std::lock_guard lock(T().mutex);
    T().factories[std::string(typeName)] = factory;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    Factory f = nullptr;
    {
        std::lock_guard lock(T().mutex);
        auto it = T().factories.find(typeName);
        if (it == T().factories.end()) return nullptr;
        f = it->second;
    }
    // Called after the lock is released: the mutex isn't recursive, so a component constructor
    // that used the registry would otherwise lock it twice.
    return f();
}

bool ComponentRegistry::Has(std::string_view typeName) {
    std::lock_guard lock(T().mutex);
    return T().factories.count(typeName) > 0;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::lock_guard lock(T().mutex);
    std::vector<std::string> out;
    for (auto& [k, v] : T().factories) out.push_back(k);
    return out;
}

}  // namespace crowdrun
