#pragma once
// A short shake of the camera it sits on. It moves the camera in its own X and Y only and puts
// it back exactly when the shake ends, so the follow (which sets Z and keeps X and Y) and a
// shake never fight, whichever of the two runs first after the frame's updates.
#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class CameraShake : public Behaviour {
    CROWDRUN_COMPONENT(CameraShake)
public:
    float amplitude = 0.35f;  // units at strength 1
    float duration = 0.35f;   // seconds
    // Swings per second. The game shows 60 frames a second: near 30 swings the camera would
    // only jump from one side to the other every frame, which reads as a flicker, not a shake.
    float frequency = 12;

    void Fields(FieldVisitor& v) override {
        v("amplitude", amplitude);
        v("duration", duration);
        v("frequency", frequency);
    }

    // A stronger shake replaces a weaker one under way; a weaker one leaves it be.
    void Shake(float strength = 1);
    bool shaking() const { return left_ > 0; }

    void OnLateUpdate() override;
    void OnDisable() override;

private:
    void Restore();

    float strength_ = 0;
    float left_ = 0;
    float age_ = 0;
    Vec2 base_{};    // the camera's X and Y before last frame's offset
    Vec2 shaken_{};  // where that offset left it, to tell whether anyone moved it since
    bool hasApplied_ = false;
};

}  // namespace crowdrun
