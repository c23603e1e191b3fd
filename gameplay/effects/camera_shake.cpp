/*
 * Adds a fading sine offset to the camera's local X and Y. Each late update takes back the
 * previous offset before it applies the next, so offsets never add up, and disabling the component
 * takes back the last one.
 */
#include "gameplay/effects/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace crowdrun {

void CameraShake::Shake(float strength) {
    // The test uses the strength the running shake started with, not its faded one; an equal shake
    // restarts the full duration.
    if (left_ > 0 && strength < strength_) return;
    strength_ = strength;
    left_ = duration;
    age_ = 0;
}

void CameraShake::Restore() {
    if (!hasApplied_) return;
    Vec3 p = transform().localPosition();
    // Only undo our own offset: a camera someone else moved since keeps that place.
    if (p.x == shaken_.x && p.y == shaken_.y) {
        p.x = base_.x;
        p.y = base_.y;
        transform().SetLocalPosition(p);
    }
    hasApplied_ = false;
}

void CameraShake::OnLateUpdate() {
    if (left_ <= 0 && !hasApplied_) return;
    Restore();
    if (left_ <= 0) return;
    const float dt = Time::deltaTime();
    age_ += dt;
    left_ -= dt;
    if (left_ <= 0) return;
    // Falls from 1 to 0: with 0.175 of 0.35 seconds left the swing is halved.
    const float fade = std::clamp(left_ / std::max(1e-3f, duration), 0.0f, 1.0f);
    const float a = amplitude * strength_ * fade;
    const float w = 6.2831853f * frequency * age_;
    Vec3 p = transform().localPosition();
    base_ = Vec2{p.x, p.y};
    p.x += a * std::sin(w);
    p.y += a * 0.6f * std::sin(w * 1.3f + 1.1f);
    transform().SetLocalPosition(p);
    shaken_ = Vec2{p.x, p.y};
    hasApplied_ = true;
}

void CameraShake::OnDisable() {
    Restore();
    left_ = 0;
}

}  // namespace crowdrun
