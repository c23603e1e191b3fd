/*
 * Ties colliders to the physics world and answers geometry queries about them. Enabling registers
 * a collider with the world, which sets world_; disabling or destroying takes it out through that
 * pointer. bounds() works from the transform at call time, not from the shape the last step
 * stored, so the two can differ between steps. Negative sizes are clamped on creation, and by the
 * next step if set later.
 */
#include "platform/physics/collider.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape.h"

namespace crowdrun {

namespace {
std::string Describe(const Component& c) {
    return std::string(c.TypeName()) + " on \"" + c.gameObject().name() + "\"";
}
std::string Text(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}
}  // namespace

bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        // A disabled or dying body is passed over and the search goes on to the parents.
        if (rb && rb->enabled() && !rb->IsBeingDestroyed()) return rb;
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    physics_detail::WorldShape s;
    Vec3 size;
    if (shape_ == Shape::Box) {
        size = static_cast<const BoxCollider*>(this)->size;
    } else {
        float r = static_cast<const SphereCollider*>(this)->radius;
        size = {r, r, r};
    }
    physics_detail::MakeWorldShape(shape_ == Shape::Sphere, size, t.TransformPoint(center),
                                   t.rotation(), t.lossyScale(), s);
    // No volume, such as radius 0: a point at the centre with zero extents.
    if (!s.solidVolume) return {t.TransformPoint(center), {}};
    // Min (0, 0, 0) and max (2, 4, 2) give centre (1, 2, 1), extents (1, 2, 1).
    return {(s.min + s.max) * 0.5f, (s.max - s.min) * 0.5f};
}

void Collider::OnCreate() {
    ClampSize();
}

void Collider::OnEnable() {
    Engine::Current().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    // RemoveCollider nulls world_, so after OnDisable this does nothing.
    if (world_) world_->RemoveCollider(*this);
}

void BoxCollider::ClampSize() {
    if (size.x >= 0 && size.y >= 0 && size.z >= 0) return;
    Log::Warning(Describe(*this) + ": negative size " + Text(size) + " clamped to 0");
    size = {size.x < 0 ? 0 : size.x, size.y < 0 ? 0 : size.y, size.z < 0 ? 0 : size.z};
}

void SphereCollider::ClampSize() {
    if (radius >= 0) return;
    Log::Warning(Describe(*this) + ": negative radius " + std::to_string(radius) + " clamped to 0");
    radius = 0;
}

}  // namespace crowdrun
