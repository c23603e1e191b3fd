#pragma once
// Steers the crowd: during a run the crowd root's world X follows a horizontal pointer drag.
//
// Sensitivity: a drag across the full screen width moves the crowd across the whole track,
// from _minLimitAmount to _maxLimitAmount of the crowd root's SidewayMovement:
//     world dx = MouseInput.MoveFactorX * (_maxLimitAmount - _minLimitAmount) / screen width
// so the feel is the same on every screen size. Drags that begin on UI (a button, a panel)
// never steer. It reads the pointer through MouseInput, the path a player's finger and the
// autoplay bot's scripted input both take, and keeps the result within the limits itself so
// the order of updates between it and SidewayMovement never matters.
#include "core/event_manager.h"
#include "gameplay/mouse_input.h"
#include "platform/scene/component.h"

namespace crowdrun {
class SidewayMovement;

class CrowdDrag : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(CrowdDrag)
public:
    // Null: the one SidewayMovement names, else the MouseInput next to it.
    Ref<MouseInput> mouseInput;

    void Fields(FieldVisitor& v) override { v("mouseInput", mouseInput); }
    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    bool running() const { return running_; }
    // A lost run: no more steering, whatever StartGame comes later.
    void EndRun() {
        running_ = false;
        ended_ = true;
    }
    // World units per pixel of drag; 0 while there is nothing to steer.
    float Sensitivity() const;

private:
    void Bind();

    Ref<SidewayMovement> side_;
    Ref<MouseInput> input_;
    bool running_ = false;
    bool ended_ = false;
    bool dragFromUi_ = false;
    bool warned_ = false;
};

}  // namespace crowdrun
