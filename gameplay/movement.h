#pragma once
// The crowd root's movers: ForwardMovement runs it down the track once the start button is
// pressed, SidewayMovement keeps its world X between the track's limits.
#include "core/event_manager.h"
#include "platform/math/vec.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component.h"

namespace crowdrun {

class MouseInput;
class SurfaceSlider;

class Movement : public Behaviour {
public:
    static constexpr const char* kTypeName = "Movement";

    float _speed = 0;

    void Fields(FieldVisitor& v) override { v("_speed", _speed); }

    void OnStart() override;
    // A physics-driven step along the ground; it lands at the next fixed step.
    void Move(Vec3 direction);

protected:
    Ref<Rigidbody> _rigidbody;
    Ref<SurfaceSlider> _surfaceSlider;
};

class ForwardMovement : public Movement, public IClientEventListener {
    CROWDRUN_COMPONENT(ForwardMovement)
public:
    static constexpr float kRunSpeed = 17.0f;

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    bool running() const { return check; }
    // A lost run: the root stands still from now on, whatever StartGame comes later.
    void EndRun() {
        check = false;
        ended_ = true;
    }

private:
    bool check = false;
    bool ended_ = false;
};

class SidewayMovement : public Movement {
    CROWDRUN_COMPONENT(SidewayMovement)
public:
    Ref<MouseInput> _mouseInput;
    float _minLimitAmount = 0;
    float _maxLimitAmount = 0;

    void Fields(FieldVisitor& v) override;
    void OnUpdate() override;
};

}  // namespace crowdrun
