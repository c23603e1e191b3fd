#pragma once
// Keeps the camera at a fixed distance behind the crowd along the track; its own X and Y stay.
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace crowdrun {

class CsmeraFollow : public Behaviour {
    CROWDRUN_COMPONENT(CsmeraFollow)
public:
    Ref<Transform> target;
    float smoothspeed = 0.125f;
    Vec3 offset{};

    void Fields(FieldVisitor& v) override {
        v("target", target);
        v("smoothspeed", smoothspeed);
        v("offset", offset);
    }
    // Before its first frame: the level-start ad requests (a banner, then an interstitial).
    void OnStart() override;
    void OnLateUpdate() override;
};

}  // namespace crowdrun
