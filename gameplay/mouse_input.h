#pragma once
// The primary pointer's horizontal movement, in pixels, during the last frame of a press.
#include "platform/scene/component.h"

namespace crowdrun {

class MouseInput : public Behaviour {
    CROWDRUN_COMPONENT(MouseInput)
public:
    void OnUpdate() override;
    float MoveFactorX() const { return _moveFactorX; }

private:
    float _lastFrameMousePositionX = 0;
    float _moveFactorX = 0;
};

}  // namespace crowdrun
