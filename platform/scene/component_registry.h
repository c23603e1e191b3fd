#pragma once
// Component types by name, for scene files and prefabs. Each module registers its types
// once at start-up (RegisterPhysicsComponents(), ...); the game registers its behaviours.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace crowdrun {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    template <class T>
    static void Register() {
        Add(T::kTypeName, [] { return std::unique_ptr<Component>(new T()); });
    }
    static void Add(std::string_view typeName, Factory factory);
    // Null if the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view typeName);
    static bool Has(std::string_view typeName);
    static std::vector<std::string> Names();
};

}  // namespace crowdrun
