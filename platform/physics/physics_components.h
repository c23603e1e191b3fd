#pragma once
// Scene-file names for the physics components: BoxCollider, SphereCollider, Rigidbody.

namespace crowdrun {

void RegisterPhysicsComponents();

}  // namespace crowdrun
