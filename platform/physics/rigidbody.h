#pragma once
// Rigidbody: makes its object and every collider below it (up to the next body) one moving
// body. Kinematic bodies move only when game code moves them (MovePosition or the transform);
// the others also integrate `velocity` (and gravity if asked) and are pushed out of solid
// static colliders. One Rigidbody per object; a disabled one counts as absent.
#include <cstdint>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class PhysicsWorld;

class Rigidbody : public Component {
    CROWDRUN_COMPONENT(Rigidbody)

    bool isKinematic = true;
    bool useGravity = false;
    Vec3 velocity;

    void Fields(FieldVisitor& v) override {
        v("isKinematic", isKinematic);
        v("useGravity", useGravity);
    }

    // The object moves to `worldPosition` at the next fixed step, before overlaps are found;
    // until then position() still reads the old place. The last call before a step wins;
    // a pending move is dropped if the body is disabled first.
    void MovePosition(Vec3 worldPosition);
    Vec3 position() const;
    bool hasPendingMove() const { return hasPendingMove_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int32_t index_ = -1;
    bool hasPendingMove_ = false;
    Vec3 pendingPosition_;
};

}  // namespace crowdrun
