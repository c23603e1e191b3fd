/*
 * Keeps a body registered while enabled and holds a requested move for the world's next step.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"

namespace crowdrun {

void Rigidbody::MovePosition(Vec3 worldPosition) {
    pendingPosition_ = worldPosition;
    hasPendingMove_ = true;
}

Vec3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::OnEnable() {
    Engine::Current().System<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    // Keeps a stale target from moving the body once it is enabled again.
    hasPendingMove_ = false;
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->RemoveBody(*this);
}

}  // namespace crowdrun
