/*
 * Moves the crowd root by two separate routes: Move steps the rigidbody along the surface, while
 * ForwardMovement shifts the transform directly once StartGame has arrived. SidewayMovement adds
 * no motion of its own and only pulls X back into range.
 */
#include "gameplay/movement.h"

#include "gameplay/indication.h"
#include "gameplay/mouse_input.h"
#include "gameplay/surface_slider.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace crowdrun {

void Movement::OnStart() {
    _rigidbody = GetComponent<Rigidbody>();
    _surfaceSlider = GetComponent<SurfaceSlider>();
}

void Movement::Move(Vec3 direction) {
    if (!_rigidbody || !_surfaceSlider) {
        Log::Error("Movement.Move: \"" + gameObject().name() +
                   "\" needs a Rigidbody and a SurfaceSlider on the same object");
        return;
    }
    Vec3 along = _surfaceSlider->Project(direction.Normalized());
    // Scaled by frame time: a speed of 5 over 0.02 s steps 0.1 units along the projected
    // direction.
    Vec3 step = along * (_speed * Time::deltaTime());
    _rigidbody->MovePosition(_rigidbody->position() + step);
}

void ForwardMovement::OnCreate() {
    EventManager::Instance().RegisterClientEventListener(ClientEventType::StartGame, this);
}

void ForwardMovement::OnDestroy() {
    // The event manager was given this object's pointer, so it has to be withdrawn before the
    // object goes.
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::StartGame, this);
}

void ForwardMovement::OnUpdate() {
    if (!check) return;
    // Uses kRunSpeed, not the _speed field: 0.02 s at 17 moves the root 0.34 units.
    transform().Translate(Vec3::Forward() * Time::deltaTime() * kRunSpeed, Space::Self);
}

void ForwardMovement::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type != ClientEventType::StartGame || ended_) return;
    Log::Info("开始游戏");
    check = true;
    if (indication* hint = FindObjectOfType<indication>()) hint->RemoveIndication();
}

void SidewayMovement::Fields(FieldVisitor& v) {
    // The base goes first so that _speed stays among the stored fields.
    Movement::Fields(v);
    v("_mouseInput", _mouseInput);
    v("_minLimitAmount", _minLimitAmount);
    v("_maxLimitAmount", _maxLimitAmount);
}

void SidewayMovement::OnUpdate() {
    Vec3 p = transform().position();
    p.x = Clamp(p.x, _minLimitAmount, _maxLimitAmount);
    transform().SetPosition(p);
}

}  // namespace crowdrun
