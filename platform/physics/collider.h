#pragma once
// Colliders: the shapes physics pairs up. A collider takes part while it is enabled, on an
// active object, and not being destroyed; see physics_world.h for the pairing rules.
//
// World shape: `center` is in the object's local space; spheres scale their radius by the
// largest axis of the lossy scale; boxes are treated as the axis-aligned box that bounds the
// rotated, scaled box (exact for the axis-aligned track pieces this game uses). Touching
// counts as overlapping; a collider of zero size (radius 0, or a box with any zero world
// extent) never overlaps anything.
#include <cstdint>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class PhysicsWorld;
class Rigidbody;

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    // Touching counts.
    bool Intersects(const Bounds& o) const;
};

class Collider : public Component {
public:
    static constexpr const char* kTypeName = "Collider";

    bool isTrigger = false;
    Vec3 center;

    void Fields(FieldVisitor& v) override {
        v("isTrigger", isTrigger);
        v("center", center);
    }

    // Nearest enabled Rigidbody on this object or its ancestors; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape, from the transform as it is now.
    Bounds bounds() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    enum class Shape : uint8_t { Box, Sphere };
    explicit Collider(Shape shape) : shape_(shape) {}
    // Clamps a negative size to 0; logs one warning the first time it finds one.
    virtual void ClampSize() = 0;

private:
    friend class PhysicsWorld;
    Shape shape_;
    PhysicsWorld* world_ = nullptr;  // set while registered
    int32_t slot_ = -1;
    uint32_t registration_ = 0;  // fresh for every registration, so stale overlaps are told apart
};

class BoxCollider : public Collider {
    CROWDRUN_COMPONENT(BoxCollider)
    BoxCollider() : Collider(Shape::Box) {}

    Vec3 size{1, 1, 1};

    void Fields(FieldVisitor& v) override {
        Collider::Fields(v);
        v("size", size);
    }

protected:
    void ClampSize() override;
};

class SphereCollider : public Collider {
    CROWDRUN_COMPONENT(SphereCollider)
    SphereCollider() : Collider(Shape::Sphere) {}

    float radius = 0.5f;

    void Fields(FieldVisitor& v) override {
        Collider::Fields(v);
        v("radius", radius);
    }

protected:
    void ClampSize() override;
};

}  // namespace crowdrun
