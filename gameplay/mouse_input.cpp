/*
 * Polls the primary button each frame and turns a held pointer's change in X into the move factor,
 * which a release sets back to zero.
 */
#include "gameplay/mouse_input.h"

#include "platform/input/input.h"

namespace crowdrun {

void MouseInput::OnUpdate() {
    if (Input::GetMouseButtonDown(0)) {
        // Starting afresh here keeps the jump from the previous press out of the next difference.
        _lastFrameMousePositionX = Input::mousePosition().x;
    } else if (Input::GetMouseButton(0)) {
        float x = Input::mousePosition().x;
        _moveFactorX = x - _lastFrameMousePositionX;
        _lastFrameMousePositionX = x;
    } else if (Input::GetMouseButtonUp(0)) {
        _moveFactorX = 0;
    }
}

}  // namespace crowdrun
