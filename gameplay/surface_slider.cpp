/*
 * Flattens movement onto the last touched surface by removing the part that points along its
 * normal.
 */
#include "gameplay/surface_slider.h"

#include "platform/physics/collision.h"

namespace crowdrun {

void SurfaceSlider::OnCollisionEnter(const Collision& collision) {
    if (collision.contactCount() == 0) return;
    _normal = collision.contacts[0].normal;
}

Vec3 SurfaceSlider::Project(Vec3 vector) const {
    float sqr = _normal.SqrLength();
    if (sqr < 1e-12f) return vector;
    // Dividing by the squared length lets the normal have any length: with normal (0,2,0), the
    // vector (1,3,0) gives (1,0,0).
    return vector - _normal * (Dot(vector, _normal) / sqr);
}

}  // namespace crowdrun
