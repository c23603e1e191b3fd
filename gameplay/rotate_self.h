#pragma once
// A constant spin for decorations and rotating obstacles.
#include "platform/scene/component.h"

namespace crowdrun {

class RotateSelf : public Behaviour {
    CROWDRUN_COMPONENT(RotateSelf)
public:
    static constexpr float kDegreesPerSecond = -40.0f;
    void OnUpdate() override;
};

}  // namespace crowdrun
