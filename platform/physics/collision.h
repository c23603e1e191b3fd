#pragma once
// What a solid contact hands to OnCollisionEnter.
#include <vector>

#include "platform/math/vec.h"

namespace crowdrun {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point;
    // Points from otherCollider towards thisCollider: a body resting on a flat ground box
    // sees (0, 1, 0).
    Vec3 normal;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Seen from the receiving side: `collider`, `gameObject` and `rigidbody` are the other
// side's; contacts name the receiver's collider as thisCollider.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other collider's attached body, null if static
    std::vector<ContactPoint> contacts;
    // The receiver's body velocity minus the other's (kinematic bodies: their move this step).
    Vec3 relativeVelocity;

    // Out of range: logs an error and returns an empty contact.
    ContactPoint GetContact(int index) const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace crowdrun
