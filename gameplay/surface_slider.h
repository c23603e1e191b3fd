#pragma once
// Remembers the normal of the last ground contact so moves can follow slopes.
#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class SurfaceSlider : public Behaviour {
    CROWDRUN_COMPONENT(SurfaceSlider)
public:
    void OnCollisionEnter(const Collision& collision) override;
    // `vector` projected onto the plane through the origin whose normal is the last contact's;
    // unchanged while no contact has been seen.
    Vec3 Project(Vec3 vector) const;

    Vec3 normal() const { return _normal; }

private:
    Vec3 _normal{};
};

}  // namespace crowdrun
