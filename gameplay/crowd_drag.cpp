/*
 * Turns a held pointer drag into sideways motion of the object that carries SidewayMovement.
 * OnStart looks up the movement and input components, the StartGame event opens steering unless
 * EndRun came first, and each late update adds that frame's drag to the world X. The frame of a
 * press only records whether it landed on UI, and that answer holds until the next press.
 */
#include "gameplay/crowd_drag.h"

#include "gameplay/mouse_input.h"
#include "gameplay/movement.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {

void CrowdDrag::OnCreate() {
    EventManager::Instance().RegisterClientEventListener(ClientEventType::StartGame, this);
}

void CrowdDrag::OnDestroy() {
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::StartGame, this);
}

void CrowdDrag::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type == ClientEventType::StartGame && !ended_) running_ = true;
}

void CrowdDrag::OnStart() {
    Bind();
}

// The nearest SidewayMovement wins: this object, then its parents, then its children. An input set
// in the scene comes before the one the movement names, then one beside the movement, then one
// here. Whatever stays null makes OnLateUpdate return early.
void CrowdDrag::Bind() {
    GameObject& self = gameObject();
    SidewayMovement* side = self.GetComponent<SidewayMovement>();
    if (!side) side = self.GetComponentInParent<SidewayMovement>();
    if (!side) side = self.GetComponentInChildren<SidewayMovement>();
    side_ = side;
    MouseInput* input = mouseInput.Get();
    if (!input && side) input = side->_mouseInput.Get();
    if (!input && side) input = side->GetComponent<MouseInput>();
    if (!input) input = self.GetComponent<MouseInput>();
    input_ = input;
    if ((!side_ || !input_) && !warned_) {
        Log::Warning("CrowdDrag on \"" + self.name() +
                     "\" finds no SidewayMovement and MouseInput to steer with");
        warned_ = true;
    }
}

// With limits -4 and 4 on a screen 1000 pixels wide this gives 0.008, so a 125 pixel drag moves
// the crowd one unit.
float CrowdDrag::Sensitivity() const {
    SidewayMovement* side = side_.Get();
    if (!side) return 0;
    return (side->_maxLimitAmount - side->_minLimitAmount) / static_cast<float>(UiScreen::width());
}

void CrowdDrag::OnLateUpdate() {
    if (Input::GetMouseButtonDown(0)) {
        // A press has no movement yet; it only decides whether this drag may steer.
        Vec3 at = Input::mousePosition();
        dragFromUi_ = UiSystem::PointerOverUi(Vec2{at.x, at.y});
        return;
    }
    if (!running_ || dragFromUi_ || !Input::GetMouseButton(0)) return;
    SidewayMovement* side = side_.Get();
    MouseInput* input = input_.Get();
    if (!side || !input) return;
    Transform& root = side->transform();
    Vec3 p = root.position();
    p.x = Clamp(p.x + input->MoveFactorX() * Sensitivity(), side->_minLimitAmount,
                side->_maxLimitAmount);
    root.SetPosition(p);
}

}  // namespace crowdrun
