#pragma once
// Slides an obstacle back and forth about where the level placed it: a smooth sine sweep of
// `amplitude` each way, one full round trip every `period` seconds of game time.
#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class PingPongMove : public Behaviour {
    CROWDRUN_COMPONENT(PingPongMove)
public:
    Vec3 amplitude{3, 0, 0};
    float period = 3.0f;
    // Where in the round trip it starts, 0 to 1, so neighbouring walls can move out of step.
    float phase = 0.0f;

    void Fields(FieldVisitor& v) override {
        v("amplitude", amplitude);
        v("period", period);
        v("phase", phase);
    }
    void OnStart() override;
    void OnUpdate() override;

private:
    Vec3 origin_;
    double elapsed_ = 0;
};

}  // namespace crowdrun
