/*
 * Registers the concrete physics components with the ComponentRegistry; Collider itself is
 * abstract and cannot be instantiated, so only its subclasses appear.
 */
#include "platform/physics/physics_components.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"

namespace crowdrun {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
    ComponentRegistry::Register<Rigidbody>();
}

}  // namespace crowdrun
